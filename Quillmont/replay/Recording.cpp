/*
 * Turns a recording's text into checked entries, line by line. LineSplitter cuts the source into
 * lines, LineParser makes an entry of a line, and Reader::next() joins the two, skips blank and
 * comment lines, and keeps the clock and the order of set-up lines. In the parser, scan() collects
 * the members and faults of form, then entry() judges their meaning and builds the input. check()
 * and parse() both run on readEach(), one keeping a summary, the other the entries. A reader's
 * entry is overwritten by its next read, so what must last is copied.
 */
#include "Quillmont/replay/Recording.h"

#include "Quillmont/replay/JsonLine.h"
#include "ZadizezIved/Units.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace corvane {

namespace {

using Token = JsonLine::Token;

// Every member a line may have. To add one: a case here, a row in `members` and its check in
// LineParser::entry().
enum class Member : std::uint8_t {
    // The value of an enumerator is its row in `members`, its bit in the parser's mask and its
    // slot in the parser's arrays, so the order here and in the table must agree.
    t,
    device,
    suite,
    at,
    keys,
    touches,
    frontmost,
    pressure,
    snap,
    window,
    key,
    mouse,
    screens,
    defaults
};

// How a member's value is read.
enum class ValueKind : std::uint8_t {
    number,   // a number (anything else is kept as "not a number" for the member's own check)
    text,     // a string
    point,    // a list of two numbers, [x, y]
    contacts, // a list of [x, y, size]
    json,     // any JSON, read as a document (lines that are rare: windows and set-up)
};

// What scan() needs to know of a member before its value comes: the kind chooses how the value is
// read, and `input` lets entry() find the one input and list the inputs in its message.
struct MemberSpec {
    std::string_view name;
    Member member;
    ValueKind kind;
    // An input: a line has exactly one.
    bool input;
};

constexpr std::array members{
    MemberSpec{"t", Member::t, ValueKind::number, false},
    MemberSpec{"device", Member::device, ValueKind::number, false},
    MemberSpec{"suite", Member::suite, ValueKind::json, false},
    MemberSpec{"at", Member::at, ValueKind::point, false},
    MemberSpec{"keys", Member::keys, ValueKind::text, false},
    MemberSpec{"touches", Member::touches, ValueKind::contacts, true},
    MemberSpec{"frontmost", Member::frontmost, ValueKind::text, true},
    MemberSpec{"pressure", Member::pressure, ValueKind::number, true},
    MemberSpec{"snap", Member::snap, ValueKind::number, true},
    MemberSpec{"window", Member::window, ValueKind::json, true},
    MemberSpec{"key", Member::key, ValueKind::text, true},
    MemberSpec{"mouse", Member::mouse, ValueKind::text, true},
    MemberSpec{"screens", Member::screens, ValueKind::json, true},
    MemberSpec{"defaults", Member::defaults, ValueKind::json, true},
};
// Each screen's visible frame leaves out a menu bar of this height at its top.
constexpr Points menuBarHeight = 25;
// bit() shifts a 32-bit one by the member's index, so a 33rd row would shift it out of range.
static_assert(members.size() <= 32, "members are kept in a 32-bit mask");

constexpr std::size_t indexOf(Member member) { return static_cast<std::size_t>(member); }
constexpr std::uint32_t bit(Member member) { return std::uint32_t{1} << indexOf(member); }

// Compares each row's enumerator with the row's index at compile time. A row put in the wrong
// place stops the build instead of giving a member another one's rules.
constexpr bool tableInOrder() {
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (indexOf(members[i].member) != i) return false;
    }
    return true;
}
static_assert(tableInOrder(), "each member's row stands at its enumerator's place");

