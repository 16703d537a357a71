// What of each copy a whole frame needs to fill. An opaque picture drawn later over part of
// an earlier one (the eating table over the kitchen behind it) hides that part: the earlier
// copy is cut to what stays in sight, and one hidden wholly is not drawn at all. A software
// renderer fills every pixel of every copy, so this is a third of an eating scene's frame.
#pragma once

#include <vector>

#include "stage/draw/damage.h"
#include "stage/draw/draw_list.h"

namespace stage {

// For each op of a w x h screen (the first is the screen's head): the box its pixels may
// still show in, cut where later opaque copies hide it; empty when nothing of it shows,
// the whole screen for what is not cut (clips, and copies drawn under a clip). Only copies
// drawn with no clip in force cut, each a band off one side of what is left.
void shownParts(const std::vector<DrawOp>& ops, int w, int h, std::vector<DamageBox>& out);

}  // namespace stage
