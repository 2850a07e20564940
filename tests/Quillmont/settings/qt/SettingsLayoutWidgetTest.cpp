/*
 * Measures the laid-out settings pages at the minimum, opening and wide window sizes. The rules
 * checked are that nothing scrolls sideways, that the pickers of a page share one column, that
 * pickers shrink before titles are cut, and that wide windows keep sections narrow and centred.
 * The widget tests open a page, resize the window and only then read geometry, mapping it to a
 * common ancestor. The last test checks the column's arithmetic alone, without a window.
 */
#include "EveryPageFixture.h"
#include "Quillmont/model/SavedWindowLayout.h"
#include "Quillmont/settings/FormColumn.h"
#include "Quillmont/settings/qt/ElidedLabel.h"
#include "Quillmont/settings/qt/FormPage.h"
#include "Quillmont/settings/qt/FormSection.h"
#include "Quillmont/shell/AppCore.h"
#include "Quillmont/shell/qt/QtAppView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <string>
#include <vector>

using namespace corvane;

namespace {

class SettingsLayoutWidgetTest : public EveryPageFixture {};

} // namespace

TEST_F(SettingsLayoutWidgetTest, NoPageScrollsSidewaysAtTheMinimumSize) {
    showRoot();
    for (const Shown& shown : everyPage()) {
        open(shown);
        resizeTo(QSize(QtAppView::settingsMinimumWidth, QtAppView::settingsMinimumHeight));
        // If the content had forced the window wider, nothing would need to scroll and the checks
        // below would pass for the wrong reason.
        ASSERT_EQ(root->width(), QtAppView::settingsMinimumWidth) << shown.name;
        const auto areas = scrollAreas();
        ASSERT_FALSE(areas.empty()) << shown.name;
        for (QScrollArea* area : areas) {
            if (!area->isVisible()) continue;
            // A maximum of 0 means there is nowhere to scroll, so the content is no wider than the
            // view.
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
                << shown.name << ": the content needs " << area->widget()->minimumSizeHint().width() << " px in a "
                << area->viewport()->width() << " px view";
        }
        // Nothing sticks out of the window either.
        EXPECT_LE(root->detailPage()->mapTo(root.get(), QPoint(root->detailPage()->width(), 0)).x(), root->width())
            << shown.name;
    }
}

TEST_F(SettingsLayoutWidgetTest, ThePickersOfAPageLineUpInOneColumnAtEverySize) {
    showRoot();
    // Pages are chosen by their exact name in everyPage(); one not listed here is skipped.
    const std::vector<const char*> withPickers = {"1 Finger", "3 Fingers", "Finger Snaps", "Lentora", "Auto Scroll"};
    for (const Shown& shown : everyPage()) {
        // The string_view makes this compare the characters; two const char* would compare
        // addresses.
        if (std::find_if(withPickers.begin(), withPickers.end(),
                         [&](const char* name) { return std::string_view(name) == shown.name; }) == withPickers.end())
            continue;
        open(shown);
        for (QSize size : {QSize(QtAppView::settingsMinimumWidth, QtAppView::settingsMinimumHeight),
                           QSize(QtAppView::settingsWidth, QtAppView::settingsHeight), QSize(1600, 1000)}) {
            resizeTo(size);
            const auto pickers = trailingPickers();
            ASSERT_GE(pickers.size(), 2u) << shown.name;
            const QWidget* page = root->detailPage();
            // Pickers sit in different rows, so their own positions cannot be compared until they
            // are mapped to the page.
            const QRect first(pickers.front()->mapTo(page, QPoint(0, 0)), pickers.front()->size());
            // Checking the first is enough, as the loop below holds the others to the same width.
            EXPECT_GE(first.width(), form_column::controlMinimum) << shown.name;
            for (QComboBox* picker : pickers) {
                const QRect place(picker->mapTo(page, QPoint(0, 0)), picker->size());
                EXPECT_EQ(place.left(), first.left())
                    << shown.name << " at " << size.width() << ": " << picker->currentText().toStdString();
                EXPECT_EQ(place.width(), first.width()) << shown.name << " at " << size.width();
            }
        }
    }
}

