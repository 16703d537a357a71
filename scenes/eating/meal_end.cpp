#include "scenes/eating/meal_end.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "scenes/eating/eat_script.h"

namespace game {

namespace {
constexpr int kGrid = 14;  // points a side of the sweet's box where bites are looked for
constexpr float kPuff = 0.2f;
constexpr std::array<std::string_view, 3> kWaysOn{"home", "replay", "rateus"};
}  // namespace

// The sweet is the ellipse in its drawn box, as far as bites can reach it.
float MealEnd::bitten() const {
    const stage::Rect box = SpriteBounds(shape);
    const stage::Rect r{std::max(box.minX, kBiteArea.minX), std::max(box.minY, kBiteArea.minY),
                        std::min(box.maxX, kBiteArea.maxX), std::min(box.maxY, kBiteArea.maxY)};
    if (r.maxX <= r.minX || r.maxY <= r.minY) return 0;
    const float cx = (box.minX + box.maxX) / 2, cy = (box.minY + box.maxY) / 2;
    const float ax = (box.maxX - box.minX) / 2, ay = (box.maxY - box.minY) / 2;
    const int n = ChildCount(marks);
    int inside = 0, taken = 0;
    for (int gy = 0; gy < kGrid; ++gy)
        for (int gx = 0; gx < kGrid; ++gx) {
            const float x = r.minX + (r.maxX - r.minX) * (gx + 0.5f) / kGrid;
            const float y = r.minY + (r.maxY - r.minY) * (gy + 0.5f) / kGrid;
            const float ex = (x - cx) / ax, ey = (y - cy) / ay;
            if (ex * ex + ey * ey > 1) continue;
            ++inside;
            for (int i = 0; i < n; ++i) {
                const stage::Vec3 b = GetPosition(ChildAt(marks, i));
                if ((b.x - x) * (b.x - x) + (b.y - y) * (b.y - y) <= biteRadius * biteRadius) {
                    ++taken;
                    break;
                }
            }
        }
    return inside ? float(taken) / float(inside) : 0;
}

void MealEnd::Update() {
    if (ended_) return;
    const int n = ChildCount(marks);
    if (n == seen_) return;  // the share changes only with a bite
    seen_ = n;
    if (n >= bites || bitten() >= share) end();
}

void MealEnd::end() {
    ended_ = true;
    Log("meal: all gone");
    // A puff where the sweet was, a shine on the empty plate, hearts and a cheer.
    PlayParticles("puff");
    PlayParticles("hearts");
    PlayParticles("gleam");
    PlaySound(object());
    FadeTo("plateshine", 1, 0.3f).delay(kPuff);
    FadeTo("plateshine", 0, 0.8f).delay(1.8f);
    ScaleTo(sweet, {0, 0, 0}, kPuff).ease(stage::Ease::InBack);
    CallLater("gone", kPuff);
    PlayGroup("4");  // the ways on come forward, if the bites have not brought them yet
    float hop = 0.5f;
    for (std::string_view way : kWaysOn) {
        Jump(way, GetPosition(way), 0.45f, 2, 0.7f).delay(hop);
        hop += 0.12f;
    }
}

void MealEnd::gone() { SetActive(sweet, false); }

}  // namespace game
