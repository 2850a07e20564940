/*
 * Checks that each symbol name the program lists gives an icon with something visible in it, and
 * that an unknown name gives a null icon.
 */
#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/shell/AppCore.h"
#include "support/QtApplication.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <algorithm>

#include <gtest/gtest.h>

namespace corvane {

TEST(SymbolIconsTest, EverySymbolInUseHasAnImage) {
    // Qt needs its application object before a pixmap can be made.
    ensureQtApplication();
    EXPECT_NE(std::find(SymbolIcons::names().begin(), SymbolIcons::names().end(), AppCore::statusSymbol),
              SymbolIcons::names().end());
    for (auto name : SymbolIcons::names()) {
        QIcon icon = SymbolIcons::icon(name);
        ASSERT_FALSE(icon.isNull()) << name;
        QImage image = icon.pixmap(32, 32).toImage();
        // An icon that is not null may still be fully transparent, so one pixel with some alpha is
        // searched for.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) > 0;
        }
        EXPECT_TRUE(drawn) << name;
    }
    EXPECT_TRUE(SymbolIcons::icon("no.such.symbol").isNull());
}

} // namespace corvane
