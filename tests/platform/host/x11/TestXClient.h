#pragma once

#include <memory>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace corvane {

// A connection of the test's own to $DISPLAY; none, with `why`, when there is no display.
_XDisplay* openTestDisplay(std::string& why);
// The line a key event of the display reads as in the tests ("press T Control+Shift").
std::string xKeyEventLine(_XDisplay* display, const _XEvent& event);

// A small X client of the tests' own: one window that covers the screen and holds the keyboard
// focus, and the key and button events it receives, each as a line:
//   "press Control_L", "press T Control+Shift", "release T Control+Shift", "button 1 down at 100,50"
// A key is named by the X symbol it types with the modifiers of the event (Shift picks the
// shifted symbol); the modifiers are those down when the event happened. X's headers stay in
// the .cpp file.
class TestXClient {
public:
    // None when no X display can be reached; `why` then says so.
    static std::unique_ptr<TestXClient> connect(std::string& why);
    ~TestXClient();
    TestXClient(const TestXClient&) = delete;
    TestXClient& operator=(const TestXClient&) = delete;

    // Waits until `count` events arrived, or until 5 s passed without one; what arrived.
    std::vector<std::string> take(std::size_t count);
    // Drops whatever arrived so far.
    void clear();

private:
    struct Connection;
    explicit TestXClient(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

} // namespace corvane
