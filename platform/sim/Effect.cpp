/*
 * Renders a recorded effect as text that starts with "effect: ". effectLine() picks the formatter
 * by the effect's type; a posted event goes through a second dispatch on the event's own type and
 * then gets its target appended. Optional parts are built as fragments that are either empty or
 * carry their own leading space, so callers append them without checking. Several details are left
 * out when zero or at their usual setting, which keeps a line to what sets the effect apart.
 */
#include "platform/sim/Effect.h"

#include "ZadizezIved/KeyCombo.h"
#include "platform/sim/ModifierKeys.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <type_traits>

namespace corvane {

namespace platform::sim {

namespace {

// std::to_chars gives the shortest text that reads back as the same double, whatever the locale:
// 3.0 becomes "3", 0.1 stays "0.1", and 100000 becomes "1e+05" because that is shorter. Thirty-two
// characters are enough for any double in this form.
std::string number(double value) {
    std::array<char, 32> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) {
        return "?";
    }
    return std::string(buffer.data(), end);
}

// Zero is written without the prefix. The longest result, 0x and sixteen digits with the closing
// NUL, takes 19 of the 24 bytes.
std::string hex(std::uint64_t value) {
    if (value == 0) {
        return "0";
    }
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
    return buffer;
}

std::string point(Point value) { return "(" + number(value.x) + ", " + number(value.y) + ")"; }

// A 32-bit tag made of four printable characters reads as those characters ("CRVN").
std::string tagText(std::int64_t tag) {
    // The upper bound keeps tags wider than 32 bits from being cut down to four letters. Bytes are
    // read from the highest down: 0x4352564E gives 43, 52, 56, 4E, which is "CRVN", while 65
    // starts with a zero byte and stays "65".
    if (tag > 0 && tag <= 0xFFFFFFFF) {
        std::string letters;
        for (int shift = 24; shift >= 0; shift -= 8) {
            char letter = static_cast<char>((tag >> shift) & 0xFF);
            if (letter < 0x20 || letter > 0x7E) {
                return std::to_string(tag);
            }
            letters.push_back(letter);
        }
        return letters;
    }
    return std::to_string(tag);
}

std::string sourceText(const std::optional<EventSourceState>& source) {
    if (!source) {
        return "";
    }
    return *source == EventSourceState::hidSystemState ? " from hid state" : " from session state";
}

// Fields other than the ones a line names itself, as " [field=value, …]".
std::string otherFields(const EventFields& fields, std::initializer_list<std::uint32_t> named) {
    std::string text;
    for (const auto& [field, value] : fields.all()) {
        // A zero value counts as absent. Fields 3=1 and 7=2, neither of them named, give " [3=1,
        // 7=2]"; the bracket is closed only if one was opened.
        if (std::find(named.begin(), named.end(), field) != named.end() || value == 0) {
            continue;
        }
        text += text.empty() ? " [" : ", ";
        text += std::to_string(field) + "=" + std::to_string(value);
    }
    return text.empty() ? text : text + "]";
}

std::string targetText(const PostedEventEffect& effect) {
    switch (effect.target.kind) {
    case EventTarget::Kind::hidEventTap:
        return "hid";
    case EventTarget::Kind::sessionEventTap:
        return "session";
    case EventTarget::Kind::process:
        break;
    }
    std::string text = "pid " + std::to_string(effect.target.processIdentifier);
    if (effect.targetBundleIdentifier) {
        text += " (" + *effect.targetBundleIdentifier + ")";
    }
    return text;
}

// Arrow keys carry the numeric-pad and function bits as a matter of course; the name leaves
// them out (the flags show them).
std::uint64_t namingFlags(const KeyboardEvent& event) {
    return KeyCombo::isArrowKey(event.keyCode) ? event.flags & ~(KeyCombo::maskNumericPad | KeyCombo::maskSecondaryFn)
                                               : event.flags;
}

std::string keyText(const KeyboardEvent& event) {
    std::string name;
    // The name is tried as a combo first, then as a lone modifier. The raw key code and the full
    // flags follow in either case, so the bits namingFlags() removes still show and keys without a
    // name can be told apart.
    if (auto combo = keyComboString(event.keyCode, namingFlags(event))) {
        name = *combo;
    } else if (auto modifier = modifierKey(event.keyCode)) {
        name = modifier->name;
    } else {
        name = "unnamed key";
    }
    std::string text = std::string("key ") + (event.keyDown ? "down " : "up ") + name + " (" + hex(event.keyCode) +
                       " flags " + hex(event.flags) + ")";
    if (event.fields.integer(eventField::keyboardEventAutorepeat) != 0) {
        text += " autorepeat";
    }
    text += sourceText(event.source);
    if (std::int64_t tag = event.fields.integer(eventField::eventSourceUserData); tag != 0) {
        text += " tag " + tagText(tag);
    }
    // Both fields already have their own words above, so they are kept out of the bracketed rest.
    return text + otherFields(event.fields, {eventField::keyboardEventAutorepeat, eventField::eventSourceUserData});
}

std::string_view mouseTypeText(MouseEventType type) {
    switch (type) {
    case MouseEventType::leftMouseDown:
        return "left down";
    case MouseEventType::leftMouseUp:
        return "left up";
    case MouseEventType::rightMouseDown:
        return "right down";
    case MouseEventType::rightMouseUp:
        return "right up";
    case MouseEventType::mouseMoved:
        return "moved";
    case MouseEventType::leftMouseDragged:
        return "left dragged";
    case MouseEventType::rightMouseDragged:
        return "right dragged";
    }
    return "?";
}

std::string mouseText(const MouseEvent& event) {
    std::string text = "mouse " + std::string(mouseTypeText(event.type)) + " at " + point(event.location);
    // Unlike for keys, zero flags are left out.
    if (event.flags != 0) {
        text += " flags " + hex(event.flags);
    }
    return text + sourceText(event.source) + otherFields(event.fields, {});
}

std::string scrollText(const ScrollEvent& event) {
    std::string text = "scroll";
    for (std::size_t wheel = 0; wheel < event.wheels.size(); ++wheel) {
        // Wheels keep their order and zeros are shown: -3 and 0 in lines read " -3, 0 lines".
        text += (wheel == 0 ? " " : ", ") + std::to_string(event.wheels[wheel]);
    }
    text += event.units == ScrollUnit::pixel ? " pixels" : " lines";
    text += " at " + point(event.location);
    return text + sourceText(event.source) + otherFields(event.fields, {});
}

// The Dock reads a HID event of type 23 as a Dock swipe: its phase in the top byte of the
// options and its progress in field 0x170002.
constexpr std::uint32_t dockSwipeType = 23;
constexpr std::uint32_t dockSwipeProgressField = 0x170002;

std::string_view phaseText(std::uint32_t options) {
    // The lower 24 bits are ignored: 0x02000005 shifts to 2, "changed". The phases are single
    // bits, so a combination such as 3 falls to the default.
    switch (options >> 24) {
    case 0x1:
        return "began";
    case 0x2:
        return "changed";
    case 0x4:
        return "ended";
    case 0x8:
        return "cancelled";
    default:
        return "unknown phase";
    }
}

std::string hidFieldsText(const HIDEvent& event) {
    std::string text;
    // Field numbers are in hex and values in decimal, integer fields before float ones; field
    // 0x170002 holding 0.5 reads " 0x170002=0.5".
    for (const auto& [field, value] : event.integerFields) {
        text += " " + hex(field) + "=" + std::to_string(value);
    }
    for (const auto& [field, value] : event.floatFields) {
        text += " " + hex(field) + "=" + number(value);
    }
    return text;
}

std::string gestureText(const GestureEvent& event) {
    if (!event.hidEvent) {
        return "event " + std::to_string(event.type);
    }
    const HIDEvent& hid = *event.hidEvent;
    std::string text;
    // A swipe shows its phase and offset but none of its other fields. Type 30 is the event type
    // taken for granted here, so only a different one is spelled out.
    if (hid.type == dockSwipeType) {
        text = "dock swipe " + std::string(phaseText(hid.options)) + " offset " +
               number(hid.floatValue(dockSwipeProgressField));
        if (event.type != 30) {
            text += " in event " + std::to_string(event.type);
        }
    } else {
        text = "event " + std::to_string(event.type) + " carrying hid " + std::to_string(hid.type) + " options " +
               hex(hid.options) + hidFieldsText(hid);
    }
    // Children are named by type alone, and their own children are not followed.
    for (const HIDEvent& child : hid.children) {
        text += " + hid " + std::to_string(child.type);
    }
    return text;
}

std::string postedText(const PostedEventEffect& effect) {
    std::string text = std::visit(
        [](const auto& event) -> std::string {
            using Event = std::decay_t<decltype(event)>;
            if constexpr (std::is_same_v<Event, KeyboardEvent>) {
                return keyText(event);
            } else if constexpr (std::is_same_v<Event, MouseEvent>) {
                return mouseText(event);
            } else if constexpr (std::is_same_v<Event, ScrollEvent>) {
                return scrollText(event);
            } else {
                // The last branch takes whatever is left, so a new event type in the variant ends
                // up here and must either suit gestureText() or get a branch of its own.
                return gestureText(event);
            }
        },
        effect.event);
    return text + " \u2192 " + targetText(effect);
}

// An argument as a shell would need it to read it back as one word.
std::string quoted(const std::string& argument) {
    // An empty argument is quoted too, since it would vanish from a shell's line. Inside single
    // quotes just the quote itself needs care: the text closes the quoting, adds an escaped quote
    // and reopens it, so it's becomes 'it'\''s'.
    bool plain = !argument.empty() && argument.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789-_./=:,+@%") == std::string::npos;
    if (plain) {
        return argument;
    }
    std::string text = "'";
    for (char c : argument) {
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
}

std::string launchText(const LaunchedProcessEffect& effect) {
    std::string text = "launch " + quoted(effect.launch.executable.string());
    for (const auto& argument : effect.launch.arguments) {
        text += " " + quoted(argument);
    }
    if (effect.failure) {
        text += " failed: " + *effect.failure;
    }
    return text;
}

std::string openApplicationText(const OpenedApplicationEffect& effect) {
    std::string text = "open application " + effect.bundlePath.string();
    // Only settings that differ from a plain activating open add words. The bundle path is written
    // as it is, while the arguments are quoted.
    if (!effect.configuration.activates) {
        text += " in the background";
    }
    if (effect.configuration.createsNewApplicationInstance) {
        text += " as a new instance";
    }
    if (!effect.configuration.arguments.empty()) {
        text += " with arguments";
        for (const auto& argument : effect.configuration.arguments) {
            text += " " + quoted(argument);
        }
    }
    return text;
}

std::string valueText(const AXValue& value) {
    // The accessors are dereferenced unchecked, so each case relies on kind() matching the value
    // held. An element is shown by its identity and a list by its length, not by their contents.
    switch (value.kind()) {
    case AXValue::Kind::text:
        return "\u201c" + *value.text() + "\u201d";
    case AXValue::Kind::boolean:
        return *value.boolean() ? "true" : "false";
    case AXValue::Kind::number:
        return number(*value.number());
    case AXValue::Kind::point:
        return point(*value.point());
    case AXValue::Kind::size:
        return "(" + number(value.size()->width) + " \u00d7 " + number(value.size()->height) + ")";
    case AXValue::Kind::rect: {
        const Rect& rect = *value.rect();
        return "(" + number(rect.minX()) + ", " + number(rect.minY()) + ", " + number(rect.width()) + " \u00d7 " +
               number(rect.height()) + ")";
    }
    case AXValue::Kind::element:
        return "element " + std::to_string(value.element()->identity());
    case AXValue::Kind::elementList:
        return std::to_string(value.elements()->size()) + " elements";
    }
    return "?";
}

// Merges the call operators of several lambdas into one overload set, from which std::visit picks
// by effect type. No handler passed below is generic, so an effect type without a fitting one does
// not compile.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Lets the handler types be deduced from the lambdas in the braces.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

// Gives code outside the unnamed namespace the same number format the lines use.
std::string effectNumber(double value) { return number(value); }

std::string effectLine(const Effect& effect) {
    // std::visit needs one return type from all handlers, which is why the fixed texts are wrapped
    // in std::string.
    std::string text = std::visit(
        Overloaded{
            [](const PostedEventEffect& posted) { return postedText(posted); },
            [](const OpenedApplicationEffect& opened) { return openApplicationText(opened); },
            [](const OpenedFileEffect& opened) { return "open " + opened.path.string(); },
            [](const OpenedURLEffect& opened) { return "open URL " + opened.url; },
            [](const TerminationRequestEffect& request) {
                // The name brings its own trailing space, so without a bundle identifier the text
                // reads "quit (pid 42)" with no double gap.
                std::string name = request.bundleIdentifier ? *request.bundleIdentifier + " " : std::string();
                return std::string(request.forced ? "force quit " : "quit ") + name + "(pid " +
                       std::to_string(request.processIdentifier) + ")" + (request.accepted ? "" : " refused");
            },
            [](const ApplicationRequestEffect& request) {
                std::string name = request.bundleIdentifier ? *request.bundleIdentifier + " " : std::string();
                // Both activate kinds share this verb; the suffix after the pid tells them apart.
                std::string verb = request.kind == ApplicationRequestEffect::Kind::unhide ? "unhide " : "activate ";
                return verb + name + "(pid " + std::to_string(request.processIdentifier) + ")" +
                       (request.kind == ApplicationRequestEffect::Kind::activateIgnoringOtherApps
                            ? " ignoring other apps"
                            : "");
            },
            [](const LaunchedProcessEffect& launched) { return launchText(launched); },
            [](const HapticPulseEffect&) { return std::string("haptic pulse"); },
            [](const DockNotificationEffect& notification) { return "dock notification " + notification.notification; },
            [](const AttributeChangeEffect& change) {
                return "set " + change.attribute + " of " + change.element + " to " + valueText(change.value);
            },
            [](const PerformedActionEffect& action) { return "perform " + action.action + " on " + action.element; },
            [](const BeepEffect&) { return std::string("beep"); },
        },
        effect.detail);
    return "effect: " + text;
}

} // namespace platform::sim

} // namespace corvane
