#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// A gesture's name held in a fixed buffer, so the recognizer can look names up in its option
// sets on every frame without touching the heap. The longest name is well below the capacity
// (a 64-bit finger count plus the longest kind and payload words).
class GestureName {
public:
    static constexpr std::size_t capacity = 64;

    std::string_view view() const { return {chars_.data(), length_}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }

    // Appends as much of the text as fits.
    void append(std::string_view text) {
        for (char c : text) {
            if (length_ == capacity) return;
            chars_[length_++] = c;
        }
    }

    friend bool operator==(const GestureName& a, const GestureName& b) { return a.view() == b.view(); }
    friend bool operator==(const GestureName& a, std::string_view b) { return a.view() == b; }

private:
    std::array<char, capacity> chars_{};
    std::size_t length_ = 0;
};

} // namespace corvane
