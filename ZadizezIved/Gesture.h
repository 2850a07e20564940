#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZadizezIved/GestureName.h"
#include "ZadizezIved/RawTextEnum.h"

namespace corvane {

// Case lists of the nested enumerations of Gesture (declaration order = raw value order).
namespace gesture_cases {
struct Direction {
    enum Value : std::uint8_t { left, right, up, down };
    static constexpr std::array<std::string_view, 4> rawValues{"left", "right", "up", "down"};
};
struct Rotation {
    enum Value : std::uint8_t { clockwise, counterclockwise };
    static constexpr std::array<std::string_view, 2> rawValues{"clockwise", "counterclockwise"};
};
struct TapRegion {
    enum Value : std::uint8_t {
        topLeft,
        topMiddle,
        topRight,
        middleLeft,
        middleRight,
        bottomLeft,
        bottomMiddle,
        bottomRight
    };
    static constexpr std::array<std::string_view, 8> rawValues{"top-left",      "top-middle",   "top-right",
                                                               "middle-left",   "middle-right", "bottom-left",
                                                               "bottom-middle", "bottom-right"};
};
struct Quadrant {
    enum Value : std::uint8_t { upperLeft, upperRight, lowerLeft, lowerRight };
    static constexpr std::array<std::string_view, 4> rawValues{"upper-left", "upper-right", "lower-left",
                                                               "lower-right"};
};
struct Edge {
    enum Value : std::uint8_t { left, right, top, bottom };
    static constexpr std::array<std::string_view, 4> rawValues{"left", "right", "top", "bottom"};
};
} // namespace gesture_cases

// One recognizable trackpad gesture. A plain value: build it with the static factories
// (`Gesture::swipe(3, Gesture::Direction::left)`), compare it with ==, and key assignments by its
// `name()` ("3-swipe-left"), which `fromName` reads back.
//
// Payload accessors are meaningful only for the kinds that carry that payload (see `Kind`);
// for other kinds they return the first case.
class Gesture {
public:
    struct Direction : RawTextEnum<Direction, gesture_cases::Direction> {
        using RawTextEnum::RawTextEnum;
    };
    struct Rotation : RawTextEnum<Rotation, gesture_cases::Rotation> {
        using RawTextEnum::RawTextEnum;
    };
    enum class PinchDirection : std::uint8_t { inward, outward };
    // The eight outer cells of a 3 x 3 grid over the trackpad; an absent region is the centre.
    struct TapRegion : RawTextEnum<TapRegion, gesture_cases::TapRegion> {
        using RawTextEnum::RawTextEnum;
    };
    struct Quadrant : RawTextEnum<Quadrant, gesture_cases::Quadrant> {
        using RawTextEnum::RawTextEnum;
    };
    struct Edge : RawTextEnum<Edge, gesture_cases::Edge> {
        using RawTextEnum::RawTextEnum;
        // The directions a slide along this edge can take: up/down on the left and right
        // edges, left/right on the top and bottom edges.
        std::array<Direction, 2> directions() const;
    };

    // The kinds, in declaration order, with the payload each carries.
    enum class Kind : std::uint8_t {
        flick,              // fingers, direction
        swipe,              // fingers, direction
        edgeSwipe,          // fingers, direction (of travel, inward from an edge)
        tap,                // fingers
        regionTap,          // region (always present), 1 finger
        twoFingerRegionTap, // optional region (absent = centre), 2 fingers
        doubleTap,          // optional region (absent = plain), 1 finger
        hold,               // optional region (absent = plain), 1 finger
        circle,             // rotation, optional region, 1 finger
        quadrantDrag,       // quadrant, 3 fingers
        forceTouch,         // optional region (absent = centre), 1 finger
        edgeSlide,          // edge, direction (of travel along the edge), 1 finger
        pinch,              // fingers, pinch direction
        rotate,             // rotation, 2 fingers
    };

    static Gesture flick(std::int64_t fingers, Direction direction);
    static Gesture swipe(std::int64_t fingers, Direction direction);
    static Gesture edgeSwipe(std::int64_t fingers, Direction direction);
    static Gesture tap(std::int64_t fingers);
    static Gesture regionTap(TapRegion region);
    static Gesture twoFingerRegionTap(std::optional<TapRegion> region);
    static Gesture doubleTap(std::optional<TapRegion> region);
    static Gesture hold(std::optional<TapRegion> region);
    static Gesture circle(Rotation rotation, std::optional<TapRegion> region = std::nullopt);
    static Gesture quadrantDrag(Quadrant quadrant);
    static Gesture forceTouch(std::optional<TapRegion> region);
    static Gesture edgeSlide(Edge edge, Direction direction);
    static Gesture pinch(std::int64_t fingers, PinchDirection direction);
    static Gesture rotate(Rotation rotation);

