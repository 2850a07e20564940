/*
 * Builds gesture values, writes their names and titles, reads names back, and numbers the gestures
 * of one to ten fingers for use in bit sets. The factories fill in only the payload a kind
 * carries. fixedName holds the one spelling of each gesture, and fromName has no grammar of its
 * own: it lists the gestures a count allows and compares their written names, so writing and
 * reading stay in step. The name table and the catalog lists returned by reference are
 * function-local statics, built on first call and not changed afterwards.
 */
#include "ZadizezIved/Gesture.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <map>
#include <system_error>

namespace corvane {

namespace {

using Direction = Gesture::Direction;
using TapRegion = Gesture::TapRegion;
using Rotation = Gesture::Rotation;

void appendCount(GestureName& name, std::int64_t count) {
    // The longest 64-bit count, the smallest negative one, takes 20 characters with its sign, so
    // to_chars cannot run out of room here.
    std::array<char, 24> digits{};
    auto written = std::to_chars(digits.data(), digits.data() + digits.size(), count);
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    name.append(std::string_view(digits.data(), static_cast<std::size_t>(written.ptr - digits.data())));
}

// Decimal integer as in "+3", "03" or "12"; no spaces, no other signs. Overflow gives none.
std::optional<std::int64_t> parseCount(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // A minus has to be refused here because from_chars would accept it. A second plus, as in
    // "++3", needs no test: from_chars takes no plus sign.
    if (text.empty() || text.front() == '-') return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: from_chars stops without an error at the first character that is no
    // digit, so "3x" yields 3 with end still before the x.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "top-left" → "Top Left".
std::string titleWords(std::string_view raw) {
    std::string result(raw);
    bool startOfWord = true;
    for (char& c : result) {
        if (c == '-') {
            c = ' ';
            startOfWord = true;
        } else {
            // Only ASCII lower-case letters change, independent of the locale; anything else is
            // kept as it stands but still ends the start of the word.
            if (startOfWord && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            startOfWord = false;
        }
    }
    return result;
}

// Puts back the dashes that splitting removed, beginning at piece `from`; the result is empty when
// `from` is at or past the end.
std::string joined(const std::vector<std::string_view>& pieces, std::size_t from) {
    std::string result;
    for (std::size_t i = from; i < pieces.size(); ++i) {
        if (i > from) result += '-';
        result += pieces[i];
    }
    return result;
}

} // namespace

// The order within each pair shows in singleFingerEdgeSlides, which walks it: left edge up, left
// edge down, right edge up, and so on.
std::array<Gesture::Direction, 2> Gesture::Edge::directions() const {
    switch (static_cast<Value>(*this)) {
    case left:
    case right:
        return {Direction::up, Direction::down};
    case top:
    case bottom:
        break;
    }
    return {Direction::left, Direction::right};
}

// Payload the kind does not carry keeps its default. The defaulted == compares every field, so a
// stray value in an unused one would make two equal gestures differ.
Gesture Gesture::travel(Kind kind, std::int64_t fingers, Direction direction) {
    Gesture g(kind);
    g.fingers_ = fingers;
    g.direction_ = direction;
    return g;
}

Gesture Gesture::inRegion(Kind kind, std::optional<TapRegion> region) {
    Gesture g(kind);
    g.region_ = region;
    return g;
}

Gesture Gesture::flick(std::int64_t fingers, Direction direction) { return travel(Kind::flick, fingers, direction); }
Gesture Gesture::swipe(std::int64_t fingers, Direction direction) { return travel(Kind::swipe, fingers, direction); }
Gesture Gesture::edgeSwipe(std::int64_t fingers, Direction direction) {
    return travel(Kind::edgeSwipe, fingers, direction);
}

Gesture Gesture::tap(std::int64_t fingers) {
    Gesture g(Kind::tap);
    g.fingers_ = fingers;
    return g;
}

Gesture Gesture::regionTap(TapRegion region) { return inRegion(Kind::regionTap, region); }
Gesture Gesture::twoFingerRegionTap(std::optional<TapRegion> region) {
    return inRegion(Kind::twoFingerRegionTap, region);
}
Gesture Gesture::doubleTap(std::optional<TapRegion> region) { return inRegion(Kind::doubleTap, region); }
Gesture Gesture::hold(std::optional<TapRegion> region) { return inRegion(Kind::hold, region); }
Gesture Gesture::forceTouch(std::optional<TapRegion> region) { return inRegion(Kind::forceTouch, region); }

Gesture Gesture::circle(Rotation rotation, std::optional<TapRegion> region) {
    Gesture g = inRegion(Kind::circle, region);
    g.rotation_ = rotation;
    return g;
}

Gesture Gesture::quadrantDrag(Quadrant quadrant) {
    Gesture g(Kind::quadrantDrag);
    g.quadrant_ = quadrant;
    return g;
}

Gesture Gesture::edgeSlide(Edge edge, Direction direction) {
    // The stored count stays 0 because fingers() answers 1 for this kind without reading it.
    Gesture g = travel(Kind::edgeSlide, 0, direction);
    g.edge_ = edge;
    return g;
}

// Uses the same constructor as the pinch constants in the header, so a pinch built here compares
// equal to them.
Gesture Gesture::pinch(std::int64_t fingers, PinchDirection direction) { return Gesture(fingers, direction); }

Gesture Gesture::rotate(Rotation rotation) {
    Gesture g(Kind::rotate);
    g.rotation_ = rotation;
    return g;
}

// Callers need this rather than fingers_, which stays 0 for the kinds with a constant count. The
// constants agree with the leading digits that fixedName writes for those kinds.
std::int64_t Gesture::fingers() const {
    switch (kind_) {
    case Kind::flick:
    case Kind::swipe:
    case Kind::edgeSwipe:
    case Kind::tap:
    case Kind::pinch:
        return fingers_;
    case Kind::regionTap:
    case Kind::doubleTap:
    case Kind::hold:
    case Kind::circle:
    case Kind::forceTouch:
    case Kind::edgeSlide:
        return 1;
    case Kind::twoFingerRegionTap:
    case Kind::rotate:
        return 2;
    case Kind::quadrantDrag:
        return 3;
    }
    return 0;
}

std::optional<std::size_t> Gesture::denseNumber() const {
    constexpr std::size_t counts = maxDenseFingers;
    // Kinds with a constant count have 1 to 3 fingers and pass; the test turns away taps, pinches
    // and travel gestures such as a tap with 0 or 11 fingers. It must come before the subtraction
    // below, which would wrap round for a count of 0.
    if (fingers() < 1 || fingers() > maxDenseFingers) return std::nullopt;
    const std::size_t finger = static_cast<std::size_t>(fingers() - 1);
    const std::size_t direction = static_cast<Direction::Value>(direction_);
    const std::size_t rotation = static_cast<Rotation::Value>(rotation_);
    // The eight regions, then none (the plain or centre form).
    const std::size_t region = region_ ? static_cast<std::size_t>(static_cast<TapRegion::Value>(*region_)) : 8;
    // Each kind's numbers follow the previous kind's.
    constexpr std::size_t travelCount = 4 * counts;
    // Fifteen numbers per finger count come first: four directions for each of three travel kinds,
    // one tap and two pinches. With ten counts the remaining kinds start at 150 and take 84
    // numbers, which makes the denseCount of 234. A new kind or payload has to change these
    // offsets and denseCount together.
    constexpr std::size_t regionsStart = 15 * counts;
    switch (kind_) {
    case Kind::flick:
        return finger * 4 + direction;
    case Kind::swipe:
        // A three-finger swipe to the right is 40 + 2 * 4 + 1 = 49.
        return travelCount + finger * 4 + direction;
    case Kind::edgeSwipe:
        return 2 * travelCount + finger * 4 + direction;
    case Kind::tap:
        return 3 * travelCount + finger;
    case Kind::pinch:
        return 13 * counts + finger * 2 + (pinchDirection_ == PinchDirection::inward ? 0 : 1);
    case Kind::regionTap:
        // Without this test an absent region would count as 8 and give 158, the number of the
        // two-finger tap at the top left.
        if (!region_) return std::nullopt;
        return regionsStart + region;
    case Kind::twoFingerRegionTap:
        return regionsStart + 8 + region;
    case Kind::doubleTap:
        return regionsStart + 17 + region;
    case Kind::hold:
        return regionsStart + 26 + region;
    case Kind::forceTouch:
        return regionsStart + 35 + region;
    case Kind::circle:
        // Nine numbers for each rotation: a counterclockwise circle without a region is 150 + 44 +
        // 9 + 8 = 211, just below the first quadrant drag at 212.
        return regionsStart + 44 + rotation * 9 + region;
    case Kind::quadrantDrag:
        return regionsStart + 62 + static_cast<Quadrant::Value>(quadrant_);
    case Kind::edgeSlide:
        // Room is kept for all four directions on each edge, 16 numbers in all, although
        // Edge::directions() offers two; edgeSlide accepts any direction, so each pair needs its
        // own number.
        return regionsStart + 66 + static_cast<Edge::Value>(edge_) * 4 + direction;
    case Kind::rotate:
        return regionsStart + 82 + rotation;
    }
    return std::nullopt;
}

// Names are the keys of assignments, and fromName recognizes what is written here, so changing a
// word makes names already in use stop parsing.
GestureName Gesture::fixedName() const {
    GestureName name;
    // The region word, or `absent` for the plain/centre form.
    auto appendRegion = [&](std::string_view prefix, std::string_view absent) {
        name.append(prefix);
        name.append(region_ ? region_->rawValue() : absent);
    };
    switch (kind_) {
    case Kind::flick:
        appendCount(name, fingers_);
        name.append("-flick-");
        name.append(direction_.rawValue());
        break;
    case Kind::swipe:
        appendCount(name, fingers_);
        name.append("-swipe-");
        name.append(direction_.rawValue());
        break;
    case Kind::edgeSwipe:
        appendCount(name, fingers_);
        name.append("-edge-swipe-");
        name.append(direction_.rawValue());
        break;
    case Kind::tap:
        appendCount(name, fingers_);
        name.append("-tap");
        break;
    case Kind::regionTap:
        appendRegion("1-region-tap-", "center");
        break;
    case Kind::twoFingerRegionTap:
        appendRegion("2-region-tap-", "center");
        break;
    case Kind::doubleTap:
        name.append("1-double-tap");
        // The plain form ends without a suffix, where region taps and force touches spell out
        // "center". The guard also keeps a trailing dash out of the name.
        if (region_) appendRegion("-", "");
        break;
    case Kind::hold:
        name.append("1-hold");
        if (region_) appendRegion("-", "");
        break;
    case Kind::circle:
        name.append("1-circle-");
        name.append(rotation_.rawValue());
        if (region_) appendRegion("-", "");
        break;
    case Kind::quadrantDrag:
        name.append("3-quadrant-drag-");
        name.append(quadrant_.rawValue());
        break;
    case Kind::forceTouch:
        appendRegion("1-force-touch-", "center");
        break;
    case Kind::edgeSlide:
        name.append("1-edge-slide-");
        name.append(edge_.rawValue());
        name.append("-");
        name.append(direction_.rawValue());
        break;
    case Kind::pinch:
        appendCount(name, fingers_);
        // The two directions differ in the word itself: "4-pinch-in" but "4-spread".
        name.append(pinchDirection_ == PinchDirection::inward ? "-pinch-in" : "-spread");
        break;
    case Kind::rotate:
        name.append("2-rotate-");
        name.append(rotation_.rawValue());
        break;
    }
    return name;
}

std::string Gesture::name() const { return fixedName().str(); }

namespace {

// Names carry a count above this only for taps and swipes, which take any count.
constexpr std::int64_t largestCountOfOtherKinds = 5;

// Every gesture of the kinds whose count is their own (region taps, holds, circles, quadrant
// drags, …), with every payload.
std::vector<Gesture> gesturesWithCountOfTheirOwn() {
    std::vector<Gesture> list;
    constexpr auto everyRegion = TapRegion::allCases();
    // The absent region leads the list, so the loop below covers nine forms of each kind with an
    // optional region.
    std::vector<std::optional<TapRegion>> regions{std::nullopt};
    regions.insert(regions.end(), everyRegion.begin(), everyRegion.end());
    for (std::optional<TapRegion> region : regions) {
        // A one-finger region tap needs a region, so "1-region-tap-center" is not among the names
        // that fromName accepts.
        if (region) list.push_back(Gesture::regionTap(*region));
        list.push_back(Gesture::twoFingerRegionTap(region));
        list.push_back(Gesture::doubleTap(region));
        list.push_back(Gesture::hold(region));
        list.push_back(Gesture::forceTouch(region));
        for (Rotation rotation : Rotation::allCases()) list.push_back(Gesture::circle(rotation, region));
    }
    for (Gesture::Quadrant quadrant : Gesture::Quadrant::allCases()) {
        list.push_back(Gesture::quadrantDrag(quadrant));
    }
    for (Gesture::Edge edge : Gesture::Edge::allCases()) {
        // Only the directions that run along the edge are listed, so "1-edge-slide-left-up" can be
        // read back but "1-edge-slide-left-left" cannot.
        for (Direction direction : edge.directions()) list.push_back(Gesture::edgeSlide(edge, direction));
    }
    for (Rotation rotation : Rotation::allCases()) list.push_back(Gesture::rotate(rotation));
    return list;
}

// Every gesture that a name with this leading count can denote. Taps and swipes take any count,
// flicks 1 to 5, edge swipes 2 to 5, pinches 2, 4 and 5; every other kind its own count.
std::vector<Gesture> gesturesNamedWithCount(std::int64_t count) {
    std::vector<Gesture> list{Gesture::tap(count)};
    for (Direction direction : Direction::allCases()) list.push_back(Gesture::swipe(count, direction));
    // Past this point the kinds have small counts; for a count of 7 the list ends with the tap and
    // the four swipes.
    if (count < 0 || count > largestCountOfOtherKinds) return list;
    if (count >= 1) {
        for (Direction direction : Direction::allCases()) list.push_back(Gesture::flick(count, direction));
    }
    if (count >= 2) {
        for (Direction direction : Direction::allCases()) list.push_back(Gesture::edgeSwipe(count, direction));
    }
    if (count == 2 || count == 4 || count == 5) {
        list.push_back(Gesture::pinch(count, Gesture::PinchDirection::inward));
        list.push_back(Gesture::pinch(count, Gesture::PinchDirection::outward));
    }
    // Keeps the kinds whose constant count matches: a count of 3 adds just the quadrant drags, a
    // count of 0 nothing.
    std::ranges::copy_if(gesturesWithCountOfTheirOwn(), std::back_inserter(list),
                         [count](const Gesture& gesture) { return gesture.fingers() == count; });
    return list;
}

// Name → gesture for every name whose count is at most largestCountOfOtherKinds.
const std::map<std::string, Gesture, std::less<>>& gesturesBySmallCountName() {
    // Initialization of a local static runs once even when several threads call at the same time,
    // and the reference handed out stays valid because the table is not changed later.
    static const std::map<std::string, Gesture, std::less<>> table = [] {
        std::map<std::string, Gesture, std::less<>> byName;
        for (std::int64_t count = 0; count <= largestCountOfOtherKinds; ++count) {
            for (const Gesture& gesture : gesturesNamedWithCount(count)) byName.emplace(gesture.name(), gesture);
        }
        return byName;
    }();
    return table;
}

} // namespace

std::optional<Gesture> Gesture::fromName(std::string_view name) {
    // Empty pieces are dropped, so stray, leading and doubled dashes do not matter; the count is
    // read as a number, so a "+" or leading zeros do not either. What is left must be a name.
    std::vector<std::string_view> pieces;
    // The bound includes name.size() so that the end of the text closes the last piece; start then
    // moves one past it and the loop ends. An empty name passes once and yields no piece.
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t dash = name.find('-', start);
        if (dash == std::string_view::npos) dash = name.size();
        // The pieces are views into the caller's text, so they serve only within this call.
        if (dash > start) pieces.push_back(name.substr(start, dash - start));
        start = dash + 1;
    }
    if (pieces.empty()) return std::nullopt;
    auto count = parseCount(pieces[0]);
    if (!count) return std::nullopt;
    // Writing the count anew from its value removes a plus and leading zeros: "+03--swipe-left-"
    // becomes "3-swipe-left". The other words are compared exactly, including their case.
    std::string canonical = std::to_string(*count);
    if (pieces.size() > 1) canonical += '-' + joined(pieces, 1);

    if (*count <= largestCountOfOtherKinds) {
        const auto& table = gesturesBySmallCountName();
        auto found = table.find(canonical);
        if (found == table.end()) return std::nullopt;
        return found->second;
    }
    // Larger counts leave five candidates, so they are built and compared on each call instead of
    // being stored for every count that turns up.
    for (const Gesture& gesture : gesturesNamedWithCount(*count)) {
        if (gesture.fixedName() == canonical) return gesture;
    }
    return std::nullopt;
}

// Without the count a title can stand for two gestures: one-finger and two-finger region taps at
// the top left both read "Tap Top Left". title() tells them apart by putting the count in front.
std::string Gesture::shortTitle() const {
    auto regionOr = [&](std::string_view absent) {
        return region_ ? titleWords(region_->rawValue()) : std::string(absent);
    };
    switch (kind_) {
    case Kind::flick:
        return "Flick " + titleWords(direction_.rawValue());
    case Kind::swipe:
        return "Swipe " + titleWords(direction_.rawValue());
    case Kind::edgeSwipe:
        // The payload is the direction of travel while the title names the edge where the swipe
        // starts, so the sides are reversed: travel to the right begins at the left edge.
        switch (static_cast<Direction::Value>(direction_)) {
        case Direction::right:
            return "Swipe from Left Edge";
        case Direction::left:
            return "Swipe from Right Edge";
        case Direction::up:
            return "Swipe from Bottom Edge";
        case Direction::down:
            return "Swipe from Top Edge";
        }
        break;
    case Kind::tap:
        return "Tap";
    case Kind::regionTap:
    case Kind::twoFingerRegionTap:
        return "Tap " + regionOr("Center");
    case Kind::doubleTap:
        return region_ ? "Double Tap " + regionOr("") : "Double Tap";
    case Kind::hold:
        return region_ ? "Hold " + regionOr("") : "Hold";
    case Kind::circle: {
        std::string title = "Circle " + titleWords(rotation_.rawValue());
        if (region_) title += " from " + regionOr("");
        return title;
    }
    case Kind::quadrantDrag:
        return "Drag to " + titleWords(quadrant_.rawValue());
    case Kind::forceTouch:
        return "Force Touch " + regionOr("Center");
    case Kind::edgeSlide:
        return "Swipe " + titleWords(direction_.rawValue()) + " on " + titleWords(edge_.rawValue()) + " Edge";
    case Kind::pinch:
        return pinchDirection_ == PinchDirection::inward ? "Pinch In" : "Spread";
    case Kind::rotate:
        return "Rotate " + titleWords(rotation_.rawValue());
    }
    return {};
}

std::string Gesture::title() const { return std::to_string(fingers()) + "-Finger " + shortTitle(); }

std::string Gesture::titleForName(std::string_view name) {
    if (auto gesture = fromName(name)) return gesture->title();
    return std::string(name);
}

namespace {

// The form without a region goes in `first` or `last`, depending on where the list wants it.
// `make` must take an optional region, so regionTap does not fit and singleFingerTaps runs its own
// loop.
std::vector<Gesture> regionsThen(std::optional<Gesture> first, Gesture (*make)(std::optional<TapRegion>),
                                 std::optional<Gesture> last) {
    std::vector<Gesture> list;
    if (first) list.push_back(*first);
    for (TapRegion region : TapRegion::allCases()) list.push_back(make(region));
    if (last) list.push_back(*last);
    return list;
}

} // namespace

const std::vector<Gesture>& Gesture::singleFingerTaps() {
    static const std::vector<Gesture> list = [] {
        std::vector<Gesture> taps{tap(1)};
        for (TapRegion region : TapRegion::allCases()) taps.push_back(regionTap(region));
        return taps;
    }();
    return list;
}

const std::vector<Gesture>& Gesture::twoFingerRegionalTaps() {
    // The centre comes last here, whereas double taps and holds begin with their plain form.
    static const std::vector<Gesture> list = regionsThen(std::nullopt, &twoFingerRegionTap,
                                                         twoFingerRegionTap(std::nullopt));
    return list;
}

const std::vector<Gesture>& Gesture::singleFingerDoubleTaps() {
    static const std::vector<Gesture> list = regionsThen(doubleTap(std::nullopt), &doubleTap, std::nullopt);
    return list;
}

const std::vector<Gesture>& Gesture::singleFingerHolds() {
    static const std::vector<Gesture> list = regionsThen(hold(std::nullopt), &hold, std::nullopt);
    return list;
}

const std::vector<Gesture>& Gesture::singleFingerCircles() {
    // Just the two circles without a region are listed; those that start in a region can still be
    // built, named and numbered.
    static const std::vector<Gesture> list{circle(Rotation::clockwise), circle(Rotation::counterclockwise)};
    return list;
}

const std::vector<Gesture>& Gesture::twoFingerRotations() {
    static const std::vector<Gesture> list{rotate(Rotation::clockwise), rotate(Rotation::counterclockwise)};
    return list;
}

const std::vector<Gesture>& Gesture::threeFingerQuadrantDrags() {
    static const std::vector<Gesture> list = [] {
        std::vector<Gesture> drags;
        for (Quadrant quadrant : Quadrant::allCases()) drags.push_back(quadrantDrag(quadrant));
        return drags;
    }();
    return list;
}

const std::vector<Gesture>& Gesture::singleFingerEdgeSlides() {
    static const std::vector<Gesture> list = [] {
        std::vector<Gesture> slides;
        for (Edge edge : Edge::allCases()) {
            for (Direction direction : edge.directions()) slides.push_back(edgeSlide(edge, direction));
        }
        return slides;
    }();
    return list;
}

// Built anew for each call and returned by value. The count is not checked, and fromName reads
// flick names back only for 1 to 5 fingers.
std::vector<Gesture> Gesture::flicks(std::int64_t fingers) {
    std::vector<Gesture> list;
    for (Direction direction : Direction::allCases()) list.push_back(flick(fingers, direction));
    return list;
}

std::vector<Gesture> Gesture::forceTouches(std::int64_t fingers) {
    if (fingers != 1) return {};
    return regionsThen(std::nullopt, &forceTouch, forceTouch(std::nullopt));
}

} // namespace corvane
