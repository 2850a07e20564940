#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// A 128-bit universally unique identifier, as used for saved window layouts. Its text is the
// standard form of hexadecimal groups of 8, 4, 4, 4 and 12 digits separated by "-", written in
// upper case and read in either case.
class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    Uuid() = default; // the nil UUID, all zero
    explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

    // None unless the text is exactly the standard 36-character form.
    static std::optional<Uuid> fromString(std::string_view text);

    // A random (version 4) UUID made from 16 random bytes the caller supplies; the version and
    // variant bits are set here.
    static Uuid version4(Bytes randomBytes);

    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
    std::string uuidString() const;

    const Bytes& bytes() const { return bytes_; }

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    Bytes bytes_{};
};

} // namespace corvane

template <>
struct std::hash<corvane::Uuid> {
    std::size_t operator()(const corvane::Uuid& uuid) const noexcept {
        std::uint64_t h = 1469598103934665603ULL; // FNV-1a
        for (std::uint8_t b : uuid.bytes()) h = (h ^ b) * 1099511628211ULL;
        return static_cast<std::size_t>(h);
    }
};
