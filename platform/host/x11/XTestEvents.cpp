/*
 * Turns keyboard, mouse and scroll events into XTest requests on a display connection of its own.
 * connection() opens it on first use and remembers success or failure; the post methods and
 * sendPosted() use connection_ unchecked, so readyToPost() must have returned true before them.
 * Connection records keys, buttons and borrowed key codes for its destructor, and the modifiers
 * added around a key for that key's release. Requests gather in Xlib's buffer until sendPosted()
 * or a call that waits for an answer sends them.
 */
#include "platform/host/x11/XTestEvents.h"

#include "ZadizezIved/KeyCombo.h"
#include "platform/KeySymbols.h"
#include "platform/host/x11/XModifierKeys.h"

#include <algorithm>
#include <cstdlib>
#include <set>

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

// An X request that fails (a key code gone from the map, say) must not end the program, which
// is what Xlib's default handler does.
int ignoreError(Display*, XErrorEvent*) { return 0; }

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

    // Keys are released before the borrowed codes lose their symbols, so a release goes out while
    // its code still carries the symbol it was pressed with. The last argument of the XTest calls
    // is a delay in milliseconds; CurrentTime is 0, so nothing is held back.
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
        // The map holds perKey symbols for each code from lowest on: with lowest 8, highest 255
        // and perKey 7, the symbols of code 255 start at 247 * 7 = 1729. The search runs down from
        // the top and takes the first code whose symbols are all empty.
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
        // This waits for the server's answer, and requests are handled in order, so modifiers
        // posted just before are counted. The mask also holds pointer button bits, which the
        // modifier masks do not cover.
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return mask;
    }
};

XTestEvents::XTestEvents(Say say, std::optional<std::string> display)
    : say_(std::move(say)), displayName_(std::move(display)) {}

XTestEvents::~XTestEvents() = default;

XTestEvents::Connection* XTestEvents::connection() {
    // A failed attempt is final for this object: later calls return null without another try or
    // another line to say_.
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
            // The handler applies to the whole process, not just to this display, and is in place
            // before read() sends its requests.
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

std::optional<std::uint32_t> XTestEvents::keySymbol(std::uint16_t keyCode) { return platform::keySymbol(keyCode); }

void XTestEvents::sendPosted() { XFlush(connection_->display); }

void XTestEvents::postKey(const KeyboardEvent& event) {
    Connection& x = *connection_;
    auto symbol = keySymbol(event.keyCode);
    if (!symbol) return;
    const KeyCode key = x.keyCode(*symbol);
    if (key == 0) return;
    const auto tag = event.fields.integer(eventField::eventSourceUserData);
    // Only presses are noted, and before the XTest call, so the note is there by the time the
    // server can report the key.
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
            // A modifier is added only when the flags name it and the server does not show it
            // down. For Control+C with nothing held, Control and then C go down, and `around`
            // holds Control; if the user already holds Control, `around` stays empty and the
            // release leaves the user's key alone.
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
    // The release goes by what the press recorded, not by this event's flags, and lifts the added
    // modifiers in reverse order after the key itself.
    if (auto around = x.pressedAround.find(key); around != x.pressedAround.end()) {
        for (auto modifier = around->second.rbegin(); modifier != around->second.rend(); ++modifier) {
            XTestFakeKeyEvent(x.display, *modifier, 0, CurrentTime);
        }
        x.pressedAround.erase(around);
    }
}

void XTestEvents::postMouse(const MouseEvent& event) {
    Connection& x = *connection_;
    // The pointer moves first so that a button change lands at the new place. Coordinates are cut
    // toward zero (10.9 becomes 10), and screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(x.display, -1, static_cast<int>(event.location.x), static_cast<int>(event.location.y),
                         CurrentTime);
    auto change = mouseButtonChange(event);
    if (!change) return;
    XTestFakeButtonEvent(x.display, change->button, change->down ? 1 : 0, CurrentTime);
    if (change->down)
        x.buttonsDown.insert(change->button);
    else
        x.buttonsDown.erase(change->button);
}

void XTestEvents::postScroll(const ScrollEvent& event) {
    Connection& x = *connection_;
    // Positive values scroll up (vertical) or left (sideways).
    constexpr std::array<std::pair<unsigned, unsigned>, 2> buttons{{{4, 5}, {6, 7}}};
    // The first wheel is vertical and the second sideways; further wheels are ignored. Steps of -3
    // on the first give three press and release pairs of button 5, and zero steps post nothing.
    for (std::size_t wheel = 0; wheel < std::min<std::size_t>(event.wheels.size(), buttons.size()); ++wheel) {
        const int steps = scrollSteps(event, wheel, x.pixelRemainder[wheel]);
        const unsigned button = steps > 0 ? buttons[wheel].first : buttons[wheel].second;
        for (int i = 0; i < std::abs(steps); ++i) {
            XTestFakeButtonEvent(x.display, button, 1, CurrentTime);
            XTestFakeButtonEvent(x.display, button, 0, CurrentTime);
        }
    }
}

// The source asked for makes no difference. Without a display the result is 0, the same as with no
// modifier down.
std::uint64_t XTestEvents::flagsState(EventSourceState) {
    Connection* x = connection();
    if (!x) return 0;
    return x->masks.flags(x->modifierState());
}

} // namespace platform::host

} // namespace corvane