// Points into the constant table, so the result may be kept; null means an unknown name.
const MemberSpec* findMember(std::string_view name) {
    for (const auto& spec : members) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

std::string jsonQuoted(std::string_view text) {
    // Member names come from the file; dump() escapes whatever they hold, and bytes that are not
    // UTF-8 show as U+FFFD instead of throwing.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// 'needs exactly one of "touches", "frontmost", … and "defaults"'
const std::string& oneOfText() {
    // Built from the table on first use, so a new input row appears in the message without further
    // work. Commas part the names, with "and" before the last.
    static const std::string text = [] {
        std::vector<std::string_view> inputs;
        for (const auto& spec : members) {
            if (spec.input) inputs.push_back(spec.name);
        }
        std::string out = "needs exactly one of ";
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (i > 0) out += i + 1 == inputs.size() ? " and " : ", ";
            out += jsonQuoted(inputs[i]);
        }
        return out;
    }();
    return text;
}

std::string number(double value) {
    std::array<char, 32> buffer{};
    // The shortest text that reads back as the same double: 0.1 stays "0.1" and 25.0 becomes "25".
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

bool isBlank(std::string_view line) {
    // An empty line passes too, since all_of holds for no characters.
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool isComment(std::string_view line) {
    auto start = line.find_first_not_of(" \t");
    // '#' counts only as the first character after spaces and tabs; later in a line it belongs to
    // the JSON.
    return start != std::string_view::npos && line[start] == '#';
}

// A number that is finite also as a 32-bit float.
std::optional<float> floatValue(const JsonLine::Number& number) {
    double value = number.value;
    // Converting a double beyond the float range is undefined, so the range is checked before the
    // cast. 1e39 is a good double and is refused here.
    if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(value);
}

// A number written without fraction or exponent, in range.
std::optional<std::int64_t> wholeNumber(const JsonLine::Number& number, std::int64_t low, std::int64_t high) {
    // 1.0 and 1e0 are refused though their value is whole, because the lexer sets `whole` only for
    // a number without fraction or exponent.
    if (!number.whole || *number.whole < low || *number.whole > high) return std::nullopt;
    return number.whole;
}

// Reads one line into an entry. One parser reads every line of a recording; its buffers are
// kept from line to line, so that a line costs no allocation once they have grown.
class LineParser {
public:
    // Reads the line; the entry is valid until the next call.
    Result<const Recording::Entry*> read(std::string_view text, int line, double previousTime) {
        line_ = line;
        previousTime_ = previousTime;
        // Form comes before meaning, so a line of broken JSON is reported as such even if its
        // members are wrong as well.
        if (auto fault = scan(text)) return fail(*fault);
        if (auto fault = entry()) return fail(*fault);
        return &entry_;
    }

private:
    // What scan() kept of a member. The token tells what kind of value stood there and must be
    // checked before `number`, which may still hold an earlier line's value.
    struct Value {
        Token token = Token::end;
        JsonLine::Number number;
        // A point's two numbers, when they are two finite numbers.
        std::optional<Point> point;
    };

    Error fail(const std::string& message) const { return Error{"line " + std::to_string(line_) + ": " + message}; }

    static std::optional<std::string> notJson(std::size_t position) {
        return "not valid JSON (at byte " + std::to_string(position) + ")";
    }

    // Reads the line's JSON, keeping each member's value; the first fault of the JSON itself, or
    // of the line's shape (not an object, a member twice, an unknown member).
    std::optional<std::string> scan(std::string_view text) {
        // The mask alone says which members this line has. values_ and texts_ are not cleared, so
        // their slots may be read only after has() and a look at the token.
        seen_ = 0;
        // A window's or a set-up line's document is not kept past its line.
        for (auto& document : documents_) {
            if (!document.is_null()) document = nullptr;
        }
        repeated_.reset();
        unknown_.reset();
        unknownNames_.clear();
        contacts_.clear();
        contactCount_ = 0;
        badContact_.reset();
        json_.start(text);

        Token token = json_.next();
        if (token != Token::beginObject) {
            // The line is checked to its end before its shape is blamed: "[1" is not valid JSON at
            // byte 3, while "[1]" is valid and not an object.
            if (!json_.skipValue(token)) return notJson(json_.errorPosition());
            if (json_.next() != Token::end) return notJson(json_.errorPosition());
            return "not a JSON object";
        }
        token = json_.next();
        // An empty object is good JSON; entry() then reports the missing "t".
        if (token != Token::endObject) {
            for (;;) {
                // After a comma this also refuses a closing brace: {"t":1,} fails at byte 8.
                if (token != Token::string) return notJson(json_.errorPosition());
                // The name must be used before the next token is read, as a string value would
                // overwrite text().
                const MemberSpec* spec = findMember(json_.text());
                noteName(spec);
                if (json_.next() != Token::nameSeparator) return notJson(json_.errorPosition());
                // Also false for an unexpected token, such as a closing brace in place of a value;
                // errorPosition() then gives that token's last byte.
                if (!readValue(spec, json_.next())) return notJson(json_.errorPosition());
                token = json_.next();
                if (token == Token::endObject) break;
                if (token != Token::valueSeparator) return notJson(json_.errorPosition());
                token = json_.next();
            }
        }
        // Text after the closing brace is refused, a second object on the line included.
        if (json_.next() != Token::end) return notJson(json_.errorPosition());
        // The JSON parser keeps the last of two equal names, which would hide a fault.
        if (repeated_) return "member " + jsonQuoted(*repeated_) + " appears twice";
        // A repeated member outranks an unknown one, and both wait until the whole line has proved
        // to be valid JSON.
        if (unknown_) return "unknown member " + jsonQuoted(*unknown_);
        return std::nullopt;
    }

    void noteName(const MemberSpec* spec) {
        if (spec) {
            // Only the first repetition is kept. The second value still overwrites the slot, which
            // does no harm because the line is refused after scan().
            if ((seen_ & bit(spec->member)) && !repeated_) repeated_ = std::string(spec->name);
            seen_ |= bit(spec->member);
            return;
        }
        // Only a line in error has unknown members: what they cost does not matter.
        std::string name(json_.text());
        // Unknown names are remembered so that one given twice is reported as repeated, not merely
        // as unknown.
        if (std::find(unknownNames_.begin(), unknownNames_.end(), name) != unknownNames_.end()) {
            if (!repeated_) repeated_ = name;
        } else {
            unknownNames_.push_back(name);
        }
        // Reported in the order of names, as a parsed object lists them.
        if (!unknown_ || name < *unknown_) unknown_ = name;
    }

    // Reads a member's value that begins with `first`; false when it is not valid JSON.
    bool readValue(const MemberSpec* spec, Token first) {
        // The value of an unknown member is still checked, since a fault of the JSON in it goes
        // before the unknown name.
        if (!spec) return json_.skipValue(first);
        Value& value = values_[indexOf(spec->member)];
        // Kept also when the kind is wrong. The value is then skipped, and the member's own check
        // finds the wrong token and words the message.
        value.token = first;
        switch (spec->kind) {
        case ValueKind::number:
            if (first == Token::number) {
                value.number = json_.number();
                return true;
            }
            return json_.skipValue(first);
        case ValueKind::text:
            if (first == Token::string) {
                // Copied, because the lexer reuses its text for the next string; assign() keeps
                // the room the slot already has.
                texts_[indexOf(spec->member)].assign(json_.text());
                return true;
            }
            return json_.skipValue(first);
        case ValueKind::point:
            return readPoint(value, first);
        case ValueKind::contacts:
            return readContacts(first);
        case ValueKind::json:
            // Moves past the value and marks out its raw text, which the parse below takes as its
            // input.
            if (!json_.skipValue(first)) return false;
            // Checked as JSON already: this parse cannot fail.
            documents_[indexOf(spec->member)] = nlohmann::json::parse(json_.skipped(), nullptr, false);
            return true;
        }
        return false;
    }

    // Reads the list of contacts into contacts_, leaving faults of their meaning to touches().
    // False means broken JSON only; a value that is no list is skipped and told by its token.
    bool readContacts(Token first) {
        if (first != Token::beginArray) return json_.skipValue(first);
        Token token = json_.next();
        // An empty list is a good frame, one without contacts.
        if (token == Token::endArray) return true;
        for (;;) {
            if (!readContact(token)) return false;
            // Counts bad and surplus contacts too, so that touches() can name a bad one by its
            // place and see when there are too many.
            ++contactCount_;
            token = json_.next();
            if (token == Token::endArray) return true;
            // Nothing is recorded here: errorPosition() falls back to the last byte of this
            // unexpected token.
            if (token != Token::valueSeparator) return false;
            token = json_.next();
        }
    }

    // [x, y]; a value of another shape leaves the point unset.
    bool readPoint(Value& value, Token first) {
        // The slot outlives the line, so a point from an earlier line must not show through a bad
        // value.
        value.point.reset();
        if (first != Token::beginArray) return json_.skipValue(first);
        std::array<double, 2> numbers{};
        std::size_t count = 0;
        bool finite = true;
        Token token = json_.next();
        if (token != Token::endArray) {
            for (;;) {
                if (token == Token::number) {
                    double number = json_.number().value;
                    finite = finite && std::isfinite(number);
                    // Numbers past the second are counted but not stored, and the count then
                    // rejects the point.
                    if (count < numbers.size()) numbers[count] = number;
                } else if (!json_.skipValue(token)) {
                    return false;
                } else {
                    // An element that is no number spoils the point without being a fault of the
                    // JSON: [1, "a"] reads to its end and leaves the point unset.
                    finite = false;
                }
                ++count;
                token = json_.next();
                if (token == Token::endArray) break;
                if (token != Token::valueSeparator) return false;
                token = json_.next();
            }
        }
        if (count == numbers.size() && finite) value.point = Point{numbers[0], numbers[1]};
        return true;
    }

    // One [x, y, size]; a contact of another shape is noted, not stored.
    bool readContact(Token first) {
        if (first != Token::beginArray) {
            // Noted before readContacts() raises the count, so the count is still this contact's
            // index.
            noteBadContact();
            return json_.skipValue(first);
        }
        // An entry stays unset for a missing element, for one that is no number and for a number a
        // float cannot hold, so one test below covers all three.
        std::array<std::optional<float>, 3> numbers;
        std::size_t count = 0;
        Token token = json_.next();
        if (token != Token::endArray) {
            for (;;) {
                if (token == Token::number) {
                    if (count < numbers.size()) numbers[count] = floatValue(json_.number());
                } else if (!json_.skipValue(token)) {
                    return false;
                } else if (count < numbers.size()) {
                    numbers[count].reset();
                }
                ++count;
                token = json_.next();
                if (token == Token::endArray) break;
                if (token != Token::valueSeparator) return false;
                token = json_.next();
            }
        }
        if (count != 3 || !numbers[0] || !numbers[1] || !numbers[2]) {
            noteBadContact();
        } else if (contactCount_ < Recording::maximumContacts) {
            contacts_.push_back(Touch{*numbers[0], *numbers[1], *numbers[2]});
        }
        return true;
    }

    void noteBadContact() {
        // Keeps the first bad contact, counted from 0; the message adds 1.
        if (!badContact_) badContact_ = contactCount_;
    }

    bool has(Member member) const { return seen_ & bit(member); }
    const Value& value(Member member) const { return values_[indexOf(member)]; }
    const std::string& text(Member member) const { return texts_[indexOf(member)]; }

    // Builds the entry from the members; the first fault of their meaning.
    std::optional<std::string> entry() {
        if (!has(Member::t)) return R"(missing "t")";
        const Value& t = value(Member::t);
        // A literal such as 1e400 is a number token with an infinite value, so the token alone is
        // not enough.
        if (t.token != Token::number || !std::isfinite(t.number.value)) return R"("t" is not a number)";
        double time = t.number.value;
        // Equal times pass, so several inputs may share one moment.
        if (time < previousTime_) {
            return R"("t" goes back in time (from )" + number(previousTime_) + " to " + number(time) + ")";
        }
        if (time > Recording::maximumTime) return R"("t" lies beyond )" + number(Recording::maximumTime) + " s";

        const MemberSpec* input = nullptr;
        for (const auto& spec : members) {
            if (!spec.input || !has(spec.member)) continue;
            // Inputs are met in the table's order, so a line with both "key" and "touches" is told
            // it has both "touches" and "key", however it was written.
            if (input) {
                return "has both " + jsonQuoted(input->name) + " and " + jsonQuoted(spec.name) + "; " + oneOfText();
            }
            input = &spec;
        }
        if (!input) return oneOfText();
        // These four members only add to one kind of input. Beside another they are refused
        // instead of being ignored.
        if (has(Member::device) && input->member != Member::touches) return R"("device" goes only with "touches")";
        if (has(Member::suite) && input->member != Member::defaults) return R"("suite" goes only with "defaults")";
        if (has(Member::at) && input->member != Member::mouse) return R"("at" goes only with "mouse")";
        if (has(Member::keys) && input->member != Member::mouse) return R"("keys" goes only with "mouse")";

        // The entry is reused. If a builder below finds a fault, read() returns the error and the
        // half-changed entry is not handed out.
        entry_.line = line_;
        entry_.t = time;
        switch (input->member) {
        case Member::touches:
            return touches();
        case Member::frontmost:
            return frontmost();
        case Member::pressure:
            return pressure();
        case Member::snap:
            return snap();
        case Member::window:
            return window(document(Member::window));
        case Member::key:
            return key();
        case Member::mouse:
            return mouse();
        case Member::screens:
            return screens(document(Member::screens));
        case Member::defaults:
            return defaults(document(Member::defaults));
        // Not inputs, so the search above cannot choose them. Listing them in place of a default
        // lets a compiler warn when a new member has no case.
        case Member::t:
        case Member::device:
        case Member::suite:
        case Member::at:
        case Member::keys:
            break;
        }
        return std::nullopt;
    }

    std::optional<std::string> touches() {
        // A line without "device" means device 1, which touchesLine() relies on when it leaves the
        // member out.
        std::int32_t device = 1;
        if (has(Member::device)) {
            const Value& given = value(Member::device);
            // The range ends at the largest 32-bit integer, so the cast below cannot lose
            // anything.
            auto whole = given.token == Token::number
                             ? wholeNumber(given.number, 1, std::numeric_limits<std::int32_t>::max())
                             : std::nullopt;
            if (!whole) return R"("device" must be a whole number of 1 or more)";
            device = static_cast<std::int32_t>(*whole);
        }
        // Checked first: for a value that is no list readContacts() stored nothing, and the line
        // would pass as an empty frame.
        if (value(Member::touches).token != Token::beginArray) return R"("touches" must be a list of [x, y, size])";
        // A bad contact is named before the number of contacts is judged.
        if (badContact_) {
            return "contact " + std::to_string(*badContact_ + 1) +
                   R"( of "touches" is not [x, y, size] with three numbers)";
        }
        if (contactCount_ > Recording::maximumContacts) {
            return R"("touches" has more than )" + std::to_string(Recording::maximumContacts) + " contacts";
        }
        // The vectors trade places, so that both keep their room for the next frames.
        auto* frame = std::get_if<Recording::Touches>(&entry_.input);
        // After a line of another kind the variant holds no frame and gets a new one. Between two
        // touch lines the frame already there is reused, with its vector.
        if (!frame) frame = &entry_.input.emplace<Recording::Touches>(Recording::Touches{device, {}});
        frame->device = device;
        // contacts_ takes over the previous frame's old contacts, which scan() clears before it
        // reads the next line.
        frame->touches.swap(contacts_);
        return std::nullopt;
    }

    std::optional<std::string> frontmost() {
        const std::string& identifier = text(Member::frontmost);
        // The token is tested first because the text may be left over from an earlier line.
        if (value(Member::frontmost).token != Token::string || identifier.empty()) {
            return R"("frontmost" must be a bundle identifier)";
        }
        entry_.input = Recording::Frontmost{identifier};
        return std::nullopt;
    }

    std::optional<std::string> pressure() {
        const Value& given = value(Member::pressure);
        // Only 0, 1 and 2 written as integers pass; 1.0 is refused by wholeNumber().
        auto stage = given.token == Token::number ? wholeNumber(given.number, 0, 2) : std::nullopt;
        if (!stage) return R"("pressure" must be a stage of 0, 1 or 2)";
        entry_.input = Recording::Pressure{*stage};
        return std::nullopt;
    }

    std::optional<std::string> snap() {
        const Value& given = value(Member::snap);
        // Both ends belong to the range, and an infinite number falls outside it.
        if (given.token != Token::number || !(given.number.value >= 0 && given.number.value <= 1)) {
            return R"("snap" must be a confidence from 0 to 1)";
        }
        entry_.input = Recording::Snap{given.number.value};
        return std::nullopt;
    }

    // Holds this line's value only for a member that has() confirms; scan() sets the documents of
    // earlier lines back to null.
    const nlohmann::json& document(Member member) const { return documents_[indexOf(member)]; }

    // Numbers of a list of `count` finite numbers; none when it is not one.
    static std::optional<std::vector<double>> numbers(const nlohmann::json& value, std::size_t count) {
        // The length must match exactly: four numbers for a frame, two for a size.
        if (!value.is_array() || value.size() != count) return std::nullopt;
        std::vector<double> result;
        for (const auto& each : value) {
            if (!each.is_number() || !std::isfinite(each.get<double>())) return std::nullopt;
            result.push_back(each.get<double>());
        }
        return result;
    }

    // Checks the window member by member and fills a local value, which moves into the entry only
    // when nothing was wrong. "app", "title" and "frame" are required; "minSize" and "resizable"
    // keep the defaults of Recording::Window when absent.
    std::optional<std::string> window(const nlohmann::json& value) {
        if (!value.is_object()) return R"("window" must be an object with "app", "title" and "frame")";
        for (const auto& [name, member] : value.items()) {
            // Unknown names are refused here as on the line itself, so a misspelt "minsize" is not
            // silently dropped.
            if (name != "app" && name != "title" && name != "frame" && name != "minSize" && name != "resizable") {
                return R"(unknown member )" + jsonQuoted(name) + R"( of "window")";
            }
        }
        Recording::Window opened;
        auto app = value.find("app");
        // The order matters: the iterator may be used only once it is known not to be the end, and
        // the text only once the value is a string.
        if (app == value.end() || !app->is_string() || app->get<std::string>().empty()) {
            return R"("window" needs "app", a bundle identifier)";
        }
        opened.app = app->get<std::string>();
        auto title = value.find("title");
        if (title == value.end() || !title->is_string()) return R"("window" needs "title", a text)";
        opened.title = title->get<std::string>();
        auto frame = value.find("frame");
        auto frameNumbers = frame == value.end() ? std::nullopt : numbers(*frame, 4);
        // A missing frame, a wrong shape and a size of zero share one message; the last two tests
        // rely on the four numbers being there.
        if (!frameNumbers || !((*frameNumbers)[2] > 0) || !((*frameNumbers)[3] > 0)) {
            return R"("frame" of "window" must be [x, y, w, h] with a width and height above 0)";
        }
        opened.frame = Rect((*frameNumbers)[0], (*frameNumbers)[1], (*frameNumbers)[2], (*frameNumbers)[3]);
        if (auto minSize = value.find("minSize"); minSize != value.end()) {
            auto size = numbers(*minSize, 2);
            // Unlike the frame's size, a smallest size of 0 is allowed.
            if (!size || (*size)[0] < 0 || (*size)[1] < 0) {
                return R"("minSize" of "window" must be [w, h] with two numbers of 0 or more)";
            }
            opened.minSize = Size{(*size)[0], (*size)[1]};
        }
        if (auto resizable = value.find("resizable"); resizable != value.end()) {
            if (!resizable->is_boolean()) return R"("resizable" of "window" must be true or false)";
            opened.resizable = resizable->get<bool>();
        }
        entry_.input = std::move(opened);
        return std::nullopt;
    }

    std::optional<std::string> key() {
        if (value(Member::key).token != Token::string)
            return R"("key" must be a key combination such as "ctrl+opt+left")";
        const std::string& combination = text(Member::key);
        auto combo = parseKeyCombo(combination);
        if (!combo) return R"("key" is not a key combination: )" + jsonQuoted(combination);
        // Keeps the text as written next to the combination parsed from it.
        entry_.input = Recording::Key{combination, *combo};
        return std::nullopt;
    }

    std::optional<std::string> mouse() {
        static constexpr std::array<std::pair<std::string_view, Recording::Mouse::Action>, 3> actions{{
            {"down", Recording::Mouse::Action::down},
            {"drag", Recording::Mouse::Action::drag},
            {"up", Recording::Mouse::Action::up},
        }};
        // A value that is no string gives the end of the table, just as an unknown word does, so
        // one test covers both.
        const auto* action = value(Member::mouse).token == Token::string
                                 ? std::find_if(actions.begin(), actions.end(),
                                                [&](const auto& each) { return each.first == text(Member::mouse); })
                                 : actions.end();
        if (action == actions.end()) return R"("mouse" must be "down", "drag" or "up")";
        // The point is unset for anything but two finite numbers, so a malformed "at" reads like a
        // missing one.
        if (!has(Member::at) || !value(Member::at).point) return R"("mouse" needs "at", a point [x, y])";
        // Without "keys" no modifier is held.
        std::uint64_t flags = 0;
        if (has(Member::keys)) {
            if (value(Member::keys).token != Token::string) {
                return R"("keys" must be modifier keys such as "opt" or "shift+cmd")";
            }
            auto modifiers = parseModifierKeys(text(Member::keys));
            if (!modifiers) return R"("keys" are not modifier keys: )" + jsonQuoted(text(Member::keys));
            flags = *modifiers;
        }
        // A mouse line costs no allocation: the frames of a drag come at pointer rate.
        auto* moved = std::get_if<Recording::Mouse>(&entry_.input);
        // A new value is made only when the last entry was of another kind. The three fields are
        // then written anew, so nothing of an earlier mouse line remains.
        if (!moved) moved = &entry_.input.emplace<Recording::Mouse>();
        moved->action = action->second;
        moved->at = *value(Member::at).point;
        moved->modifierFlags = flags;
        return std::nullopt;
    }

    std::optional<std::string> screens(const nlohmann::json& value) {
        constexpr std::string_view shape = R"("screens" must be a list of [x, y, w, h])";
        if (!value.is_array() || value.empty()) return std::string(shape) + ", at least one";
        Recording::Screens result;
        for (std::size_t index = 0; index < value.size(); ++index) {
            auto frame = numbers(value[index], 4);
            if (!frame) return "screen " + std::to_string(index + 1) + R"( of "screens" is not [x, y, w, h])";
            // A screen exactly 25 points high is refused, as nothing would be left below its menu
            // bar.
            if (!((*frame)[2] > 0) || !((*frame)[3] > menuBarHeight)) {
                return "screen " + std::to_string(index + 1) +
                       R"( of "screens" must be wider than 0 and taller than )" + number(menuBarHeight) + " points";
            }
            result.frames.push_back(Rect((*frame)[0], (*frame)[1], (*frame)[2], (*frame)[3]));
        }
        // Coordinates start at the main screen's top-left corner.
        if (result.frames[0].origin != Point{0, 0}) {
            return R"(the first screen of "screens" is the main screen and must start at [0, 0])";
        }
        entry_.input = std::move(result);
        return std::nullopt;
    }

    std::optional<std::string> defaults(const nlohmann::json& value) {
        Recording::Defaults result;
        // "suite" may be left out; the result then keeps the suite that Recording::Defaults starts
        // with.
        if (has(Member::suite)) {
            const nlohmann::json& suite = document(Member::suite);
            if (!suite.is_string() || suite.get<std::string>().empty()) {
                return R"("suite" must be the name of a user-defaults suite)";
            }
            result.suite = suite.get<std::string>();
        }
        if (!value.is_object()) return R"("defaults" must be an object of keys and values)";
        for (const auto& [name, member] : value.items()) {
            auto stored = platform::PreferenceValue::fromJson(member);
            // One value that cannot be stored refuses the whole line, so defaults are not taken
            // over in part.
            if (!stored) return "the value of " + jsonQuoted(name) + R"( in "defaults" cannot be stored)";
            result.values.emplace(name, std::move(*stored));
        }
        entry_.input = std::move(result);
        return std::nullopt;
    }

    JsonLine json_;
    int line_ = 0;
    double previousTime_ = 0;
    // One bit per member of the current line, set by noteName().
    std::uint32_t seen_ = 0;
    // Indexed by Member, like the two arrays after it. Each member uses the slot of its own kind:
    // numbers and points here, JSON in documents_, text in texts_.
    std::array<Value, members.size()> values_{};
    std::array<nlohmann::json, members.size()> documents_{};
    std::array<std::string, members.size()> texts_{};
    std::vector<Touch> contacts_;
    // The contacts the line lists, which may be more than contacts_ holds.
    std::size_t contactCount_ = 0;
    std::optional<std::size_t> badContact_;
    std::optional<std::string> repeated_;
    std::optional<std::string> unknown_;
    std::vector<std::string> unknownNames_;
    // read() hands out a pointer to this. The snap only fills the variant until the first line is
    // read.
    Recording::Entry entry_{0, 0, Recording::Input(Recording::Snap{0})};
};

// Splits a source into lines, holding one block of it and at most one line.
class LineSplitter {
public:
    // The source is held by reference and must outlive the splitter.
    explicit LineSplitter(Recording::Source& source) : source_(source), block_(blockSize) {}

    // `end` and `line` are the normal outcomes. After `tooLong` the cursor has not moved past the
    // line, and after `failed` the error is filled in; Reader::next() turns both into a fault.
    enum class Outcome { line, end, tooLong, failed };

    // The next line, without its line break (and a carriage return before it). A text whose
    // last line has no line break still has that line.
    Outcome next(std::string_view& line, Error& error) {
        // The line returned last may point into this string or into the block, so it is good only
        // until this call.
        long_.clear();
        for (;;) {
            if (begin_ == end_) {
                if (!finished_) {
                    // The block is refilled only once it is used up. A read of 0 bytes means the
                    // end of the source, after which it is not asked again.
                    auto got = source_.read(block_.data(), block_.size());
                    if (!got) {
                        error = got.error();
                        return Outcome::failed;
                    }
                    begin_ = 0;
                    end_ = *got;
                    finished_ = end_ == 0;
                    continue;
                }
                // A text that ends with a line break leaves nothing over here, so no empty line is
                // added after the last one.
                if (long_.empty()) return Outcome::end;
                line = trimmed(long_);
                return Outcome::line;
            }
            const char* start = block_.data() + begin_;
            const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
            std::size_t length = newline ? static_cast<std::size_t>(newline - start) : end_ - begin_;
            // Tested before the bytes are added, so long_ stays within the limit however long the
            // line runs on. A carriage return counts towards the length.
            if (long_.size() + length > Recording::maximumLineLength) return Outcome::tooLong;
            if (!newline) {
                // The line goes on in the next block. If one block ends in {"t" and the next
                // begins with ": 1}", the two parts are joined here before parsing.
                long_.append(start, length);
                begin_ = end_;
                continue;
            }
            // Steps over the line break as well, which is not part of the length.
            begin_ += length + 1;
            if (long_.empty()) {
                // A line that lies whole in the block is returned as a view of it, without a copy.
                line = trimmed(std::string_view(start, length));
            } else {
                long_.append(start, length);
                line = trimmed(long_);
            }
            return Outcome::line;
        }
    }

private:
    static constexpr std::size_t blockSize = 64 * 1024;

    static std::string_view trimmed(std::string_view line) {
        // Removes one carriage return, also from a last line that has no line break.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    Recording::Source& source_;
    std::vector<char> block_;
    // The bytes of the block not yet handed out run from begin_ up to end_.
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool finished_ = false;
    // A line that runs over the end of a block.
    std::string long_;
};

} // namespace

// Writes a frame as a line that LineParser reads back. Time 1.5, device 1 and one contact of 0.5,
// 0.25 and 1 give {"t": 1.5, "touches": [[0.5, 0.25, 1]]}. Limits are not checked here: too many
// contacts or a time out of range would show only on reading.
std::string Recording::touchesLine(double t, std::int32_t device, std::span<const Touch> touches) {
    std::string line = "{\"t\": " + number(t);
    // Device 1 is what the parser assumes, so it is left out.
    if (device != 1) line += ", \"device\": " + std::to_string(device);
    line += ", \"touches\": [";
    for (std::size_t i = 0; i < touches.size(); ++i) {
        if (i > 0) line += ", ";
        // A float as a double's shortest text reads back as the same float.
        line += "[" + number(touches[i].x) + ", " + number(touches[i].y) + ", " + number(touches[i].size) + "]";
    }
    return line + "]}";
}

Result<std::size_t> Recording::TextSource::read(char* buffer, std::size_t size) {
    // At the end of the text this is 0, which the splitter takes as the end of the source.
    std::size_t count = std::min(size, text_.size() - at_);
    std::memcpy(buffer, text_.data() + at_, count);
    at_ += count;
    return count;
}

Status Recording::TextSource::rewind() {
    at_ = 0;
    return Ok{};
}

// What must last between two calls of next(): the rest of the source, the parser with its buffers,
// the line count and what the lines so far allow.
struct Recording::Reader::State {
    explicit State(Source& source) : lines(source) {}

    LineSplitter lines;
    LineParser parser;
    int lineNumber = 0;
    // The clock starts at 0 when the program launches.
    double previousTime = 0;
    // Whether a line other than a set-up line has come, and whether a "screens" line has.
    bool inputSeen = false;
    bool screensSeen = false;

    // Set-up lines lead the recording, with one "screens" line at the most.
    std::optional<std::string> order(const Entry& entry) {
        // The first line of another kind closes the set-up part for good.
        if (!isSetUp(entry.input)) {
            inputSeen = true;
            return std::nullopt;
        }
        const bool screens = std::holds_alternative<Screens>(entry.input);
        if (inputSeen) {
            return std::string(screens ? R"("screens")" : R"("defaults")") +
                   " is a set-up line and must stand before every line of another kind";
        }
        if (screens) {
            if (screensSeen) return R"(only one "screens" line may stand in a recording)";
            // Only "screens" is limited to one line; "defaults" may stand on several.
            screensSeen = true;
        }
        return std::nullopt;
    }
};

Recording::Reader::Reader(Source& source) : state_(std::make_unique<State>(source)) {}

// Defined here because deleting the state needs its full type, which the header only declares.
Recording::Reader::~Reader() = default;

// Gives the next entry, a null pointer at the end, or the first fault. The pointer leads to the
// parser's own entry and is good until the next call.
Result<const Recording::Entry*> Recording::Reader::next() {
    for (;;) {
        std::string_view line;
        Error error;
        switch (state_->lines.next(line, error)) {
        case LineSplitter::Outcome::end:
            return static_cast<const Entry*>(nullptr);
        case LineSplitter::Outcome::failed:
            return error;
        case LineSplitter::Outcome::tooLong:
            // The count rises only for a line that was read whole, so the line at fault is one
            // further.
            return Error{"line " + std::to_string(state_->lineNumber + 1) + ": longer than " +
                         std::to_string(maximumLineLength) + " bytes"};
        case LineSplitter::Outcome::line:
            break;
        }
        // Blank and comment lines count too, so that messages give the line as an editor shows it.
        ++state_->lineNumber;
        if (isBlank(line) || isComment(line)) continue;
        auto entry = state_->parser.read(line, state_->lineNumber, state_->previousTime);
        if (!entry) return entry;
        if (auto fault = state_->order(**entry)) {
            return Error{"line " + std::to_string(state_->lineNumber) + ": " + *fault};
        }
        // Moved on only after the line has passed its checks; it is the bound the next line's "t"
        // is tested against.
        state_->previousTime = (*entry)->t;
        return entry;
    }
}

namespace {

// Notes a frame's device in the list of devices in the order they are first named.
void noteDevice(const Recording::Entry& entry, std::vector<std::int32_t>& devices) {
    if (const auto* frame = std::get_if<Recording::Touches>(&entry.input)) {
        // A linear search keeps the order of first mention, with each device listed once.
        if (std::find(devices.begin(), devices.end(), frame->device) == devices.end()) devices.push_back(frame->device);
    }
}

// Reads every entry of the source in turn; the first fault.
template <typename Visit>
Status readEach(Recording::Source& source, Visit visit) {
    // Reading begins where the source stands; it is not rewound here, so a caller that reads it
    // twice must rewind it in between.
    Recording::Reader reader(source);
    for (;;) {
        auto entry = reader.next();
        if (!entry) return entry.error();
        if (!*entry) return Ok{};
        // The visitor gets a reference to an entry that the next turn overwrites, so it must copy
        // what it keeps.
        visit(**entry);
    }
}

} // namespace

bool Recording::isSetUp(const Input& input) {
    return std::holds_alternative<Screens>(input) || std::holds_alternative<Defaults>(input);
}

// Reads the whole recording to find its first fault and keeps only devices, screens and defaults,
// so touch lines do not pile up in memory however many there are.
Result<Recording::Summary> Recording::check(Source& source) {
    Summary summary;
    auto read = readEach(source, [&](const Entry& entry) {
        noteDevice(entry, summary.devices);
        // Plain assignment is enough, since the reader lets one "screens" line through at the
        // most. Defaults are gathered in the order of their lines.
        if (const auto* screens = std::get_if<Screens>(&entry.input)) summary.screens = screens->frames;
        if (const auto* defaults = std::get_if<Defaults>(&entry.input)) summary.defaults.push_back(*defaults);
    });
    if (!read) return read.error();
    return summary;
}

Result<Recording> Recording::parse(std::string_view text) {
    Recording recording;
    // Takes its own copy of the text, so the caller's view is not needed once parse() returns.
    TextSource source{std::string(text)};
    auto read = readEach(source, [&](const Entry& entry) {
        noteDevice(entry, recording.devices_);
        recording.entries_.push_back(entry);
    });
    // A fault drops the entries read before it: the caller gets a whole recording or an error.
    if (!read) return read.error();
    return recording;
}

} // namespace corvane
