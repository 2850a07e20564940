/*
 * Turns configuration text into a map of records and back without building a JSON document for the
 * whole. decode drives a Reader through the library's SAX parser: the callbacks track nesting
 * depth, gather one record's members and hand the result to finish, which files it under its key
 * as read, failed or dropped. Writing goes through encodeMap, which walks the sorted map once and
 * can splice in a single change, so encode and encodeEdited share one layout. Retired keys are
 * filtered on reading only; the writer puts out whatever the map holds.
 */
#include "Quillmont/model/ConfigurationFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>

namespace corvane {

namespace ConfigurationFile {

namespace {

using json = nlohmann::json;

// The system's text for data that is not what it should be.
constexpr std::string_view notInTheCorrectFormat =
    "The data couldn\u2019t be read because it isn\u2019t in the correct format.";

// A profile's entry is judged by its gesture part, so "app-gesture:com.example.app:1-triangle-up"
// goes just like a plain "1-triangle-up".
bool dropped(const std::string& key) {
    return key.starts_with("app-launch:") || gestureOf(key).starts_with("1-triangle-");
}

// Reads the text's records as the parser meets them, without building a document: the top
// object's members are records, whose own members are read into Action::Members. Nested values
// inside a record are only skipped. A key given twice counts with its last value, as in a
// document.
class Reader {
public:
    // The records that read; the keys whose record did not, with the reason.
    ActionMap actions;
    std::map<std::string, Error> failures;
    bool topIsObject = false;

    bool null() { return value(nullptr); }
    bool boolean(bool flag) { return value(flag); }
    // The parser sends negative integers here and the others to number_unsigned, so -5 reaches
    // fromMembers as std::int64_t and 250 as std::uint64_t.
    bool number_integer(json::number_integer_t number) { return value(std::int64_t{number}); }
    bool number_unsigned(json::number_unsigned_t number) { return value(std::uint64_t{number}); }
    bool number_float(json::number_float_t number, const json::string_t&) { return value(double{number}); }
    bool string(json::string_t& text) { return value(std::move(text)); }
    bool binary(json::binary_t&) { return value(Action::Composite{}); }

