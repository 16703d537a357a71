// The stage: the engine the game scripts run on. It owns the objects of the current
// scene and the kept ones, runs the frame, and carries the subsystems.
//
// One frame (step):
//   1. game time advances by dt * time scale
//   2. scripts made since the last frame get Start
//   3. input: press begin / move / end callbacks on touch areas, tap buttons
//   4. each-frame handlers (Update) of active, enabled scripts
//   5. timed sequences whose wait is due, then delayed calls that are due
//   6. animation controllers, frame animations, particles, sound timing
//   7. tweens, and their on-done
//   8. end of frame: destroys and drag removals, then a requested scene load
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "stage/care/care.h"
#include "stage/content/assets.h"
#include "stage/content/content.h"
#include "stage/core/object.h"
#include "stage/core/ops.h"
#include "stage/overlays/overlay.h"
#include "stage/core/script.h"
#include "stage/core/services.h"
#include "stage/store/settings.h"
#include "stage/motion/simulate.h"
#include "stage/motion/tween_system.h"

namespace stage {

class AdServices;
class ScrollFinger;
class ParentalGate;

// The input of one frame, as the backend or a replay gives it.
struct InputFrame {
    bool backDown = false;
    bool pointerDown = false;
    Vec2 pointer;  // screen pixels, y down
    int touches = 0;
    float wheel = 0;  // mouse wheel notches in this frame; up is positive
};

// What scripts can ask about input in the current frame.
struct InputState {
    bool backHeld = false, backReleased = false;
    bool backStep = false;  // the press, then the key's auto-repeat while it stays down
    bool pointerDown = false, pointerPressed = false, pointerReleased = false;
    Vec2 pointer;
    int touches = 0;
    float wheel = 0;
    enum class Phase { None, Began, Moved, Stationary, Ended } phase = Phase::None;
};

class Stage {
public:
    struct Config {
        ContentLibrary* content = nullptr;
        const ScriptRegistry* registry = nullptr;
        const AssetCatalog* assets = nullptr;
        SettingsStore* settings = nullptr;
        SystemServices* services = nullptr;
        AdServices* ads = nullptr;  // may be null: every advert answers "not ready"
        Logger* log = nullptr;
        uint64_t seed = 1;
        std::vector<std::string> sortingLayers{"Background", "Default", "Foreground", "UI", "Top"};
    };

    explicit Stage(Config config);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // ---- running ----
    void start(int buildIndex = 0);   // the platform's start: loads that scene at once
    void setInput(const InputFrame& frame);  // used by the next step
    void step(double dt);             // one frame
    double time() const { return time_; }
    double frameTime() const { return frameTime_; }  // game time of the current frame's step
    uint64_t frame() const { return frame_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s; }
    float masterVolume() const { return masterVolume_; }
    void setMasterVolume(float v) { masterVolume_ = v; }
    bool quitRequested() const { return quit_; }
    void requestQuit();
    // Something moves or a timer is due: the window loop must keep stepping.
    bool busy() const;
    // The earliest game time at which a sequence, delayed call or scheduled sound is due,
    // or a playing sound that does not loop runs out.
    std::optional<double> nextDueTime() const;
    // What moves now (stage/core/motion.cpp): the window loop draws meaningful motion at full
    // rate, ambient motion at a lower one, and nothing at all while nothing moves.
    enum class Motion { None, Ambient, Meaningful };
    Motion motion() const;

    // ---- endless motion at rest (stage/motion/endless_rest.cpp) ----
    // Off unless asked for (the window asks): once endless pulses, blinks and loops have
    // played on their own for `seconds` with nothing touched, they hold where they are and
    // the motion counts as none, until a touch or anything new moves. 0: never.
    void restEndlessMotionAfter(double seconds) { endlessRestAfter_ = seconds; }
    bool endlessResting() const { return endlessResting_; }

    // ---- overlays (stage/overlays/overlay.cpp) ----
    // An overlay runs each frame until removed; it must outlive its place here.
    void addOverlay(Overlay* overlay);
    void removeOverlay(Overlay* overlay);
    bool sceneHeld() const;  // some overlay holds the scene now
    // Every address the game opens passes the grown-ups' gate first.
    ParentalGate& gate() { return *gate_; }

