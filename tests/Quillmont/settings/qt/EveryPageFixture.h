/*
 * Prepares one well-filled state of the store and the simulated desktop, and offers a list of page
 * openers to go through it. A test shows the window, opens a Shown from everyPage(), sets a size
 * with resizeTo() and then collects the pickers or scroll areas to measure. The helpers work on
 * root, which SetUp does not create, so the window has to be shown first. Each opening starts by
 * clearing what the one before may have left.
 */
#pragma once

#include "Quillmont/model/SavedWindowLayout.h"
#include "Quillmont/shell/AppCore.h"
#include "SettingsWidgetFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <functional>
#include <vector>

namespace corvane {

// Every page of the settings window in a state that shows most of what it can show (editors of
// every kind, twice on a page where they can repeat), with long names where a user's names go
// (layouts, frozen windows' titles, an application profile).
class EveryPageFixture : public SettingsWidgetFixture {
protected:
    // One page and the way to reach it. The name is a bare pointer that is not owned, so its text
    // must outlive the entry.
    struct Shown {
        const char* name;
        std::function<void(EveryPageFixture&)> open;
    };

    // Fills the state before the window is shown, with actions of several kinds: shortcuts, loops,
    // a shell command and applications.
    void SetUp() override {
        store->setEdgeDetection(true);
        store->set(Action{.keys = "ctrl+z", .preset = ActionKind::shortcutLoop, .repeatMilliseconds = 150},
                   "1-double-tap");
        store->set(Action{.shell = "xdg-open ~/Documents/Some/Rather/Deep/Folder/With/A/Long/Name"}, "3-tap");
        // Two rows of one page with the same editors (the loop controls).
        store->set(Action{.keys = "ctrl+y", .preset = ActionKind::shortcutLoop, .repeatMilliseconds = 200},
                   "1-flick-left");
        store->set(Action{.app = "/usr/share/applications/firefox.desktop"}, "3-swipe-down");
        store->set(Action{.app = "/usr/share/applications/org.gnome.TextEditor.desktop"}, "3-swipe-up");
        store->set(Action{.keys = "ctrl+opt+cmd+shift+left"}, "3-swipe-left");
        windowManager.setActive(true);
        store->setLentoraAutoTile(true);
        store->setLentoraAutoTileSecondary(true);
        // Takes the text from the function in AppCore instead of a made-up one, so the page is
        // laid out with the app's own wording.
        store->setLentoraStatus(AppCore::lentoraStatusText(true, true, false, {}));
        store->setSavedWindowLayouts(
            {savedLayout(1, "Coding with the browser on the left and two terminals stacked on the right"),
             savedLayout(2, "Writing")});
        desktop.addScreen(Rect(0, 0, 1440, 900));
        auto& editor = desktop.addApplication({"org.gnome.TextEditor", "Text Editor"});
        // Pins the window through its element handle; the long title is there to strain the row
        // that shows it.
        pinOnTop.toggle(editor
                            .addWindow(Rect(100, 100, 600, 400),
                                       "A very long document title that a text editor shows in its title bar.txt")
                            .elementHandle());
    }

    // Undoes the activation from SetUp while the fixture's members still exist, as TearDown runs
    // before they are destroyed.
    void TearDown() override { windowManager.setActive(false); }

    // Starts from the sidebar's own entries, so a page added there is covered without a change
    // here. The two states that no sidebar entry leads to are added by hand.
    static std::vector<Shown> everyPage() {
        std::vector<Shown> pages;
        for (const auto& entry : sidebarEntries()) {
            // Copied because the opener runs long after this loop has ended.
            const Page page = entry.page;
            pages.push_back({entry.label.data(), [page](EveryPageFixture& test) { test.root->model().setPage(page); }});
        }
        pages.push_back({"3 Fingers, application profile", [](EveryPageFixture& test) {
                             test.root->model().setPage(Page::fingerCount(3));
                             test.root->model().setChosenApp("org.example.AnApplicationWithAVeryLongName",
                                                             "An Application With A Very Long Name");
                             test.root->model().setProfile("org.example.AnApplicationWithAVeryLongName");
                         }});
        pages.push_back({"Search results", [](EveryPageFixture& test) {
                             // Types into the field as a user would, so the text stays there until
                             // open() clears it.
                             QTest::keyClicks(test.root->searchField(), QStringLiteral("swipe"));
                         }});
        return pages;
    }

    // Laying out one widget can post new layout requests for others, so a single pass may leave
    // inner sizes outdated. Three rounds let the changes work through nested layouts before
    // anything is measured.
    void resizeTo(QSize size) {
        root->resize(size);
        settle();
        for (int i = 0; i < 3; ++i) {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
    }

    // The search text and the profile are cleared before the opener runs; done afterwards, this
    // would wipe out the very state that the last two entries of everyPage() set up.
    void open(const Shown& shown) {
        root->searchField()->clear();
        root->model().setProfile(std::nullopt);
        shown.open(*this);
        settle();
        QApplication::processEvents();
    }

    // The pickers of the page's trailing column that show.
    std::vector<QComboBox*> trailingPickers() const {
        std::vector<QComboBox*> pickers;
        for (auto* picker : root->detailPage()->findChildren<QComboBox*>()) {
            // A picker without the property yields an invalid value, which reads as false, so only
            // marked pickers are taken.
            if (picker->isVisible() && picker->property("corvaneTrailingColumn").toBool()) pickers.push_back(picker);
        }
        return pickers;
    }

    // The scroll areas the detail column shows (the page itself and any inside it).
    std::vector<QScrollArea*> scrollAreas() const {
        std::vector<QScrollArea*> areas;
        // findChildren looks only below an object, so the page itself has to be added separately
        // when it is a scroll area.
        if (auto* area = qobject_cast<QScrollArea*>(root->detailPage())) areas.push_back(area);
        for (auto* area : root->detailPage()->findChildren<QScrollArea*>()) areas.push_back(area);
        return areas;
    }
};

} // namespace corvane
