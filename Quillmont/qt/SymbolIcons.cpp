/*
 * Maps symbol names to bundled SVG images and draws them as mask icons, in one colour through a
 * caller's painter, or as coloured icons. Drawing goes through resource() for the path and then
 * renderer() for the parsed image, and gives up when either has none. tinted() draws through
 * paint(), so both colour a symbol the same way. Two stores inside functions outlast the calls:
 * parsed images by symbol, and finished coloured icons by symbol and colour. Neither is locked, so
 * the calls belong on one thread.
 */
#include "Quillmont/qt/SymbolIcons.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace corvane {

namespace {

// Symbol name → image, from Lucide (ISC licence, resources/icons/lucide/LICENSE).
constexpr std::array<std::pair<std::string_view, std::string_view>, 65> table = {{
    {"app.badge", ":/resources/icons/lucide/app-window.svg"},
    {"arrow.clockwise", ":/resources/icons/lucide/rotate-cw.svg"},
    {"arrow.counterclockwise", ":/resources/icons/lucide/rotate-ccw.svg"},
    {"arrow.down", ":/resources/icons/lucide/arrow-down.svg"},
    {"arrow.down.right.and.arrow.up.left", ":/resources/icons/lucide/minimize-2.svg"},
    {"arrow.left", ":/resources/icons/lucide/arrow-left.svg"},
    {"arrow.left.to.line", ":/resources/icons/lucide/arrow-left-to-line.svg"},
    {"arrow.right", ":/resources/icons/lucide/arrow-right.svg"},
    {"arrow.right.to.line", ":/resources/icons/lucide/arrow-right-to-line.svg"},
    {"arrow.up", ":/resources/icons/lucide/arrow-up.svg"},
    {"arrow.up.and.down.and.arrow.left.and.right", ":/resources/icons/lucide/move.svg"},
    {"arrow.up.arrow.down", ":/resources/icons/lucide/arrow-down-up.svg"},
    {"arrow.up.left.and.arrow.down.right", ":/resources/icons/lucide/maximize-2.svg"},
    {"arrow.uturn.backward", ":/resources/icons/lucide/undo-2.svg"},
    {"bell", ":/resources/icons/lucide/bell.svg"},
    {"bell.badge", ":/resources/icons/lucide/bell-dot.svg"},
    {"bolt.fill", ":/resources/icons/lucide/zap.svg"},
    {"checkmark.circle.fill", ":/resources/icons/lucide/circle-check.svg"},
    {"chevron.backward", ":/resources/icons/lucide/chevron-left.svg"},
    {"chevron.forward", ":/resources/icons/lucide/chevron-right.svg"},
    {"chevron.right", ":/resources/icons/lucide/chevron-right.svg"},
    {"circle.dashed", ":/resources/icons/lucide/circle-dashed.svg"},
    {"circle.slash", ":/resources/icons/lucide/ban.svg"},
    {"command", ":/resources/icons/lucide/command.svg"},
    {"desktopcomputer", ":/resources/icons/lucide/monitor.svg"},
    {"ellipsis.circle", ":/resources/icons/lucide/circle-ellipsis.svg"},
    {"escape", ":/resources/icons/lucide/log-out.svg"},
    {"exclamationmark.triangle", ":/resources/icons/lucide/triangle-alert.svg"},
    {"exclamationmark.triangle.fill", ":/resources/icons/lucide/triangle-alert.svg"},
    {"eye.slash", ":/resources/icons/lucide/eye-off.svg"},
    {"folder", ":/resources/icons/lucide/folder.svg"},
    {"gearshape", ":/resources/icons/lucide/settings.svg"},
    {"globe", ":/resources/icons/lucide/globe.svg"},
    {"hand.point.up.left", ":/resources/icons/lucide/hand-grab.svg"},
    {"hand.raised", ":/resources/icons/lucide/hand.svg"},
    {"hand.raised.fingers.spread", ":/resources/icons/lucide/hand.svg"},
    {"hand.tap", ":/resources/icons/lucide/pointer.svg"},
    {"hand.tap.fill", ":/resources/icons/lucide/fingerprint.svg"},
    {"info.circle", ":/resources/icons/lucide/info.svg"},
    {"lock", ":/resources/icons/lucide/lock.svg"},
    {"lock.shield", ":/resources/icons/lucide/shield-lock.svg"},
    {"macwindow", ":/resources/icons/lucide/app-window-mac.svg"},
    {"macwindow.on.rectangle", ":/resources/icons/lucide/app-window-mac.svg"},
    {"magnifyingglass", ":/resources/icons/lucide/search.svg"},
    {"mic", ":/resources/icons/lucide/mic.svg"},
    {"minus.circle", ":/resources/icons/lucide/circle-minus.svg"},
    {"minus.rectangle", ":/resources/icons/lucide/square-minus.svg"},
    {"moon.zzz", ":/resources/icons/lucide/moon.svg"},
    {"pin.fill", ":/resources/icons/lucide/pin-fill.svg"},
    {"power", ":/resources/icons/lucide/power.svg"},
    {"rectangle.3.group", ":/resources/icons/lucide/layout-dashboard.svg"},
    {"rectangle.leadinghalf.filled", ":/resources/icons/lucide/panel-left.svg"},
    {"rectangle.on.rectangle", ":/resources/icons/lucide/copy.svg"},
    {"rectangle.split.2x2", ":/resources/icons/lucide/layout-grid.svg"},
    {"rectangle.trailinghalf.filled", ":/resources/icons/lucide/panel-right.svg"},
    {"repeat", ":/resources/icons/lucide/repeat.svg"},
    {"snowflake", ":/resources/icons/lucide/snowflake.svg"},
    {"square.grid.2x2", ":/resources/icons/lucide/grid-2x2.svg"},
    {"square.grid.3x3", ":/resources/icons/lucide/grid-3x3.svg"},
    {"terminal", ":/resources/icons/lucide/terminal.svg"},
    {"trackpad", ":/resources/icons/lucide/touchpad.svg"},
    {"waveform", ":/resources/icons/lucide/audio-waveform.svg"},
    {"waveform.circle", ":/resources/icons/lucide/audio-lines.svg"},
    {"xmark.circle", ":/resources/icons/lucide/circle-x.svg"},
    {"xmark.rectangle", ":/resources/icons/lucide/square-x.svg"},
}};

// Symbols whose name asks for a filled shape drawn from an outline whose path is closed.
bool filled(std::string_view symbol) { return symbol == "bolt.fill"; }

// Parsed images, kept for the life of the program: overlays repaint their symbols many times a
// second.
QSvgRenderer* renderer(std::string_view symbol, const QString& path) {
    // Keyed by symbol and not by path, because filled() changes the data for a symbol: two symbols
    // may share a file and still differ. The transparent comparator lets find() take the view
    // without building a string.
    static std::map<std::string, std::unique_ptr<QSvgRenderer>, std::less<>> cache;
    auto found = cache.find(symbol);
    if (found == cache.end()) {
        auto svg = std::make_unique<QSvgRenderer>();
        QFile file(path);
        // A file that does not open leaves the renderer empty. It is stored all the same, so later
        // calls answer null without trying the file again.
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray data = file.readAll();
            // Every fill="none" in the text is replaced, which must happen before load(), since
            // the renderer parses the data there.
            if (filled(symbol)) data.replace("fill=\"none\"", "fill=\"black\"");
            svg->load(data);
        }
        found = cache.emplace(std::string(symbol), std::move(svg)).first;
    }
    // The cache keeps ownership. Entries are not removed and the renderers sit behind unique_ptr,
    // so the pointer stays good while other symbols are added.
    return found->second->isValid() ? found->second.get() : nullptr;
}

} // namespace