    // ---- the grown-ups' settings (stage/care/care_stage.cpp) ----
    const Care& care() const { return care_; }
    void refreshCare();       // reads them again; a new play limit starts the clock afresh
    void restartPlayClock();  // back from rest: a whole play time again
    const PlayClock& playClock() const { return playClock_; }
    float heardVolume(bool isMusic) const { return care_.heard(masterVolume_, isMusic); }

    // ---- scene flow ----
    int sceneIndex() const { return sceneIndex_; }
    const std::string& sceneName() const { return sceneName_; }
    void requestLoad(int buildIndex);      // end of frame; the first request wins
    void requestLoad(std::string_view name);
    const SceneDef* currentSceneDef() const;

    // ---- objects ----
    Object* object(ObjectId id);
    const Object* object(ObjectId id) const;
    ObjectId find(std::string_view name) const;       // first active, scene then kept
    ObjectId findAny(std::string_view name) const;    // also inactive ones
    ObjectId findPath(std::string_view path) const;   // "panel/resume", from the roots
    std::vector<ObjectId> roots() const;              // scene roots, then kept roots
    std::vector<ObjectId> sceneObjects() const;       // every object of the scene, tree order
    std::vector<ObjectId> keptObjects() const;
    // The root lists themselves, for walks each frame that must not allocate (the painter).
    const std::vector<ObjectId>& sceneRootList() const { return sceneRoots_; }
    const std::vector<ObjectId>& keptRootList() const { return keptRoots_; }
    std::string pathOf(ObjectId id) const;
    bool activeInHierarchy(ObjectId id) const;
    // Taps that reached a button's operation, and the path of the last button (for the monkey).
    uint64_t buttonsFired() const { return buttonsFired_; }
    const std::string& lastButtonFired() const { return lastButtonFired_; }
    ObjectId createObject(std::string name, ObjectId parent = {});  // code-made, active
    ObjectId instantiate(const ObjectDef& def, ObjectId parent = {});
    ObjectId spawn(ObjectId templ, Vec3 worldPos);
    void destroy(ObjectId id);                        // end of frame
    void setActive(ObjectId id, bool on);
    void setParent(ObjectId id, ObjectId parent);     // keeps the world position
    void keep(ObjectId id);

    // transforms (world space; rotation in degrees about z)
    Vec3 worldPosition(ObjectId id) const;
    void setWorldPosition(ObjectId id, Vec3 p);
    Vec3 worldScale(ObjectId id) const;
    float worldRotation(ObjectId id) const;
    float worldAlpha(ObjectId id) const;  // the sprite's (or image's) opacity
    Rect spriteBounds(ObjectId id) const; // drawn box of the sprite or image
    std::optional<Vec2> spriteSize(const Object& o) const;  // world units, before scale

    // sprites
    bool setSprite(ObjectId id, std::string_view spriteName);  // false (and logged) if unknown
    void setSpriteAsset(ObjectId id, std::string_view asset);
    void playSound(ObjectId id, double delay = 0);  // (re)starts the sound source, maybe later
    const SpriteCollection* collectionOf(const Object& o) const;

    // ---- scripts ----
    Script* addScript(ObjectId id, std::string_view className);  // wakes it if active
    void removeScript(ObjectId id, std::string_view className);  // end of frame
    Script* script(ScriptId id);
    Script* findScript(std::string_view className) const;  // active instance in the scene
    // Calls an operation by name; a missing one is a content error naming object and
    // operation. Returns whether it ran.
    bool invoke(Script& s, std::string_view operation, const std::string* argument = nullptr);
    void sendByName(ObjectId id, std::string_view operation, const std::string* argument = nullptr);
    void callLater(ScriptId owner, std::string operation, double seconds);
    void pressButton(ObjectId id);  // its tap button's operation runs, as a tap on it gives it
    void fireTap(ObjectId id);      // a child's tap: pressButton, counted for the monkey's report
    const ScriptRegistry& registry() const { return *config_.registry; }

    // ---- errors ----
    // "content: scene \"jelly\": no object \"wl\" for ScaleTo", logged once per distinct fault.
    void contentError(std::string_view message);
    ObjectId resolve(const Target& t, std::string_view operation, const Script* caller) const;

