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
    if (help) button->setToolTip(text(help));
    return button;
}

} // namespace

ProfileBarWidget::ProfileBarWidget(SettingsWindowModel& model, const SettingsServices& services, QWidget* parent)
    : QWidget(parent), model_(model), bar_(model, {services.store, services.workspace, services.chooser}) {
    setObjectName(QStringLiteral("ProfileBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    row->addWidget(plainLabel(ProfileBar::pickerTitle, TextStyle::body, this));
    picker_ = new QComboBox(this);
    picker_->setObjectName(QStringLiteral("ProfilePicker"));
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker_->setMinimumContentsLength(16);
    row->addWidget(picker_);
    add_ = barButton(ProfileBar::addTitle, nullptr, "AddApp", this);
    row->addWidget(add_);
    row->addStretch(1);
    useGlobal_ = barButton(ProfileBar::useGlobalTitle, ProfileBar::useGlobalHelp, "UseGlobalActions", this);
    row->addWidget(useGlobal_);
    copy_ = barButton(ProfileBar::copyTitle, ProfileBar::copyHelp, "Copy", this);
    row->addWidget(copy_);
    paste_ = barButton(ProfileBar::pasteTitle, ProfileBar::pasteHelp, "Paste", this);
    row->addWidget(paste_);
    column->addLayout(row);

    message_ = plainLabel("", TextStyle::caption, this);
    message_->setObjectName(QStringLiteral("ProfileMessage"));
    message_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    message_->setContentsMargins(16, 0, 16, 10);
    makeSecondary(*message_);
    column->addWidget(message_);

    column->addWidget(divider(QFrame::HLine, this));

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

void ProfileBarWidget::refresh() {
    auto options = bar_.options();
    const auto& profile = model_.profile();
    // A selected profile whose entries went away behind the bar's back stays selected and listed.
    if (std::none_of(options.begin(), options.end(), [&](const auto& option) { return option.profile == profile; }))
        options.push_back({profile, bar_.profileName(*profile)});
    if (options != options_) {
        options_ = std::move(options);
        QSignalBlocker blocker(picker_);
        picker_->clear();
        for (const auto& option : options_) picker_->addItem(text(option.label));
    }
    for (std::size_t i = 0; i < options_.size(); ++i) {
        if (options_[i].profile == profile && picker_->currentIndex() != static_cast<int>(i)) {
            QSignalBlocker blocker(picker_);
            picker_->setCurrentIndex(static_cast<int>(i));
        }
    }
    useGlobal_->setVisible(bar_.showsUseGlobalActions());
    useGlobal_->setEnabled(bar_.canUseGlobalActions());
    copy_->setEnabled(bar_.canCopy());
    paste_->setEnabled(bar_.canPaste());
    const auto& message = model_.profileMessage();
    message_->setVisible(message.has_value());
    message_->setText(text(message.value_or("")));
}

} // namespace corvane
