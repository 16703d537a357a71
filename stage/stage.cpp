/*
 * Builds a Stage from its Config and answers every other call with a neutral result. Construction
 * stores the configuration, creates the tween system and seeds the random generator. The void
 * methods have empty bodies, and those with a result return a value-initialised one, so no call
 * changes the stage or depends on an earlier call.
 */
#include "stage/stage.h"

namespace stage {

// Members are initialised in the order the class declares them, not in the order written here.
// random_ reads the seed from config_, since the parameter has been moved from, so config_ must be
// declared before random_.
Stage::Stage(Config config) : config_(std::move(config)), tweens_(std::make_unique<TweenSystem>()), random_(config_.seed) {}
// tweens_ is a unique_ptr, so TweenSystem must be a complete type wherever this destructor is
// defined.
Stage::~Stage() = default;
void Stage::start(int buildIndex) { }
void Stage::setInput(const InputFrame& frame) { }
void Stage::step(double dt) { }
void Stage::requestQuit() { }
bool Stage::busy() const { return {}; }
// An empty optional means no due time at all, which differs from a time of 0.
std::optional<double> Stage::nextDueTime() const { return {}; }
void Stage::requestLoad(int buildIndex) { }
void Stage::requestLoad(std::string_view name) { }
const SceneDef* Stage::currentSceneDef() const { return {}; }
// The braces make a null pointer for every id, so callers must test the result before using it.
Object* Stage::object(ObjectId id) { return {}; }
const Object* Stage::object(ObjectId id) const { return {}; }
ObjectId Stage::find(std::string_view name) const { return {}; }
ObjectId Stage::findAny(std::string_view name) const { return {}; }
ObjectId Stage::findPath(std::string_view path) const { return {}; }
std::vector<ObjectId> Stage::roots() const { return {}; }
std::vector<ObjectId> Stage::sceneObjects() const { return {}; }
std::vector<ObjectId> Stage::keptObjects() const { return {}; }
std::string Stage::pathOf(ObjectId id) const { return {}; }
bool Stage::activeInHierarchy(ObjectId id) const { return {}; }
ObjectId Stage::createObject(std::string name, ObjectId parent) { return {}; }
ObjectId Stage::instantiate(const ObjectDef& def, ObjectId parent) { return {}; }
ObjectId Stage::spawn(ObjectId templ, Vec3 worldPos) { return {}; }
void Stage::destroy(ObjectId id) { }
void Stage::setActive(ObjectId id, bool on) { }
void Stage::setParent(ObjectId id, ObjectId parent) { }
void Stage::keep(ObjectId id) { }
Vec3 Stage::worldPosition(ObjectId id) const { return {}; }
void Stage::setWorldPosition(ObjectId id, Vec3 p) { }
Vec3 Stage::worldScale(ObjectId id) const { return {}; }
float Stage::worldRotation(ObjectId id) const { return {}; }
// For a float the braces mean 0, so every object reads as fully transparent.
float Stage::worldAlpha(ObjectId id) const { return {}; }
Rect Stage::spriteBounds(ObjectId id) const { return {}; }
std::optional<Vec2> Stage::spriteSize(const Object& o) const { return {}; }
bool Stage::setSprite(ObjectId id, std::string_view spriteName) { return {}; }
void Stage::setSpriteAsset(ObjectId id, std::string_view asset) { }
const SpriteCollection* Stage::collectionOf(const Object& o) const { return {}; }
Script* Stage::addScript(ObjectId id, std::string_view className) { return {}; }
void Stage::removeScript(ObjectId id, std::string_view className) { }
Script* Stage::script(ScriptId id) { return {}; }
Script* Stage::findScript(std::string_view className) const { return {}; }
// Reports false whatever the script, operation or argument; `argument` is a pointer, so a call can
// also pass none.
bool Stage::invoke(Script& s, std::string_view operation, const std::string* argument) { return {}; }
void Stage::sendByName(ObjectId id, std::string_view operation, const std::string* argument) { }
void Stage::callLater(ScriptId owner, std::string operation, double seconds) { }
void Stage::contentError(std::string_view message) { }
ObjectId Stage::resolve(const Target& t, std::string_view operation, const Script* caller) const { return {}; }
int Stage::layerRank(std::string_view layer) const { return {}; }
Vec2 Stage::screenSize() const { return {}; }
Vec3 Stage::screenToWorld(Vec2 px, float depth) const { return {}; }
Vec2 Stage::worldToScreen(Vec3 p) const { return {}; }
ObjectId Stage::touchAreaAt(Vec3 worldPoint) const { return {}; }

}  // namespace stage
