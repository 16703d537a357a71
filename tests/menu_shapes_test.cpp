// The menu's background on every screen shape: the lollipops drawn in it stand clear of
// the edge buttons, so no button seems to sit on a sweet.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "flow_fixture.h"

namespace {

using flow_test::GameRun;

struct Disc {
    float x, y, r;
};

// The lollipops' candies in the menu's picture, in world units: the picture is 24 x 10 units
// (100 px a unit) around the centre.
std::vector<Disc> MenuLollipops() {
    std::ifstream file(std::string(SWEETLAB_SOURCE_DIR) + "/assets/bg/menu.svg");
    std::stringstream text;
    text << file.rdbuf();
    const std::string svg = text.str();
    static const std::regex kLollipop(
        R"re(translate\(([\d.]+) ([\d.]+)\) scale\(([\d.]+)\)"><rect[^>]*/><circle cx="0" cy="(-?[\d.]+)" r="([\d.]+)")re");
    std::vector<Disc> discs;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kLollipop); it != std::sregex_iterator(); ++it) {
        const float tx = std::stof((*it)[1]), ty = std::stof((*it)[2]), s = std::stof((*it)[3]);
        const float cy = std::stof((*it)[4]), r = std::stof((*it)[5]);
        discs.push_back({(tx - 1200) / 100, (500 - (ty + s * cy)) / 100, s * r / 100});
    }
    return discs;
}

float Gap(const stage::Rect& box, const Disc& d) {
    const float dx = std::max({box.minX - d.x, 0.0f, d.x - box.maxX});
    const float dy = std::max({box.minY - d.y, 0.0f, d.y - box.maxY});
    return std::hypot(dx, dy) - d.r;
}

TEST(MenuShapes, TheBackgroundsLollipopsStandClearOfTheEdgeButtons) {
    const std::vector<Disc> lollipops = MenuLollipops();
    ASSERT_GE(lollipops.size(), 4u) << "the picture's lollipops were not found";
    const stage::Vec2 kShapes[] = {{1024, 768}, {1280, 720}, {2400, 1080}, {2520, 1080}};
    for (const stage::Vec2 shape : kShapes) {
        SCOPED_TRACE(std::to_string(int(shape.x)) + "x" + std::to_string(int(shape.y)));
        GameRun run;
        run.services().screen = shape;
        run.enter("Scene1");
        run.runner().runFor(3);
        for (const char* button : {"sound", "rate", "moreGames", "privacy"}) {
            const stage::Rect box = run.stage().spriteBounds(run.stage().findPath(button));
            for (const Disc& d : lollipops) EXPECT_GT(Gap(box, d), 0.15f) << button << " by the lollipop at " << d.x;
        }
    }
}

}  // namespace
