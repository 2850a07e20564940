#include "Quillmont/shell/qt/QtAppView.h"
#include "support/QtApplication.h"

#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {

TEST(QtAppView, MakesTheStatusItemEvenWithoutATrayAndSaysSo) {
    ensureQtApplication();
    // The offscreen platform has no system tray, as a desktop whose tray starts later.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    std::vector<std::string> lines;
    QtAppView::Callbacks callbacks;
    callbacks.diagnostic = [&](std::string_view line) { lines.emplace_back(line); };
    QtAppView view(std::move(callbacks));
    view.showStatusMenu({});
    view.makeStatusItem("hand.raised", "Corvane");

    ASSERT_NE(view.statusItem(), nullptr);
    EXPECT_EQ(view.statusItem()->contextMenu(), view.statusMenu());
    EXPECT_EQ(view.statusItem()->toolTip(), QStringLiteral("Corvane"));
    EXPECT_EQ(lines,
              std::vector<std::string>{"Corvane: no system tray yet; the status item appears once there is one"});
}

} // namespace corvane
