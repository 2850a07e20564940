// A frozen window's copy under the program's own dialogs on a real X desktop: the copy is a
// window the window manager leaves alone (as the Qt copy is), our dialog a managed window, another
// program's window beside them, against Xvfb with the window manager scripts/with-xvfb starts
// (openbox, or fluxbox with --window-manager fluxbox). The order is read from the server.
#include "StackingDisplay.h"
#include "TestXWindow.h"

#include "Quillmont/windows/interaction/MirrorStacking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

namespace {

class X11WindowStackingTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        display = StackingDisplay::open(why);
        if (!display) GTEST_SKIP() << why;
        mirrors = std::make_unique<MirrorStacking>(*display->stacking, display->queue, [this] {
            MirrorStacking::Windows shown;
            for (TestXWindow* window : ours) shown.own.push_back(window->id());
            if (copy) shown.copies.push_back(copy->id());
            return shown;
        });
    }

    std::unique_ptr<TestXWindow> open(const std::string& name, std::int32_t application, TestXWindow::Look look) {
        std::string why;
        look.title = name;
        auto window = TestXWindow::open(name, name, application, why, look);
        EXPECT_TRUE(window) << why;
        if (window) {
            EXPECT_TRUE(window->waitUntilShown()) << name;
        }
        return window;
    }

    // The place of a top-level window in the server's order, bottom first; -1 when not there.
    std::ptrdiff_t place(std::uint32_t topLevel) const {
        auto order = copy->rootStacking();
        auto found = std::find(order.begin(), order.end(), topLevel);
        return found == order.end() ? -1 : found - order.begin();
    }
    bool copyDirectlyBelow(const TestXWindow& window) const {
        return place(copy->id()) >= 0 && place(copy->id()) + 1 == place(window.topLevel());
    }
    bool copyAbove(const TestXWindow& window) const { return place(copy->id()) > place(window.topLevel()); }

    bool settles(const std::function<bool()>& done) { return display->settles(done); }

    std::string order() const {
        std::string text;
        for (std::uint32_t window : copy->rootStacking()) text += " " + std::to_string(window);
        return text;
    }

    std::unique_ptr<StackingDisplay> display;
    std::unique_ptr<MirrorStacking> mirrors;
    std::unique_ptr<TestXWindow> copy;
    std::vector<TestXWindow*> ours;
};

TEST_F(X11WindowStackingTest, OurDialogComesAboveTheCopyWhichStaysAboveOtherPrograms) {
    auto editor = open("Editor", 4301, TestXWindow::Look::at(100, 100, 500, 400));
    ASSERT_TRUE(editor);
    // The copy of a frozen window, over the editor as it floats over every program's window.
    TestXWindow::Look copyLook = TestXWindow::Look::at(150, 150, 300, 200);
    copyLook.overrideRedirect = true;
    copyLook.colour = 0x3050C8;
    copy = open("Copy", 0, copyLook);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(settles([&] { return copyAbove(*editor); })) << order();

    // Our dialog opens (the Quit All checklist, the settings window): above the copy.
    auto dialog = open("Quit All", 0, TestXWindow::Look::at(200, 200, 300, 200));
    ASSERT_TRUE(dialog);
    ours.push_back(dialog.get());
    EXPECT_TRUE(settles([&] { return copyDirectlyBelow(*dialog) && copyAbove(*editor); }))
        << "copy " << copy->id() << ", dialog frame " << dialog->topLevel() << ", editor frame " << editor->topLevel()
        << ":" << order();

    // The copy comes up again while the dialog stays open: it goes back under the dialog.
    copy->raise();
    EXPECT_TRUE(settles([&] { return copyDirectlyBelow(*dialog); })) << order();

    // The user brings the editor forward, above our dialog: the copy floats above it again.
    editor->activate();
    EXPECT_TRUE(settles([&] { return place(editor->topLevel()) > place(dialog->topLevel()) && copyAbove(*editor); }))
        << order();
    // And our dialog forward again: the copy goes under it, still above the editor.
    dialog->activate();
    EXPECT_TRUE(settles([&] { return copyDirectlyBelow(*dialog) && copyAbove(*editor); })) << order();

    // The dialog closes: the copy stays above the editor.
    ours.clear();
    dialog->destroy();
    copy->raise();
    EXPECT_TRUE(settles([&] { return !display->queue.pendingCount() && copyAbove(*editor); })) << order();
}

TEST_F(X11WindowStackingTest, TheCopyStaysAboveAFullScreenProgramWhileOurWindowIsOpenBehindIt) {
    auto settings = open("Settings", 0, TestXWindow::Look::at(50, 50, 400, 300));
    ASSERT_TRUE(settings);
    ours.push_back(settings.get());
    auto editor = open("Editor", 4302, TestXWindow::Look::at(100, 100, 500, 400));
    ASSERT_TRUE(editor);
    TestXWindow::Look copyLook = TestXWindow::Look::at(150, 150, 300, 200);
    copyLook.overrideRedirect = true;
    copy = open("Copy", 0, copyLook);
    ASSERT_TRUE(copy);

    display->windows->changeState(editor->id(), true, "_NET_WM_STATE_FULLSCREEN");
    EXPECT_TRUE(settles([&] {
        auto shown = display->windows->window(editor->id());
        return shown && shown->fullScreen && copyAbove(*editor) && copyAbove(*settings);
    })) << order();
    // Our settings window is brought forward. Whether the window manager keeps the full-screen
    // window above it is its own choice (openbox does so only while that window has the focus);
    // either way the copy stays above the full-screen window, and under ours where ours is on top.
    settings->activate();
    ASSERT_TRUE(settles([&] { return display->windows->activeWindow() == settings->id(); }));
    copy->raise();
    EXPECT_TRUE(settles([&] {
        if (display->queue.pendingCount() || !copyAbove(*editor)) return false;
        return place(settings->topLevel()) > place(editor->topLevel()) ? copyDirectlyBelow(*settings)
                                                                       : copyAbove(*settings);
    })) << order();
}

} // namespace

} // namespace corvane
