// The parts an object carries, each in a box of its own: copies, moves and reuse.
#include <gtest/gtest.h>

#include "stage/core/components.h"
#include "support/heap_count.h"

using namespace stage;

namespace {

Parts SomeParts() {
    Parts p;
    p.sprite = SpriteRenderer{};
    p.sprite->asset = "jelly/a_picture_name_longer_than_a_short_string";
    p.particles.emplace().bursts = {{0.5f, 12}, {1, 3}};
    p.anchor = EdgeAnchor{Edge::BottomRight, {1, 2}};
    return p;
}

}  // namespace

TEST(Parts, ACopyHasItsOwnPartsAndKeepsTheAbsentOnesAbsent) {
    const Parts def = SomeParts();
    Parts live = def;
    ASSERT_TRUE(live.sprite && live.particles && live.anchor);
    EXPECT_FALSE(live.image || live.text || live.button || live.sound || live.mask);
    EXPECT_NE(&*live.sprite, &*def.sprite);

    live.sprite->asset = "other";
    live.particles->bursts.clear();
    live.particles.reset();
    EXPECT_EQ(def.sprite->asset, "jelly/a_picture_name_longer_than_a_short_string");
    ASSERT_TRUE(def.particles);
    EXPECT_EQ(def.particles->bursts.size(), 2u);

    // Copied back over parts it has, and away from one it lacks.
    live.particles = def.particles;
    live.sound.emplace();
    live = def;
    EXPECT_EQ(live.sprite->asset, def.sprite->asset);
    EXPECT_EQ(live.particles->bursts.size(), 2u);
    EXPECT_FALSE(live.sound);
    live.sprite = std::nullopt;
    EXPECT_FALSE(live.sprite.has_value());
}

TEST(Parts, AMoveHandsThePartsOverAndACopyOverPresentPartsAllocatesNothing) {
    Parts from = SomeParts();
    const SpriteRenderer* sprite = &*from.sprite;
    Parts to = std::move(from);
    EXPECT_EQ(&*to.sprite, sprite);

    // A scene loaded again copies its definitions onto objects that carry the same parts.
    const Parts def = SomeParts();
    testing_support::HeapCount heap;
    to = def;
    to.sprite = *def.sprite;
    EXPECT_EQ(heap.count(), 0);
    EXPECT_EQ(&*to.sprite, sprite);
}
