/*
 * Draws permission banners as Qt widgets over banner models that live elsewhere and are held by
 * reference. The base class builds an empty content area and subscribes to the model; each
 * subclass fills that area in its constructor and then calls refresh() once to show the starting
 * state. From then on a model change runs refresh(), which copies the model's texts and visibility
 * into the labels. Clicks go the other way, straight to the model, and the click handlers touch no
 * widget. Show and hide events tell the model when its widget is on screen.
 */
#include "Quillmont/settings/qt/BannerWidgets.h"

#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/settings/PermissionBanners.h"
#include "Quillmont/settings/SettingsServices.h"
#include "Quillmont/settings/qt/FormPage.h"
#include "Quillmont/settings/qt/SettingsStyle.h"
#include "platform/Accessibility.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

using namespace settings_style;

namespace {

QLabel* symbolLabel(std::string_view symbol, const QColor& color, int side, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolIcons::tinted(symbol, color).pixmap(side, side));
    label->setFixedSize(side, side);
    return label;
}

QPushButton* prominentButton(const char* title, QWidget* parent) {
    auto* button = new QPushButton(text(title), parent);
    button->setDefault(true);
    return button;
}

} // namespace

// content_ must be declared before openFailure_, because the failure line is created as its child.
// The labels of the subclasses do not exist yet and refresh() is pure virtual here, so the first
// refresh is left to each subclass constructor.
BannerWidget::BannerWidget(WatchingBanner& banner, QWidget* parent)
    : QWidget(parent),
      banner_(banner),
      content_(new QWidget(this)),
      openFailure_(outcomeLine("OpenFailure", content_)) {
    auto* layout = new QVBoxLayout(this);
    // With no margins or spacing of its own, this layout shrinks to nothing once content_ is
    // hidden.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content_);
    connection_ = banner_.observe([this] { refresh(); });
}

void BannerWidget::showOpenFailure() { showMessage(*openFailure_, banner_.openFailure()); }

// showEvent() and hideEvent() mirror each other: the model is told after Qt has handled the show,
// and before Qt handles the hide.
void BannerWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    banner_.shown();
}

void BannerWidget::hideEvent(QHideEvent* event) {
    banner_.hidden();
    QWidget::hideEvent(event);
}

AccessibilityBannerWidget::AccessibilityBannerWidget(AccessibilityBanner& banner, QWidget* parent)
    : BannerWidget(banner, parent), banner_(banner) {
    setObjectName(QStringLiteral("AccessibilityBanner"));
    auto* row = new QHBoxLayout(content());
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    row->addWidget(symbolLabel("lock.shield", orange(), 26, content()), 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    title_ = plainLabel(banner_.title(), TextStyle::headline, content());
    lines->addWidget(title_);
    message_ = plainLabel(banner_.message(), TextStyle::callout, content());
    message_->setWordWrap(true);
    // It may name a command to type (turning on a desktop's extension): it can be copied.
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    makeSecondary(*message_);
    lines->addWidget(message_);
    // The line is already a child of content(), but it needs a place in this layout or it would
    // lie over the other labels.
    lines->addWidget(openFailureLine());
    row->addLayout(lines, 1);
    // The model is asked once, while the row is built. A later change in offersGrant() neither
    // adds nor removes the button, unlike the texts, which refresh() rereads.
    if (banner_.offersGrant()) {
        auto* grant = prominentButton(AccessibilityBanner::buttonTitle, content());
        connect(grant, &QPushButton::clicked, this, [this] { banner_.grantAccess(); });
        row->addWidget(grant, 0, Qt::AlignVCenter);
    }
    refresh();
}

AccessibilityBannerWidget* AccessibilityBannerWidget::forPage(const SettingsServices& services,
                                                              std::unique_ptr<AccessibilityBanner>& model,
                                                              QWidget* parent) {
    // The model is made first because the widget keeps a reference to it. Assigning here destroys
    // any banner the pointer held before, so no widget may still be using that one.
    model = std::make_unique<AccessibilityBanner>(services.scheduler, services.accessibility, services.workspace,
                                                  services.accessibility.isTrusted());
    return new AccessibilityBannerWidget(*model, parent);
}

void AccessibilityBannerWidget::refresh() {
    // What is missing may change while the banner shows (a desktop's extension turned on, then off).
    title_->setText(text(banner_.title()));
    message_->setText(text(banner_.message()));
    // The content is hidden, not this widget. Hiding the widget itself would trigger hideEvent()
    // and report the banner as hidden to its model, just when the model has to notice that it
    // should appear again.
    content()->setVisible(banner_.visible());
    showOpenFailure();
}

MacGestureBannerWidget::MacGestureBannerWidget(MacGestureBanner& banner, QWidget* parent)
    : BannerWidget(banner, parent), banner_(banner) {
    setObjectName(QStringLiteral("MacGestureBanner"));
    auto* row = new QHBoxLayout(content());
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(symbolLabel("exclamationmark.triangle.fill", yellow().darker(115), 26, content()), 0,
                   Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* title = plainLabel(MacGestureBanner::title, TextStyle::headline, content());
    title->setWordWrap(true);
    lines->addWidget(title);
    // The text starts empty; the refresh() at the end of this constructor fills it in.
    message_ = plainLabel("", TextStyle::callout, content());
    message_->setWordWrap(true);
    makeSecondary(*message_);
    lines->addWidget(message_);
    lines->addWidget(openFailureLine());
    row->addLayout(lines, 1);
    auto* open = new QPushButton(text(MacGestureBanner::openButtonTitle), content());
    open->setObjectName(QStringLiteral("OpenTrackpadSettings"));
    connect(open, &QPushButton::clicked, this, [this] { banner_.openTrackpadSettings(); });
    row->addWidget(open, 0, Qt::AlignVCenter);
    auto* turnOff = prominentButton(MacGestureBanner::turnOffButtonTitle, content());
    turnOff->setObjectName(QStringLiteral("TurnOff"));
    connect(turnOff, &QPushButton::clicked, this, [this] { banner_.turnOff(); });
    row->addWidget(turnOff, 0, Qt::AlignVCenter);
    refresh();
}

void MacGestureBannerWidget::refresh() {
    content()->setVisible(banner_.visible());
    message_->setText(text(banner_.message()));
    showOpenFailure();
}

// The tint is painted on the outer widget, behind the content. Since refresh() hides just the
// content, the visibility check keeps an empty banner from leaving a coloured strip if its layout
// still gives it some height.
void MacGestureBannerWidget::paintEvent(QPaintEvent*) {
    if (!banner_.visible()) return;
    QPainter painter(this);
    QColor background = yellow();
    background.setAlphaF(0.16f);
    painter.fillRect(rect(), background);
    // The divider along the bottom edge.
    painter.setPen(palette().color(QPalette::Mid));
    // QRect's bottom is the last row inside it, so in a banner 50 pixels high the divider is drawn
    // at y = 49 and is not clipped.
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

} // namespace corvane
