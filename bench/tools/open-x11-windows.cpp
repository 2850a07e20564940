// Opens windows of pretend applications on the X display, as the X11 tests make them, for the
// idle measurement (bench/idle-x11.sh): COUNT windows, each of its own application (WM_CLASS
// "IdleN", a made-up _NET_WM_PID), cascaded over the screen. Prints "ready" once the window
// manager has taken them all, then keeps them open until it is ended (SIGTERM) or its standard
// input closes.
//
//     bench-open-x11-windows COUNT
#include "TestXWindow.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 0;
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench-open-x11-windows COUNT\n");
        return 2;
    }
    std::vector<std::unique_ptr<corvane::TestXWindow>> opened;
    for (int i = 0; i < count; ++i) {
        corvane::TestXWindow::Look look;
        look.x = 40 + 5 * (i % 100);
        look.y = 40 + 3 * (i % 150);
        look.width = 320;
        look.height = 200;
        const std::string name = "Idle" + std::to_string(i);
        std::string why;
        auto window = corvane::TestXWindow::open(name, name, 950000 + i, why, look);
        if (!window || !window->waitUntilManaged()) {
            std::fprintf(stderr, "bench-open-x11-windows: %s did not open: %s\n", name.c_str(), why.c_str());
            return 1;
        }
        opened.push_back(std::move(window));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // Until standard input ends (or a signal ends the process).
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
