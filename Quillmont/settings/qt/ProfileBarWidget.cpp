/*
 * Lets the user pick the profile being edited and run commands on it, in a bar that folds into two
 * rows when narrow. User actions go to the window model or to bar_; notices from the model and the
 * store lead to refresh, which updates the picker, the buttons and the message. options_ mirrors
 * the picker item for item, so an index in one is valid in the other. placeCommands moves the
 * command buttons between the rows, after a resize and during a refresh.
 */
#include "Quillmont/settings/qt/ProfileBarWidget.h"

#include "Quillmont/settings/SettingsWindowModel.h"
#include "Quillmont/settings/StoreWatch.h"
#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

using namespace settings_style;

namespace {

QPushButton* barButton(const char* title, const char* help, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text(title), parent);
    button->setObjectName(QString::fromLatin1(name));
    // A null help text leaves the button without a tooltip, as for the add button.
    if (help) button->setToolTip(text(help));
    return button;
}

} // namespace

ProfileBarWidget::ProfileBarWidget(SettingsWindowModel& model, const SettingsServices& services, QWidget* parent)
    : QWidget(parent), model_(model), bar_(model, {services.store, services.workspace, services.chooser}) {
    setObjectName(QStringLiteral("ProfileBar"));
    // As tall as its rows, never taller: the page below takes the window's height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    row_ = new QHBoxLayout;
    row_->setContentsMargins(barMargin, 12, barMargin, 12);
    row_->setSpacing(barSpacing);
    title_ = plainLabel(ProfileBar::pickerTitle, TextStyle::body, this);
    row_->addWidget(title_);
    picker_ = new QComboBox(this);
    picker_->setObjectName(QStringLiteral("ProfilePicker"));
    // As wide as "Default for All Apps" whatever the applications are called (a long name is cut
    // with "…", its tooltip whole), and it gives way a little before the commands move down.
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker_->setMinimumContentsLength(16);
    picker_->setMinimumWidth(pickerMinimumWidth);
    row_->addWidget(picker_);
    add_ = barButton(ProfileBar::addTitle, nullptr, "AddApp", this);
    row_->addWidget(add_);
    row_->addStretch(1);
    // The three commands share one widget so that placeCommands can measure and move them
    // together.
    commands_ = new QWidget(this);
    auto* commandRow = new QHBoxLayout(commands_);
    commandRow->setContentsMargins(0, 0, 0, 0);
    commandRow->setSpacing(barSpacing);
    useGlobal_ = barButton(ProfileBar::useGlobalTitle, ProfileBar::useGlobalHelp, "UseGlobalActions", commands_);
    commandRow->addWidget(useGlobal_);
    copy_ = barButton(ProfileBar::copyTitle, ProfileBar::copyHelp, "Copy", commands_);
    commandRow->addWidget(copy_);
    paste_ = barButton(ProfileBar::pasteTitle, ProfileBar::pasteHelp, "Paste", commands_);
    commandRow->addWidget(paste_);
    row_->addWidget(commands_);
    column->addLayout(row_);
    // Where the commands go when the bar is too narrow for one row: right-aligned below it.
    wrappedRow_ = new QHBoxLayout;
    wrappedRow_->setContentsMargins(barMargin, 0, barMargin, 0);
    wrappedRow_->addStretch(1);
    column->addLayout(wrappedRow_);

    message_ = plainLabel("", TextStyle::caption, this);
    message_->setObjectName(QStringLiteral("ProfileMessage"));
    message_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    message_->setContentsMargins(16, 0, 16, 10);
    makeSecondary(*message_);
    column->addWidget(message_);

    column->addWidget(divider(QFrame::HLine, this));

    // activated fires for the user's choice only, not for an index set by refresh, so a selection
    // does not loop back into the model. The range check keeps an index of -1, meaning no item,
    // from reaching options_.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(options_.size()))
            model_.setProfile(options_[static_cast<std::size_t>(index)].profile);
    });
    connect(add_, &QPushButton::clicked, this, [this] { bar_.addProfile(); });
    connect(useGlobal_, &QPushButton::clicked, this, [this] {
        if (model_.profile()) bar_.useGlobalActions(*model_.profile());
    });
    connect(copy_, &QPushButton::clicked, this, [this] { bar_.copyProfile(); });
    connect(paste_, &QPushButton::clicked, this, [this] { bar_.pasteProfile(); });

    modelConnection_ = model_.observe([this](SettingsWindowModel::Change change) {
        using Change = SettingsWindowModel::Change;
        if (change == Change::profile || change == Change::chosenApps || change == Change::copied ||
            change == Change::profileMessage) {
            refresh();
        }
    });
    storeConnection_ = services.storeWatch.observe([this] { refresh(); });
    refresh();
}

