#include "platform/host/x11/XTestEvents.h"

#include "ZadizezIved/KeyCombo.h"
#include "platform/host/x11/XModifierKeys.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <set>
#include <unordered_map>
#include <variant>

// X's headers come last and their macros that collide with our names go at once.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status
#undef Bool
#undef None
#undef True
#undef False
#undef Always

namespace corvane {

namespace platform::host {

namespace {

constexpr unsigned long noSymbol = 0;

// The program's key codes to X key symbols; the modifier keys' are in xModifierKeys().
const std::unordered_map<std::uint16_t, std::uint32_t>& keySymbols() {
    static const std::unordered_map<std::uint16_t, std::uint32_t> table{
        {0, XK_a},
        {1, XK_s},
        {2, XK_d},
        {3, XK_f},
        {4, XK_h},
        {5, XK_g},
        {6, XK_z},
        {7, XK_x},
        {8, XK_c},
        {9, XK_v},
        {10, XK_less},
        {11, XK_b},
        {12, XK_q},
        {13, XK_w},
        {14, XK_e},
        {15, XK_r},
        {16, XK_y},
        {17, XK_t},
        {18, XK_1},
        {19, XK_2},
        {20, XK_3},
        {21, XK_4},
        {22, XK_6},
        {23, XK_5},
        {24, XK_equal},
        {25, XK_9},
        {26, XK_7},
        {27, XK_minus},
        {28, XK_8},
        {29, XK_0},
        {30, XK_bracketright},
        {31, XK_o},
        {32, XK_u},
        {33, XK_bracketleft},
        {34, XK_i},
        {35, XK_p},
        {36, XK_Return},
        {37, XK_l},
        {38, XK_j},
        {39, XK_apostrophe},
        {40, XK_k},
        {41, XK_semicolon},
        {42, XK_backslash},
        {43, XK_comma},
        {44, XK_slash},
        {45, XK_n},
        {46, XK_m},
        {47, XK_period},
        {48, XK_Tab},
        {49, XK_space},
        {50, XK_grave},
        {51, XK_BackSpace},
        {53, XK_Escape},
        {57, XK_Caps_Lock},
        {64, XK_F17},
        {65, XK_KP_Decimal},
        {67, XK_KP_Multiply},
        {69, XK_KP_Add},
        {71, XK_Clear},
        {75, XK_KP_Divide},
        {76, XK_KP_Enter},
        {78, XK_KP_Subtract},
        {79, XK_F18},
        {80, XK_F19},
        {81, XK_KP_Equal},
        {82, XK_KP_0},
        {83, XK_KP_1},
        {84, XK_KP_2},
        {85, XK_KP_3},
        {86, XK_KP_4},
        {87, XK_KP_5},
        {88, XK_KP_6},
        {89, XK_KP_7},
        {90, XK_F20},
        {91, XK_KP_8},
        {92, XK_KP_9},
        {93, XK_yen},
        {94, XK_underscore},
        {95, XK_KP_Separator},
        {96, XK_F5},
        {97, XK_F6},
        {98, XK_F7},
        {99, XK_F3},
        {100, XK_F8},
        {101, XK_F9},
        {102, XK_Eisu_toggle},
        {103, XK_F11},
        {104, XK_Hiragana_Katakana},
        {105, XK_F13},
        {106, XK_F16},
        {107, XK_F14},
        {109, XK_F10},
        {111, XK_F12},
        {113, XK_F15},
        {114, XK_Help},
        {115, XK_Home},
        {116, XK_Prior},
        {117, XK_Delete},
        {118, XK_F4},
        {119, XK_End},
        {120, XK_F2},
        {121, XK_Next},
        {122, XK_F1},
        {123, XK_Left},
        {124, XK_Right},
        {125, XK_Down},
        {126, XK_Up},
    };
    return table;
}

bool isModifierSymbol(unsigned long symbol) {
    if (symbol == XK_Caps_Lock) return true;
    for (const auto& modifier : xModifierKeys()) {
        if (symbol == modifier.symbol || symbol == modifier.rightSymbol) return true;
    }
    return false;
}

// An X request that fails (a key code gone from the map, say) must not end the program, which
// is what Xlib's default handler does.
int ignoreError(Display*, XErrorEvent*) { return 0; }

constexpr int pixelsPerStep = 10;

} // namespace

struct XTestEvents::Connection {
    Display* display = nullptr;
    XModifierMasks masks;
    // Key codes given a symbol the map lacked, to be given back.
    std::vector<KeyCode> borrowed;
    // Keys and buttons down because of this service, to be released at the end.
    std::set<KeyCode> keysDown;
    std::set<unsigned> buttonsDown;
    // For each key down: the modifier keys pressed for it, in the order they went down.
    std::map<KeyCode, std::vector<KeyCode>> pressedAround;
    std::array<int, 3> pixelRemainder{};

