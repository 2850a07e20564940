#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// A window of a pretend application, managed by the window manager like any other: it carries
// WM_CLASS (instance and class), _NET_WM_PID and WM_DELETE_WINDOW, asks for the place it is
// given (a user-given position and size, so another one opened at the same place covers it),
// is one colour and records the keys it receives as TestXClient does ("press E Control+Shift").
// Its own X connection; X's headers stay in the .cpp file. Every wait is bounded. Tests and
// benchmarks make their X windows with it.
class TestXWindow {
public:
    // What the window looks like when it opens: its title (empty: "CLASS window"), where its
    // client area asks to be, its size hints and its colour (0xRRGGBB).
    struct Look {
        std::string title;
        int x = 100;
        int y = 100;
        int width = 400;
        int height = 300;
        std::optional<std::pair<int, int>> minimum;
        std::optional<std::pair<int, int>> maximum;
        std::optional<std::pair<int, int>> increment;
        std::uint32_t colour = 0xffffff;
        // _NET_WM_WINDOW_TYPE (an atom's name, "_NET_WM_WINDOW_TYPE_DOCK"); empty: none.
        std::string type;
        // _NET_WM_STRUT_PARTIAL: left, right, top, bottom and the eight stretches.
        std::vector<long> strut;
        // _NET_WM_DESKTOP to open on; none: the current one.
        std::optional<long> desktop;
        // _NET_WM_PID to write instead of the window's own process (0: none at all).
        std::optional<std::int32_t> claimedPid;
        // A window the window manager leaves alone (override-redirect), as a panel is.
        bool overrideRedirect = false;

        // A plain look of that place, size and title.
        static Look at(int x, int y, int width, int height, std::string title = {}) {
            Look look;
            look.x = x;
            look.y = y;
            look.width = width;
            look.height = height;
            look.title = std::move(title);
            return look;
        }
    };
    // The client area's place on the root window and its size, as the server has it.
    struct Geometry {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        friend bool operator==(const Geometry&, const Geometry&) = default;
    };

    // None when no X display can be reached; `why` then says so. `application` names the
    // pretend application: the windows of one number share a process of their own (a relay to
    // the server, started on first use), which the X server knows as theirs and which their
    // _NET_WM_PID names; 0 is this test program's own process.
    static std::unique_ptr<TestXWindow> open(const std::string& instance, const std::string& className,
                                             std::int32_t application, std::string& why);
    static std::unique_ptr<TestXWindow> open(const std::string& instance, const std::string& className,
                                             std::int32_t application, std::string& why, const Look& look);
    ~TestXWindow();
    TestXWindow(const TestXWindow&) = delete;
    TestXWindow& operator=(const TestXWindow&) = delete;

    std::uint32_t id() const;
    // The process the X server knows as the window's.
    std::int32_t pid() const;
    Geometry geometry() const;
    // Asks the window manager to make it the active window, as a pager would.
    void activate();
    // Changes its title (_NET_WM_NAME and WM_NAME).
    void setTitle(const std::string& title);
    // Asks the window manager to minimise it, as its application would.
    void iconify();
    // Waits until the window manager lists it (_NET_CLIENT_LIST) and, with `active`, until it is
    // the active window too; false after 5 s.
    bool waitUntilManaged(bool active = false);
    // Waits (5 s at most) until the window manager lists it (unless it leaves it alone) and it is
    // shown, and whatever the window manager still did to it (placing, raising) is done.
    bool waitUntilShown();
    // Asks for it to come to the top (the window manager decides, unless it leaves the window
    // alone).
    void raise();
    // Its top-level ancestor: the window manager's frame around it, or itself; the same for
    // any other window of the display (0 when it is gone).
    std::uint32_t topLevel() const;
    std::uint32_t topLevelOf(std::uint32_t window) const;
    // The root window's children as the server stacks them, bottom to top.
    std::vector<std::uint32_t> rootStacking() const;
    // Fills the window with another colour (0xRRGGBB), as a program repainting it would: the
    // server paints its background, so it needs no drawing of its own.
    void paint(std::uint32_t colour);
    // Destroys the window, as a program closing it does; id() stays its number.
    void destroy();
    // The colour (0xRRGGBB) the screen shows at a point of the root window.
    std::uint32_t screenPixel(int x, int y);
    // Waits until `count` key lines arrived, or 5 s without one; what arrived.
    std::vector<std::string> takeKeys(std::size_t count);
    // Waits (5 s at most) for the window manager to ask the window to close.
    bool waitForCloseRequest();
    // Grabs a key (by its X name, "k") with modifiers ("Control+Alt") on the root window for
    // this window's client, as another program's global shortcut would; false when refused.
    bool grabKey(const std::string& keyName, const std::string& modifiers);

    // The program's command-line switch that makes a test binary open such a window, wait until
    // it is asked to close (or 20 s) and exit: "--corvane-test-window=INSTANCE,CLASS".
    static std::string programSwitch(const std::string& instance, const std::string& className);

private:
    struct Connection;
    explicit TestXWindow(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
    std::uint32_t id_ = 0;
};

// Another program (this test binary started again) that opens windows of class "Churn", maps,
// unmaps and destroys them as fast as the server takes it, keeping a few open at a time, until
// it is stopped: the window manager's client list changes all the time.
class TestXWindowChurn {
public:
    // None when it did not start.
    static std::unique_ptr<TestXWindowChurn> start();
    // Stops it.
    ~TestXWindowChurn();
    TestXWindowChurn(const TestXWindowChurn&) = delete;
    TestXWindowChurn& operator=(const TestXWindowChurn&) = delete;
    // Whether it still runs (it ends by itself only when it cannot reach the display).
    bool running();

    // The program's command-line switch.
    static constexpr const char* programSwitch = "--corvane-test-window-churn";

private:
    explicit TestXWindowChurn(int pid) : pid_(pid) {}
    int pid_ = 0;
    bool ended_ = false;
};

} // namespace corvane
