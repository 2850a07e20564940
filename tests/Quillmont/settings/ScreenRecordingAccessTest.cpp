// One Screen Recording permission stands behind both kinds of window pictures: the Dock
// preview's screenshots and the frozen windows' live copies. Every place that asks gets the
// same answer, and a grant asked for through one of them reaches all.
#include "Quillmont/settings/GeneralPage.h"
#include "Quillmont/settings/PinOnTopPage.h"
#include "Quillmont/shell/DockWindowCapture.h"
#include "Quillmont/windows/interaction/PinMirror.h"
#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

using namespace corvane;

namespace {

using platform::sim::SimulatedWindow;

// Notes' "Groceries" is frozen and on another desktop, so its live copy shows whenever it may;
// TextEdit, in front, has the window the Dock previews.
class ScreenRecordingAccessTest : public SettingsFixture {
protected:
    ScreenRecordingAccessTest() {
        desktop.addScreen(Rect(0, 0, 1440, 900));
        store->setShowDockHoverPreviews(true);
        desktop.makeFrontmost(textEdit);
    }

    // What each caller makes of the permission now.
    struct Answers {
        bool dockCanCapture = false;
        bool dockGotScreenshot = false;
        bool mirrorShown = false;
        bool mirrorStreams = false;
        bool generalOffersThumbnails = false;
        bool freezePageAsks = false;

        friend bool operator==(const Answers&, const Answers&) = default;
        friend void PrintTo(const Answers& a, std::ostream* out) {
            *out << "{dockCanCapture " << a.dockCanCapture << ", dockGotScreenshot " << a.dockGotScreenshot
                 << ", mirrorShown " << a.mirrorShown << ", mirrorStreams " << a.mirrorStreams
                 << ", generalOffersThumbnails " << a.generalOffersThumbnails << ", freezePageAsks " << a.freezePageAsks
                 << "}";
        }
    };

    void freezeGroceries() {
        pinOnTop.toggle(groceries.elementHandle());
        groceries.setOnOtherDesktop(true);
    }

    Answers answers() {
        Answers answers;
        desktop.scheduler().advance(PinOnTop::tickInterval);
        PinMirror* mirror = pinOnTop.mirror(groceries.number());
        answers.mirrorShown = mirror && mirror->panel().isVisible();
        desktop.scheduler().advance(1);
        answers.mirrorStreams = desktop.windowCapture().runningStream(groceries.number()).has_value();

        answers.dockCanCapture = dock.canCapture();
        std::optional<std::vector<WindowPreview>> previews;
        dock.capture(
            {{letter.number(), "Letter", nullptr}}, textEdit.processIdentifier(), [] { return false; },
            [&](std::vector<WindowPreview> list) { previews = std::move(list); });
        desktop.scheduler().advance(1);
        EXPECT_TRUE(previews);
        answers.dockGotScreenshot = previews && previews->size() == 1 && (*previews)[0].image;

        answers.generalOffersThumbnails = general.showsWindowThumbnailsButton();
        freezePage.refresh();
        answers.freezePageAsks = freezePage.form().asksForScreenRecording;
        return answers;
    }

    platform::sim::SimulatedApplication& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    SimulatedWindow& groceries = notes.addWindow(Rect(100, 100, 600, 400), "Groceries");
    platform::sim::SimulatedApplication& textEdit = desktop.addApplication({"com.apple.TextEdit", "TextEdit"});
    SimulatedWindow& letter = textEdit.addWindow(Rect(300, 300, 800, 450), "Letter");

    DockWindowCapture dock{{desktop.accessibility(), desktop.windowServer(), desktop.windowScreenshots(),
                            desktop.screenRecordingAccess(), desktop.systemInfo(), desktop.scheduler()}};
    GeneralPage general{services()};
    PinOnTopPage freezePage{pinOnTop, desktop.preferences(), &desktop.screenRecordingAccess(), desktop.scheduler()};

    static constexpr Answers allowed{true, true, true, true, false, false};
    static constexpr Answers blocked{false, false, false, false, true, true};
};

} // namespace

TEST_F(ScreenRecordingAccessTest, EveryCallerFollowsTheOnePermission) {
    desktop.screenRecordingAccess().setGranted(false);
    freezeGroceries();
    EXPECT_EQ(answers(), blocked);
    // The simulated screenshots themselves are refused too, not only the Dock's wish for them.
    std::optional<platform::PixelImage> shot = platform::PixelImage::filled(1, 1, 0, 0, 0);
    desktop.windowScreenshots().screenshot(letter.number(), 80, 45, [&](auto image) { shot = std::move(image); });
    EXPECT_FALSE(shot);

    desktop.screenRecordingAccess().setGranted(true);
    EXPECT_EQ(answers(), allowed);

    // Taken back while the copy runs: the copy hides and the Dock captures nothing.
    desktop.screenRecordingAccess().setGranted(false);
    Answers revoked = answers();
    EXPECT_FALSE(revoked.mirrorShown);
    EXPECT_FALSE(revoked.dockCanCapture);
    EXPECT_FALSE(revoked.dockGotScreenshot);
    EXPECT_TRUE(revoked.generalOffersThumbnails);
    EXPECT_TRUE(revoked.freezePageAsks);
}

TEST_F(ScreenRecordingAccessTest, OneRequestIsSeenByEveryCaller) {
    struct Case {
        const char* name;
        bool promptGrants;
        Answers after;
    };
    const Case cases[] = {
        {"the prompt grants", true, allowed},
        {"the prompt refuses", false, blocked},
    };
    for (const auto& [name, promptGrants, after] : cases) {
        SCOPED_TRACE(name);
        desktop.screenRecordingAccess().setGranted(false);
        desktop.screenRecordingAccess().setRequestGrants(promptGrants);
        int asked = desktop.screenRecordingAccess().requestCount();
        // Freezing asks once; the General page's and the freeze page's buttons ask the same
        // question, so after a grant they no longer show.
        freezeGroceries();
        EXPECT_EQ(desktop.screenRecordingAccess().requestCount(), asked + 1);
        EXPECT_EQ(answers(), after);
        general.allowWindowThumbnails();
        freezePage.requestScreenRecording();
        EXPECT_EQ(desktop.screenRecordingAccess().requestCount(), asked + 3);
        EXPECT_EQ(answers(), after);
        pinOnTop.unpinAll();
    }
}
