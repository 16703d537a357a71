// Small value types shared by the whole stage: vectors, boxes, colours, handles.
#pragma once

#include <cstdint>
#include <functional>

namespace stage {

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3, Vec3) = default;
};

// World-space box of a drawn sprite.
struct Rect {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Strict on all four edges: a point on the border is outside.
    bool containsStrict(float x, float y) const { return minX < x && x < maxX && minY < y && y < maxY; }
    bool contains(float x, float y) const { return minX <= x && x <= maxX && minY <= y && y <= maxY; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
};

// An object reference that knows when its object is gone: the slot index plus the
// generation the slot had when the object was made. A stale handle finds nothing.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live object
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(ObjectId, ObjectId) = default;
};

}  // namespace stage

template <>
struct std::hash<stage::ObjectId> {
    size_t operator()(stage::ObjectId id) const noexcept {
        return (size_t(id.generation) << 32) ^ id.index;
    }
};
