/*
 * Checks that gestures, their names and their titles agree with each other. Two helpers build
 * gestures through the factory functions, and the round-trip tests write the name of each one and
 * parse it back, expecting an equal gesture. Tables of written names then fix what the parser
 * tolerates and what it refuses. The later tests cover finger counts, equality, titles, the order
 * of the catalog lists, raw values and the mapping from a position to a tap region. No test
 * changes shared state, so their order does not matter.
 */
#include "ZadizezIved/Gesture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "support/GesturePrinting.h"

#include "ZadizezIved/internal/TapRegionAt.h"

namespace corvane {

namespace {

using G = Gesture;
using D = Gesture::Direction;
using R = Gesture::TapRegion;
using Rot = Gesture::Rotation;
using P = Gesture::PinchDirection;

// Joins the catalog lists with gestures the lists leave out, using only counts that names accept.
// No gesture may be added twice: the test below compares the number of distinct names with the
// length of this list, so a duplicate would make it fail.
std::vector<Gesture> everyCatalogGesture() {
    std::vector<Gesture> all;
    for (const auto* list : {&G::singleFingerTaps(), &G::twoFingerRegionalTaps(), &G::singleFingerDoubleTaps(),
                             &G::singleFingerHolds(), &G::singleFingerCircles(), &G::twoFingerRotations(),
                             &G::threeFingerQuadrantDrags(), &G::singleFingerEdgeSlides()}) {
        all.insert(all.end(), list->begin(), list->end());
    }
    // Names accept flicks with 1 to 5 fingers only. The list function itself does not enforce
    // this, so the loop has to stay within that range for the names to read back.
    for (std::int64_t n = 1; n <= 5; ++n) {
        for (const auto& flick : G::flicks(n)) all.push_back(flick);
    }
    for (const auto& force : G::forceTouches(1)) all.push_back(force);
    for (std::int64_t n = 2; n <= 5; ++n) {
        for (D d : D::allCases()) all.push_back(G::edgeSwipe(n, d));
    }
    // Three is left out because a pinch with three fingers has no readable name.
    for (std::int64_t n : {2, 4, 5}) {
        all.push_back(G::pinch(n, P::inward));
        all.push_back(G::pinch(n, P::outward));
    }
    // Taps and swipes take any count from zero up, so the sample includes zero, a count of two
    // digits and a large one.
    for (std::int64_t n : {0, 1, 3, 12, 9000}) {
        if (n != 1) all.push_back(G::tap(n)); // "1-tap" is in the catalog
        for (D d : D::allCases()) all.push_back(G::swipe(n, d));
    }
    // The catalog list of circles holds only the two without a region, so these add the 16 with
    // one and repeat nothing.
    for (R region : R::allCases()) {
        all.push_back(G::circle(Rot::clockwise, region));
        all.push_back(G::circle(Rot::counterclockwise, region));
    }
    return all;
}

TEST(GestureTest, EveryGestureReadsBackFromItsOwnName) {
    std::set<std::string> names;
    for (const auto& gesture : everyCatalogGesture()) {
        const std::string name = gesture.name();
        EXPECT_EQ(G::fromName(name), gesture) << name;
        // The fixed-size form of the name must spell exactly the same text as the string form.
        EXPECT_EQ(gesture.fixedName().view(), name);
        names.insert(name);
    }
    // Distinct gestures never share a name.
    EXPECT_EQ(names.size(), everyCatalogGesture().size());
}

// One row of the parser table: the text to read and the gesture it must give, or no value where
// the text must be refused.
struct NameCase {
    const char* name;
    std::optional<Gesture> expected;
};

TEST(GestureTest, ParsesTheNamesOfTheGrammarAndRejectsTheRest) {
    // The accepted rows show where the parser is lenient: extra hyphens at the start, in the
    // middle or at the end do not count, so "-3-swipe-left" means three fingers and not minus
    // three. One plus sign and leading zeros are allowed before the digits. A trailing "center"
    // gives a gesture without a region, but only for two-finger region taps and force touches;
    // double taps and holds express the same by leaving the region out. The refused rows fail as a
    // whole, with no fallback to a similar gesture.
    const std::vector<NameCase> cases = {
        {"3-swipe-left", G::swipe(3, D::left)},
        {"4-swipe-down", G::swipe(4, D::down)},
        {"3--swipe-left-", G::swipe(3, D::left)},
        {"-3-swipe-left", G::swipe(3, D::left)},
        {"+3-swipe-left", G::swipe(3, D::left)},
        {"03-swipe-left", G::swipe(3, D::left)},
        {"12-swipe-left", G::swipe(12, D::left)},
        {"0-tap", G::tap(0)},
        {"3-flick-left", G::flick(3, D::left)},
        {"2-edge-swipe-left", G::edgeSwipe(2, D::left)},
        {"1-region-tap-top-left", G::regionTap(R::topLeft)},
        {"2-region-tap-bottom-middle", G::twoFingerRegionTap(R::bottomMiddle)},
        {"2-region-tap-center", G::twoFingerRegionTap(std::nullopt)},
        {"1-double-tap", G::doubleTap(std::nullopt)},
        {"1-double-tap-middle-right", G::doubleTap(R::middleRight)},
        {"1-hold", G::hold(std::nullopt)},
        {"1-hold-top-right", G::hold(R::topRight)},
        {"1-circle-clockwise", G::circle(Rot::clockwise)},
        {"1-circle-clockwise-top-left", G::circle(Rot::clockwise, R::topLeft)},
        {"1-circle-counterclockwise-top-left", G::circle(Rot::counterclockwise, R::topLeft)},
        {"3-quadrant-drag-upper-left", G::quadrantDrag(G::Quadrant::upperLeft)},
        {"1-force-touch-bottom-left", G::forceTouch(R::bottomLeft)},
        {"1-force-touch-center", G::forceTouch(std::nullopt)},
        {"1-edge-slide-left-up", G::edgeSlide(G::Edge::left, D::up)},
        {"1-edge-slide-top-left", G::edgeSlide(G::Edge::top, D::left)},
        {"1-edge-slide-bottom-right", G::edgeSlide(G::Edge::bottom, D::right)},
        {"4-pinch-in", G::pinch(4, P::inward)},
        {"5-spread", G::pinch(5, P::outward)},
        {"2-rotate-counterclockwise", G::rotate(Rot::counterclockwise)},
        // Kinds that exist, but not with that finger count.
        {"7-flick-left", std::nullopt},
        {"0-flick-left", std::nullopt},
        {"1-edge-swipe-up", std::nullopt},
        {"6-edge-swipe-up", std::nullopt},
        {"3-pinch-in", std::nullopt},
        {"3-rotate-clockwise", std::nullopt},
        {"2-double-tap", std::nullopt},
        {"2-hold", std::nullopt},
        {"2-circle-clockwise", std::nullopt},
        {"4-quadrant-drag-upper-left", std::nullopt},
        {"2-force-touch-center", std::nullopt},
        // Centre forms that do not exist.
        {"1-region-tap-center", std::nullopt},
        {"1-double-tap-center", std::nullopt},
        {"1-hold-center", std::nullopt},
        // Malformed payloads.
        {"1-edge-slide-left-left", std::nullopt},
        {"1-edge-slide-left", std::nullopt},
        {"1-edge-slide-left-up-down", std::nullopt},
        {"1-circle-clockwise-top", std::nullopt},
        {"1-circle-sideways", std::nullopt},
        {"1-circle", std::nullopt},
        {"3-swipe-sideways", std::nullopt},
        {"3-quadrant-drag-middle", std::nullopt},
        {"1-force-touch-middle", std::nullopt},
        // Not a count, or not this spelling.
        {"3-Swipe-Left", std::nullopt},
        {" 3-swipe-left", std::nullopt},
        {"3 -swipe-left", std::nullopt},
        {"three-swipe-left", std::nullopt},
        {"++3-swipe-left", std::nullopt},
        {"+-swipe-left", std::nullopt},
        {"3x-swipe-left", std::nullopt},
        {"99999999999999999999-swipe-left", std::nullopt},
        {"finger-snap-1", std::nullopt},
        {"3", std::nullopt},
        {"", std::nullopt},
        {"---", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(G::fromName(c.name), c.expected) << '"' << c.name << '"';
}

TEST(GestureTest, ParsedCountIsWrittenCanonically) {
    // Lenient spellings are not preserved: the gesture keeps only the number, so writing the name
    // again drops the plus sign and the leading zeros.
    EXPECT_EQ(G::fromName("+3-swipe-left")->name(), "3-swipe-left");
    EXPECT_EQ(G::fromName("007-tap")->name(), "7-tap");
    // This is the largest 64-bit signed count. One more must be refused instead of wrapping around
    // to a negative number.
    EXPECT_EQ(G::fromName("9223372036854775807-tap"), G::tap(INT64_MAX));
    EXPECT_EQ(G::fromName("9223372036854775808-tap"), std::nullopt);
}

// Every gesture of a kind with this count, every payload: built here case by case, apart from
// the parser, so that a kind the parser forgot shows up.
std::vector<Gesture> everyGestureOf(G::Kind kind, std::int64_t n) {
    // The list begins with the empty entry, so kinds with an optional region yield nine gestures:
    // one without a region and eight with one.
    std::vector<std::optional<R>> regions{std::nullopt};
    for (R region : R::allCases()) regions.push_back(region);
    std::vector<Gesture> all;
    switch (kind) {
    case G::Kind::flick:
    case G::Kind::swipe:
    case G::Kind::edgeSwipe:
        for (D d : D::allCases()) {
            // These three kinds share the same payload, a count and one of four directions, and
            // differ only in the factory called.
            all.push_back(kind == G::Kind::flick   ? G::flick(n, d)
                          : kind == G::Kind::swipe ? G::swipe(n, d)
                                                   : G::edgeSwipe(n, d));
        }
        break;
    case G::Kind::tap:
        all.push_back(G::tap(n));
        break;
    case G::Kind::pinch:
        all.push_back(G::pinch(n, P::inward));
        all.push_back(G::pinch(n, P::outward));
        break;
    case G::Kind::regionTap:
        // From here on the kinds fix their own finger count, so n is ignored and the same gestures
        // come back whatever count is asked for. The caller has to filter out the repeats.
        for (R region : R::allCases()) all.push_back(G::regionTap(region));
        break;
    case G::Kind::twoFingerRegionTap:
        for (auto region : regions) all.push_back(G::twoFingerRegionTap(region));
        break;
    case G::Kind::doubleTap:
        for (auto region : regions) all.push_back(G::doubleTap(region));
        break;
    case G::Kind::hold:
        for (auto region : regions) all.push_back(G::hold(region));
        break;
    case G::Kind::forceTouch:
        for (auto region : regions) all.push_back(G::forceTouch(region));
        break;
    case G::Kind::circle:
        for (Rot rotation : Rot::allCases()) {
            for (auto region : regions) all.push_back(G::circle(rotation, region));
        }
        break;
    case G::Kind::quadrantDrag:
        for (G::Quadrant quadrant : G::Quadrant::allCases()) all.push_back(G::quadrantDrag(quadrant));
        break;
    case G::Kind::edgeSlide:
        for (G::Edge edge : G::Edge::allCases()) {
            // Takes only the two directions that run along the edge, such as up and down for the
            // left one. That gives 4 × 2 = 8 slides, and other pairings have no name that can be
            // read.
            for (D d : edge.directions()) all.push_back(G::edgeSlide(edge, d));
        }
        break;
    case G::Kind::rotate:
        for (Rot rotation : Rot::allCases()) all.push_back(G::rotate(rotation));
        break;
    }
    return all;
}

// The counts names accept for each kind whose count is a payload.
bool nameAcceptsCount(G::Kind kind, std::int64_t n) {
    // Mirrors the parser's limits by hand. If the parser starts to accept another count, this must
    // change with it, and so must the expected total in the test below.
    switch (kind) {
    case G::Kind::tap:
    case G::Kind::swipe:
        return n >= 0;
    case G::Kind::flick:
        return n >= 1 && n <= 5;
    case G::Kind::edgeSwipe:
        return n >= 2 && n <= 5;
    case G::Kind::pinch:
        return n == 2 || n == 4 || n == 5;
    default:
        return true; // the count is the kind's own
    }
}

TEST(GestureTest, EveryNamedGestureOfEveryKindRoundTripsAndNoOtherReadsBack) {
    // The loop walks the kinds as integers from 0 up to this one. A kind added after it is not
    // tested until this constant moves along.
    constexpr G::Kind lastKind = G::Kind::rotate;
    std::set<std::string> names;
    std::size_t named = 0;
    for (int k = 0; k <= static_cast<int>(lastKind); ++k) {
        const auto kind = static_cast<G::Kind>(k);
        // The counts lie on both sides of the limits: 0 and 1 below the edge swipes, 3 in the gap
        // between pinches, 6 just above the flicks, 11 with two digits, and the largest value that
        // fits.
        for (std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4},
                               std::int64_t{5}, std::int64_t{6}, std::int64_t{11}, INT64_MAX}) {
            for (const Gesture& gesture : everyGestureOf(kind, n)) {
                const std::string name = gesture.name();
                // A gesture can be built and named with a count the parser refuses. Seven-finger
                // flicks, for example, get a name that does not read back.
                if (!nameAcceptsCount(kind, n)) {
                    EXPECT_EQ(G::fromName(name), std::nullopt) << name;
                    continue;
                }
                // Region taps, holds and the like return the same gestures for all nine counts,
                // and only the first pass may add to the total. Should two different gestures ever
                // share a name, the second would be skipped here too, and the total would fall
                // short of 163.
                if (!names.insert(name).second) continue; // a kind with its own count, seen already
                ++named;
                EXPECT_EQ(G::fromName(name), gesture) << name;
                // The spellings that read as the same name.
                for (const std::string& variant : {"-" + name + "-", "+" + name, "00" + name}) {
                    EXPECT_EQ(G::fromName(variant), gesture) << variant;
                }
                std::string doubled = name;
                // Doubles each hyphen, so "1-tap" becomes "1--tap". The search resumes two places
                // on, past both the inserted hyphen and the original; resuming one place on would
                // find the original again and never end.
                for (std::size_t at = doubled.find('-'); at != std::string::npos; at = doubled.find('-', at + 2)) {
                    doubled.insert(at, "-");
                }
                EXPECT_EQ(G::fromName(doubled), gesture) << doubled;
            }
        }
    }
    // 9 counts of taps, 9 × 4 swipes, 5 × 4 flicks, 4 × 4 edge swipes, 3 × 2 pinches, then the
    // kinds with their own count: 8 region taps, 9 two-finger region taps, 9 double taps, 9 holds,
    // 9 force touches, 18 circles, 4 quadrant drags, 8 edge slides, 2 rotations.
    EXPECT_EQ(named, 9u + 36 + 20 + 16 + 6 + 8 + 9 + 9 + 9 + 9 + 18 + 4 + 8 + 2);
}

TEST(GestureTest, NearMissesOfRealNamesAreRefused) {
    // These differ from a valid name by little: a letter too many or too few, a missing, repeated
    // or swapped word, a Unicode hyphen or full-width digit in place of the ASCII one, or a count
    // written as a decimal fraction, in hexadecimal or with an exponent. "4-pinch-out" is refused
    // because the outward movement is called "spread", and "1-edge-slide-top-up" because up does
    // not run along the top edge.
    for (const char* name : {
             "1-tapp",
             "1-ta",
             "1-tap-tap",
             "3-swipe-lef",
             "3-swipe-leftt",
             "3-swipeleft",
             "3-swipe",
             "3_swipe_left",
             "3-swipe-left-right",
             "3-swipe-left ",
             "3\u2010swipe\u2010left",
             "\uff13-swipe-left",
             "3-flick-left-up",
             "2-edge-swipe",
             "2-edge-swipe-center",
             "1-region-tap-topleft",
             "1-region-tap-top",
             "1-region-tap-left-top",
             "2-region-tap-centre",
             "2-region-tap-center-top-left",
             "1-double-tap-top",
             "1-double-tap-top-left-bottom-right",
             "1-hold-middle",
             "1-force-touch",
             "1-force-touch-centre",
             "1-circle-clockwise-center",
             "1-circle-counter-clockwise",
             "1-circle-clockwise-counterclockwise",
             "2-rotate-clock-wise",
             "2-rotate",
             "4-pinch",
             "4-pinch-out",
             "4-pinch-in-in",
             "5-spread-in",
             "5-spreads",
             "3-quadrant-drag-upper",
             "3-quadrant-drag-upperleft",
             "3-quadrant-drag-upper-left-right",
             "1-edge-slide-top-up",
             "1-edge-slide-left-right",
             "1-edge-slide-middle-up",
             "1-edge-slide",
             "1.0-tap",
             "0x3-tap",
             "3e0-tap",
             "finger-snap-2",
         }) {
        EXPECT_EQ(G::fromName(name), std::nullopt) << '"' << name << '"';
    }
}

TEST(GestureTest, FingerCountsFollowTheKind) {
    EXPECT_EQ(G::swipe(4, D::up).fingers(), 4);
    // Factories without a count argument must still report one, which follows from the kind alone:
    // one, two or three fingers.
    EXPECT_EQ(G::regionTap(R::topLeft).fingers(), 1);
    EXPECT_EQ(G::circle(Rot::clockwise).fingers(), 1);
    EXPECT_EQ(G::edgeSlide(G::Edge::top, D::left).fingers(), 1);
    EXPECT_EQ(G::twoFingerRegionTap(std::nullopt).fingers(), 2);
    EXPECT_EQ(G::rotate(Rot::clockwise).fingers(), 2);
    EXPECT_EQ(G::quadrantDrag(G::Quadrant::lowerRight).fingers(), 3);
    EXPECT_EQ(G::pinch(5, P::outward).fingers(), 5);
}

TEST(GestureTest, EqualityLooksAtKindAndEveryPayload) {
    EXPECT_EQ(G::doubleTap(std::nullopt), G::doubleTap(std::nullopt));
    // No region is a value of its own and must not match a gesture that has one.
    EXPECT_NE(G::doubleTap(std::nullopt), G::doubleTap(R::topLeft));
    // Both have one finger and no region, so the kind alone has to tell them apart.
    EXPECT_NE(G::hold(std::nullopt), G::doubleTap(std::nullopt));
    EXPECT_NE(G::swipe(3, D::left), G::flick(3, D::left));
    EXPECT_NE(G::swipe(3, D::left), G::swipe(4, D::left));
    EXPECT_NE(G::pinch(4, P::inward), G::pinch(4, P::outward));
    EXPECT_NE(G::circle(Rot::clockwise), G::circle(Rot::counterclockwise));
}

TEST(GestureTest, Titles) {
    // The full title is the finger count followed by the short title, which is why most rows check
    // the short form alone.
    EXPECT_EQ(G::swipe(3, D::left).title(), "3-Finger Swipe Left");
    EXPECT_EQ(G::regionTap(R::topLeft).title(), "1-Finger Tap Top Left");
    EXPECT_EQ(G::twoFingerRegionTap(std::nullopt).title(), "2-Finger Tap Center");
    // Titles of edge swipes name the edge where the movement begins, opposite to its direction: a
    // swipe to the right comes from the left edge.
    EXPECT_EQ(G::edgeSwipe(2, D::right).title(), "2-Finger Swipe from Left Edge");
    EXPECT_EQ(G::edgeSwipe(3, D::left).shortTitle(), "Swipe from Right Edge");
    EXPECT_EQ(G::edgeSwipe(3, D::up).shortTitle(), "Swipe from Bottom Edge");
    EXPECT_EQ(G::edgeSwipe(3, D::down).shortTitle(), "Swipe from Top Edge");
    EXPECT_EQ(G::flick(1, D::left).shortTitle(), "Flick Left");
    EXPECT_EQ(G::tap(3).shortTitle(), "Tap");
    // Without a region, double taps and holds add nothing to the title, whereas two-finger taps
    // and force touches say "Center".
    EXPECT_EQ(G::doubleTap(std::nullopt).shortTitle(), "Double Tap");
    EXPECT_EQ(G::doubleTap(R::bottomMiddle).shortTitle(), "Double Tap Bottom Middle");
    EXPECT_EQ(G::hold(std::nullopt).shortTitle(), "Hold");
    EXPECT_EQ(G::hold(R::middleLeft).shortTitle(), "Hold Middle Left");
    EXPECT_EQ(G::circle(Rot::clockwise).shortTitle(), "Circle Clockwise");
    EXPECT_EQ(G::circle(Rot::clockwise, R::topLeft).shortTitle(), "Circle Clockwise from Top Left");
    EXPECT_EQ(G::quadrantDrag(G::Quadrant::upperLeft).shortTitle(), "Drag to Upper Left");
    EXPECT_EQ(G::forceTouch(std::nullopt).title(), "1-Finger Force Touch Center");
    EXPECT_EQ(G::forceTouch(R::topRight).shortTitle(), "Force Touch Top Right");
    EXPECT_EQ(G::edgeSlide(G::Edge::left, D::up).shortTitle(), "Swipe Up on Left Edge");
    EXPECT_EQ(G::pinch(4, P::inward).title(), "4-Finger Pinch In");
    EXPECT_EQ(G::pinch(5, P::outward).title(), "5-Finger Spread");
    EXPECT_EQ(G::rotate(Rot::counterclockwise).shortTitle(), "Rotate Counterclockwise");

    // A name that does not parse is returned unchanged as its own title. The last row falls under
    // this too, because its capital letters make it unreadable.
    EXPECT_EQ(G::titleForName("finger-snap-1"), "finger-snap-1");
    EXPECT_EQ(G::titleForName("2-region-tap-center"), "2-Finger Tap Center");
    EXPECT_EQ(G::titleForName("3-Swipe-Left"), "3-Swipe-Left");
}

TEST(GestureTest, CatalogListsInOrder) {
    auto names = [](const std::vector<Gesture>& list) {
        std::vector<std::string> out;
        for (const auto& g : list) out.push_back(g.name());
        return out;
    };
    using V = std::vector<std::string>;
    // The plain tap comes first, then the eight regions row by row from the top left. There is no
    // middle entry, since the centre is not a region.
    EXPECT_EQ(names(G::singleFingerTaps()),
              (V{"1-tap", "1-region-tap-top-left", "1-region-tap-top-middle", "1-region-tap-top-right",
                 "1-region-tap-middle-left", "1-region-tap-middle-right", "1-region-tap-bottom-left",
                 "1-region-tap-bottom-middle", "1-region-tap-bottom-right"}));
    EXPECT_EQ(G::twoFingerRegionalTaps().front(), G::twoFingerRegionTap(R::topLeft));
    // The position of the entry without a region depends on the list: last for two-finger taps and
    // force touches, first for double taps and holds.
    EXPECT_EQ(G::twoFingerRegionalTaps().back(), G::twoFingerRegionTap(std::nullopt));
    EXPECT_EQ(G::twoFingerRegionalTaps().size(), 9u);
    EXPECT_EQ(G::singleFingerDoubleTaps().front(), G::doubleTap(std::nullopt));
    EXPECT_EQ(G::singleFingerDoubleTaps().back(), G::doubleTap(R::bottomRight));
    EXPECT_EQ(G::singleFingerDoubleTaps().size(), 9u);
    EXPECT_EQ(G::singleFingerHolds().front(), G::hold(std::nullopt));
    EXPECT_EQ(G::singleFingerHolds().size(), 9u);
    EXPECT_EQ(names(G::singleFingerCircles()), (V{"1-circle-clockwise", "1-circle-counterclockwise"}));
    EXPECT_EQ(names(G::twoFingerRotations()), (V{"2-rotate-clockwise", "2-rotate-counterclockwise"}));
    EXPECT_EQ(names(G::threeFingerQuadrantDrags()), (V{"3-quadrant-drag-upper-left", "3-quadrant-drag-upper-right",
                                                       "3-quadrant-drag-lower-left", "3-quadrant-drag-lower-right"}));
    EXPECT_EQ(names(G::singleFingerEdgeSlides()),
              (V{"1-edge-slide-left-up", "1-edge-slide-left-down", "1-edge-slide-right-up", "1-edge-slide-right-down",
                 "1-edge-slide-top-left", "1-edge-slide-top-right", "1-edge-slide-bottom-left",
                 "1-edge-slide-bottom-right"}));
    // The list is built for any count asked for, including seven, although such names do not read
    // back.
    EXPECT_EQ(names(G::flicks(7)), (V{"7-flick-left", "7-flick-right", "7-flick-up", "7-flick-down"}));
    // Force touch exists with one finger only, so another count gives an empty list rather than an
    // error.
    EXPECT_TRUE(G::forceTouches(2).empty());
    const auto force = G::forceTouches(1);
    ASSERT_EQ(force.size(), 9u);
    EXPECT_EQ(force.front(), G::forceTouch(R::topLeft));
    EXPECT_EQ(force.back(), G::forceTouch(std::nullopt));
    // Built once and shared.
    EXPECT_EQ(&G::singleFingerTaps(), &G::singleFingerTaps());
}

TEST(GestureTest, NestedEnumerationsRawValues) {
    EXPECT_EQ(D::fromRawValue("up"), D(D::up));
    EXPECT_EQ(D::fromRawValue("Up"), std::nullopt);
    // The centre is expressed by the absence of a region, so it has no raw value.
    EXPECT_EQ(R::fromRawValue("middle-middle"), std::nullopt);
    EXPECT_EQ(R(R::bottomMiddle).rawValue(), "bottom-middle");
    EXPECT_EQ(G::Quadrant(G::Quadrant::lowerLeft).rawValue(), "lower-left");
    EXPECT_EQ(Rot::allCases().size(), 2u);
    // Three top regions and two middle ones come before it, which puts the bottom left at index 5.
    EXPECT_EQ(R::allCases()[5], R::bottomLeft);
    EXPECT_EQ(G::Edge(G::Edge::top).directions(), (std::array<D, 2>{D::left, D::right}));
    EXPECT_EQ(G::Edge(G::Edge::right).directions(), (std::array<D, 2>{D::up, D::down}));
}

TEST(GestureTest, TapRegionOfAPosition) {
    // The vertical coordinate grows upwards: 0.78 is in the top row and 0.1 in the bottom one. The
    // limits 0.22 and 0.78 themselves belong to the outer bands, while 0.221 and 0.779 already
    // fall in the centre, which gives no region.
    EXPECT_EQ(tapRegionAt(0.5f, 0.5f), std::nullopt);
    EXPECT_EQ(tapRegionAt(0.22f, 0.78f), R::topLeft);
    EXPECT_EQ(tapRegionAt(0.9f, 0.1f), R::bottomRight);
    EXPECT_EQ(tapRegionAt(0.78f, 0.5f), R::middleRight);
    EXPECT_EQ(tapRegionAt(0.5f, 0.22f), R::bottomMiddle);
    EXPECT_EQ(tapRegionAt(0.221f, 0.779f), std::nullopt);
}

} // namespace

TEST(GestureTest, SpecialValuesNameThePinchesTheProgramAnswersTo) {
    // The named constants must equal what the factory and the parser produce, so that a gesture
    // read from a name can be compared with them directly.
    EXPECT_EQ(Gesture::fourFingerPinchIn, Gesture::pinch(4, Gesture::PinchDirection::inward));
    EXPECT_EQ(Gesture::fiveFingerPinchIn.name(), "5-pinch-in");
    EXPECT_EQ(Gesture::fiveFingerSpread.name(), "5-spread");
    EXPECT_EQ(Gesture::fromName("4-pinch-in"), Gesture::fourFingerPinchIn);
}

} // namespace corvane
