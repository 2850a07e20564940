#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace corvane {

// A window of one colour, as a test paints it: the server fills it with its background, so it
// needs no drawing of its own. It asks for its place (a user-given position and size), so the
// window manager puts it there and another one opened at the same place covers it. It carries a
// title and _NET_WM_PID. Its own X connection; X's headers stay in the .cpp file. Every wait is
// bounded.
class TestPaintedWindow {
public:
    struct Place {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // `rgb` is 0xRRGGBB. None when no X display can be reached; `why` then says so.
    static std::unique_ptr<TestPaintedWindow> open(const Place& place, std::uint32_t rgb, const std::string& title,
                                                   std::int32_t pid, std::string& why);
    ~TestPaintedWindow();
    TestPaintedWindow(const TestPaintedWindow&) = delete;
    TestPaintedWindow& operator=(const TestPaintedWindow&) = delete;

    std::uint32_t id() const;
    // Waits (5 s at most) until the window manager lists it and it is shown.
    bool waitUntilShown();
    // Fills the window with another colour, as a program repainting it would.
    void paint(std::uint32_t rgb);
    // Destroys the window, as a program closing it does.
    void destroy();
    // Where the middle of its client area is on the screen; none when it is not shown.
    std::optional<Place> screenPlace();
    // The colour (0xRRGGBB) the screen shows at a point.
    std::uint32_t screenPixel(int x, int y);

private:
    struct Connection;
    explicit TestPaintedWindow(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

} // namespace corvane
