#include "Quillmont/actions/ConfigurationFile.h"

#include <nlohmann/json.hpp>

namespace corvane {

namespace ConfigurationFile {

namespace {

using json = nlohmann::json;

// The system's text for data that is not what it should be.
constexpr std::string_view notInTheCorrectFormat = "The data couldn\u2019t be read because it isn\u2019t in the correct format.";

bool dropped(const std::string& key) {
    return key.starts_with("app-launch:") || gestureOf(key).starts_with("1-triangle-");
}

}  // namespace

const std::string_view defaultText =
    "{\n"
    "  \"3-swipe-left\":  { \"keys\": \"cmd+[\" },\n"
    "  \"3-swipe-right\": { \"keys\": \"cmd+]\" },\n"
    "  \"4-tap\":         { \"shell\": \"open -a 'Mission Control'\" }\n"
    "}\n";

Result<ActionMap> decode(std::string_view text) {
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return Error{std::string(notInTheCorrectFormat)};
    ActionMap actions;
    for (const auto& [key, value] : document.items()) {
        auto action = Action::fromJson(value);
        if (!action) {
            return Error{"The action of \u201c" + key + "\u201d couldn\u2019t be read. " + action.error().description};
        }
        if (!dropped(key)) actions.emplace(key, std::move(action).value());
    }
    return actions;
}

std::string encode(const ActionMap& actions) {
    json document = json::object();
    // nlohmann's objects keep their members sorted by key, at every level.
    for (const auto& [key, action] : actions) document[key] = action.toJson();
    // Keys and texts may come from elsewhere with invalid UTF-8; replace it rather than fail.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string gestureOf(std::string_view key) {
    if (!key.starts_with(profileGesturePrefix)) return std::string(key);
    std::string_view last;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t end = key.find(':', start);
        if (end == std::string_view::npos) end = key.size();
        if (end > start) last = key.substr(start, end - start);
        start = end + 1;
    }
    return std::string(last);
}

}  // namespace ConfigurationFile

} // namespace corvane
