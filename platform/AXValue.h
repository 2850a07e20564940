/*
 * Holds one value of eight possible kinds in a variant and gives it back through accessors that
 * test the kind. The constructors are implicit, so a plain value can be passed where an AXValue is
 * expected. Accessor pointers point into the value itself and end with it.
 */
#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/AXElement.h"

#include <string>
#include <variant>
#include <vector>

namespace corvane {

namespace platform {

// One attribute value of an Accessibility element.
class AXValue {
public:
    // In the order of storage_'s alternatives, because kind() casts the index: a double sits at
    // index 2, which is number.
    enum class Kind { text, boolean, number, point, size, rect, element, elementList };

    AXValue(std::string value) : storage_(std::move(value)) {}
    // Without this overload a string literal would turn into a bool.
    AXValue(const char* value) : storage_(std::string(value)) {}
    AXValue(bool value) : storage_(value) {}
    AXValue(double value) : storage_(value) {}
    // An int would otherwise be ambiguous between bool and double.
    AXValue(int value) : storage_(static_cast<double>(value)) {}
    AXValue(Point value) : storage_(value) {}
    AXValue(Size value) : storage_(value) {}
    AXValue(Rect value) : storage_(value) {}
    AXValue(AXElement value) : storage_(value) {}
    AXValue(std::vector<AXElement> value) : storage_(std::move(value)) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }

    // Exact-kind accessors: null when the value is of another kind.
    const std::string* text() const { return std::get_if<std::string>(&storage_); }
    const bool* boolean() const { return std::get_if<bool>(&storage_); }
    const double* number() const { return std::get_if<double>(&storage_); }
    const Point* point() const { return std::get_if<Point>(&storage_); }
    const Size* size() const { return std::get_if<Size>(&storage_); }
    const Rect* rect() const { return std::get_if<Rect>(&storage_); }
    const AXElement* element() const { return std::get_if<AXElement>(&storage_); }
    const std::vector<AXElement>* elements() const { return std::get_if<std::vector<AXElement>>(&storage_); }

    // Kinds are compared first: the text "1" differs from the number 1.
    friend bool operator==(const AXValue&, const AXValue&) = default;

private:
    std::variant<std::string, bool, double, Point, Size, Rect, AXElement, std::vector<AXElement>> storage_;
};

} // namespace platform

} // namespace corvane
