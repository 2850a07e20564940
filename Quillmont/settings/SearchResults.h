#pragma once

#include "Quillmont/model/DesktopConventions.h"
#include "Quillmont/settings/Page.h"
#include "ZadizezIved/Gesture.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class Store;

// The settings pages search can find, by title.
struct SearchablePage {
    std::string_view title;
    std::string_view symbol;
    Page page;

    friend bool operator==(const SearchablePage&, const SearchablePage&) = default;
};

// A gesture search found: the finger page that lists it, and the label of its global action.
struct GestureSearchMatch {
    std::int64_t fingers;
    Gesture gesture;
    std::string actionLabel;
};

// What the search results page lists for a query: the matching settings pages (no section
// without one), then every matching gesture of the five finger pages with the gestures
// section's header. Only global assignments are searched; profiles are not.
struct SearchResults {
    static constexpr const char* settingsHeader = "Settings";
    static constexpr const char* footer =
        "Click a gesture to open it on its finger page. Search covers global assignments.";

    std::vector<SearchablePage> settings;
    std::vector<GestureSearchMatch> gestures;
    std::string gesturesHeader;

    // Built from scratch for every query (there is no index): each word of the query must occur
    // in a page's title or a gesture's search text, ignoring case and diacritics. Gestures and
    // kinds are named, and shortcuts shown, as on the desktop given.
    static SearchResults of(const Store& store, std::string_view query, const DesktopConventions& desktop = {});

    // "No gestures match “query”", "1 Gesture", "2 Gestures".
    static std::string header(std::size_t count, std::string_view query);
    // The help of a gesture result: "Open in 3-Finger Gestures".
    static std::string openHelp(std::int64_t fingers);
    // What assistive technology calls a gesture result: the gesture and its action.
    static std::string spokenName(const GestureSearchMatch& match);
    // "3-Finger".
    static std::string fingersCaption(std::int64_t fingers);
};

// Finger Snaps, General, Lentora, Auto Scroll and Freeze Window.
const std::vector<SearchablePage>& searchablePages();

// The text a gesture is found by: its title, the label of its global action's kind, the
// action's shortcut in text and as the desktop shows it, the name of the application it opens and
// its shell command, joined by single spaces (missing parts are empty).
std::string gestureSearchText(const Store& store, const Gesture& gesture, const DesktopConventions& desktop = {});

} // namespace corvane
