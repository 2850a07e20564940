#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// One line of JSON read token by token, without building a document: the replay reader checks
// each line of a recording against its fixed members this way, at the speed of a scan.
//
// It accepts exactly the JSON that nlohmann's parser accepts (RFC 8259 with a leading UTF-8 byte
// order mark skipped), and an error's position is the one nlohmann reports: the 1-based byte at
// which the fault shows, which for a token that is valid but unexpected is its last byte and at
// the end of the text is one past it. Numbers too large for a double are valid here and read as
// not finite: what a number means is the reader's business.
class JsonLine {
public:
    enum class Token {
        beginObject,
        endObject,
        beginArray,
        endArray,
        nameSeparator,
        valueSeparator,
        string,
        number,
        literalTrue,
        literalFalse,
        literalNull,
        end,
        invalid,
    };

    struct Number {
        // The value as a double; infinite when it is too large for one.
        double value = 0;
        // Written without fraction or exponent.
        bool integer = false;
        // For an integer that fits.
        std::optional<std::int64_t> whole;
    };

    // Starts reading a line. One JsonLine reads line after line: the buffers it keeps serve
    // them all.
    void start(std::string_view text);

    // Reads the next token. After `invalid` the line is not valid JSON (see errorPosition).
    Token next();

    // The last string token's text, unescaped; valid until the next call of next().
    std::string_view text() const { return text_; }
    // The last number token.
    const Number& number() const { return number_; }

    // Skips one whole value that begins with `first` (a token just read), checking it.
    // False when it is not valid JSON.
    bool skipValue(Token first);
    // The raw text of the last value skipped (for a member whose value is read elsewhere).
    std::string_view skipped() const { return skipped_; }

    // Where the text stopped being valid JSON: a fault of the last token read, or the last
    // token itself when the caller found it unexpected.
    std::size_t errorPosition() const { return failedAt_ ? failedAt_ : position_; }

private:
    Token fail(std::size_t at);
    Token lexString();
    Token lexNumber();
    Token lexLiteral(std::string_view word, Token token);
    bool appendEscape();
    bool appendUtf8Sequence();
    bool readHex(std::uint32_t& value);

    std::string_view input_;
    std::size_t at_ = 0;
    // 1-based position of the last byte of the last token.
    std::size_t position_ = 0;
    std::size_t failedAt_ = 0;
    // Where a text that begins like a byte order mark stops being one (1-based), or 0.
    std::size_t badStart_ = 0;
    // Where the last token began (0-based).
    std::size_t tokenStart_ = 0;
    std::string text_;
    Number number_;
    std::string_view skipped_;
    // Open containers of a value being skipped: true for an object. Kept between lines so that a
    // nested value costs no allocation once the reader has warmed up.
    std::vector<bool> open_;
};

} // namespace corvane
