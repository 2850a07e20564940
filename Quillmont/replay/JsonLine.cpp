/*
 * Reads JSON one token at a time from a borrowed view, checking syntax and UTF-8 on the way. After
 * start(), the caller steps with next(), which picks a lexer by the token's first byte;
 * skipValue() drives next() itself to pass over a nested value. They share the cursor at_, and
 * lexing faults go through fail(), which keeps the first position. next() does not judge whether a
 * token may stand where it came: that is up to skipValue() or the caller.
 */
#include "Quillmont/replay/JsonLine.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace corvane {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Appends a code point as one to four UTF-8 bytes: 0xE9 becomes C3 A9. The caller has already
// refused lone surrogates and joined pairs, so none of them arrives here.
void appendCodePoint(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

void JsonLine::start(std::string_view text) {
    // Only the view is kept, so the text must outlive the reading and any use of skipped().
    input_ = text;
    at_ = 0;
    position_ = 0;
    failedAt_ = 0;
    tokenStart_ = 0;
    skipped_ = {};
    badStart_ = 0;
    // A byte order mark is skipped; a text that begins like one but is not is refused at the
    // first byte that differs.
    static constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (!input_.empty() && input_[0] == mark[0]) {
        std::size_t same = 1;
        while (same < mark.size() && same < input_.size() && input_[same] == mark[same]) ++same;
        if (same == mark.size()) {
            at_ = mark.size();
        } else {
            // For EF BB followed by '{', two bytes match and the fault is byte 3. next() then
            // reports it on each call.
            badStart_ = same + 1;
        }
    }
}

JsonLine::Token JsonLine::fail(std::size_t at) {
    // The first fault wins, so a caller further up cannot move the position. Positions count from
    // 1, which leaves 0 free to mean no fault.
    if (!failedAt_) failedAt_ = at;
    return Token::invalid;
}

JsonLine::Token JsonLine::next() {
    if (badStart_) return fail(badStart_);
    while (at_ < input_.size() && isSpace(input_[at_])) ++at_;
    tokenStart_ = at_;
    if (at_ == input_.size()) {
        // The end is one past the last byte, and asking again gives the same answer.
        position_ = input_.size() + 1;
        return Token::end;
    }
    auto single = [this](Token token) {
        // One step past the character is also its 1-based position: '{' at index 0 gives 1 for
        // both.
        position_ = ++at_;
        return token;
    };
    switch (input_[at_]) {
    case '{':
        return single(Token::beginObject);
    case '}':
        return single(Token::endObject);
    case '[':
        return single(Token::beginArray);
    case ']':
        return single(Token::endArray);
    case ':':
        return single(Token::nameSeparator);
    case ',':
        return single(Token::valueSeparator);
    case '"':
        return lexString();
    case 't':
        return lexLiteral("true", Token::literalTrue);
    case 'f':
        return lexLiteral("false", Token::literalFalse);
    case 'n':
        return lexLiteral("null", Token::literalNull);
    default:
        if (input_[at_] == '-' || isDigit(input_[at_])) return lexNumber();
        return fail(at_ + 1);
    }
}

// Stops at the first byte that differs: "trux" fails at byte 4. What follows a complete word is
// left for the next token, so "truex" gives `true` and then fails at byte 5.
JsonLine::Token JsonLine::lexLiteral(std::string_view word, Token token) {
    for (char expected : word) {
        if (at_ == input_.size()) return fail(input_.size() + 1);
        if (input_[at_] != expected) return fail(at_ + 1);
        ++at_;
    }
    position_ = at_;
    return token;
}

JsonLine::Token JsonLine::lexNumber() {
    const std::size_t begin = at_;
    // Wants at least one digit and takes the whole run. At the end of the text the fault lies one
    // past it, otherwise on the byte that is no digit.
    auto digits = [this]() -> bool {
        if (at_ == input_.size()) return fail(input_.size() + 1), false;
        if (!isDigit(input_[at_])) return fail(at_ + 1), false;
        while (at_ < input_.size() && isDigit(input_[at_])) ++at_;
        return true;
    };
    if (input_[at_] == '-') ++at_;
    bool integer = true;
    // A leading zero stands alone. "01" reads as 0, and the 1 comes back as a second token that
    // the caller finds out of place.
    if (at_ < input_.size() && input_[at_] == '0') {
        ++at_;
    } else if (!digits()) {
        return Token::invalid;
    }
    if (at_ < input_.size() && input_[at_] == '.') {
        ++at_;
        integer = false;
        if (!digits()) return Token::invalid;
    }
    if (at_ < input_.size() && (input_[at_] == 'e' || input_[at_] == 'E')) {
        ++at_;
        integer = false;
        if (at_ < input_.size() && (input_[at_] == '+' || input_[at_] == '-')) ++at_;
        if (!digits()) return Token::invalid;
    }
    position_ = at_;

    const char* first = input_.data() + begin;
    const char* last = input_.data() + at_;
    number_ = Number{};
    number_.integer = integer;
    if (integer) {
        std::int64_t whole = 0;
        // An integer beyond 64 bits leaves `whole` unset and still gets its rounded double below.
        if (auto [end, error] = std::from_chars(first, last, whole); error == std::errc() && end == last) {
            number_.whole = whole;
        }
    }
    // from_chars leaves the value untouched when it is out of range, so strtod supplies it:
    // infinity for 1e400, zero for 1e-400. It needs a terminated copy, as the line goes on after
    // the number.
    if (auto [end, error] = std::from_chars(first, last, number_.value); error == std::errc::result_out_of_range) {
        // Too large (infinite) or too small (zero or subnormal): the rare case strtod tells apart.
        number_.value = std::strtod(std::string(first, last).c_str(), nullptr);
    }
    return Token::number;
}

// Reads exactly four hex digits, leaving at_ just past the last one. That is why callers pass at_
// itself to fail(): it is then the 1-based position of the fourth digit.
bool JsonLine::readHex(std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (at_ == input_.size()) return fail(input_.size() + 1), false;
        char c = input_[at_];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return fail(at_ + 1), false;
        }
        value = value * 16 + digit;
        ++at_;
    }
    return true;
}