    ~Connection() {
        if (!display) return;
        for (KeyCode key : keysDown) XTestFakeKeyEvent(display, key, 0, CurrentTime);
        for (unsigned button : buttonsDown) XTestFakeButtonEvent(display, button, 0, CurrentTime);
        for (KeyCode key : borrowed) {
            KeySym nothing = noSymbol;
            XChangeKeyboardMapping(display, key, 1, &nothing, 1);
        }
        XSync(display, 0);
        XCloseDisplay(display);
    }

    // The server's key code for a symbol; a spare one given the symbol when the map lacks it.
    KeyCode keyCode(unsigned long symbol) {
        if (KeyCode found = XKeysymToKeycode(display, symbol); found != 0) return found;
        int lowest = 0;
        int highest = 0;
        XDisplayKeycodes(display, &lowest, &highest);
        int perKey = 0;
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(lowest), highest - lowest + 1, &perKey);
        if (!map) return 0;
        KeyCode spare = 0;
        for (int key = highest; key >= lowest && spare == 0; --key) {
            const KeySym* symbols = map + (key - lowest) * perKey;
            if (std::all_of(symbols, symbols + perKey, [](KeySym s) { return s == noSymbol; })) {
                spare = static_cast<KeyCode>(key);
            }
        }
        XFree(map);
        if (spare == 0) return 0;
        KeySym wanted = symbol;
        XChangeKeyboardMapping(display, spare, 1, &wanted, 1);
        XSync(display, 0);
        borrowed.push_back(spare);
        return spare;
    }

    unsigned modifierState() {
        Window root = 0;
        Window child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return mask;
    }
};

XTestEvents::XTestEvents(Say say, std::optional<std::string> display)
    : say_(std::move(say)), displayName_(std::move(display)) {}

XTestEvents::~XTestEvents() = default;

XTestEvents::Connection* XTestEvents::connection() {
    if (tried_) return connection_.get();
    tried_ = true;
    const char* environment = std::getenv("DISPLAY");
    const std::string name = displayName_ ? *displayName_ : (environment ? environment : "");
    std::string why;
    if (name.empty()) {
        why = std::getenv("WAYLAND_DISPLAY") ? "this Wayland session offers no X display (DISPLAY is not set)"
                                             : "no X display is set (DISPLAY is not set)";
    } else if (Display* display = XOpenDisplay(name.c_str()); !display) {
        why = "the X display \u201c" + name + "\u201d cannot be reached";
    } else {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
            why = "the X display \u201c" + name + "\u201d has no XTest extension";
            XCloseDisplay(display);
        } else {
            XSetErrorHandler(ignoreError);
            connection_ = std::make_unique<Connection>();
            connection_->display = display;
            connection_->masks = XModifierMasks::read(display);
        }
    }
    if (!connection_ && say_) say_("XTest: keys, clicks and scrolls are not posted: " + why);
    return connection_.get();
}

bool XTestEvents::available() { return connection() != nullptr; }
bool XTestEvents::preflightPostEventAccess() { return available(); }
bool XTestEvents::requestPostEventAccess() { return available(); }

std::optional<std::uint32_t> XTestEvents::keySymbol(std::uint16_t keyCode) {
    const auto& table = keySymbols();
    auto found = table.find(keyCode);
    if (found == table.end()) return xModifierSymbol(keyCode);
    return found->second;
}

std::optional<KeyboardEvent> XTestEvents::createKeyboardEvent(std::optional<EventSourceState> source,
                                                              std::uint16_t keyCode, bool keyDown) {
    return KeyboardEvent{.source = source, .keyCode = keyCode, .keyDown = keyDown, .flags = 0, .fields = {}};
}

std::optional<MouseEvent> XTestEvents::createMouseEvent(std::optional<EventSourceState> source, MouseEventType type,
                                                        Point location, MouseButton button) {
    return MouseEvent{.source = source, .type = type, .location = location, .button = button, .flags = 0, .fields = {}};
}

std::optional<ScrollEvent> XTestEvents::createScrollEvent(std::optional<EventSourceState> source, ScrollUnit units,
                                                          std::vector<std::int32_t> wheels) {
    if (wheels.empty() || wheels.size() > 3) return std::nullopt;
    return ScrollEvent{
        .source = source, .units = units, .wheels = std::move(wheels), .location = {}, .flags = 0, .fields = {}};
}

std::optional<GestureEvent> XTestEvents::createEvent() { return GestureEvent{}; }

