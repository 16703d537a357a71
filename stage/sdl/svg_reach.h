// How far across each top-level piece of one of our drawings reaches, read from its text:
// a column of a large picture leaves out the pieces that cannot touch it, since the
// rasteriser otherwise steps every row of every shape for every column.
#pragma once

#include <string_view>
#include <vector>

namespace stage::sdl {

// One element under the root (with the text before it), and the span of x it can paint,
// in the drawing's units, a stroke's reach included. Where that cannot be told from the
// text alone (a transform, a group, a style), it reaches everywhere.
struct SvgPiece {
    size_t at = 0, size = 0;  // in the text after the root's start tag
    float left = 0, right = 0;
    bool everywhere = true;
    bool reaches(float from, float to) const { return everywhere || (right >= from && left <= to); }
};

// The pieces of the text after the root's start tag, up to the root's end tag (the rest is
// not a piece); empty when the text does not read as elements.
std::vector<SvgPiece> svgPieces(std::string_view body);

// Whether the first thing drawn is an opaque rect of exactly the root's `w` x `h` from 0 0,
// so the picture covers its box whatever comes after.
bool firstPieceCovers(std::string_view body, int w, int h);

}  // namespace stage::sdl
