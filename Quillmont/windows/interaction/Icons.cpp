/*
 * Turns a window action into drawable geometry in two stages. A lookup first gives the action's
 * panes as fractions of a unit square; these are then scaled into the area left inside the outline
 * and shrunk a little each. Full screen has no panes and gets corner brackets instead. Nothing is
 * kept between calls, so a picture depends only on the action and the size.
 */
#include "Quillmont/windows/interaction/Icons.h"

namespace corvane {

namespace {

// The n × n cells of the unit square, row by row.
std::vector<Rect> grid(int n) {
    std::vector<Rect> cells;
    double side = 1.0 / n;
    // The remainder picks the column and the integer quotient the row: for n = 2, i = 3 gives
    // (0.5, 0.5), the bottom-right cell.
    for (int i = 0; i < n * n; ++i) cells.emplace_back((i % n) * side, (i / n) * side, side, side);
    return cells;
}

} // namespace

std::vector<Rect> Icons::panes(LentoraAction action) {
    switch (action) {
    case LentoraAction::split:
        return {Rect(0, 0, 0.5, 1), Rect(0.5, 0, 0.5, 1)};
    case LentoraAction::stacked:
        return {Rect(0, 0, 1, 0.5), Rect(0, 0.5, 1, 0.5)};
    case LentoraAction::grid2:
        return grid(2);
    case LentoraAction::grid2x3: {
        std::vector<Rect> cells;
        // Dividing by 3.0 keeps the column a fraction, while i / 3 must stay an integer row: i = 4
        // gives x = 1/3, y = 0.5.
        for (int i = 0; i < 6; ++i) cells.emplace_back((i % 3) / 3.0, (i / 3) * 0.5, 1.0 / 3, 0.5);
        return cells;
    }
    case LentoraAction::left:
        return {Rect(0, 0, 0.5, 1)};
    case LentoraAction::right:
        return {Rect(0.5, 0, 0.5, 1)};
    case LentoraAction::top:
        return {Rect(0, 0, 1, 0.5)};
    case LentoraAction::bottom:
        return {Rect(0, 0.5, 1, 0.5)};
    case LentoraAction::topLeft:
        return {Rect(0, 0, 0.5, 0.5)};
    case LentoraAction::topRight:
        return {Rect(0.5, 0, 0.5, 0.5)};
    case LentoraAction::bottomLeft:
        return {Rect(0, 0.5, 0.5, 0.5)};
    case LentoraAction::bottomRight:
        return {Rect(0.5, 0.5, 0.5, 0.5)};
    case LentoraAction::maximize:
        return {Rect(0, 0, 1, 1)};
    case LentoraAction::center:
        return {Rect(0.2, 0.2, 0.6, 0.6)};
    case LentoraAction::fullscreen:
    case LentoraAction::restore:
    case LentoraAction::pinOnTop:
    case LentoraAction::quitAll:
        break;
    }
    return {};
}

Icons::Pictogram Icons::pictogram(LentoraAction action, Size size) {
    Pictogram picture;
    picture.outline = Rect(0, 0, size.width, size.height).insetBy(outlineInset, outlineInset);
    Rect inner = picture.outline.insetBy(innerInset, innerInset);
    // A size too small for the insets ends here, with neither panes nor brackets.
    if (picture.outline.isNull() || inner.isNull()) return picture;
    for (const Rect& pane : panes(action)) {
        Rect cell(inner.minX() + pane.minX() * inner.width(), inner.minY() + pane.minY() * inner.height(),
                  pane.width() * inner.width(), pane.height() * inner.height());
        // Each cell shrinks on its own, so neighbouring panes end up 2 × paneInset = 1.4 apart.
        Rect filled = cell.insetBy(paneInset, paneInset);
        if (!filled.isNull()) picture.panes.push_back(filled);
    }
    if (action == LentoraAction::fullscreen) {
        Rect r = inner.insetBy(1, 0.5);
        if (r.isNull()) return picture;
        const double a = bracketArm;
        // Clockwise from the top-left corner, each with its corner as the middle point. The arms
        // don't scale with the picture, so they overlap once a side of r is under 8.
        picture.brackets = {
            {Point{r.minX(), r.minY() + a}, Point{r.minX(), r.minY()}, Point{r.minX() + a, r.minY()}},
            {Point{r.maxX() - a, r.minY()}, Point{r.maxX(), r.minY()}, Point{r.maxX(), r.minY() + a}},
            {Point{r.maxX(), r.maxY() - a}, Point{r.maxX(), r.maxY()}, Point{r.maxX() - a, r.maxY()}},
            {Point{r.minX() + a, r.maxY()}, Point{r.minX(), r.maxY()}, Point{r.minX(), r.maxY() - a}},
        };
    }
    return picture;
}

} // namespace corvane
