#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/shell/qt/GestureGlyphDrawing.h"
#include "support/PixelChecks.h"
#include "support/QtApplication.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace corvane {

namespace {

// Every glyph of every kind of gesture: one of each case and payload the symbol depends on.
std::vector<Gesture> everyKind() {
    std::vector<Gesture> gestures;
    for (auto direction :
         {Gesture::Direction::left, Gesture::Direction::right, Gesture::Direction::up, Gesture::Direction::down}) {
        gestures.push_back(Gesture::swipe(3, direction));
    }
    for (const auto& list :
         {Gesture::singleFingerTaps(), Gesture::twoFingerRegionalTaps(), Gesture::singleFingerDoubleTaps(),
          Gesture::singleFingerHolds(), Gesture::singleFingerCircles(), Gesture::twoFingerRotations(),
          Gesture::threeFingerQuadrantDrags(), Gesture::singleFingerEdgeSlides()}) {
        gestures.insert(gestures.end(), list.begin(), list.end());
    }
    gestures.push_back(Gesture::forceTouch(std::nullopt));
    gestures.push_back(Gesture::pinch(4, Gesture::PinchDirection::inward));
    gestures.push_back(Gesture::pinch(5, Gesture::PinchDirection::outward));
    return gestures;
}

} // namespace

TEST(GestureGlyphDrawingTest, EveryGlyphSymbolHasAnImage) {
    ensureQtApplication();
    for (const auto& gesture : everyKind()) {
        auto symbol = GestureGlyph{gesture, false}.symbol();
        EXPECT_TRUE(SymbolIcons::resource(symbol)) << symbol;
    }
}

TEST(GestureGlyphDrawingTest, DrawsOneDotPerFingerInTheGlyphColourUnderTheSymbol) {
    ensureQtApplication();
    GestureGlyphWidget widget(GestureGlyph{Gesture::swipe(3, Gesture::Direction::left), false});
    widget.resize(44, 44);
    QImage image = grabbedImage(widget);
    QColor accent = GestureGlyphDrawing::accentColour(widget.palette());

    // The stack (15-point symbol, 4 points, 5-point dots) is centred: the dots' centres lie on
    // y = 22 + 12 - 2.5 = 31.5, the middle dot at x = 22, its neighbours 8 points away.
    for (int x : {14, 22, 30}) EXPECT_TRUE(showsColour(image.pixelColor(x, 31), accent, 3)) << x;
    // Between two dots only the tile's faint fill shows.
    EXPECT_FALSE(showsColour(image.pixelColor(18, 31), accent, 3));
    // No fourth dot.
    EXPECT_FALSE(showsColour(image.pixelColor(38, 31), accent, 3));
    // The tile is tinted, its rounded corner is not.
    EXPECT_GT(image.pixelColor(22, 4).alpha(), 0);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(GestureGlyphDrawingTest, AHighlightedGlyphIsGreenAndLarger) {
    ensureQtApplication();
    GestureGlyph glyph{Gesture::tap(1), true};
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        GestureGlyphDrawing::paint(painter, glyph, QPointF(30, 30), 1.0, GestureGlyphDrawing::highlightColour());
    }
    // The single dot sits at 9.5 × 1.12 below the centre.
    QColor dot = image.pixelColor(30, 30 + static_cast<int>(9.5 * 1.12));
    EXPECT_TRUE(showsColour(dot, GestureGlyphDrawing::highlightColour(), 3)) << dot.name().toStdString();
    // The grown tile reaches past 22 points from the centre (24.6 at 1.12) but not past 25.
    EXPECT_GT(image.pixelColor(30, 30 - 24).alpha(), 0);
    EXPECT_EQ(image.pixelColor(30, 30 - 26).alpha(), 0);
}

} // namespace corvane
