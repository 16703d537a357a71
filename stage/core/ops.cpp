/*
 * Carries out the operations a script calls by name, forwarding them to the stage it is bound to
 * or changing the parts of one object. A call that takes a Target first has the stage resolve it,
 * passing the operation's name and the calling script so that a miss can be reported against them.
 * Calls that need the object's own fields go through OBJECT_OR, while the others pass the resolved
 * id on to the stage. Tween calls fill a TweenSpec and meet in addTween, and the remaining calls
 * reach stage services such as input, settings, content and the grown-ups' gate.
 */
#include "stage/core/ops.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "stage/core/script.h"
#include "stage/touch/scroll.h"
#include "stage/overlays/parental_gate.h"
#include "stage/core/stage.h"

namespace stage {

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

bool startsWith(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    // The length test above keeps s[i] in range, and the cast is needed because tolower is
    // undefined for negative char values.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

// Every operation names its object by name or handle; a name that finds nothing is
// reported once by resolve, and a stale handle finds nothing: both make a no-op.
#define OBJECT_OR(op, fallback)                                   \
    Object* obj = stage_->object(stage_->resolve(o, op, self())); \
    if (!obj) return fallback

// ---- objects ----

ObjectId Ops::Find(std::string_view name) const { return stage_->find(name); }

Script* Ops::FindScript(std::string_view className) const { return stage_->findScript(className); }

void Ops::SetActive(Target o, bool on) {
    ObjectId id = stage_->resolve(o, "SetActive", self());
    if (id) stage_->setActive(id, on);
}

bool Ops::IsActive(Target o) const {
    ObjectId id = stage_->resolve(o, "IsActive", self());
    // The answer comes from the hierarchy and not from the object's own activeSelf flag; an object
    // that isn't found counts as inactive.
    return id && stage_->activeInHierarchy(id);
}

Vec3 Ops::GetPosition(Target o) const {
    ObjectId id = stage_->resolve(o, "GetPosition", self());
    // An empty id is passed on too, so what a missing object yields is settled by worldPosition
    // and not here.
    return stage_->worldPosition(id);
}

void Ops::SetPosition(Target o, Vec3 p) {
    ObjectId id = stage_->resolve(o, "SetPosition", self());
    if (id) stage_->setWorldPosition(id, p);
}

void Ops::SetLocalPosition(Target o, Vec3 p) {
    // The empty second argument turns the macro's exit into a plain `return;`, which is what a
    // void operation needs.
    OBJECT_OR("SetLocalPosition", );
    // Written straight into the object as a local value, whereas SetPosition hands a world point
    // to the stage to place.
    obj->localPosition = p;
}

Vec3 Ops::GetScale(Target o) const {
    // The fallback is wrapped in parentheses because the preprocessor would otherwise split it at
    // the commas inside the braces. A missing object reads as unit scale.
    OBJECT_OR("GetScale", (Vec3{1, 1, 1}));
    return obj->localScale;
}

void Ops::SetScale(Target o, Vec3 s) {
    OBJECT_OR("SetScale", );
    obj->localScale = s;
}

ObjectId Ops::Spawn(Target templ, Vec3 p) {
    ObjectId id = stage_->resolve(templ, "Spawn", self());
    return id ? stage_->spawn(id, p) : ObjectId{};
}

void Ops::SetParent(Target o, Target parent) {
    ObjectId id = stage_->resolve(o, "SetParent", self());
    if (!id) return;
    // No parent at all (an empty handle) puts the object at the top of the scene.
    if (!parent.id && parent.name.empty()) {
        stage_->setParent(id, {});
        return;
    }
    // A parent that was asked for but not found leaves the object where it is; only an empty
    // handle or an empty name moves it to the top.
    ObjectId p = stage_->resolve(parent, "SetParent", self());
    if (p) stage_->setParent(id, p);
}

void Ops::DestroyObject(Target o) {
    ObjectId id = stage_->resolve(o, "DestroyObject", self());
    if (id) stage_->destroy(id);
}

void Ops::KeepAcrossScenes(Target o) {
    ObjectId id = stage_->resolve(o, "KeepAcrossScenes", self());
    if (id) stage_->keep(id);
}

void Ops::AttachDrag(Target o) {
    OBJECT_OR("AttachDrag", );
    for (const auto& s : obj->scripts)
        if (s->className() == "Drag") return;  // one controller per object
    // The same class name must be used here, in the check above and in RemoveDrag, or a second
    // controller could be added and removal would miss it.
    stage_->addScript(obj->id, "Drag");
}

void Ops::RemoveDrag(Target o) {
    ObjectId id = stage_->resolve(o, "RemoveDrag", self());
    if (id) stage_->removeScript(id, "Drag");
}

void Ops::SetScrollPosition(Target o, float horizontal, float vertical) {
    OBJECT_OR("SetScrollPosition", );
    // Moving an object that cannot scroll is reported as a content error, whereas SetScrollContent
    // passes over such an object in silence.
    if (!obj->scroll) {
        stage_->contentError("content: scene \"" + stage_->sceneName() + "\": object \"" + obj->name +
                             "\" has no scroll area for SetScrollPosition");
        return;
    }
    SetScrollArea(*obj->scroll, horizontal, vertical);
}

void Ops::SetScrollContent(Target o, float width, float height) {
    OBJECT_OR("SetScrollContent", );
    // Negative sizes become 0, so (-5, 300) is stored as {0, 300}.
    if (obj->scroll) obj->scroll->contentSize = {std::max(width, 0.0f), std::max(height, 0.0f)};
}

// ---- sprites ----

void Ops::ShowSprite(Target o) {
    OBJECT_OR("ShowSprite", );
    // The sprite wins over the image: an object with both has only its sprite changed. HideSprite
    // and IsSpriteShown test in the same order, so the three agree on which part they mean.
    if (obj->sprite) obj->sprite->drawn = true;
    else if (obj->image) obj->image->drawn = true;
}

void Ops::HideSprite(Target o) {
    OBJECT_OR("HideSprite", );
    if (obj->sprite) obj->sprite->drawn = false;
    else if (obj->image) obj->image->drawn = false;
}

bool Ops::IsSpriteShown(Target o) const {
    OBJECT_OR("IsSpriteShown", false);
    if (obj->sprite) return obj->sprite->drawn;
    if (obj->image) return obj->image->drawn;
    return false;
}

void Ops::SetSprite(Target o, std::string_view spriteName) {
    ObjectId id = stage_->resolve(o, "SetSprite", self());
    if (id) stage_->setSprite(id, spriteName);
}

void Ops::SetSpriteAsset(Target o, std::string_view asset) {
    ObjectId id = stage_->resolve(o, "SetSpriteAsset", self());
    if (id) stage_->setSpriteAsset(id, asset);
}

std::string Ops::CurrentSpriteName(Target o) const {
    OBJECT_OR("CurrentSpriteName", {});
    if (obj->sprite) return obj->sprite->sprite;
    if (obj->image) return obj->image->asset;
    // An object with neither part gives the same empty text as one that was not found.
    return {};
}

Rect Ops::SpriteBounds(Target o) const {
    ObjectId id = stage_->resolve(o, "SpriteBounds", self());
    return id ? stage_->spriteBounds(id) : Rect{};
}

void Ops::SetSortingOrder(Target o, int order) {
    OBJECT_OR("SetSortingOrder", );
    // Only the first part present, in the order sprite, image, text, particles, takes the new
    // order. On an object with both an image and a text, for instance, the text keeps its old one.
    if (obj->sprite) obj->sprite->order = order;
    else if (obj->image) obj->image->order = order;
    else if (obj->text) obj->text->order = order;
    else if (obj->particles) obj->particles->order = order;  // an emitter is a renderer too
}

void Ops::SetButton(Target o, bool on) {
    OBJECT_OR("SetButton", );
    if (obj->button) obj->button->on = on;
}

void Ops::SetCollider(Target o, bool on) {
    OBJECT_OR("SetCollider", );
    if (obj->touch) obj->touch->on = on;
}

void Ops::SetAlpha(Target o, float alpha) {
    OBJECT_OR("SetAlpha", );
    // Clamped once, ahead of the branches, so the stored value stays in 0..1 whichever part takes
    // it: 1.4 becomes 1. A text has its alpha inside its colour and keeps its red, green and blue.
    alpha = clamp01(alpha);
    if (obj->sprite) obj->sprite->alpha = alpha;
    else if (obj->image) obj->image->alpha = alpha;
    else if (obj->text) obj->text->color.a = alpha;
}

float Ops::GetAlpha(Target o) const {
    ObjectId id = stage_->resolve(o, "GetAlpha", self());
    // This is the alpha the stage works out for the object, not a plain read-back of what SetAlpha
    // stored. A missing object gives 0.
    return id ? stage_->worldAlpha(id) : 0;
}

bool Ops::IsButtonOn(Target o) const {
    OBJECT_OR("IsButtonOn", false);
    return obj->button && obj->button->on;
}

void Ops::PressButton(Target o) {
    OBJECT_OR("PressButton", );
    // Without a button part nothing is pressed; whether the button is switched on is not looked at
    // here.
    if (obj->button) stage_->pressButton(obj->id);
}

int Ops::ChildCount(Target o) const {
    OBJECT_OR("ChildCount", 0);
    return int(obj->children.size());
}

ObjectId Ops::ChildAt(Target o, int index) const {
    OBJECT_OR("ChildAt", {});
    // The sign is tested before the cast, since -1 as size_t would be a huge number. With three
    // children, 0 to 2 give a handle, while -1 and 3 give an empty one.
    return index >= 0 && size_t(index) < obj->children.size() ? obj->children[size_t(index)] : ObjectId{};
}

void Ops::SetText(Target o, std::string_view text) {
    OBJECT_OR("SetText", );
    // The view is copied because the caller's text may be gone after the call, while the part is
    // drawn from later.
    if (obj->text) obj->text->text = std::string(text);
}

// ---- particles, sound, animation ----

void Ops::PlayParticles(Target o) {
    OBJECT_OR("PlayParticles", );
    if (obj->particles) StartParticles(*obj->particles);
}

void Ops::StopParticles(Target o) {
    OBJECT_OR("StopParticles", );
    // The `stage::` prefix is needed: inside this class the bare name finds this very method,
    // which hides the free function.
    if (obj->particles) stage::StopParticles(*obj->particles);
}

bool Ops::IsParticlesPlaying(Target o) const {
    OBJECT_OR("IsParticlesPlaying", false);
    // An emitter that no longer plays still counts while it has live particles, so a script can
    // wait for the last of them to go.
    return obj->particles && (obj->particles->playing || ParticlesAlive(*obj->particles));
}

void Ops::PlaySound(Target o) {
    ObjectId id = stage_->resolve(o, "PlaySound", self());
    if (id) stage_->playSound(id, 0);
}

void Ops::PlaySoundAfter(Target o, double delay) {
    ObjectId id = stage_->resolve(o, "PlaySoundAfter", self());
    if (id) stage_->playSound(id, delay);
}

void Ops::StopSound(Target o) {
    OBJECT_OR("StopSound", );
    if (!obj->sound) return;
    // Stopping also rewinds, unlike PauseSound, which leaves the position where it was.
    obj->sound->state = SoundSource::State::Stopped;
    obj->sound->position = 0;
}

void Ops::PauseSound(Target o) {
    OBJECT_OR("PauseSound", );
    // Only a sound that is playing can become Paused; a stopped one, or one still waiting out its
    // delay, is left as it is.
    if (obj->sound && obj->sound->state == SoundSource::State::Playing) obj->sound->state = SoundSource::State::Paused;
}

bool Ops::IsSoundPlaying(Target o) const {
    OBJECT_OR("IsSoundPlaying", false);
    // A sound asked to play after a delay is not playing until the delay has passed.
    return obj->sound && obj->sound->state == SoundSource::State::Playing;
}

void Ops::SetSoundVolume(Target o, float volume) {
    OBJECT_OR("SetSoundVolume", );
    if (obj->sound) obj->sound->volume = clamp01(volume);
}

void Ops::SetMasterVolume(float volume) { stage_->setMasterVolume(clamp01(volume)); }

void Ops::SetAnimator(Target o, bool on) {
    OBJECT_OR("SetAnimator", );
    if (!obj->animator) return;
    Animator& a = *obj->animator;
    // The base pose is taken once, the first time the animator is turned on. Turning it off and on
    // again keeps that pose; taking it anew could make a half-played pose the base, and the clip's
    // offsets would add up from one start to the next.
    if (on && !a.hasBase) {
        // The clip's keys are offsets and factors of the pose it first finds.
        a.basePos = obj->localPosition;
        a.baseScale = obj->localScale;
        a.baseRot = obj->localRotation.z;
        // Alpha comes from the sprite, else from the image, and is 1 for an object with neither.
        a.baseAlpha = obj->sprite ? obj->sprite->alpha : obj->image ? obj->image->alpha : 1;
        a.hasBase = true;
    }
    // Switched last, so an animator turned on here has its base before it counts as running.
    a.on = on;
}

void Ops::PlayFrames(Target o) {
    OBJECT_OR("PlayFrames", );
    // A started one goes on (a paused one stays paused until ResumeFrames).
    if (!obj->frames || obj->frames->playing) return;
    // Starts from the first frame. `paused` has to be cleared as well, because PauseFrames sets it
    // even on frames that are not playing.
    obj->frames->playing = true;
    obj->frames->paused = false;
    obj->frames->time = 0;
    obj->frames->frame = 0;
}

void Ops::PauseFrames(Target o) {
    OBJECT_OR("PauseFrames", );
    // Only the flag changes: `playing`, `time` and `frame` stay, so ResumeFrames goes on from the
    // same place.
    if (obj->frames) obj->frames->paused = true;
}

void Ops::ResumeFrames(Target o) {
    OBJECT_OR("ResumeFrames", );
    if (obj->frames) obj->frames->paused = false;
}

// ---- tweens ----

namespace {

// Fills just what the tween calls share; the other fields keep the defaults of TweenSpec unless
// the caller or the returned ref sets them.
TweenSpec spec(TweenProperty property, Vec3 to, float duration) {
    TweenSpec s;
    s.property = property;
    s.to = to;
    s.duration = duration;
    return s;
}

}  // namespace

// Every code-made tween: resolve the object, then hand the spec to the tween system on
// behalf of the calling script (whose operation the on-done calls).
TweenRef Ops::addTween(Target o, std::string_view operation, const TweenSpec& s) {
    // `operation` is the name of the public call, so a missing object is reported against "MoveTo"
    // or "FadeTo" and not against this helper.
    const ObjectId id = stage_->resolve(o, operation, self());
    if (!id) return {};
    // An Ops bound directly to a stage has no script, and its tweens then get an empty owner id.
    return TweenRef(stage_, stage_->tweens().add(id, s, self() ? self()->id() : ScriptId{}));
}

TweenRef Ops::Jump(Target o, Vec3 end, float power, int jumps, float duration) {
    // The power and the number of jumps belong to this tween alone, so they are added to the
    // shared spec afterwards.
    TweenSpec s = spec(TweenProperty::Jump, end, duration);
    s.jumpPower = power;
    s.jumps = jumps;
    return addTween(o, "Jump", s);
}

TweenRef Ops::MoveTo(Target o, Vec3 end, float duration) {
    return addTween(o, "MoveTo", spec(TweenProperty::Position, end, duration));
}

TweenRef Ops::MoveXTo(Target o, float x, float duration) {
    return addTween(o, "MoveXTo", spec(TweenProperty::PositionX, {x, 0, 0}, duration));
}

TweenRef Ops::MoveYTo(Target o, float y, float duration) {
    // Single-value tweens carry their number in the first component whatever the axis: y = 5 is
    // sent as {5, 0, 0}, and FadeTo sends its alpha the same way.
    return addTween(o, "MoveYTo", spec(TweenProperty::PositionY, {y, 0, 0}, duration));
}

TweenRef Ops::ScaleTo(Target o, Vec3 scale, float duration) {
    return addTween(o, "ScaleTo", spec(TweenProperty::Scale, scale, duration));
}

TweenRef Ops::FadeTo(Target o, float alpha, float duration) {
    return addTween(o, "FadeTo", spec(TweenProperty::Alpha, {alpha, 0, 0}, duration));
}

TweenRef Ops::RotateTo(Target o, Vec3 degrees, float duration) {
    return addTween(o, "RotateTo", spec(TweenProperty::Rotation, degrees, duration));
}

void Ops::PlayGroup(std::string_view id) { stage_->tweens().playGroup(id); }
void Ops::PauseGroup(std::string_view id) { stage_->tweens().pauseGroup(id); }

void Ops::PauseTweensOf(Target o) {
    ObjectId id = stage_->resolve(o, "PauseTweensOf", self());
    if (id) stage_->tweens().pauseTarget(id);
}

TweenRef Ops::NamedTween(Target o, const NamedTweenArgs& args) {
    ObjectId id = stage_->resolve(o, "NamedTween", self());
    if (!id) return {};
    // The tween is built from `args` and not from a TweenSpec, so this bypasses addTween but
    // repeats its steps: resolve, empty ref on a miss, calling script as owner.
    return MakeNamedTween(*stage_, id, args, self() ? self()->id() : ScriptId{});
}

// ---- flow and time ----

void Ops::LoadScene(std::string_view name) { stage_->requestLoad(name); }
void Ops::LoadScene(int buildIndex) { stage_->requestLoad(buildIndex); }
int Ops::CurrentSceneIndex() const { return stage_->sceneIndex(); }
std::string Ops::CurrentSceneName() const { return stage_->sceneName(); }

void Ops::SendByName(Target o, std::string_view operation) {
    ObjectId id = stage_->resolve(o, "SendByName", self());
    if (id) stage_->sendByName(id, operation);
}

bool Ops::IsArriving(Target o) const {
    const ObjectId id = stage_->resolve(o, "IsArriving", self());
    return id && stage_->tweens().moving(id);
}

// A negative speed becomes 0, which pauses game time, so time never runs backwards; there is no
// upper limit.
void Ops::SetTimeScale(float speed) { stage_->setTimeScale(std::max(0.0f, speed)); }
double Ops::Time() const { return stage_->time(); }
double Ops::FrameTime() const { return stage_->frameTime(); }

// ---- input ----

bool Ops::BackKeyHeld() const { return stage_->input().backHeld; }
bool Ops::BackKeyReleased() const { return stage_->input().backReleased; }
bool Ops::BackKeyStep() const { return stage_->input().backStep; }
bool Ops::PointerPressed() const { return stage_->input().pointerPressed; }
bool Ops::PointerDown() const { return stage_->input().pointerDown; }
Vec2 Ops::PointerPosition() const { return stage_->input().pointer; }
int Ops::TouchCount() const { return stage_->input().touches; }
Vec3 Ops::ScreenToWorld(float x, float y, float depth) const { return stage_->screenToWorld({x, y}, depth); }
Rect Ops::ScreenBounds() const {
    const Vec2 s = stage_->screenSize();
    // Screen y grows downward and world y upward, so the low corner comes from the bottom left
    // pixel and the high one from the top right. On a 1280 by 720 screen these are {0, 720} and
    // {1280, 0}.
    const Vec3 lo = stage_->screenToWorld({0, s.y}), hi = stage_->screenToWorld({s.x, 0});
    return {lo.x, lo.y, hi.x, hi.y};
}

void Ops::ShowPointer() { stage_->services().ShowPointer(); }

// ---- system ----

void Ops::OpenUrl(std::string_view address) { OpenUrl(address, nullptr); }

void Ops::OpenUrl(std::string_view address, std::function<void(Stage&)> onOpened) {
    // Only web addresses leave the game: a child's tap must not start anything else.
    if (!startsWith(address, "http://") && !startsWith(address, "https://")) {
        stage_->log().error("stage: OpenUrl refused \"" + std::string(address) + "\": not an http or https address");
        return;
    }
    // Reached only by an accepted address, so a refused one never brings up the gate. The address
    // is copied because the answer comes later, and `onOpened` may be empty, as the one-argument
    // overload passes nullptr.
    stage_->gate().ask(*stage_, std::string(address), std::move(onOpened));
}

void Ops::AskGrownUp(std::string_view operation) {
    // The script is found again by its id when the gate passes: it may have gone meanwhile.
    const Script* me = self();
    // Without a calling script there is no operation to run afterwards, so the gate is not shown
    // at all.
    if (!me) return;
    stage_->gate().ask(*stage_, "", [owner = me->id(), op = std::string(operation)](Stage& st) {
        if (Script* s = st.script(owner)) st.invoke(*s, op);
    });
}

std::string Ops::ContentText(std::string_view file) const {
    // Only files of the content folder itself: a name never climbs out of it.
    const std::filesystem::path name(file);
    // An absolute name must be refused because joining it to the root would replace the root. Two
    // dots are refused anywhere, so "a..b.txt" fails as well, while "sub/a.txt" passes.
    if (file.empty() || name.is_absolute() || file.find("..") != std::string_view::npos) {
        stage_->contentError("content: text file \"" + std::string(file) + "\" is not a name in the content folder");
        return {};
    }
    const std::filesystem::path path = stage_->content().root() / name;
    // Binary mode keeps the file's bytes as they are, line endings included.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        stage_->contentError("content: no text file " + path.string());
        return {};
    }
    // An empty file also gives an empty string, but without an error line.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Ops::RestartPlayClock() { stage_->restartPlayClock(); }

std::string Ops::AppIdentifier() const { return stage_->services().AppIdentifier(); }
bool Ops::NetworkReachable() const { return stage_->services().NetworkReachable(); }

double Ops::RandomBetween(double min, double max) {
    // Reversed limits are swapped, so (5, 2) draws between 2 and 5.
    if (max < min) std::swap(min, max);
    return stage_->random().between(min, max);
}

void Ops::Quit() { stage_->requestQuit(); }
void Ops::Log(std::string_view text) { stage_->log().info(text); }
void Ops::LogError(std::string_view text) { stage_->log().error(text); }

// ---- settings store ----

int Ops::GetInt(std::string_view key) const { return stage_->settings().getInt(key); }
std::string Ops::GetString(std::string_view key) const { return stage_->settings().getString(key); }
int Ops::GetInt(std::string_view key, int absent) const { return care::ReadOr(stage_->settings(), key, absent); }

void Ops::SetInt(std::string_view key, int value) {
    stage_->settings().setInt(key, value);
    // The stage holds state that depends on the care keys, so it is refreshed when one changes,
    // and only after the write, or it would read the old value.
    if (care::IsKey(key)) stage_->refreshCare();
}
void Ops::SetString(std::string_view key, std::string_view value) { stage_->settings().setString(key, value); }
void Ops::ClearSettings() {
    stage_->settings().clearAll();
    // Clearing may have removed care keys too, so the refresh here is unconditional.
    stage_->refreshCare();
}

#undef OBJECT_OR

}  // namespace stage