ProfileBarWidget::~ProfileBarWidget() {
    modelConnection_.disconnect();
    storeConnection_.disconnect();
}

int ProfileBarWidget::pickerRowWidth() const {
    // The picker counts with its minimum width, not its present one, so the result does not depend
    // on how wide the bar is now.
    return 2 * barMargin + title_->sizeHint().width() + barSpacing + pickerMinimumWidth + barSpacing +
           add_->sizeHint().width();
}

QSize ProfileBarWidget::minimumSizeHint() const {
    // As narrow as the picker's row alone, with the commands in a row of their own.
    QSize size = QWidget::minimumSizeHint();
    // The wider of the two rows decides. The base hint would count the commands beside the picker
    // while they stand there, and a parent layout would then not let the bar become narrow enough
    // to wrap.
    size.setWidth(std::max(pickerRowWidth(), 2 * barMargin + commands_->sizeHint().width()));
    return size;
}

void ProfileBarWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCommands();
}

void ProfileBarWidget::placeCommands() {
    // If the picker's row needs 400, the spacing is 8 and the commands need 250, the limit is 658:
    // at 657 the commands go below, at 658 they stay beside the picker.
    const bool wrap = width() < pickerRowWidth() + barSpacing + commands_->sizeHint().width();
    // Leaving early when nothing changes also ends the cycle in which updateGeometry leads to a
    // resize and the resize leads back here.
    if (wrap == wrapped_) return;
    wrapped_ = wrap;
    row_->removeWidget(commands_);
    wrappedRow_->removeWidget(commands_);
    (wrap ? wrappedRow_ : row_)->addWidget(commands_);
    // Empty, the second row takes no room.
    wrappedRow_->setContentsMargins(barMargin, 0, barMargin, wrap ? 12 : 0);
    // The page below moves with the bar's new height.
    updateGeometry();
}

void ProfileBarWidget::refresh() {
    auto options = bar_.options();
    const auto& profile = model_.profile();
    // A selected profile whose entries went away behind the bar's back stays selected and listed.
    if (std::none_of(options.begin(), options.end(), [&](const auto& option) { return option.profile == profile; }))
        options.push_back({profile, bar_.profileName(*profile)});
    // Refilled only on a real change, since clearing the list would disturb a picker the user has
    // open.
    if (options != options_) {
        options_ = std::move(options);
        QSignalBlocker blocker(picker_);
        picker_->clear();
        for (const auto& option : options_) picker_->addItem(text(option.label));
    }
    // Runs even when the list is unchanged, since the profile can change alone, and after a
    // refill, which leaves the first item current. With the selected profile at position 2 of
    // options_, the picker is set to index 2.
    for (std::size_t i = 0; i < options_.size(); ++i) {
        if (options_[i].profile == profile && picker_->currentIndex() != static_cast<int>(i)) {
            QSignalBlocker blocker(picker_);
            picker_->setCurrentIndex(static_cast<int>(i));
        }
    }
    picker_->setToolTip(picker_->currentText());
    useGlobal_->setVisible(bar_.showsUseGlobalActions());
    // Follows the change of visibility, because a hidden button does not count in the size hint of
    // the commands, and precedes placeCommands, which measures with that hint.
    commands_->adjustSize();
    updateGeometry();
    placeCommands();
    useGlobal_->setEnabled(bar_.canUseGlobalActions());
    copy_->setEnabled(bar_.canCopy());
    paste_->setEnabled(bar_.canPaste());
    const auto& message = model_.profileMessage();
    message_->setVisible(message.has_value());
    message_->setText(text(message.value_or("")));
}

} // namespace corvane
