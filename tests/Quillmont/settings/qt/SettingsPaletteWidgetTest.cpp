#include "SettingsWidgetFixture.h"
#include "support/PixelChecks.h"

#include <QStyle>
#include <QStyleOptionButton>

using namespace corvane;

namespace {

// The settings window on a dark desktop palette.
class SettingsPaletteWidgetTest : public SettingsWidgetFixture {
protected:
    void SetUp() override {
        light = QApplication::palette();
        QApplication::setPalette(darkPalette());
    }
    void TearDown() override {
        root.reset();
        QApplication::setPalette(light);
    }

    QPalette light;
};

} // namespace

TEST_F(SettingsPaletteWidgetTest, UncheckedBoxesShowOnTheCardsOfADarkPalette) {
    showRoot();
    root->model().setPage(Page::of(Page::Kind::general));
    // Tall enough that the page's first sections show whole.
    root->resize(860, 1200);
    settle();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    const QImage image = grabbedImage(*root);
    int checked = 0;
    for (QCheckBox* box : root->detailPage()->findChildren<QCheckBox*>()) {
        if (!box->isVisible() || box->isChecked()) continue;
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()
                                    ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)
                                    .translated(box->mapTo(root.get(), QPoint(0, 0)));
        if (!image.rect().contains(indicator)) continue;
        // The card shows just before the box; the box's outline must stand out from it as the
        // outline of a control should (3:1).
        const QColor card = image.pixelColor(indicator.left() - 2, indicator.center().y());
        double strongest = 1;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
            for (int x = indicator.left(); x <= indicator.right(); ++x)
                strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), card));
        }
        EXPECT_GE(strongest, 3.0) << box->text().toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 3);
}
