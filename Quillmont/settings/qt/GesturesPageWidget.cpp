#include "Quillmont/settings/qt/GesturesPageWidget.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/settings/ActionRow.h"
#include "Quillmont/settings/GestureCatalog.h"
#include "Quillmont/settings/GesturePage.h"
#include "Quillmont/settings/MacGestureSettings.h"
#include "Quillmont/settings/PermissionBanners.h"
#include "Quillmont/settings/StoreWatch.h"
#include "Quillmont/settings/qt/ActionRowWidget.h"
#include "Quillmont/settings/qt/BannerWidgets.h"
#include "Quillmont/settings/qt/FormSection.h"
#include "Quillmont/settings/qt/SettingsStyle.h"
#include "Quillmont/shell/qt/SymbolIcons.h"
#include "platform/Accessibility.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace corvane {

using namespace settings_style;

namespace {

// The note about macOS's own use of a finger count's gestures, with its link to the Trackpad
// settings.
QWidget* conflictNote(const std::string& note, platform::Workspace& workspace, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("SystemConflictNote"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* icon = new QLabel(box);
    icon->setPixmap(SymbolIcons::tinted("info.circle", blue()).pixmap(16, 16));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto* text = plainLabel(note, TextStyle::callout, box);
    text->setWordWrap(true);
    lines->addWidget(text);
    auto* link = new QPushButton(settings_style::text(MacGestureBanner::openButtonTitle), box);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    QPalette linkPalette = link->palette();
    linkPalette.setColor(QPalette::ButtonText, linkPalette.color(QPalette::Link));
    link->setPalette(linkPalette);
    QObject::connect(link, &QPushButton::clicked, box, [&workspace] { (void)workspace.openURL(trackpadSettingsURL); });
    lines->addWidget(link, 0, Qt::AlignLeft);
    row->addLayout(lines, 1);
    return box;
}

QLabel* explanation(const std::string& text, QWidget* parent) {
    auto* label = plainLabel(text, TextStyle::callout, parent);
    label->setWordWrap(true);
    makeSecondary(*label);
    return label;
}

} // namespace

GesturesPageWidget::GesturesPageWidget(const SettingsServices& services, std::int64_t fingers,
                                       std::optional<std::string> bundleID, QWidget* parent)
    : QScrollArea(parent), services_(services), fingers_(fingers), bundleID_(std::move(bundleID)) {
    setObjectName(QStringLiteral("GesturesPage"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(18);

    // The header.
    auto* header = new FormSection({}, content);
    auto* titles = new QWidget(header);
    auto* titleLines = new QVBoxLayout(titles);
    titleLines->setContentsMargins(0, 4, 0, 4);
    titleLines->setSpacing(6);
    titleLines->addWidget(plainLabel(GesturePageText::title(fingers_), TextStyle::title2, titles));
    auto* subtitle = plainLabel(GesturePageText::subtitle(bundleID_.has_value()), TextStyle::body, titles);
    subtitle->setWordWrap(true);
    makeSecondary(*subtitle);
    titleLines->addWidget(subtitle);
    header->addRow(titles);
    accessibilityBanner_ = std::make_unique<AccessibilityBanner>(services_.scheduler, services_.accessibility,
                                                                 services_.workspace,
                                                                 services_.accessibility.isTrusted());
    header->addRow(new AccessibilityBannerWidget(*accessibilityBanner_));
    configError_ = plainLabel("", TextStyle::body, header);
    configError_->setObjectName(QStringLiteral("ConfigError"));
    configError_->setWordWrap(true);
    QPalette errorPalette = configError_->palette();
    errorPalette.setColor(QPalette::WindowText, red());
    configError_->setPalette(errorPalette);
    header->addRow(configError_);
    if (auto note = GesturePageText::conflictNote(fingers_))
        header->addRow(conflictNote(*note, services_.workspace, header));
    column->addWidget(header);

    // The sections and their rows.
    for (const auto& section : gesturePageSections(fingers_, services_.store.edgeDetection())) {
        auto* form = new FormSection(section.header.value_or(""), content);
        if (section.kind == GesturePageSection::Kind::edges) {
            edgeSection_ = form;
            edgeToggle_ = new QCheckBox(text(GesturePageText::edgeToggle), form);
            edgeToggle_->setChecked(services_.store.edgeDetection());
            connect(edgeToggle_, &QCheckBox::toggled, this, [this](bool on) { services_.store.setEdgeDetection(on); });
            form->addRow(edgeToggle_);
            column->addWidget(form);
            continue;
        }
        if (section.explanation) form->addRow(explanation(*section.explanation, form));
        for (const Gesture& gesture : section.gestures) form->addRow(makeRow(gesture.name()));
        column->addWidget(form);
    }
    column->addStretch(1);
    setWidget(content);

    syncEdgeRows();
    storeChanged();
    connection_ = services_.storeWatch.observe([this] { storeChanged(); });
}

GesturesPageWidget::~GesturesPageWidget() = default;

ActionRowWidget* GesturesPageWidget::makeRow(const std::string& gesture) {
    auto parsed = Gesture::fromName(gesture);
    ActionRow::Services rowServices{services_.store, services_.workspace, services_.chooser, services_.macGestures};
    auto row = std::make_unique<ActionRow>(rowServices, assignmentKey(gesture, bundleID_),
                                           parsed ? parsed->shortTitle() : gesture,
                                           bundleID_ ? std::optional<std::string>(gesture) : std::nullopt);
    auto* widget = new ActionRowWidget(std::move(row), parsed, "");
    rows_[gesture] = widget;
    return widget;
}

ActionRowWidget* GesturesPageWidget::row(const std::string& gesture) const {
    auto found = rows_.find(gesture);
    return found == rows_.end() ? nullptr : found->second;
}

void GesturesPageWidget::syncEdgeRows() {
    const bool edges = services_.store.edgeDetection();
    if (edges == edgeRowsShown_) return;
    edgeRowsShown_ = edges;
    if (edgeToggle_->isChecked() != edges) {
        QSignalBlocker blocker(edgeToggle_);
        edgeToggle_->setChecked(edges);
    }
    const auto sections = gesturePageSections(fingers_, true);
    const auto& edgeSection = sections.back();
    if (edges) {
        edgeExplanation_ = explanation(*edgeSection.explanation, edgeSection_);
        edgeSection_->addRow(edgeExplanation_);
        for (const Gesture& gesture : edgeSection.gestures) edgeSection_->addRow(makeRow(gesture.name()));
    } else {
        delete edgeExplanation_;
        edgeExplanation_ = nullptr;
        for (const Gesture& gesture : edgeSection.gestures) {
            auto found = rows_.find(gesture.name());
            if (found == rows_.end()) continue;
            edgeSection_->removeRow(found->second);
            delete found->second;
            rows_.erase(found);
        }
    }
}

void GesturesPageWidget::storeChanged() {
    syncEdgeRows();
    const auto& error = services_.store.configError();
    configError_->setVisible(error.has_value());
    if (error) configError_->setText(QStringLiteral("\u26A0 ") + text(*error));
    for (auto& [name, widget] : rows_) widget->row().storeChanged();
}

} // namespace corvane

namespace corvane {

void GesturesPageWidget::reveal(const std::string& gesture) {
    services_.scheduler.post(lifetime_.guard([gesture](GesturesPageWidget& page) {
        if (ActionRowWidget* target = page.row(gesture)) {
            // A page made a moment ago may not be laid out yet.
            page.widget()->layout()->activate();
            QPoint top = target->mapTo(page.widget(), QPoint(0, 0));
            page.verticalScrollBar()->setValue(top.y() + target->height() / 2 - page.viewport()->height() / 2);
        }
        page.setHighlighted(gesture);
        // Each reveal clears the highlight 1.5 s after it, whatever is highlighted by then.
        page.services_.scheduler.after(1.5, page.lifetime_.guard(
                                                [](GesturesPageWidget& self) { self.setHighlighted(std::nullopt); }));
    }));
}

void GesturesPageWidget::setHighlighted(std::optional<std::string> gesture) {
    if (gesture == highlighted_) return;
    for (const auto* name : {&highlighted_, &gesture}) {
        if (!*name) continue;
        ActionRowWidget* target = row(**name);
        if (!target) continue;
        const bool on = name == &gesture;
        QColor tint = accent(*this);
        tint.setAlphaF(0.2f);
        QPalette palette = target->palette();
        palette.setColor(QPalette::Window, on ? tint : QColor(Qt::transparent));
        target->setPalette(palette);
        target->setAutoFillBackground(on);
    }
    highlighted_ = std::move(gesture);
}

} // namespace corvane