    // ---- subsystems ----
    TweenSystem& tweens() { return *tweens_; }
    const TweenSystem& tweens() const { return *tweens_; }
    Logger& log() const { return *config_.log; }
    SettingsStore& settings() const { return *config_.settings; }
    SystemServices& services() const { return *config_.services; }
    AdServices* ads() const { return config_.ads; }
    const AssetCatalog& assets() const { return *config_.assets; }
    ContentLibrary& content() const { return *config_.content; }
    Rng& random() { return random_; }
    int layerRank(std::string_view layer) const;

    // ---- input and camera ----
    const InputState& input() const { return input_; }
    Vec2 screenSize() const;
    static constexpr float kCameraHalfHeight = 5;
    // A held back key repeats like a keyboard's key: once at the press, again after this
    // long down, then once every interval (real seconds, whatever the time scale).
    static constexpr double kBackRepeatDelay = 0.4,
                            kBackRepeatInterval = 0.1;  // world units; width follows the aspect
    Vec3 screenToWorld(Vec2 px, float depth = 0) const;
    Vec2 worldToScreen(Vec3 p) const;
    ObjectId touchAreaAt(Vec3 worldPoint) const;  // topmost active area that is on
    ObjectId touchAreaAt(Vec3 worldPoint, const std::vector<std::string>& layers) const;  // on those layers only
    ObjectId pressedObject() const { return pressed_; }
    // Under an active `blockTouches` object (stage/touch/touch_block.cpp): no touch reaches it.
    bool touchBlocked(ObjectId id) const;
    struct TouchLevel {  // where a blocker lies in the drawing order
        ObjectId blocker;
        int rank = 0, order = 0;
        size_t seq = 0;  // tree order, for ties
    };

private:
    struct Slot {
        std::unique_ptr<Object> object;
        uint32_t generation = 0;
        const ObjectDef* def = nullptr;  // what it was made from (Spawn copies its scripts' fields)
    };
    struct DelayedCall { ScriptId owner; std::string operation; double due; uint64_t order; uint64_t frame; };
    struct Made {  // one object of a batch being made, with its scripts and their authored defs
        ObjectId id;
        const ObjectDef* def = nullptr;
        std::vector<std::pair<Script*, const ScriptDef*>> scripts;
    };

    ObjectId makeObject(std::string name, ObjectId parent);
    ObjectId build(const ObjectDef& def, ObjectId parent, std::vector<Made>& made);
    void finishBuild(const std::vector<Made>& made, bool presets);  // fields, preset tweens, keep, wake
    Script* attachScript(Object& o, std::string_view className);
    void wakeScript(Script& s);
    void setActiveTree(Object& o, bool on);  // o's hierarchy state changed
    void detach(Object& o);                  // out of its parent or root list
    void destroyTree(ObjectId id);
    void setKeptTree(Object& o, bool kept);
    ObjectId findIn(const std::vector<ObjectId>& roots, std::string_view name, bool activeOnly) const;
    ObjectId findPathIn(const std::vector<ObjectId>& roots, std::string_view path) const;
    ObjectId hitButton(Vec3 worldPoint) const;
    template <class Hit> ObjectId topmost(Hit&& hit) const;
    bool buttonHit(const Object& o, Vec3 worldPoint) const;
    const std::vector<ObjectId>& activeInTreeOrder() const;
    TouchLevel touchLevel(const Object& o, size_t seq) const;
    bool isUnder(ObjectId id, ObjectId ancestor) const;  // itself or a descendant
    std::optional<TouchLevel> touchFloor() const;        // the topmost active blocker
    bool touchReaches(const Object& o, size_t seq, const std::optional<TouchLevel>& floor) const;
    bool touchHit(const Object& o, Vec3 worldPoint) const;
    Vec2 toLocal(const Object& o, Vec3 worldPoint) const;  // into the object's unscaled-less frame
    void sortKey(const Object& o, int& rank, int& order) const;
    void onActivated(Object& o);   // components that start on wake
    void onDeactivated(Object& o);
    std::string sceneLabel() const;

