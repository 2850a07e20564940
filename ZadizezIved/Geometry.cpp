/*
 * Rectangle arithmetic that copes with negative sizes and with a null rectangle, marked by an
 * infinite origin. The edge accessors sort out negative sizes, and the other operations build on
 * them rather than on the raw fields. intersection() and insetBy() return null when nothing is
 * left, and later operations test for it first, so infinities don't get into their sums.
 */
#include "ZadizezIved/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Smaller and larger of two values; NaN when either is NaN, so that a rectangle with a NaN
// coordinate never passes for a proper one.
double lower(double a, double b) {
    return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN() : std::min(a, b);
}

double upper(double a, double b) {
    return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN() : std::max(a, b);
}

} // namespace

Rect Rect::null() { return Rect(infinity, infinity, 0, 0); }

// One infinite coordinate of either sign is enough; NaN does not count as null.
bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

// A negative size is not empty, only a size of exactly zero.
bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

// With origin 50 and width -10, minX() is 40 and maxX() is 50.
double Rect::minX() const { return isNull() ? infinity : lower(origin.x, origin.x + size.width); }

double Rect::maxX() const { return isNull() ? infinity : upper(origin.x, origin.x + size.width); }

// Needs no sorting: 50 with width -10 gives 45, the middle either way.
double Rect::midX() const { return isNull() ? infinity : origin.x + size.width / 2; }

double Rect::minY() const { return isNull() ? infinity : lower(origin.y, origin.y + size.height); }

double Rect::maxY() const { return isNull() ? infinity : upper(origin.y, origin.y + size.height); }

double Rect::midY() const { return isNull() ? infinity : origin.y + size.height / 2; }

double Rect::width() const { return isNull() ? 0 : std::abs(size.width); }

double Rect::height() const { return isNull() ? 0 : std::abs(size.height); }

Rect Rect::standardized() const {
    if (isNull()) {
        return *this;
    }
    return Rect(minX(), minY(), width(), height());
}

// Rounds outwards, so the result covers the original: x = 1.2 with width 2.5 ends at 3.7 and
// becomes 1 to 4, width 3.
Rect Rect::integral() const {
    if (isNull()) {
        return *this;
    }
    double x = std::floor(minX());
    double y = std::floor(minY());
    return Rect(x, y, std::ceil(maxX()) - x, std::ceil(maxY()) - y);
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) {
        return null();
    }
    double x1 = upper(minX(), other.minX());
    double x2 = lower(maxX(), other.maxX());
    double y1 = upper(minY(), other.minY());
    double y2 = lower(maxY(), other.maxY());
    // Negated so that a NaN edge gives null too. Rectangles that only touch, such as 0 to 10 and
    // 10 to 20, pass with a width of 0, so intersects() is true for them.
    if (!(x1 <= x2) || !(y1 <= y2)) {
        return null();
    }
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

bool Rect::intersects(const Rect& other) const { return !intersection(other).isNull(); }

// Null adds nothing to a union, but an empty rectangle that isn't null still stretches it to its
// position.
Rect Rect::unionWith(const Rect& other) const {
    if (isNull()) {
        return other.standardized();
    }
    if (other.isNull()) {
        return standardized();
    }
    double x1 = std::min(minX(), other.minX());
    double y1 = std::min(minY(), other.minY());
    return Rect(x1, y1, std::max(maxX(), other.maxX()) - x1, std::max(maxY(), other.maxY()) - y1);
}

bool Rect::contains(Point point) const {
    // The upper edges are left out, so a point on the border of two adjoining rectangles belongs
    // to just one, and a rectangle of zero width or height holds no point.
    return !isNull() && point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

bool Rect::contains(const Rect& other) const {
    // Here all edges count, so a proper rectangle contains itself.
    return !isNull() && !other.isNull() && other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) {
        return *this;
    }
    Rect r = standardized();
    return Rect(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) {
        return *this;
    }
    Rect r = standardized();
    double w = r.size.width - 2 * dx;
    double h = r.size.height - 2 * dy;
    // Negative insets enlarge. A width of 10 inset by 5 leaves 0 and is kept; inset by 6 it would
    // be -2, which gives null.
    if (w < 0 || h < 0) {
        return null();
    }
    return Rect(r.origin.x + dx, r.origin.y + dy, w, h);
}

double Rect::area() const { return width() * height(); }

std::ostream& operator<<(std::ostream& out, const Point& point) {
    return out << "(" << point.x << ", " << point.y << ")";
}

std::ostream& operator<<(std::ostream& out, const Size& size) {
    return out << "(" << size.width << " x " << size.height << ")";
}

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    if (rect.isNull()) {
        return out << "(null)";
    }
    // Prints the fields as stored, so a negative size shows as such.
    return out << "(" << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << ", " << rect.size.height
               << ")";
}

} // namespace corvane
