#pragma once

namespace corvane {

// How a settings page lays out its width: a readable column that centres in a wide window, and
// the trailing column of controls (the action pickers, the pickers of labelled rows) that line
// up on one page.
namespace form_column {

// The widest the page's column grows, its margins included; a wider window centres it.
inline constexpr int readableWidth = 760;
// The narrowest a trailing control gets before the rows' titles start to elide.
inline constexpr int controlMinimum = 120;

struct Trailing {
    int rowWidth = 0;      // the room of one row, in which title and control sit side by side
    int widestLeading = 0; // the most any row's title part wants, spacing included
    int widestControl = 0; // the most any control wants
    int minimum = controlMinimum;
};

// One width for every control of the page, so they line up: what the widest wants while every
// title fits beside it, narrower (down to the minimum) before any title has to give way.
int trailingWidth(const Trailing& column);

} // namespace form_column

} // namespace corvane
