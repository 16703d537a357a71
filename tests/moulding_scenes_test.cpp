// The three moulding scenes on their real content: each family member's row of
// differences, the full mould after one uninterrupted pour of 8.5 s, the lollipop's
// stick, the finish into the freezing scene, and a scene whose content lacks its objects.
#include "scenes/moulding/moulding_scenes.h"

#include "flow_fixture.h"

using flow_test::GameRun;

namespace {

const game::MouldingRecipe* const kRecipes[] = {&game::kLollipopMoulding, &game::kJellyMoulding,
                                                &game::kChocolateMoulding};

class Moulding : public flow_test::ScenePlay {
public:
    explicit Moulding(const game::MouldingRecipe& r) : recipe(r) {
        run.enter(r.scene);
        run.runner().runFor(1.5);  // the content has offered the pipe
    }
    bool hasDrag(std::string_view name) {
        const stage::Object* o = obj(name);
        if (!o) return false;
        for (const auto& s : o->scripts)
            if (s->className() == "Drag") return true;
        return false;
    }
    // A finger on the bag, brought over the mould; the grab offset carries the tip there.
    void holdPipeOverMould() {
        const stage::Vec3 grip = centre(recipe.pipe);
        const stage::Vec3 tip = runner().position(recipe.pipe);
        runner().press(grip);
        runner().step();
        const stage::Vec3 mould = centre("candy");
        runner().move({mould.x + grip.x - tip.x, mould.y + grip.y - tip.y, 0});
        runner().step();
    }
    // Steps until this long after `since`.
    void until(double since, double at) {
        while (run.stage().time() < since + at - 1e-6) runner().step();
    }

