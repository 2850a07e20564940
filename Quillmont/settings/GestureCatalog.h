#pragma once

#include "Quillmont/model/DesktopConventions.h"
#include "ZadizezIved/Gesture.h"

#include <cstdint>
#include <vector>

namespace corvane {

// Which gestures each finger count offers, in the order the settings window lists them. The
// gesture pages, the sidebar badges, profile links and search all read this one catalog so they
// agree on what a finger count holds. Pure; a count outside 1 to 5 gets what the rules give it.

// The base gestures of a page: for one finger the taps; otherwise the four swipes, the tap, the
// pinch and spread (2, 4 and 5 fingers) and the rotations (2 fingers).
std::vector<Gesture> gestures(std::int64_t fingers);
// The edge gestures of a page: the one-finger edge slides, or the edge swipes of the count.
std::vector<Gesture> edgeSwipes(std::int64_t fingers);
// Everything a page lists, the edge gestures only with `edges`, the force clicks only where the
// desktop's touchpads report them.
std::vector<Gesture> allGestures(std::int64_t fingers, bool edges, const DesktopConventions& desktop = {});

} // namespace corvane