    // The gesture a name denotes: the one whose name() it is, read with empty pieces between
    // dashes dropped and its count as a number ("+03--swipe-left-" is "3-swipe-left"); none for
    // any other text, and for names of kinds with a count they do not take ("7-flick-left").
    static std::optional<Gesture> fromName(std::string_view name);

    Kind kind() const { return kind_; }
    // The finger count: the payload for flick, swipe, edge swipe, tap and pinch, else the
    // kind's constant count.
    std::int64_t fingers() const;
    Direction direction() const { return direction_; }
    Rotation rotation() const { return rotation_; }
    PinchDirection pinchDirection() const { return pinchDirection_; }
    std::optional<TapRegion> region() const { return region_; }
    Quadrant quadrant() const { return quadrant_; }
    Edge edge() const { return edge_; }

    // The canonical name, the key under which actions are assigned ("3-swipe-left").
    std::string name() const;

    // Gestures of up to this many fingers have a dense number.
    static constexpr std::int64_t maxDenseFingers = 10;
    // How many dense numbers there are: every kind with every payload, finger counts from 1 to
    // maxDenseFingers.
    static constexpr std::size_t denseCount = 15 * maxDenseFingers + 84;
    // A number below denseCount that no other gesture has, so sets of gestures can be bit sets;
    // none for finger counts outside 1…maxDenseFingers.
    std::optional<std::size_t> denseNumber() const;
    // The same name in a fixed buffer, for lookups that must not allocate.
    GestureName fixedName() const;

    // Display titles: "Swipe Left" and "3-Finger Swipe Left".
    std::string shortTitle() const;
    std::string title() const;
    // The title of the gesture a name denotes, or the name itself when it does not parse.
    static std::string titleForName(std::string_view name);

    // Catalog lists in the order the settings pages and the option derivation walk them.
    // Each is built once, on first use, and shared.
    static const std::vector<Gesture>& singleFingerTaps();
    static const std::vector<Gesture>& twoFingerRegionalTaps();
    static const std::vector<Gesture>& singleFingerDoubleTaps();
    static const std::vector<Gesture>& singleFingerHolds();
    static const std::vector<Gesture>& singleFingerCircles();
    static const std::vector<Gesture>& twoFingerRotations();
    static const std::vector<Gesture>& threeFingerQuadrantDrags();
    static const std::vector<Gesture>& singleFingerEdgeSlides();
    // The four flicks of a finger count (left, right, up, down).
    static std::vector<Gesture> flicks(std::int64_t fingers);
    // The nine force touches for one finger (eight regions, then the centre); empty otherwise.
    static std::vector<Gesture> forceTouches(std::int64_t fingers);

    // Gestures with a meaning beyond their assignment: the pinches that show the apps when
    // nothing else is assigned, and the five-finger pinch and spread that the desktop and the
    // search panel answer to.
    static const Gesture fourFingerPinchIn; // "4-pinch-in"
    static const Gesture fiveFingerPinchIn; // "5-pinch-in"
    static const Gesture fiveFingerSpread;  // "5-spread"

    friend bool operator==(const Gesture&, const Gesture&) = default;

private:
    constexpr explicit Gesture(Kind kind) : kind_(kind) {}
    constexpr Gesture(std::int64_t fingers, PinchDirection direction)
        : kind_(Kind::pinch), fingers_(fingers), pinchDirection_(direction) {}
    static Gesture travel(Kind kind, std::int64_t fingers, Direction direction);
    static Gesture inRegion(Kind kind, std::optional<TapRegion> region);

    Kind kind_;
    std::int64_t fingers_ = 0;
    Direction direction_ = Direction::left;
    Rotation rotation_ = Rotation::clockwise;
    PinchDirection pinchDirection_ = PinchDirection::inward;
    Quadrant quadrant_ = Quadrant::upperLeft;
    Edge edge_ = Edge::left;
    std::optional<TapRegion> region_;
};

inline constexpr Gesture Gesture::fourFingerPinchIn{4, Gesture::PinchDirection::inward};
inline constexpr Gesture Gesture::fiveFingerPinchIn{5, Gesture::PinchDirection::inward};
inline constexpr Gesture Gesture::fiveFingerSpread{5, Gesture::PinchDirection::outward};

} // namespace corvane
