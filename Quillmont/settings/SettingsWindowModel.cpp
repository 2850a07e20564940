#include "Quillmont/settings/SettingsWindowModel.h"

#include "Quillmont/settings/GestureCatalog.h"

#include <utility>

namespace corvane {

namespace {

// The length of the blank (white space other than a line break) that starts the text, or 0.
std::size_t leadingBlank(std::string_view text) {
    if (text.empty()) return 0;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text[0] == ' ' || text[0] == '\t') return 1;
    if (text.size() >= 2 && byte(0) == 0xC2 && byte(1) == 0xA0) return 2; // no-break space
    if (text.size() >= 3) {
        unsigned code = ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
        if ((byte(0) & 0xF0) == 0xE0 && (code == 0x1680 || (code >= 0x2000 && code <= 0x200A) || code == 0x202F ||
                                         code == 0x205F || code == 0x3000)) {
            return 3;
        }
    }
    return 0;
}

// The length of the blank that ends the text, or 0.
std::size_t trailingBlank(std::string_view text) {
    for (std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (text.size() < length) break;
        if (leadingBlank(text.substr(text.size() - length)) == length) return length;
    }
    return 0;
}

} // namespace

std::string_view trimmedBlanks(std::string_view text) {
    while (std::size_t n = leadingBlank(text)) text.remove_prefix(n);
    while (std::size_t n = trailingBlank(text)) text.remove_suffix(n);
    return text;
}

bool containsWhiteSpace(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f' || leadingBlank(text.substr(i)) > 0) return true;
    }
    return false;
}

SettingsWindowModel::SettingsWindowModel(Store& store, DesktopConventions desktop) : store_(store), desktop_(desktop) {}

void SettingsWindowModel::setPage(std::optional<Page> page) {
    bool pageChanged = page != page_;
    page_ = page;
    if (pageChanged) changed_.emit(Change::page);
    // Moving to another page, whatever the reason, ends the search.
    if (pageChanged && !query_.empty()) setQuery("");
}

void SettingsWindowModel::setQuery(std::string query) {
    if (query == query_) return;
    query_ = std::move(query);
    changed_.emit(Change::query);
}

bool SettingsWindowModel::searching() const { return !trimmedBlanks(query_).empty(); }

void SettingsWindowModel::open(Page page, std::optional<std::string> gesture) {
    // The page first, so that the page shown when the focus is announced is the one it is for.
    setPage(page);
    focus_ = std::move(gesture);
    setQuery("");
    // Announced last, so the view already shows the page that is to reveal it.
    changed_.emit(Change::focus);
}

std::optional<std::string> SettingsWindowModel::takeFocus() { return std::exchange(focus_, std::nullopt); }

void SettingsWindowModel::setProfile(std::optional<std::string> profile) {
    if (profile == profile_) return;
    profile_ = std::move(profile);
    changed_.emit(Change::profile);
}

void SettingsWindowModel::setChosenApp(const std::string& bundleID, std::string name) {
    chosenApps_[bundleID] = std::move(name);
    changed_.emit(Change::chosenApps);
}

void SettingsWindowModel::setCopied(std::optional<std::string> profile, Store::ActionMap overrides) {
    copiedProfile_ = std::move(profile);
    copiedOverrides_ = std::move(overrides);
    changed_.emit(Change::copied);
}

void SettingsWindowModel::setProfileMessage(std::optional<std::string> message) {
    profileMessage_ = std::move(message);
    changed_.emit(Change::profileMessage);
}

std::optional<std::string> SettingsWindowModel::assignmentBadge(std::int64_t fingers) const {
    std::size_t count = 0;
    const auto& actions = store_.actions();
    for (const Gesture& gesture : allGestures(fingers, store_.edgeDetection(), desktop_)) {
        if (profile_) {
            // Any entry counts, a link to the global action and an empty record too.
            if (actions.contains("app-gesture:" + *profile_ + ":" + gesture.name())) ++count;
        } else if (ActionKind::of(store_.action(gesture.name())) != ActionKind::none) {
            ++count;
        }
    }
    if (!profile_ && count == 0) return std::nullopt;
    return std::to_string(count);
}

SettingsWindowModel::Detail SettingsWindowModel::detail() const {
    if (searching()) return {Detail::Kind::searchResults, Page::of(Page::Kind::general)};
    return {Detail::Kind::page, page_.value_or(Page::of(Page::Kind::general))};
}

std::string SettingsWindowModel::fingerPageIdentity(std::int64_t fingers) const {
    return std::to_string(fingers) + ":" + profile_.value_or("");
}

} // namespace corvane
