/*
 * Fixture scripts append lines to one journal and tests count exact matches in it, while chained
 * setters fill an object definition that addScene moves into a scene of the runner's content. The
 * runner is made by the first call that needs it, including calls through stage() or log(), and
 * then lives as long as the fixture. The journal outlives fixtures, so each new one clears it.
 */
#include "support/support.h"

namespace testing_support {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

void Note(std::string line) { Journal().push_back(std::move(line)); }

bool Noted(std::string_view line) { return CountNoted(line) > 0; }

size_t CountNoted(std::string_view line) {
    size_t n = 0;
    // Whole lines are compared and each match adds one, so "Awake a" noted twice gives 2 for
    // "Awake a" and 0 for "Awake".
    for (const auto& l : Journal()) n += l == line;
    return n;
}

Def::Def(std::string name, std::vector<Def> children) {
    def.name = std::move(name);
    for (auto& c : children) def.children.push_back(std::move(c.def));
}

Def& Def::at(float x, float y, float z) {
    def.position = {x, y, z};
    return *this;
}

Def& Def::off() {
    def.active = false;
    return *this;
}

Def& Def::scaled(float s) {
    def.scale = {s, s, 1};
    return *this;
}

Def& Def::turned(float degrees) {
    def.rotation = {0, 0, degrees};
    return *this;
}

Def& Def::script(std::string className, std::vector<std::pair<std::string, stage::Value>> fields) {
    stage::ScriptDef s;
    s.className = std::move(className);
    s.fields = std::move(fields);
    def.scripts.push_back(std::move(s));
    return *this;
}

Def& Def::sprite(std::string asset, std::string layer, int order) {
    stage::SpriteRenderer r;
    r.asset = std::move(asset);
    // Copied from r.asset because the parameter has just been moved from.
    r.sprite = r.asset;
    r.layer = std::move(layer);
    r.order = order;
    def.sprite = std::move(r);
    return *this;
}

Def& Def::touch(float w, float h) {
    stage::TouchArea t;
    t.size = {w, h};
    def.touch = t;
    return *this;
}

Def& Def::button(std::string operation, std::string target, std::string argument) {
    stage::TapButton b;
    b.operation = std::move(operation);
    b.target = std::move(target);
    b.argument = std::move(argument);
    def.button = std::move(b);
    return *this;
}

Def& Def::keep() {
    def.keep = true;
    return *this;
}

StageTest::StageTest() { Journal().clear(); }

stage::Runner& StageTest::runner() {
    if (!runner_) {
        stage::Runner::Options o;
        // The virtual call reaches a derived test's override once that class is constructed; using
        // runner() in StageTest's own constructor would pick the empty base version.
        o.registerScripts = [this](stage::ScriptRegistry& r) { registerScripts(r); };
        runner_ = std::make_unique<stage::Runner>(std::move(o));
        runner_->assets().addSprite("box", {1, 1});
        runner_->assets().addSprite("wide", {2, 1});
    }
    return *runner_;
}

int StageTest::addScene(std::string name, std::vector<Def> objects) {
    stage::SceneDef scene;
    scene.name = std::move(name);
    for (auto& d : objects) scene.objects.push_back(std::move(d.def));
    runner().content().addScene(std::move(scene));
    // Indices count from 0, so the scene just added has the last one: with two scenes in the
    // content it is 1.
    return runner().content().sceneCount() - 1;
}

std::vector<std::string> ErrorLines(const stage::Logger& log) {
    std::vector<std::string> out;
    for (const auto& l : log.lines())
        if (l.level == stage::Logger::Level::Error) out.push_back(l.text);
    return out;
}

std::vector<std::string> StageTest::errors() { return ErrorLines(log()); }

}  // namespace testing_support
