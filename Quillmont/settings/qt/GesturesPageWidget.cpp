/*
 * Builds the page of gesture rows for one number of fingers, either for all apps or for the app in
 * bundleID_. Each row is kept in rows_ under its gesture's name, and lookup, highlighting,
 * scrolling and store updates go through that map. A store change runs storeChanged(), which
 * updates the toggle, adds or removes the edge rows and then passes the change to each row. A
 * request to reveal a gesture goes to reveal_, which calls back to scroll and to highlight.
 */
#include "Quillmont/settings/qt/GesturesPageWidget.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/settings/ActionRow.h"
#include "Quillmont/settings/GestureCatalog.h"
#include "Quillmont/settings/GesturePage.h"
#include "Quillmont/settings/PermissionBanners.h"
#include "Quillmont/settings/StoreWatch.h"
#include "Quillmont/settings/qt/ActionRowWidget.h"
#include "Quillmont/settings/qt/BannerWidgets.h"
#include "Quillmont/settings/qt/FormSection.h"
#include "Quillmont/settings/qt/SettingsStyle.h"
#include "Quillmont/settings/qt/SystemConflictNoteWidget.h"
#include "platform/Accessibility.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

using namespace settings_style;

namespace {

QLabel* explanation(const std::string& text, QWidget* parent) {
    auto* label = plainLabel(text, TextStyle::callout, parent);
    label->setWordWrap(true);
    makeSecondary(*label);
    return label;
}

} // namespace

GesturesPageWidget::GesturesPageWidget(const SettingsServices& services, std::int64_t fingers,
                                       std::optional<std::string> bundleID, QWidget* parent)
    : FormPage(parent),
      services_(services),
      fingers_(fingers),
      bundleID_(std::move(bundleID)),
      reveal_(services.scheduler) {
    setObjectName(QStringLiteral("GesturesPage"));
    // The header.
    FormSection* header = addSection();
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
    header->addRow(AccessibilityBannerWidget::forPage(services_, accessibilityBanner_));
    configError_ = settings_style::configErrorLine(header, &configErrorText_);
    header->addRow(configError_);
    // The text is asked for only to learn whether there is any; the widget works out its own from
    // the same finger count. Without a conflict the header gets no row for it.
    if (GesturePageText::conflictNote(fingers_, services_.desktop())) {
        conflictNote_ = new SystemConflictNoteWidget(fingers_, services_.workspace, header);
        header->addRow(conflictNote_);
    }

    // The sections and their rows.
    for (const auto& section : gesturePageSections(fingers_, services_.store.edgeDetection(), services_.desktop())) {
        FormSection* form = addSection(section.header.value_or(""));
        sections_[section.kind] = form;
        // Only the toggle is added here, even if edge detection is already on. The explanation and
        // the rows come from syncEdgeRows(), so that start-up and later switching share one path
        // and no row is made twice.
        if (section.kind == GesturePageSection::Kind::edges) {
            edgeSection_ = form;
            edgeToggle_ = new QCheckBox(text(GesturePageText::edgeToggle), form);
            Store& store = services_.store;
            binder_.bind(
                *edgeToggle_, [&store] { return store.edgeDetection(); },
                [&store](bool on) { store.setEdgeDetection(on); });
            form->addRow(edgeToggle_);
            continue;
        }
        if (section.explanation) form->addRow(explanation(*section.explanation, form));
        for (const Gesture& gesture : section.gestures) form->addRow(makeRow(gesture.name()));
    }

    // Has to follow the loop, which sets edgeSection_. The observers are connected after this,
    // once all rows exist.
    syncEdgeRows();
    storeChanged();
    connection_ = services_.storeWatch.observe([this] { storeChanged(); });
    scrollConnection_ = reveal_.observeScroll([this](const std::string& gesture) { scrollToMiddle(gesture); });
    highlightConnection_ = reveal_.observe([this] {
        // Goes over every row rather than just the new one, so the row highlighted before is
        // cleared in the same pass.
        for (auto& [name, widget] : rows_) widget->setHighlighted(reveal_.highlighted() == name);
    });
}

