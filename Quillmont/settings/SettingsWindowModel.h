#pragma once

#include "Quillmont/actions/Store.h"
#include "Quillmont/model/DesktopConventions.h"
#include "Quillmont/settings/Page.h"
#include "ZadizezIved/Signal.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The settings window's view state and its decisions: the selected page, the search text, the
// selected application profile with the profile bar's state, the gesture to reveal, the
// sidebar's badges and what the detail column shows. It lives as long as the window (so the
// state survives closing and reopening it) and is never persisted. Main thread.
class SettingsWindowModel {
public:
    // What changed, for the view to redraw only that.
    enum class Change { page, query, focus, profile, profileMessage, chosenApps, copied };

    // What the detail column shows.
    struct Detail {
        enum class Kind { searchResults, page };
        Kind kind = Kind::page;
        // The page shown (General when no page is selected); meaningless for search results.
        Page page = Page::of(Page::Kind::general);

        friend bool operator==(const Detail&, const Detail&) = default;
    };

    // `desktop`: the desktop the window is shown on, whose pages the badges count.
    explicit SettingsWindowModel(Store& store, DesktopConventions desktop = {});
    SettingsWindowModel(const SettingsWindowModel&) = delete;
    SettingsWindowModel& operator=(const SettingsWindowModel&) = delete;

    Connection observe(std::function<void(Change)> observer) { return changed_.connect(std::move(observer)); }

    // The selected sidebar entry; none shows the General page. Selecting clears the search text.
    const std::optional<Page>& page() const { return page_; }
    void setPage(std::optional<Page> page);

    // The search field's text, as typed.
    const std::string& query() const { return query_; }
    void setQuery(std::string query);
    // Whether the query holds more than blanks (spaces, tabs and other non-newline white space).
    bool searching() const;

    // Opens a page from a search result, with the gesture to reveal there, and clears the query.
    void open(Page page, std::optional<std::string> gesture);

    // The gesture the next gesture page is to reveal once; taking it clears it.
    const std::optional<std::string>& focus() const { return focus_; }
    std::optional<std::string> takeFocus();

    // The selected application profile (bundle identifier); none is "Default for All Apps".
    const std::optional<std::string>& profile() const { return profile_; }
    void setProfile(std::optional<std::string> profile);

    // The profile bar's state.
    const std::map<std::string, std::string>& chosenApps() const { return chosenApps_; }
    void setChosenApp(const std::string& bundleID, std::string name);
    const std::optional<std::string>& copiedProfile() const { return copiedProfile_; }
    const Store::ActionMap& copiedOverrides() const { return copiedOverrides_; }
    void setCopied(std::optional<std::string> profile, Store::ActionMap overrides);
    const std::optional<std::string>& profileMessage() const { return profileMessage_; }
    void setProfileMessage(std::optional<std::string> message);

    // The sidebar badge of a finger count: with a profile, the number of the count's gestures
    // the profile holds any entry for ("0" included); without, the number of its gestures whose
    // global assignment is something other than "No Action", and no badge for 0. Edge gestures
    // count only while edge detection is on.
    std::optional<std::string> assignmentBadge(std::int64_t fingers) const;

    // What the detail column shows now: the search results while searching, else the page.
    Detail detail() const;

    // The identity of a finger-count page ("3:" or "3:com.apple.Safari"): a page with another
    // identity is a fresh page, scrolled to the top.
    std::string fingerPageIdentity(std::int64_t fingers) const;

private:
    Store& store_;
    DesktopConventions desktop_;
    std::optional<Page> page_ = Page::fingerCount(3);
    std::optional<std::string> focus_;
    std::optional<std::string> profile_;
    std::map<std::string, std::string> chosenApps_;
    std::optional<std::string> copiedProfile_;
    Store::ActionMap copiedOverrides_;
    std::optional<std::string> profileMessage_;
    std::string query_;
    Signal<Change> changed_;
};

// The text with leading and trailing white space removed, newlines excepted.
std::string_view trimmedBlanks(std::string_view text);
// Whether the text holds white space anywhere, newlines included.
bool containsWhiteSpace(std::string_view text);

} // namespace corvane
