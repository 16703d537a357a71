// What a frame puts on the screen, as a list of copies and clips, so a frame that would
// show exactly what is already there is neither drawn nor presented: a pulse at zero
// opacity or a motion off the screen then costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stage {

struct DrawOp {
    enum class Kind : uint8_t { Copy, Clip, NoClip } kind = Kind::Copy;
    const void* texture = nullptr;         // the renderer's, never read here
    uint8_t mod[4]{255, 255, 255, 255};    // colour and alpha
    float x = 0, y = 0, w = 0, h = 0;      // where it goes; a clip's box
    float angle = 0, cx = 0, cy = 0;       // the turn, about a point from the corner
    int flip = 0;
    int src[4]{0, 0, -1, -1};              // a part of the texture; w < 0: all of it
    bool opaque = false;                   // covers its box: no blending at full opacity
    friend bool operator==(const DrawOp&, const DrawOp&) = default;
};

class DrawList {
public:
    DrawList();
    // A new frame: the screen's size and background first, so a resize always draws.
    void begin(int width, int height, uint32_t background);
    void add(const DrawOp& op) { ops_.push_back(op); }
    void clip(int x, int y, int w, int h);
    void noClip();
    // Something the list cannot see changed (a texture's pixels, a lost screen).
    void invalidate() { stale_ = true; }
    // A picture drawn again this frame under the same texture (a cut-out group's): the
    // copies of it count as changed, the rest of the list as it is.
    void redrawn(const void* texture) { redrawn_.push_back(texture); }
    const std::vector<const void*>& redrawnTextures() const { return redrawn_; }
    bool isRedrawn(const DrawOp& op) const;
    // The frame shows what the last presented one did.
    bool sameAsShown() const;
    // The same but for copies that moved, grew or turned less than `within` pixels at every
    // corner since the frame shown: a slow calm motion is drawn once it has gone far
    // enough to show, not on every frame it crept on by a fraction of a pixel.
    bool closeToShown(float within) const;
    void markShown();
    const std::vector<DrawOp>& ops() const { return ops_; }
    const std::vector<DrawOp>& shown() const { return shown_; }
    bool stale() const { return stale_; }  // what is on the screen is not known from the list
    // How many ops from the start (the screen's head included) are the same as in the frame
    // shown, ending where no clip is set: what can be drawn once and kept as one picture.
    size_t stillPrefix() const;

private:
    std::vector<DrawOp> ops_, shown_;
    std::vector<const void*> redrawn_;
    bool stale_ = true;
};

}  // namespace stage