bool JsonLine::appendEscape() {
    ++at_; // the backslash
    if (at_ == input_.size()) return fail(input_.size() + 1), false;
    char c = input_[at_];
    char plain;
    switch (c) {
    case '"':
        plain = '"';
        break;
    case '\\':
        plain = '\\';
        break;
    case '/':
        plain = '/';
        break;
    case 'b':
        plain = '\b';
        break;
    case 'f':
        plain = '\f';
        break;
    case 'n':
        plain = '\n';
        break;
    case 'r':
        plain = '\r';
        break;
    case 't':
        plain = '\t';
        break;
    case 'u': {
        ++at_;
        std::uint32_t code;
        if (!readHex(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return fail(at_), false; // a low surrogate alone
        if (code >= 0xD800 && code <= 0xDBFF) {
            // A high surrogate must be followed by "\u" and a low one.
            for (char expected : {'\\', 'u'}) {
                if (at_ == input_.size()) return fail(input_.size() + 1), false;
                if (input_[at_] != expected) return fail(at_ + 1), false;
                ++at_;
            }
            std::uint32_t low;
            if (!readHex(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail(at_), false;
            // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendCodePoint(text_, code);
        return true;
    }
    default:
        return fail(at_ + 1), false;
    }
    text_ += plain;
    ++at_;
    return true;
}

// One multi-byte UTF-8 character, checked as RFC 3629 draws its ranges.
bool JsonLine::appendUtf8Sequence() {
    auto lead = static_cast<unsigned char>(input_[at_]);
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    int continuations;
    // C0 and C1 could only begin overlong forms, and 80 to BF cannot begin a character, so they
    // fall through to the refusal.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        // The narrowed bounds refuse overlong forms after E0 and F0, surrogates after ED, and code
        // points above 10FFFF after F4.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return fail(at_ + 1), false;
    }
    const std::size_t begin = at_++;
    for (int i = 0; i < continuations; ++i) {
        if (at_ == input_.size()) return fail(input_.size() + 1), false;
        auto byte = static_cast<unsigned char>(input_[at_]);
        if (byte < low || byte > high) return fail(at_ + 1), false;
        // Only the first continuation byte has narrowed bounds; the rest range over 80 to BF.
        low = 0x80;
        high = 0xBF;
        ++at_;
    }
    text_.append(input_.substr(begin, at_ - begin));
    return true;
}

JsonLine::Token JsonLine::lexString() {
    ++at_; // the opening quote
    text_.clear();
    for (;;) {
        if (at_ == input_.size()) return fail(input_.size() + 1);
        auto c = static_cast<unsigned char>(input_[at_]);
        if (c == '"') {
            position_ = ++at_;
            return Token::string;
        }
        if (c == '\\') {
            if (!appendEscape()) return Token::invalid;
        } else if (c < 0x20) {
            // Control characters must be escaped inside a string, a raw tab included.
            return fail(at_ + 1);
        } else if (c < 0x80) {
            // A run of plain characters at once.
            std::size_t end = at_ + 1;
            while (end < input_.size()) {
                auto d = static_cast<unsigned char>(input_[end]);
                if (d == '"' || d == '\\' || d < 0x20 || d >= 0x80) break;
                ++end;
            }
            text_.append(input_.substr(at_, end - at_));
            at_ = end;
        } else if (!appendUtf8Sequence()) {
            return Token::invalid;
        }
    }
}

// Checks a value with a stack of open containers instead of recursion, so deep nesting does not
// use up the call stack. For {"a":[1]} it pushes the object, then the array, and pops both after
// the 1. `first` must be the token read last, because the raw text is cut from where that token
// began.
bool JsonLine::skipValue(Token first) {
    const std::size_t begin = tokenStart_;
    open_.clear();
    Token token = first;
    auto unexpected = [this](Token found) {
        // An invalid token has recorded its own fault. A valid one out of place is blamed on its
        // last byte.
        if (found != Token::invalid) fail(position_);
        return false;
    };
    for (;;) {
        // A value begins with `token`.
        bool closed = true;
        if (token == Token::beginObject) {
            token = next();
            if (token != Token::endObject) {
                if (token != Token::string) return unexpected(token);
                if (Token separator = next(); separator != Token::nameSeparator) return unexpected(separator);
                // The first name and its colon are already read, so the loop goes on with the
                // member's value.
                open_.push_back(true);
                token = next();
                closed = false;
            }
        } else if (token == Token::beginArray) {
            token = next();
            if (token != Token::endArray) {
                open_.push_back(false);
                closed = false;
            }
        } else if (token != Token::string && token != Token::number && token != Token::literalTrue &&
                   token != Token::literalFalse && token != Token::literalNull) {
            return unexpected(token);
        }
        if (!closed) continue;
        // The value ended: close every container that ends here.
        for (;;) {
            if (open_.empty()) {
                // Runs from the first byte of the value to just past its last, without the space
                // around it.
                skipped_ = input_.substr(begin, at_ - begin);
                return true;
            }
            token = next();
            if (token == Token::valueSeparator) {
                token = next();
                if (open_.back()) {
                    if (token != Token::string) return unexpected(token);
                    if (Token separator = next(); separator != Token::nameSeparator) return unexpected(separator);
                    token = next();
                }
                // Back to the outer loop with the token after the comma. In "[1,]" that is ']',
                // which begins no value and is refused at byte 4.
                break;
            }
            if (token != (open_.back() ? Token::endObject : Token::endArray)) return unexpected(token);
            // A closed container is itself a finished value, so the loop now looks at what follows
            // it in the container around it.
            open_.pop_back();
        }
    }
}

} // namespace corvane
