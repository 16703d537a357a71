// The end of the meal in every eating scene: twelve bites, or fewer that take most of
// the sweet, end it with a puff of crumbs, a shining plate, hearts and a cheer, and leave
// nothing of the sweet behind; bites that leave most of it there do not.
#include <string>
#include <vector>

#include "flow_fixture.h"

using flow_test::ScenePlay;
using stage::Vec3;

namespace {

const char* const kScenes[] = {"eatcandy", "eatjelly", "eatchocolate"};

struct Meal {
    const char* what;
    std::vector<Vec3> bites;
    bool ends;
};

std::vector<Vec3> Same(int n, Vec3 at) { return std::vector<Vec3>(size_t(n), at); }

// Bites over the whole sweet, row by row.
std::vector<Vec3> AllOver(const stage::Rect& r, int cols, int rows) {
    std::vector<Vec3> out;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            out.push_back({r.minX + (r.maxX - r.minX) * (x + 0.5f) / cols, r.minY + (r.maxY - r.minY) * (y + 0.5f) / rows, 0});
    return out;
}

std::vector<Vec3> Most(std::vector<Vec3> v) {
    v.pop_back();
    return v;
}

TEST(MealEnd, MostOfTheSweetOrTwelveBitesEndTheMeal) {
    for (const char* scene : kScenes) {
        ScenePlay probe;
        probe.run.enter(scene);
        const stage::Rect sweet = probe.stage().spriteBounds(probe.stage().find("candy"));
        const Meal meals[] = {
            {"eleven bites in one place", Same(11, {0.5f, 0.9f, 0}), false},
            {"twelve bites in one place", Same(12, {0.5f, 0.9f, 0}), true},
            {"eleven bites all over", Most(AllOver(sweet, 4, 3)), true},
            {"a row of bites along one edge", AllOver({sweet.minX, sweet.minY, sweet.maxX, sweet.minY + 0.5f}, 5, 1), false},
        };
        for (const Meal& m : meals) {
            SCOPED_TRACE(std::string(scene) + ": " + m.what);
            ScenePlay p;
            p.run.enter(scene);
            p.runner().step();
            for (Vec3 at : m.bites) {
                p.runner().tap(at);
                p.runner().steps(3);
            }
            p.runner().runFor(1);
            EXPECT_EQ(p.run.logged("meal: all gone"), m.ends);
            EXPECT_EQ(p.run.active("meal"), !m.ends) << "nothing of the sweet is left";
            for (const char* part : {"candy", "eye", "spr", "sau"})
                EXPECT_EQ(p.stage().activeInHierarchy(p.stage().findAny(part)), !m.ends) << part;
            EXPECT_EQ(p.obj("plateshine")->sprite->alpha > 0.5f, m.ends) << "the plate shines";
            EXPECT_EQ(p.obj("mealEnd")->sound->playCount > 0, m.ends) << "the cheer";
            if (m.ends) {
                EXPECT_FALSE(p.obj("hearts")->particles->particles.empty());
                EXPECT_FALSE(p.obj("puff")->particles->particles.empty());
                EXPECT_EQ(p.obj("home")->localScale.x, 1.0f) << "the ways on have come forward";
            }
            EXPECT_EQ(p.run.errors(), flow_test::kNoErrors);
        }
    }
}

// The ways on hop for the cheer and land back where they stood.
TEST(MealEnd, TheWaysOnHopAndComeBack) {
    for (const char* scene : kScenes) {
        SCOPED_TRACE(scene);
        ScenePlay p;
        p.run.enter(scene);
        p.runner().step();
        const Vec3 home = p.runner().position("home");
        for (int i = 0; i < 12; ++i) {
            p.runner().tap(Vec3{0.5f, 0.9f, 0});
            p.runner().steps(2);
        }
        float highest = home.y;
        for (int i = 0; i < 90; ++i) {
            p.runner().step();
            highest = std::max(highest, p.runner().position("home").y);
        }
        EXPECT_GT(highest, home.y + 0.2f);
        p.runner().runFor(1);
        EXPECT_NEAR(p.runner().position("home").y, home.y, 1e-3f);
        EXPECT_NEAR(p.runner().position("home").x, home.x, 1e-3f);
    }
}

}  // namespace
