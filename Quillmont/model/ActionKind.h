#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace corvane {

struct Action;

// The 38 kinds of action a gesture can be assigned. The raw value stored in files is the case
// name; the kind picker offers the kinds in declaration order.
class ActionKind {
public:
    enum Value : unsigned char {
        inherit,
        none,
        keys,
        shortcutLoop,
        globalHotkey,
        showApps,
        searchOrAsk,
        closeApps,
        showNotifications,
        previousDesktop,
        nextDesktop,
        openFinder,
        app,
        shell,
        siriVoice,
        claudeMic,
        chatGPTVoice,
        sleep,
        showHideDesktop,
        lockScreen,
        previousPage,
        nextPage,
        previousFullScreen,
        nextFullScreen,
        notificationCenter,
        missionControl,
        appExpose,
        minimizeWindow,
        closeWindow,
        hideApp,
        quitApp,
        closeAllApps,
        minimizeAllApps,
        showAllApps,
        restoreLayout,
        autoScroll,
        autoScrollUp,
        pinOnTop,
    };
    static constexpr std::size_t count = 38;

    constexpr ActionKind(Value value) : value_(value) {}
    // Lets a kind be switched over and compared with the cases directly.
    constexpr operator Value() const { return value_; }

    // The case name, e.g. "searchOrAsk".
    std::string_view rawValue() const;
    // Exact, case-sensitive match of a raw value; anything else gives none.
    static std::optional<ActionKind> fromRawValue(std::string_view rawValue);

    // Text of the kind picker and of most feedback badges, e.g. "Search or Ask".
    std::string_view label() const;
    // Name of the symbol image shown beside the label, e.g. "magnifyingglass".
    std::string_view symbol() const;
    // The key combo text the kind stands for ("cmd+space" for searchOrAsk), or none.
    std::optional<std::string_view> presetShortcut() const;

    // Every kind, in picker order.
    static const std::array<ActionKind, count>& allCases();

    // The kind shown for a record (none for no record). `preset` wins over every other field,
    // then `desktop`, `closeApps` true, `keys`, `app` (the system app launchers show as
    // showApps) and `shell`. Never gives inherit: the editor derives that from inheritDefault.
    static ActionKind of(const Action& action);
    static ActionKind of(const std::optional<Action>& action);

    // The kind used to run a record: the shown kind, except that a keys record whose combo is
    // the same as "cmd+space" (compared parsed, so "Space + Cmd" counts) runs as searchOrAsk.
    static ActionKind forExecution(const Action& action);
    static ActionKind forExecution(const std::optional<Action>& action);

private:
    Value value_;
};

} // namespace corvane

template <>
struct std::hash<corvane::ActionKind> {
    std::size_t operator()(corvane::ActionKind kind) const noexcept {
        return std::hash<int>{}(static_cast<int>(static_cast<corvane::ActionKind::Value>(kind)));
    }
};
