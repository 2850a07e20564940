/*
 * Builds a panel of headed button rows from the sections in LayoutPanelContent. The constructor
 * does all the work: for each section it adds a heading and a row of buttons, gives each button a
 * copy of the pick callback, and finally sizes the panel to its layout. The clicks themselves are
 * handled by the buttons, which use the scheduler passed on to them, so the scheduler must outlive
 * the panel.
 */
#include "Quillmont/windows/qt/LayoutPanel.h"

#include "Quillmont/windows/interaction/LayoutPanelContent.h"
#include "Quillmont/windows/qt/IconButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Drops the fraction, since Qt's layouts and pixel sizes take whole numbers: 11.9 becomes 11.
int whole(double value) { return static_cast<int>(value); }

QLabel* sectionLabel(std::string_view title, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(LayoutPanelContent::heading(title)), parent);
    // Keeps QLabel from reading a heading that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(whole(LayoutPanelContent::headingFontSize));
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    // The secondary label colour: the text colour, dimmed.
    QPalette palette = label->palette();
    QColor secondary = palette.color(QPalette::WindowText);
    secondary.setAlphaF(0.55f);
    palette.setColor(QPalette::WindowText, secondary);
    label->setPalette(palette);
    return label;
}

} // namespace

LayoutPanel::LayoutPanel(Pick onPick, platform::Scheduler& scheduler, QWidget* parent, KeyComboStyle keyStyle)
    : QWidget(parent) {
    // Only a starting size; the last line of the constructor replaces it once the layout knows its
    // contents.
    resize(whole(LayoutPanelContent::initialWidth), 10);
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(whole(LayoutPanelContent::stackSpacing));
    stack->setContentsMargins(whole(LayoutPanelContent::sideInset), whole(LayoutPanelContent::topInset),
                              whole(LayoutPanelContent::sideInset), whole(LayoutPanelContent::bottomInset));
    bool first = true;
    for (const auto& section : LayoutPanelContent::sections()) {
        if (!first) {
            // The sections stand further apart than a label from its row.
            stack->addSpacing(whole(LayoutPanelContent::sectionSpacing - LayoutPanelContent::stackSpacing));
        }
        first = false;
        stack->addWidget(sectionLabel(section.title, this), 0, Qt::AlignLeft);
        auto* row = new QHBoxLayout();
        row->setSpacing(whole(LayoutPanelContent::buttonSpacing));
        for (LentoraAction action : section.actions) {
            // The panel is the button's Qt parent and deletes it, so the plain pointers in
            // buttons_ own nothing.
            auto* button = new IconButton(action, &scheduler, this, keyStyle);
            button->onPick = onPick;
            row->addWidget(button);
            buttons_.push_back(button);
        }
        // Takes up the spare width at the end, so a shorter row keeps its buttons together on the
        // left.
        row->addStretch(1);
        stack->addLayout(row);
    }
    resize(sizeHint());
}

// Returns the first button with this action, or null when no section offers it.
IconButton* LayoutPanel::button(LentoraAction action) const {
    for (IconButton* each : buttons_) {
        if (each->action() == action) return each;
    }
    return nullptr;
}

} // namespace corvane
