#include "ZadizezIved/Gesture.h"

#include <charconv>
#include <system_error>

namespace corvane {

namespace {

using Direction = Gesture::Direction;
using TapRegion = Gesture::TapRegion;

void appendCount(GestureName& name, std::int64_t count) {
    std::array<char, 24> digits{};
    auto written = std::to_chars(digits.data(), digits.data() + digits.size(), count);
    name.append(std::string_view(digits.data(), static_cast<std::size_t>(written.ptr - digits.data())));
}

// Decimal integer as in "+3", "03" or "12"; no spaces, no other signs. Overflow gives none.
std::optional<std::int64_t> parseCount(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '-') return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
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
            if (startOfWord && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            startOfWord = false;
        }
    }
    return result;
}

std::string joined(const std::vector<std::string_view>& pieces, std::size_t from) {
    std::string result;
    for (std::size_t i = from; i < pieces.size(); ++i) {
        if (i > from) result += '-';
        result += pieces[i];
    }
    return result;
}

} // namespace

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
    Gesture g = travel(Kind::edgeSlide, 0, direction);
    g.edge_ = edge;
    return g;
}

Gesture Gesture::pinch(std::int64_t fingers, PinchDirection direction) { return Gesture(fingers, direction); }

Gesture Gesture::rotate(Rotation rotation) {
    Gesture g(Kind::rotate);
    g.rotation_ = rotation;
    return g;
}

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
    if (fingers() < 1 || fingers() > maxDenseFingers) return std::nullopt;
    const std::size_t finger = static_cast<std::size_t>(fingers() - 1);
    const std::size_t direction = static_cast<Direction::Value>(direction_);
    const std::size_t rotation = static_cast<Rotation::Value>(rotation_);
    // The eight regions, then none (the plain or centre form).
    const std::size_t region = region_ ? static_cast<std::size_t>(static_cast<TapRegion::Value>(*region_)) : 8;
    // Each kind's numbers follow the previous kind's.
    constexpr std::size_t travelCount = 4 * counts;
    constexpr std::size_t regionsStart = 15 * counts;
    switch (kind_) {
    case Kind::flick:
        return finger * 4 + direction;
    case Kind::swipe:
        return travelCount + finger * 4 + direction;
    case Kind::edgeSwipe:
        return 2 * travelCount + finger * 4 + direction;
    case Kind::tap:
        return 3 * travelCount + finger;
    case Kind::pinch:
        return 13 * counts + finger * 2 + (pinchDirection_ == PinchDirection::inward ? 0 : 1);
    case Kind::regionTap:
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
        return regionsStart + 44 + rotation * 9 + region;
    case Kind::quadrantDrag:
        return regionsStart + 62 + static_cast<Quadrant::Value>(quadrant_);
    case Kind::edgeSlide:
        return regionsStart + 66 + static_cast<Edge::Value>(edge_) * 4 + direction;
    case Kind::rotate:
        return regionsStart + 82 + rotation;
    }
    return std::nullopt;
}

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

std::optional<Gesture> Gesture::fromName(std::string_view name) {
    // Empty pieces are dropped, so stray, leading and doubled dashes do not matter.
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t dash = name.find('-', start);
        if (dash == std::string_view::npos) dash = name.size();
        if (dash > start) pieces.push_back(name.substr(start, dash - start));
        start = dash + 1;
    }
    if (pieces.empty()) return std::nullopt;
    auto count = parseCount(pieces[0]);
    if (!count) return std::nullopt;
    const std::int64_t n = *count;
    const std::string rest = joined(pieces, 1);
    const std::string_view restView = rest;
    auto after = [&](std::string_view prefix) -> std::optional<std::string_view> {
        if (!restView.starts_with(prefix)) return std::nullopt;
        return restView.substr(prefix.size());
    };

    if (rest == "tap") return tap(n);
    if (n == 1) {
        if (auto suffix = after("force-touch-")) {
            if (*suffix == "center") return forceTouch(std::nullopt);
            if (auto region = TapRegion::fromRawValue(*suffix)) return forceTouch(region);
            return std::nullopt;
        }
        if (rest == "double-tap") return doubleTap(std::nullopt);
        if (auto suffix = after("double-tap-")) {
            if (auto region = TapRegion::fromRawValue(*suffix)) return doubleTap(region);
            return std::nullopt;
        }
        if (rest == "hold") return hold(std::nullopt);
        if (auto suffix = after("hold-")) {
            if (auto region = TapRegion::fromRawValue(*suffix)) return hold(region);
            return std::nullopt;
        }
        if (pieces.size() >= 3 && pieces[1] == "circle") {
            auto rotation = Rotation::fromRawValue(pieces[2]);
            if (!rotation) return std::nullopt;
            if (pieces.size() == 3) return circle(*rotation, std::nullopt);
            if (auto region = TapRegion::fromRawValue(joined(pieces, 3))) return circle(*rotation, region);
            return std::nullopt;
        }
    }
    if (n == 3) {
        if (auto suffix = after("quadrant-drag-")) {
            if (auto quadrant = Quadrant::fromRawValue(*suffix)) return quadrantDrag(*quadrant);
            return std::nullopt;
        }
    }
    if (n == 2) {
        if (rest == "region-tap-center") return twoFingerRegionTap(std::nullopt);
        if (auto suffix = after("region-tap-")) {
            if (auto region = TapRegion::fromRawValue(*suffix)) return twoFingerRegionTap(region);
            return std::nullopt;
        }
    }
    if (n == 1) {
        if (auto suffix = after("region-tap-")) {
            if (auto region = TapRegion::fromRawValue(*suffix)) return regionTap(*region);
            return std::nullopt;
        }
        if (after("edge-slide-")) {
            if (pieces.size() != 5) return std::nullopt;
            auto edge = Edge::fromRawValue(pieces[3]);
            auto direction = Direction::fromRawValue(pieces[4]);
            if (!edge || !direction) return std::nullopt;
            for (Direction along : edge->directions()) {
                if (along == *direction) return edgeSlide(*edge, *direction);
            }
            return std::nullopt;
        }
    }
    if (n == 2) {
        if (rest == "rotate-clockwise") return rotate(Rotation::clockwise);
        if (rest == "rotate-counterclockwise") return rotate(Rotation::counterclockwise);
    }
    const bool pinchCount = n == 2 || n == 4 || n == 5;
    if (pinchCount && rest == "pinch-in") return pinch(n, PinchDirection::inward);
    if (pinchCount && rest == "spread") return pinch(n, PinchDirection::outward);
    if (n >= 2 && n <= 5) {
        if (auto suffix = after("edge-swipe-")) {
            if (auto direction = Direction::fromRawValue(*suffix)) return edgeSwipe(n, *direction);
            return std::nullopt;
        }
    }
    if (n >= 1 && n <= 5) {
        if (auto suffix = after("flick-")) {
            if (auto direction = Direction::fromRawValue(*suffix)) return flick(n, *direction);
            return std::nullopt;
        }
    }
    if (auto suffix = after("swipe-")) {
        if (auto direction = Direction::fromRawValue(*suffix)) return swipe(n, *direction);
    }
    return std::nullopt;
}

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
