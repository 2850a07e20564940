#pragma once

#include <ostream>

namespace corvane {

// Plane geometry in points (64-bit floats), with the semantics of the platform's rectangle
// functions: a rectangle may have a negative size (its min and max edges are then swapped by
// `standardized()`), and the null rectangle stands for "no rectangle" (the result of
// intersecting rectangles that do not meet). The coordinate system is the caller's: these
// types know nothing of which way y points.

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point origin_, Size size_) : origin(origin_), size(size_) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    // The null rectangle: infinite origin, zero size.
    static Rect null();

    bool isNull() const;
    // Null, or without area (zero width or height).
    bool isEmpty() const;

    // Edges and centre of the standardized rectangle; infinite for the null rectangle.
    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    // Non-negative width and height (0 for the null rectangle).
    double width() const;
    double height() const;

    // The same rectangle with a non-negative size.
    Rect standardized() const;
    // The smallest rectangle with whole-number edges that contains this one: minimum edges
    // rounded down, maximum edges rounded up. The null rectangle stays null.
    Rect integral() const;
    // The common part of two rectangles; rectangles that only touch give a rectangle of zero
    // width or height; rectangles that do not meet, or a null operand, give the null rectangle.
    Rect intersection(const Rect& other) const;
    // Whether the intersection is not null.
    bool intersects(const Rect& other) const;
    // The smallest rectangle containing both (a null operand is ignored).
    Rect unionWith(const Rect& other) const;
    // Whether the point lies inside: the minimum edges count as inside, the maximum edges not.
    bool contains(Point point) const;
    // Whether the other rectangle lies wholly inside this one.
    bool contains(const Rect& other) const;
    Rect offsetBy(double dx, double dy) const;
    // Shrinks each side by dx (left and right) and dy (top and bottom); negative values grow it.
    // A result with negative size is the null rectangle.
    Rect insetBy(double dx, double dy) const;
    // Width times height; 0 for the null rectangle.
    double area() const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

std::ostream& operator<<(std::ostream& out, const Point& point);
std::ostream& operator<<(std::ostream& out, const Size& size);
std::ostream& operator<<(std::ostream& out, const Rect& rect);

} // namespace corvane
