/*
 * Answers a search by scanning a fixed table of pages and then the gesture catalog for finger
 * counts one to five. SearchResults::of() drives it: gestureSearchText() flattens a gesture and
 * its global action into one string, searchMatches() tests that string, and header() words the
 * final count. Only the page table outlives a call, so each search reads the store's current
 * assignments.
 */
#include "Quillmont/settings/SearchResults.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/model/ActionKind.h"
#include "Quillmont/settings/ApplicationChooser.h"
#include "Quillmont/settings/GestureCatalog.h"
#include "Quillmont/settings/GesturePage.h"
#include "ZadizezIved/KeyCombo.h"
#include "ZadizezIved/SearchMatch.h"

namespace corvane {

const std::vector<SearchablePage>& searchablePages() {
    using Kind = Page::Kind;
    // Built on the first call and then shared by reference; matching pages are listed in this
    // order.
    static const std::vector<SearchablePage> pages = {
        {"Finger Snaps", "waveform", Page::of(Kind::snaps)},
        {"General", "gearshape", Page::of(Kind::general)},
        {"Lentora", "rectangle.split.2x2", Page::of(Kind::lentora)},
        {"Auto Scroll", "arrow.up.arrow.down", Page::of(Kind::autoScroll)},
        {"Freeze Window", "snowflake", Page::of(Kind::pinOnTop)},
    };
    return pages;
}

std::string gestureSearchText(const Store& store, const Gesture& gesture, const DesktopConventions& desktop) {
    const auto action = store.action(gesture.name());
    std::string text = gesture.title();
    text += ' ';
    text += desktop.label(ActionKind::of(action));
    text += ' ';
    if (action && action->keys) {
        text += *action->keys;
        text += ' ';
        // A stored shortcut with no display form adds nothing here, but its raw text above can
        // still be found.
        text += displayKeyCombo(*action->keys, desktop.keyComboStyle()).value_or("");
    } else {
        // Stands in for the space between the two shortcut forms: with no action, title T and
        // label L give "T L" and four spaces.
        text += ' ';
    }
    text += ' ';
    if (action && action->app) text += applicationDisplayName(*action->app);
    text += ' ';
    if (action && action->shell) text += *action->shell;
    return text;
}

SearchResults SearchResults::of(const Store& store, std::string_view query, const DesktopConventions& desktop) {
    SearchResults results;
    for (const auto& page : searchablePages()) {
        if (searchMatches(page.title, query)) results.settings.push_back(page);
    }
    const bool edges = store.edgeDetection();
    for (std::int64_t fingers = 1; fingers <= 5; ++fingers) {
        for (Gesture& gesture : allGestures(fingers, edges, desktop)) {
            if (!searchMatches(gestureSearchText(store, gesture, desktop), query)) continue;
            // Taken before the gesture is moved into the match, because the lookup needs its name.
            std::string label(desktop.label(ActionKind::of(store.action(gesture.name()))));
            results.gestures.push_back({fingers, std::move(gesture), std::move(label)});
        }
    }
    results.gesturesHeader = header(results.gestures.size(), query);
    return results;
}

std::string SearchResults::header(std::size_t count, std::string_view query) {
    if (count == 0) return "No gestures match \u201C" + std::string(query) + "\u201D";
    if (count == 1) return "1 Gesture";
    return std::to_string(count) + " Gestures";
}

std::string SearchResults::openHelp(std::int64_t fingers) { return "Open in " + GesturePageText::title(fingers); }

std::string SearchResults::fingersCaption(std::int64_t fingers) { return std::to_string(fingers) + "-Finger"; }

std::string SearchResults::spokenName(const GestureSearchMatch& match) {
    return match.gesture.title() + ": " + match.actionLabel;
}
} // namespace corvane