    const game::MouldingRecipe& recipe;
};

// Row by row: each scene's script answers its own hint calls and no others, its own
// pipe fills its mould, a pipe let go halfway needs a fresh 8.5 s, the full mould plays
// its group (the lollipop's offers the stick) and the content's `next` loads its
// freezing scene. Nothing happens before the child touches the pipe.
TEST(MouldingScene, EachSweetFillsItsMouldByItsOwnRow) {
    for (const game::MouldingRecipe* r : kRecipes) {
        SCOPED_TRACE(r->scene);
        Moulding m(*r);
        const stage::ScriptClassInfo* info = m.runner().registry().find(r->scene);
        ASSERT_NE(info, nullptr);
        for (const char* op : {"finger1", "finger2", "finger3"}) {
            bool offered = false;
            for (const game::HintCall& h : r->hints) offered |= h.operation == op;
            EXPECT_EQ(info->operations.contains(op), offered) << op;
        }
        EXPECT_TRUE(m.obj("f1")->sprite->drawn) << "the content offers the pipe";
        EXPECT_TRUE(m.hasDrag(r->pipe));
        EXPECT_EQ(m.obj("s1") != nullptr, r->stick);
        EXPECT_EQ(m.obj("stick") != nullptr, r->stick);

        const float faint = m.obj("candy")->sprite->alpha;
        m.runner().runFor(4);
        EXPECT_FLOAT_EQ(m.obj("candy")->sprite->alpha, faint) << "the start changes nothing";
        EXPECT_FALSE(m.ops().IsParticlesPlaying("pi"));

        // Halfway, then let go: the pour pauses and the mould stays part-filled.
        m.holdPipeOverMould();
        EXPECT_FALSE(m.obj("f1")->sprite->drawn);
        EXPECT_TRUE(m.ops().IsParticlesPlaying("pi"));
        EXPECT_TRUE(m.ops().IsSoundPlaying("ps"));
        m.runner().runFor(4);
        m.runner().release();
        m.runner().step();
        const float half = m.obj("candy")->sprite->alpha;
        EXPECT_GT(half, faint);
        EXPECT_LT(half, 1);
        EXPECT_FALSE(m.ops().IsSoundPlaying("ps"));

        // A fresh pour needs the whole 8.5 s again. It begins once the last drops of the
        // paused stream have landed: the stream counts as running while they fall.
        m.holdPipeOverMould();
        const double held = m.run.stage().time();
        m.until(held, 8.45);
        EXPECT_FALSE(m.obj("co")->particles->playing);
        EXPECT_TRUE(m.hasDrag(r->pipe));
        m.until(held, 9);
        EXPECT_TRUE(m.obj("co")->particles->playing);
        EXPECT_FALSE(m.obj("pi")->particles->playing);
        EXPECT_FALSE(m.ops().IsSoundPlaying("ps"));
        EXPECT_FALSE(m.hasDrag(r->pipe)) << "a full mould takes no more";
        m.runner().release();
        m.runner().runFor(0.9);
        EXPECT_GT(m.runner().position(r->pipe).y, 5.5f) << "the pipe flies up out of sight";
        EXPECT_GT(m.obj("candy")->sprite->alpha, 0.97f);

        if (r->stick) {
            // Group "1" brings the stick with its finger; the stick in its slot plays
            // group "2" and runs the full mould's effect once more: group "1" again.
            m.runner().runFor(1);
            EXPECT_EQ(m.run.scene(), r->scene) << "no finish before the stick";
            EXPECT_TRUE(m.obj("f2")->sprite->drawn);
            const int chimes = m.obj("mg")->sound->playCount;
            const stage::Vec3 from = m.centre("s1"), to = m.centre("stick");
            m.runner().press(from);
            m.runner().step();
            m.runner().move(to);
            m.runner().steps(2);
            EXPECT_FALSE(m.obj("f2")->sprite->drawn);
            EXPECT_EQ(m.obj("s1"), nullptr);
            EXPECT_FLOAT_EQ(m.obj("stick")->sprite->alpha, 1);
            EXPECT_TRUE(m.run.logged("In stick drage "));
            m.runner().release();
            m.runner().runFor(0.5);
            EXPECT_GT(m.obj("mg")->sound->playCount, chimes) << "the completion effect ran again";
            EXPECT_FALSE(m.obj("f2")->sprite->drawn) << "the second group \"1\" offers no stick";
        }
        m.runner().runFor(2.5);  // group "2" plays out, `next`, the stars, the load
        EXPECT_EQ(m.run.scene(), r->next);
        EXPECT_EQ(m.run.errors(), flow_test::kNoErrors);
    }
}

// On a 4:3 tablet, the narrowest screen, the mould and the bag stand wholly in view; the
// lollipop's stick waits off even a 21:9 screen until it is offered.
TEST(MouldingScene, ThePlayFitsATabletAndTheStickWaitsOffEveryScreen) {
    for (const game::MouldingRecipe* r : kRecipes) {
        SCOPED_TRACE(r->scene);
        Moulding m(*r);
        for (std::string_view name : {std::string_view("mould"), std::string_view("candy"), r->pipe})
            flow_test::ExpectOnATablet(m.run.stage(), name);
        if (r->stick) EXPECT_GT(m.run.stage().spriteBounds(m.run.stage().find("s1")).minX, 35.0f / 3);
    }
}

// The filling sets inside its tray, and the bag waiting inside its rule's limits is not
// yet over it: a touch does not start a pour, a short drag down does.
TEST(MouldingScene, TheFillingSitsInItsMouldBelowTheWaitingBag) {
    for (const game::MouldingRecipe* r : kRecipes) {
        SCOPED_TRACE(r->scene);
        Moulding m(*r);
        const stage::Rect tray = m.run.stage().spriteBounds(m.run.stage().find("mould"));
        const stage::Rect fill = m.run.stage().spriteBounds(m.run.stage().find("candy"));
        EXPECT_TRUE(fill.minX >= tray.minX && fill.maxX <= tray.maxX && fill.minY >= tray.minY &&
                    fill.maxY <= tray.maxY)
            << "filling [" << fill.minX << ", " << fill.minY << ", " << fill.maxX << ", " << fill.maxY
            << "] tray [" << tray.minX << ", " << tray.minY << ", " << tray.maxX << ", " << tray.maxY << "]";
        const game::DragRule* rule = game::DragRuleFor(r->pipe);
        ASSERT_NE(rule, nullptr);
        const stage::Vec3 tip = m.runner().position(r->pipe);
        EXPECT_FALSE(fill.containsStrict(tip.x, tip.y)) << "waiting at " << tip.x << ", " << tip.y;
        if (rule->staysOutside) {
            const game::DragLimits& l = *rule->limits;
            EXPECT_TRUE(l.minX <= tip.x && tip.x <= l.maxX && l.minY <= tip.y && tip.y <= l.maxY);
        }
    }
}

// `comp` is the scene's own completion effect: stars now, the chime 0.7 s later.
TEST(MouldingScene, CompSparklesAndChimesLater) {
    for (const game::MouldingRecipe* r : kRecipes) {
        SCOPED_TRACE(r->scene);
        Moulding m(*r);
        const double at = m.run.stage().time();
        m.run.call(r->scene, "comp");
        EXPECT_TRUE(m.obj("co")->particles->playing);
        const stage::SoundSource& mg = *m.obj("mg")->sound;
        EXPECT_EQ(mg.state, stage::SoundSource::State::Scheduled);
        EXPECT_NEAR(mg.startAt - at, 0.7, 1e-6);
    }
}

// A scene that has the script and nothing else: every call names the scene, the object
// and the operation once, and nothing breaks.
TEST(MouldingScene, MissingObjectsAreContentErrorsNamingSceneObjectAndOperation) {
    GameRun run;
    run.enterBare("moulding");
    for (const char* op : {"finger1", "finger2", "comp", "next"}) run.call("moulding", op);
    run.runner().runFor(1.2);
    const std::vector<std::string> want{
        "content: scene \"bare\": no object \"f1\" for ShowSprite",
        "content: scene \"bare\": no object \"f2\" for ShowSprite",
        "content: scene \"bare\": no object \"co\" for PlayParticles",
        "content: scene \"bare\": no object \"mg\" for PlaySoundAfter",
        "content: scene \"bare\": no object \"star\" for PlayParticles",
    };
    for (const std::string& w : want) EXPECT_TRUE(run.logged(w)) << w;
    EXPECT_EQ(run.scene(), "freezing") << "the finish still goes on";
}

}  // namespace