GesturesPageWidget::~GesturesPageWidget() = default;

// Makes the row and records it in rows_, but leaves it without a parent; the caller must add it to
// a section, which then owns it. A name that does not parse still gets a row, titled with the raw
// name. The assignment key combines the gesture with bundleID_, so the same gesture has separate
// keys on an app's page and on the general one.
ActionRowWidget* GesturesPageWidget::makeRow(const std::string& gesture) {
    auto parsed = Gesture::fromName(gesture);
    ActionRow::Services rowServices{services_.store,     services_.workspace,   services_.chooser,
                                    services_.recorders, services_.macGestures, services_.system.sound,
                                    services_.desktop()};
    auto row = std::make_unique<ActionRow>(rowServices, assignmentKey(gesture, bundleID_),
                                           parsed ? parsed->shortTitle() : gesture,
                                           bundleID_ ? std::optional<std::string>(gesture) : std::nullopt);
    auto* widget = new ActionRowWidget(std::move(row), parsed, "");
    // A row made after a reveal, such as an edge row just switched on, has missed the
    // notification, so it takes its highlight from the current state.
    widget->setHighlighted(reveal_.highlighted() == gesture);
    rows_[gesture] = widget;
    return widget;
}

ActionRowWidget* GesturesPageWidget::row(const std::string& gesture) const {
    auto found = rows_.find(gesture);
    return found == rows_.end() ? nullptr : found->second;
}

// Counts the rows whose parent is the section's card, so no separate tally has to be kept when
// edge rows come and go. A kind that is not on this page gives 0.
std::size_t GesturesPageWidget::rowCount(GesturePageSection::Kind kind) const {
    auto section = sections_.find(kind);
    if (section == sections_.end()) return 0;
    return static_cast<std::size_t>(std::count_if(rows_.begin(), rows_.end(), [&](const auto& entry) {
        return entry.second->parentWidget() == section->second->card();
    }));
}

void GesturesPageWidget::reveal(std::optional<std::string> gesture) { reveal_.reveal(std::move(gesture)); }

// A gesture without a row here, such as an edge gesture while edge detection is off, is ignored.
void GesturesPageWidget::scrollToMiddle(const std::string& gesture) {
    ActionRowWidget* target = row(gesture);
    if (!target) return;
    // Lay out what is pending first (a page just made, edge rows just added), so the row's
    // place and the scroll range are current.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Measured in the scrolled content, not the viewport, so the result does not depend on the
    // current scroll position.
    const int middle = target->mapTo(widget(), QPoint(0, target->height() / 2)).y();
    // With the row's middle at 900 and a viewport 600 high, this scrolls to 600. A middle at 100
    // gives -200, which the scroll bar clamps to its minimum, so rows near either end are shown
    // without being centred.
    verticalScrollBar()->setValue(middle - viewport()->height() / 2);
}

void GesturesPageWidget::syncEdgeRows() {
    const bool edges = services_.store.edgeDetection();
    // Runs on every store change, so without this check the rows would be added again each time.
    if (edges == edgeRowsShown_) return;
    edgeRowsShown_ = edges;
    // Passes true whatever the setting, because the edge gestures are needed for removal too, when
    // detection is already off. Taking the last entry relies on the edges section coming last and
    // having an explanation.
    const auto sections = gesturePageSections(fingers_, true, services_.desktop());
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
            // The row leaves the card before it is deleted, and its map entry goes with it:
            // storeChanged() walks rows_ right after this and would otherwise reach a deleted
            // widget.
            edgeSection_->removeRow(found->second);
            delete found->second;
            rows_.erase(found);
        }
    }
}

// The edge rows are synchronised before the final loop, so that rows just added hear of the change
// too and removed ones are no longer visited.
void GesturesPageWidget::storeChanged() {
    binder_.refresh();
    syncEdgeRows();
    const auto& error = services_.store.configError();
    configError_->setVisible(error.has_value());
    if (error && configErrorText_->text() != text(*error)) configErrorText_->setText(text(*error));
    for (auto& [name, widget] : rows_) widget->row().storeChanged();
}

} // namespace corvane
