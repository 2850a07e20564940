#pragma once

#include <string>
#include <utility>
#include <variant>

namespace corvane {

// The outcome of an operation that can fail. The error carries the text the user may see
// (the "localized description"). Marked nodiscard so a caller cannot drop a failure.
struct Error {
    std::string description;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    static Result failure(std::string description) { return Result(Error{std::move(description)}); }

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

// Success without a value.
struct Ok {
    friend bool operator==(Ok, Ok) = default;
};
using Status = Result<Ok>;

} // namespace corvane