void XTestEvents::post(const PostedEvent& event, EventTarget) {
    Connection* x = connection();
    if (!x) return;
    if (const auto* key = std::get_if<KeyboardEvent>(&event))
        postKey(*key);
    else if (const auto* mouse = std::get_if<MouseEvent>(&event))
        postMouse(*mouse);
    else if (const auto* scroll = std::get_if<ScrollEvent>(&event))
        postScroll(*scroll);
    XFlush(x->display);
}

void XTestEvents::postKey(const KeyboardEvent& event) {
    Connection& x = *connection_;
    auto symbol = keySymbol(event.keyCode);
    if (!symbol) return;
    const KeyCode key = x.keyCode(*symbol);
    if (key == 0) return;
    const auto tag = event.fields.integer(eventField::eventSourceUserData);
    auto noted = [this, tag](KeyCode pressed) {
        if (ownPosts_) ownPosts_->posted(static_cast<std::uint8_t>(pressed), tag);
    };
    if (isModifierSymbol(*symbol)) {
        if (event.keyDown) noted(key);
        XTestFakeKeyEvent(x.display, key, event.keyDown ? 1 : 0, CurrentTime);
        if (event.keyDown)
            x.keysDown.insert(key);
        else
            x.keysDown.erase(key);
        return;
    }
    if (event.keyDown) {
        const unsigned state = x.modifierState();
        std::vector<KeyCode>& around = x.pressedAround[key];
        for (const auto& held : xModifierKeys()) {
            if ((event.flags & held.flag) == 0 || (state & x.masks.mask(held.flag)) != 0) continue;
            const KeyCode modifier = x.keyCode(held.symbol);
            if (modifier == 0) continue;
            noted(modifier);
            XTestFakeKeyEvent(x.display, modifier, 1, CurrentTime);
            around.push_back(modifier);
        }
        noted(key);
        XTestFakeKeyEvent(x.display, key, 1, CurrentTime);
        x.keysDown.insert(key);
        return;
    }
    XTestFakeKeyEvent(x.display, key, 0, CurrentTime);
    x.keysDown.erase(key);
    if (auto around = x.pressedAround.find(key); around != x.pressedAround.end()) {
        for (auto modifier = around->second.rbegin(); modifier != around->second.rend(); ++modifier) {
            XTestFakeKeyEvent(x.display, *modifier, 0, CurrentTime);
        }
        x.pressedAround.erase(around);
    }
}

void XTestEvents::postMouse(const MouseEvent& event) {
    Connection& x = *connection_;
    XTestFakeMotionEvent(x.display, -1, static_cast<int>(event.location.x), static_cast<int>(event.location.y),
                         CurrentTime);
    const bool down = event.type == MouseEventType::leftMouseDown || event.type == MouseEventType::rightMouseDown;
    const bool up = event.type == MouseEventType::leftMouseUp || event.type == MouseEventType::rightMouseUp;
    if (!down && !up) return;
    const bool right = event.type == MouseEventType::rightMouseDown || event.type == MouseEventType::rightMouseUp ||
                       event.button == MouseButton::right;
    const unsigned button = right ? 3 : event.button == MouseButton::center ? 2 : 1;
    XTestFakeButtonEvent(x.display, button, down ? 1 : 0, CurrentTime);
    if (down)
        x.buttonsDown.insert(button);
    else
        x.buttonsDown.erase(button);
}

void XTestEvents::postScroll(const ScrollEvent& event) {
    Connection& x = *connection_;
    // Positive values scroll up (vertical) or left (sideways).
    constexpr std::array<std::pair<unsigned, unsigned>, 2> buttons{{{4, 5}, {6, 7}}};
    for (std::size_t wheel = 0; wheel < std::min<std::size_t>(event.wheels.size(), buttons.size()); ++wheel) {
        int steps = event.wheels[wheel];
        if (event.units == ScrollUnit::pixel) {
            const int pixels = x.pixelRemainder[wheel] + steps;
            steps = pixels / pixelsPerStep;
            x.pixelRemainder[wheel] = pixels % pixelsPerStep;
        }
        const unsigned button = steps > 0 ? buttons[wheel].first : buttons[wheel].second;
        for (int i = 0; i < std::abs(steps); ++i) {
            XTestFakeButtonEvent(x.display, button, 1, CurrentTime);
            XTestFakeButtonEvent(x.display, button, 0, CurrentTime);
        }
    }
}

std::uint64_t XTestEvents::flagsState(EventSourceState) {
    Connection* x = connection();
    if (!x) return 0;
    return x->masks.flags(x->modifierState());
}

std::uint64_t XTestEvents::eventTimestamp() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

} // namespace platform::host

} // namespace corvane
