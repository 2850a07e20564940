#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

class QPainter;

namespace corvane {

// Symbol names the program uses (e.g. "hand.raised") to images of a free icon set shipped with
// the program. Main thread (needs a QGuiApplication).
class SymbolIcons {
public:
    // Every symbol name with an image.
    static std::vector<std::string_view> names();
    // The resource path of the symbol's image; none for a name without one.
    static std::optional<QString> resource(std::string_view symbol);
    // The symbol drawn in black on transparent at the usual icon sizes, as a mask the platform
    // may tint; a null icon for a name without an image.
    static QIcon icon(std::string_view symbol);
    // Draws the symbol filling `target` in one colour, sharp at the painter's scale. False (and
    // nothing drawn) for a name without an image.
    static bool paint(QPainter& painter, std::string_view symbol, const QRectF& target, const QColor& colour);
    // The symbol in a colour, for controls that show it as it is (made once per symbol and
    // colour).
    static QIcon tinted(std::string_view symbol, const QColor& colour);
};

} // namespace corvane
