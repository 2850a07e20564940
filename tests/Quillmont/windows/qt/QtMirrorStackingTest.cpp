/*
 * Checks which windows are listed for keeping the frozen copies under the program's own windows,
 * and when a stacking object is made at all. Real widgets are shown and hidden, and the lists are
 * compared by native window number.
 */
#include "Quillmont/windows/qt/QtMirrorPanel.h"
#include "Quillmont/windows/qt/QtMirrorStacking.h"
#include "Quillmont/windows/qt/QtPinButtonPanel.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimulatedWindowStacking.h"
#include "support/QtApplication.h"

#include <QMainWindow>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace corvane {

namespace {

// The order of the program's own windows is not part of the check, so both sides are sorted.
std::vector<std::uint32_t> sortedNumbers(std::vector<std::uint32_t> numbers) {
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::uint32_t numberOf(QWidget& widget) { return static_cast<std::uint32_t>(widget.winId()); }

} // namespace

TEST(QtMirrorStacking, PlacesTheShownCopiesUnderTheProgramsWindowsAndDialogsNotItsPanels) {
    ensureQtApplication();
    QMainWindow settings;
    QMessageBox alert;
    // Left unshown like hiddenCopy, so neither may be listed. The pin button is shown but must be
    // missing too, being a panel.
    QWidget hidden;
    QtPinButtonPanel button;
    QtMirrorPanel shownCopy;
    QtMirrorPanel hiddenCopy;
    settings.show();
    alert.show();
    button.orderFrontRegardless();
    shownCopy.orderFrontRegardless();

    MirrorStacking::Windows windows = shownMirrorsAndOwnWindows();
    EXPECT_EQ(sortedNumbers(windows.own), sortedNumbers({numberOf(settings), numberOf(alert)}));
    EXPECT_EQ(windows.copies, std::vector<std::uint32_t>{numberOf(shownCopy)});

    alert.hide();
    shownCopy.orderOut();
    windows = shownMirrorsAndOwnWindows();
    EXPECT_EQ(windows.own, std::vector<std::uint32_t>{numberOf(settings)});
    EXPECT_EQ(windows.copies, std::vector<std::uint32_t>{});
}

TEST(QtMirrorStacking, OnlyWhereQtShowsOnTheX11Display) {
    ensureQtApplication();
    // A usable stacking is passed first, so the null result comes from the platform Qt runs on and
    // not from a missing argument.
    platform::sim::SimulatedWindowStacking stacking;
    platform::ManualScheduler queue;
    // These tests run offscreen: Qt's windows are no X windows there.
    EXPECT_EQ(makeMirrorStacking(&stacking, queue), nullptr);
    EXPECT_EQ(makeMirrorStacking(nullptr, queue), nullptr);
}

} // namespace corvane