TEST_F(SettingsLayoutWidgetTest, PickersGiveWayBeforeTheRowTitlesDo) {
    showRoot();
    root->model().setPage(Page::fingerCount(1));
    settle();
    // At the opening size every title of the longest page shows whole.
    resizeTo(QSize(QtAppView::settingsWidth, QtAppView::settingsHeight));
    // Found by object name, so other elided labels on the page do not count. The same labels are
    // looked at again after the window shrinks.
    auto titles = page()->findChildren<ElidedLabel*>(QStringLiteral("Title"));
    ASSERT_GT(titles.size(), 20);
    for (ElidedLabel* title : titles) EXPECT_EQ(title->text(), title->fullText());
    // At the minimum the pickers are narrower than they want, and still no wider than the room
    // left beside the widest title.
    resizeTo(QSize(QtAppView::settingsMinimumWidth, QtAppView::settingsMinimumHeight));
    const auto pickers = trailingPickers();
    ASSERT_FALSE(pickers.empty());
    // The size hint is the width a picker would like. Being below it shows that the minimum size
    // really squeezes the column, so the check on the titles means something.
    EXPECT_LT(pickers.front()->width(), pickers.front()->sizeHint().width());
    for (ElidedLabel* title : titles) {
        if (title->fullText() != title->text()) {
            // A title is cut only once the pickers are as narrow as they get.
            EXPECT_EQ(pickers.front()->width(), form_column::controlMinimum) << title->fullText().toStdString();
        }
    }
}

TEST_F(SettingsLayoutWidgetTest, InAWideWindowThePagesKeepAReadableWidthAndCentre) {
    showRoot();
    for (const Shown& shown : everyPage()) {
        open(shown);
        resizeTo(QSize(1600, 1000));
        // Each page is itself a scroll area, and its viewport is the space the sections are
        // centred in.
        auto* area = qobject_cast<QScrollArea*>(root->detailPage());
        ASSERT_NE(area, nullptr) << shown.name;
        const QWidget* view = area->viewport();
        int sections = 0;
        for (QWidget* child : area->widget()->findChildren<QWidget*>()) {
            auto* section = dynamic_cast<FormSection*>(child);
            if (!section || !section->isVisible()) continue;
            ++sections;
            const QRect place(section->mapTo(view, QPoint(0, 0)), section->size());
            // The readable width includes a margin on either side, which the section itself does
            // not cover.
            EXPECT_LE(place.width(), form_column::readableWidth - 2 * pageMargin) << shown.name;
            // Centred in the view, to a pixel.
            EXPECT_LE(std::abs(place.left() - (view->width() - place.right() - 1)), 1) << shown.name;
            // Footers and the rest wrap within the section.
            for (auto* label : section->findChildren<QLabel*>()) {
                if (!label->isVisible()) continue;
                const QRect text(label->mapTo(view, QPoint(0, 0)), label->size());
                EXPECT_LE(text.right(), place.right()) << shown.name << ": " << label->text().toStdString();
            }
        }
        // Without this a page whose sections were not found would pass with nothing measured.
        EXPECT_GT(sections, 0) << shown.name;
    }
}

TEST(FormColumn, OneWidthForEveryControlThatGivesWayBeforeTheTitles) {
    struct Case {
        form_column::Trailing column;
        int width;
    };
    // The width is what the row leaves beside the widest title, at most the widest control and at
    // least the minimum. In order: 600 - 250 = 350 is cut to 230; 440 - 250 = 190 stands; 300 -
    // 250 = 50 is raised to 120; and 600 - 100 = 500 is cut to 60, then raised to 120. The last
    // case shows that the minimum wins over the controls' own wish.
    const Case cases[] = {
        // Room for the widest control beside the widest title.
        {{.rowWidth = 600, .widestLeading = 250, .widestControl = 230, .minimum = 120}, 230},
        // Less room: the controls narrow so the titles still fit.
        {{.rowWidth = 440, .widestLeading = 250, .widestControl = 230, .minimum = 120}, 190},
        // Less still: they stop at their minimum and the titles give way.
        {{.rowWidth = 300, .widestLeading = 250, .widestControl = 230, .minimum = 120}, 120},
        // Controls that want less than the minimum get the minimum.
        {{.rowWidth = 600, .widestLeading = 100, .widestControl = 60, .minimum = 120}, 120},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(form_column::trailingWidth(c.column), c.width) << c.column.rowWidth;
    }
}