    bool runOverlays(double dt);  // true: the scene is held this frame
    void beginHold();
    void endHold();

    void loadNow(int buildIndex);
    int restInstead(int buildIndex);  // the rest scene once the play time is over
    void restWhenOverdue();
    void endScene();
    void wake(Object& o);                  // Awake + OnEnable of every script, children too
    void propagateActive(ObjectId id, bool wasActive);
    void readInput(double dt);  // stage/touch/input.cpp
    void giveBackKeyToScene();  // after the overlays: the scene's share of the back key
    void runStarts();
    void dispatchInput();
    // Forgiving touch (stage/touch/forgiving.cpp).
    ObjectId hitArrivingButton(Vec3 worldPoint) const;  // switched off but on its way in
    bool tapLanded(const Object& o, Vec3 releasePoint) const;
    void keepEarlyTap(ObjectId id);
    void giveEarlyTaps();
    void runUpdates();
    void runSequences();
    void runDelayedCalls();
    void simulate(float dt);
    void endOfFrame();
    void destroyNow(ObjectId id);
    template <class F> void forEachObject(F&& f);  // tree order, scene then kept
    template <class F> void visitAll(ObjectId id, F& f);
    template <class F> void walkActive(F&& f);     // the same, skipping switched-off branches
    template <class F> void visitActive(ObjectId id, F& f);
    std::vector<ObjectId> objectsUnder(const std::vector<ObjectId>& roots) const;  // tree order
    struct Xf { Vec3 pos; float rot = 0; Vec3 scale{1, 1, 1}; };
    Xf worldXf(const Object& o) const;
    std::vector<std::unique_ptr<ObjectDef>> ownedDefs_;  // copies of defs made at run time

    Config config_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<ObjectId> sceneRoots_, keptRoots_;
    std::unique_ptr<TweenSystem> tweens_;
    std::vector<DelayedCall> delayed_;
    uint64_t delayedOrder_ = 0;
    uint64_t scriptSerial_ = 0;
    std::vector<ScriptId> toStart_;
    std::vector<ObjectId> toDestroy_;
    std::vector<std::pair<ObjectId, std::string>> toRemoveScript_;
    std::optional<int> pendingLoad_;
    std::optional<std::string> pendingLoadName_;
    mutable std::set<std::string, std::less<>> reportedErrors_;
    mutable std::vector<ObjectId> touchOrder_;
    InputFrame nextInput_, lastInput_;
    InputState input_;
    double endlessRestAfter_ = 0, endlessAlone_ = 0;
    bool endlessResting_ = false;
    uint64_t tweensBegunSeen_ = 0;
    void noteEndlessRest(double dt);
    double backHeldFor_ = 0, nextBackRepeat_ = 0;
    uint64_t backPressScene_ = 0;  // the scene load that saw the back key go down
    bool backToOverlay_ = false;   // an overlay held the scene when the back key went down
    InputState sceneBack_;         // the scene's share of the back key, for after the overlays
    ObjectId pressed_, buttonDown_;
    Vec3 pressPoint_;                 // where the pointer went down, in the world
    bool arrivingDown_ = false;       // the button under it was still on its way in
    struct EarlyTap { ObjectId button; double at; };
    std::vector<EarlyTap> earlyTaps_;  // taps kept for buttons still arriving
    uint64_t buttonsFired_ = 0;
    std::string lastButtonFired_;
    std::unique_ptr<ScrollFinger> scrollFinger_;
    Rng random_;
    double time_ = 0;
    double frameTime_ = 0;
    uint64_t frame_ = 0;
    uint64_t sceneSerial_ = 0;
    float timeScale_ = 1;
    float masterVolume_ = 1;
    Care care_;
    PlayClock playClock_;
    Vec2 anchoredScreen_;  // the screen size anchored objects were last placed for
    int sceneIndex_ = -1;
    std::string sceneName_;
    bool quit_ = false;
    std::vector<Overlay*> overlays_;
    std::unique_ptr<ParentalGate> gate_;
    bool held_ = false;
    double heldFor_ = 0;                // game time the current hold has lasted
    std::vector<ObjectId> heldSounds_;  // paused by the hold, played again after it
};

}  // namespace stage
