/*
 * Maps symbol names to bundled SVG images and renders them into icons. icon() looks the path up
 * through resource(), then draws the image at several sizes; an unknown name or an unreadable
 * image gives a null icon.
 */
#include "Quillmont/shell/qt/SymbolIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>
#include <utility>

namespace corvane {

namespace {

// Symbol name → image, from Lucide (ISC licence, resources/icons/lucide/LICENSE).
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> table = {{
    {"hand.raised", ":/resources/icons/lucide/hand.svg"},
    {"pin.fill", ":/resources/icons/lucide/pin-fill.svg"},
}};

}  // namespace

std::vector<std::string_view> SymbolIcons::names() {
    std::vector<std::string_view> result;
    for (const auto& [name, path] : table) result.push_back(name);
    return result;
}

std::optional<QString> SymbolIcons::resource(std::string_view symbol) {
    for (const auto& [name, path] : table) {
        if (name == symbol) return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    }
    return std::nullopt;
}

QIcon SymbolIcons::icon(std::string_view symbol) {
    auto path = resource(symbol);
    if (!path) return {};
    QSvgRenderer renderer(*path);
    if (!renderer.isValid()) return {};
    QIcon icon;
    // Each size is rendered from the vector image itself, so small icons are not scaled down from
    // a large bitmap.
    for (int size : {16, 22, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // Painting ends before the icon takes its shared copy of the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    // As a mask, the icon contributes its shape and the platform may choose the colour.
    icon.setIsMask(true);
    return icon;
}

} // namespace corvane