std::vector<std::string_view> SymbolIcons::names() {
    std::vector<std::string_view> result;
    // The views point into the constant table, so they stay valid after the vector is gone.
    for (const auto& [name, path] : table) result.push_back(name);
    return result;
}

std::optional<QString> SymbolIcons::resource(std::string_view symbol) {
    for (const auto& [name, path] : table) {
        // Names must match exactly, case included. The scan is linear over 65 rows and runs for
        // every lookup, also for symbols already parsed.
        if (name == symbol) return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    }
    return std::nullopt;
}

QIcon SymbolIcons::icon(std::string_view symbol) {
    auto path = resource(symbol);
    if (!path) return {};
    QSvgRenderer* svg = renderer(symbol, *path);
    if (!svg) return {};
    QIcon icon;
    // One pixmap for each size lets QIcon choose a near one instead of stretching a single
    // drawing.
    for (int size : {16, 22, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        svg->render(&painter);
        // The painter has to let go of the pixmap before the icon takes it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    icon.setIsMask(true);
    return icon;
}

bool SymbolIcons::paint(QPainter& painter, std::string_view symbol, const QRectF& target, const QColor& colour) {
    auto path = resource(symbol);
    // An empty target, one with a width or height of zero or less, counts as nothing drawn and
    // gives false like an unknown name.
    if (!path || target.isEmpty()) return false;
    QSvgRenderer* svg = renderer(symbol, *path);
    if (!svg) return false;
    // Rendered at the pixel size it will cover, then coloured through its own alpha.
    qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform& transform = painter.worldTransform();
    // The determinant is the factor by which the transform scales areas, so its root is the factor
    // for lengths, rotation included. A painter scaled by 2 on a display of ratio 2 gives 2 × √4 =
    // 4, and a target 16 wide is rendered 64 pixels wide. A shrinking transform counts as 1, so
    // the image is not rendered below the device's own resolution.
    qreal scale = ratio * std::max<qreal>(1.0, std::sqrt(std::abs(transform.determinant())));
    // Rounded up and held to at least one pixel, so that a sliver of a target still yields a valid
    // image.
    QSize pixels(std::max(1, static_cast<int>(std::ceil(target.width() * scale))),
                 std::max(1, static_cast<int>(std::ceil(target.height() * scale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is drawn below.
        QPainter imagePainter(&image);
        imagePainter.setRenderHint(QPainter::Antialiasing);
        svg->render(&imagePainter);
        // SourceIn keeps the colour only in proportion to the alpha already in the image. The
        // symbol's own colours vanish, its soft edges stay, and a translucent colour makes the
        // whole symbol translucent.
        imagePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        imagePainter.fillRect(image.rect(), colour);
    }
    // The render hint set next is the caller's state, so it is put back after drawing.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is scaled back from its pixel size to the target's logical size, which under the
    // painter's transform lands close to one image pixel per device pixel.
    painter.drawImage(target, image);
    painter.restore();
    return true;
}

// Looks the finished icon up by symbol and colour and draws it through paint() at four sizes if it
// is new. The table of icons is allocated once and not destroyed, so its pixmaps are not released
// after the QGuiApplication has gone.
QIcon SymbolIcons::tinted(std::string_view symbol, const QColor& colour) {
    if (!resource(symbol)) return {};
    // Pickers show the same symbols many times over; each look is drawn once.
    static auto& icons = *new QHash<QString, QIcon>();
    // The colour is written with its alpha, so an opaque and a translucent red stay apart: opaque
    // red on "bell" gives "bell|#ffff0000".
    const QString key = QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size())) + QLatin1Char('|') +
                        colour.name(QColor::HexArgb);
    if (auto found = icons.constFind(key); found != icons.constEnd()) return *found;
    QIcon icon;
    for (int size : {16, 22, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, symbol, QRectF(0, 0, size, size), colour);
        // Ended first, as in icon(), so that the finished pixmap is what the icon receives.
        painter.end();
        icon.addPixmap(pixmap);
    }
    icons.insert(key, icon);
    return icon;
}

} // namespace corvane