    bool start_object(std::size_t) {
        if (depth_ == 0) {
            topIsObject = true;
        } else if (depth_ == 1) {
            // Members start empty for each record; otherwise a field of the previous record would
            // leak into this one.
            members_ = {};
        } else if (depth_ == 2) {
            composite();
        }
        ++depth_;
        return true;
    }
    bool end_object() {
        // Back at depth 1 means a record has just closed: in {"3-tap": {"keys": "a"}} the depth
        // goes 0, 1, 2 and returns to 1 here. Closing a nested object leaves 2 or more and closing
        // the top one leaves 0, so neither finishes a record.
        if (--depth_ == 1) finish(Action::fromMembers(members_));
        return true;
    }
    bool start_array(std::size_t) {
        if (depth_ == 1) {
            finish(Result<Action>::failure("An action must be a JSON object."));
        } else if (depth_ == 2) {
            composite();
        }
        ++depth_;
        return true;
    }
    bool end_array() {
        --depth_;
        return true;
    }
    bool key(json::string_t& name) {
        if (depth_ == 1) {
            key_ = std::move(name);
        } else if (depth_ == 2) {
            // An unknown name leaves this empty, and the value that follows is then ignored rather
            // than failing the record.
            member_ = memberIndex(name);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    static std::optional<std::size_t> memberIndex(std::string_view name) {
        for (std::size_t i = 0; i < Action::memberNames.size(); ++i) {
            if (Action::memberNames[i] == name) return i;
        }
        return std::nullopt;
    }

    bool value(Action::MemberValue scalar) {
        if (depth_ == 1) {
            finish(Result<Action>::failure("An action must be a JSON object."));
        } else if (depth_ == 2 && member_) {
            members_[*member_] = std::move(scalar);
        }
        return true;
    }
    // An object or array as a record's member.
    void composite() {
        if (member_) members_[*member_] = Action::Composite{};
    }

    // Files the outcome for the current key. Clearing the opposite map is what makes the last of
    // two equal keys count: a bad "4-tap" followed by a good one succeeds, and the reverse fails.
    // Retirement is tested only after the record has read, so a malformed retired entry still
    // fails the text.
    void finish(Result<Action> record) {
        if (!record) {
            actions.erase(key_);
            failures.insert_or_assign(key_, record.error());
            return;
        }
        failures.erase(key_);
        if (dropped(key_)) {
            actions.erase(key_);
        } else {
            actions.insert_or_assign(key_, std::move(record).value());
        }
    }

    // 0 outside everything, 1 among the top object's members, 2 among a record's members, more
    // inside nested values.
    int depth_ = 0;
    std::string key_;
    std::optional<std::size_t> member_;
    Action::Members members_;
};

// ---- Writing

// A text as JSON writes it: plain texts as they are, anything to escape or not valid UTF-8 as
// the JSON library writes it (invalid UTF-8 replaced rather than failing).
void appendText(std::string& out, std::string_view text) {
    // The range is printable ASCII; the quote and the backslash are left out because they need
    // escapes. An empty text counts as plain and becomes two quotes.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\';
    });
    if (plain) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    out += json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

void appendMember(std::string& out, bool& first, std::string_view name) {
    out += first ? "\n    " : ",\n    ";
    first = false;
    appendText(out, name);
    out += ": ";
}

// One record as an object of the outer object: its present fields in ascending name order.
void appendRecord(std::string& out, const Action& action) {
    // Nothing sorts the members: the sequence of calls below is the order, so a new field has to
    // go in at its alphabetical place, as repeatMilliseconds does before repeatWhileTouching.
    bool first = true;
    auto text = [&](std::string_view name, const std::optional<std::string>& field) {
        if (!field) return;
        appendMember(out, first, name);
        appendText(out, *field);
    };
    auto flag = [&](std::string_view name, const std::optional<bool>& field) {
        if (!field) return;
        appendMember(out, first, name);
        out += *field ? "true" : "false";
    };
    text("app", action.app);
    text("appBundleID", action.appBundleID);
    flag("closeApps", action.closeApps);
    if (action.desktop) {
        appendMember(out, first, "desktop");
        appendText(out, action.desktop->rawValue());
    }
    flag("inheritDefault", action.inheritDefault);
    text("keys", action.keys);
    if (action.layoutID) {
        appendMember(out, first, "layoutID");
        appendText(out, action.layoutID->uuidString());
    }
    if (action.preset) {
        appendMember(out, first, "preset");
        appendText(out, action.preset->rawValue());
    }
    if (action.repeatMilliseconds) {
        appendMember(out, first, "repeatMilliseconds");
        std::array<char, 24> digits{};
        auto written = std::to_chars(digits.data(), digits.data() + digits.size(), *action.repeatMilliseconds);
        out.append(digits.data(), written.ptr);
    }
    flag("repeatWhileTouching", action.repeatWhileTouching);
    text("shell", action.shell);
}

// The map's text, with one key's record replaced, added or (no replacement) left out.
struct Edit {
    std::string_view key;
    const Action* replacement;
};
std::string encodeMap(const ActionMap& actions, const Edit* edit) {
    std::string out;
    out.reserve(actions.size() * 64 + 4);
    bool first = true;
    auto write = [&](std::string_view key, const Action& action) {
        out += first ? "{\n  " : ",\n  ";
        first = false;
        appendText(out, key);
        out += ": {";
        const std::size_t start = out.size();
        appendRecord(out, action);
        out += out.size() == start ? "}" : "\n  }";
    };
    auto it = actions.begin();
    if (edit) {
        // This is where the key stands or would stand, so the edit keeps the order: setting "b" in
        // a map of "a" and "c" writes "a", "b", "c". An existing record under the key is stepped
        // over, replaced or not, and removing an absent key changes nothing.
        const auto at = actions.lower_bound(std::string(edit->key));
        for (; it != at; ++it) write(it->first, it->second);
        if (edit->replacement) write(edit->key, *edit->replacement);
        if (it != actions.end() && it->first == edit->key) ++it;
    }
    for (; it != actions.end(); ++it) write(it->first, it->second);
    out += first ? "{}\n" : "\n}\n";
    return out;
}

} // namespace

const std::string_view defaultText =
    "{\n"
    "  \"3-swipe-left\":  { \"keys\": \"cmd+[\" },\n"
    "  \"3-swipe-right\": { \"keys\": \"cmd+]\" },\n"
    "  \"4-tap\":         { \"shell\": \"open -a 'Mission Control'\" }\n"
    "}\n";

const std::string_view linuxDefaultText =
    "{\n"
    "  \"3-swipe-left\":  { \"keys\": \"opt+left\", \"preset\": \"globalHotkey\" },\n"
    "  \"3-swipe-right\": { \"keys\": \"opt+right\", \"preset\": \"globalHotkey\" },\n"
    "  \"4-tap\":         { \"preset\": \"showHideDesktop\" }\n"
    "}\n";

std::string_view defaultTextFor(platform::DesktopFamily family) {
    return family == platform::DesktopFamily::linuxDesktop ? linuxDefaultText : defaultText;
}

Result<ActionMap> decode(std::string_view text) {
    Reader reader;
    // The callbacks carry on after a bad record, so a syntax error later in the text takes
    // precedence over it, and otherwise all failures are known before one is picked.
    const bool parsed = json::sax_parse(text.begin(), text.end(), &reader);
    if (!parsed || !reader.topIsObject) return Error{std::string(notInTheCorrectFormat)};
    // The first record that does not read, in key order, fails the whole text.
    if (!reader.failures.empty()) {
        const auto& [key, error] = *reader.failures.begin();
        return Error{"The action of \u201c" + key + "\u201d couldn\u2019t be read. " + error.description};
    }
    return std::move(reader.actions);
}

std::string encode(const ActionMap& actions) { return encodeMap(actions, nullptr); }

std::string encodeEdited(const ActionMap& actions, std::string_view key, const Action* replacement) {
    const Edit edit{key, replacement};
    return encodeMap(actions, &edit);
}

std::string gestureOf(std::string_view key) {
    if (!key.starts_with(profileGesturePrefix)) return std::string(key);
    std::string_view last;
    std::size_t start = 0;
    // Empty parts are passed over, so "app-gesture:com.example.app:" gives "com.example.app". The
    // last part ends at key.size(), which puts start beyond it and ends the loop.
    while (start <= key.size()) {
        std::size_t end = key.find(':', start);
        if (end == std::string_view::npos) end = key.size();
        if (end > start) last = key.substr(start, end - start);
        start = end + 1;
    }
    return std::string(last);
}

} // namespace ConfigurationFile

} // namespace corvane
