#include "Quillmont/settings/qt/GeneralPageWidget.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/settings/StoreWatch.h"
#include "Quillmont/settings/qt/FormPage.h"
#include "Quillmont/settings/qt/FormSection.h"
#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <utility>

namespace corvane {

using namespace settings_style;
using Text = GeneralPageText;
using Section = GeneralPage::Section;

namespace {

// A row with its name on the leading side and its value on the trailing side.
QWidget* labeledRow(std::string_view name, QWidget* value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(plainLabel(name, TextStyle::body, row));
    layout->addStretch(1);
    value->setParent(row);
    layout->addWidget(value, 0, Qt::AlignVCenter);
    return row;
}

// A callout line in the secondary colour, or in the text colour.
QLabel* callout(std::string_view value, QWidget* parent, bool secondaryColour = true) {
    auto* label = plainLabel(value, TextStyle::callout, parent);
    label->setWordWrap(true);
    if (secondaryColour) makeSecondary(*label);
    return label;
}

// A toggle that hands each change by the user (or by clicking) to `changed`.
QCheckBox* toggle(std::string_view title, const char* objectName, QWidget* parent,
                  std::function<void(bool)> changed = nullptr) {
    auto* box = new QCheckBox(text(title), parent);
    box->setObjectName(QString::fromLatin1(objectName));
    if (changed) QObject::connect(box, &QCheckBox::toggled, box, std::move(changed));
    return box;
}

QPushButton* button(std::string_view title, const char* objectName, QWidget* parent,
                    std::function<void()> pressed = nullptr) {
    auto* pushButton = new QPushButton(text(title), parent);
    pushButton->setObjectName(QString::fromLatin1(objectName));
    if (pressed) QObject::connect(pushButton, &QPushButton::clicked, pushButton, [pressed] { pressed(); });
    return pushButton;
}

// The widget at its natural width on the leading side of a row of its own, as a form places a
// lone button.
QWidget* leading(QWidget* widget, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setParent(row);
    layout->addWidget(widget);
    layout->addStretch(1);
    return row;
}

void setChecked(QCheckBox* box, bool checked) {
    if (!box || box->isChecked() == checked) return;
    QSignalBlocker blocker(box);
    box->setChecked(checked);
}

void setText(QLabel* label, std::string_view value) {
    if (!label) return;
    QString next = text(value);
    if (label->text() != next) label->setText(next);
}

} // namespace

GeneralPageWidget::GeneralPageWidget(const SettingsServices& services, QWidget* parent)
    : QScrollArea(parent), services_(services), page_(services) {
    setObjectName(QStringLiteral("GeneralPage"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    build();
    refresh();
    pageConnection_ = page_.observe([this] { refresh(); });
    storeConnection_ = services_.storeWatch.observe([this] { refresh(); });
}

GeneralPageWidget::~GeneralPageWidget() = default;

void GeneralPageWidget::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    page_.shown();
}

void GeneralPageWidget::hideEvent(QHideEvent* event) {
    page_.hidden();
    QScrollArea::hideEvent(event);
}

void GeneralPageWidget::build() {
    Store& store = services_.store;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(18);

    for (Section kind : page_.sections()) {
        auto* section = new FormSection(GeneralPage::title(kind), content);
        switch (kind) {
        case Section::header: {
            auto* title = plainLabel(Text::title, TextStyle::title2, section);
            title->setContentsMargins(0, 4, 0, 4);
            section->addRow(title);
            configError_ = configErrorLine(section, &configErrorText_);
            section->addRow(configError_);
            break;
        }
        case Section::status: {
            sleepStatus_ = symbolText("moon.zzz", secondary(*this), "", section, &sleepStatusText_);
            sleepStatus_->setObjectName(QStringLiteral("SleepStatus"));
            section->addRow(sleepStatus_);
            trackpads_ = plainLabel("", TextStyle::body, section);
            trackpads_->setObjectName(QStringLiteral("Trackpads"));
            section->addRow(labeledRow(Text::trackpads, trackpads_, section));
            auto* access = new QWidget(section);
            auto* accessLayout = new QHBoxLayout(access);
            accessLayout->setContentsMargins(0, 0, 0, 0);
            allowed_ = symbolText("checkmark.circle.fill", green(), Text::allowed, access);
            allowed_->setObjectName(QStringLiteral("Allowed"));
            accessLayout->addWidget(allowed_);
            grantAccess_ = button(Text::grantAccess, "GrantAccess", access, [this] { page_.grantAccess(); });
            accessLayout->addWidget(grantAccess_);
            section->addRow(labeledRow(Text::accessibility, access, section));
            addOpenFailureLine(section, kind);
            lastGesture_ = plainLabel("", TextStyle::body, section);
            lastGesture_->setObjectName(QStringLiteral("LastGesture"));
            section->addRow(labeledRow(Text::lastGesture, lastGesture_, section));
            break;
        }
        case Section::recognition: {
            auto* value = new QWidget(section);
            auto* row = new QHBoxLayout(value);
            row->setContentsMargins(0, 0, 0, 0);
            auto* low = plainLabel(Text::low, TextStyle::caption, value);
            makeSecondary(*low);
            row->addWidget(low, 0, Qt::AlignVCenter);
            sensitivity_ = new QSlider(Qt::Horizontal, value);
            sensitivity_->setObjectName(QStringLiteral("SwipeSensitivity"));
            sensitivity_->setFixedWidth(220);
            sensitivity_->setRange(static_cast<int>(std::lround(GeneralPage::sensitivityMinimum * sliderScale)),
                                   static_cast<int>(std::lround(GeneralPage::sensitivityMaximum * sliderScale)));
            connect(sensitivity_, &QSlider::valueChanged, this,
                    [this](int position) { page_.setSensitivity(static_cast<double>(position) / sliderScale); });
            row->addWidget(sensitivity_, 0, Qt::AlignVCenter);
            auto* high = plainLabel(Text::high, TextStyle::caption, value);
            makeSecondary(*high);
            row->addWidget(high, 0, Qt::AlignVCenter);
            section->addRow(labeledRow(Text::swipeSensitivity, value, section));
            section->setFooter(Text::recognitionFooter);
            break;
        }
        case Section::gestureFeedback: {
            showAction_ = toggle(Text::showAction, "ShowAction", section,
                                 [&store](bool on) { store.setShowGestureFeedback(on); });
            section->addRow(showAction_);
            haptics_ = new QComboBox(section);
            haptics_->setObjectName(QStringLiteral("HapticFeedback"));
            haptics_->addItem(text(Text::noPulse), 0);
            haptics_->addItem(text(Text::singlePulse), 1);
            haptics_->addItem(text(Text::doublePulse), 2);
            connect(haptics_, &QComboBox::activated, this,
                    [this](int index) { page_.chooseHapticPulses(haptics_->itemData(index).toLongLong()); });
            section->addRow(labeledRow(Text::hapticFeedback, haptics_, section));
            break;
        }
        case Section::typing: {
            pauseWhileTyping_ = toggle(Text::pauseWhileTyping, "PauseWhileTyping", section,
                                       [&store](bool on) { store.setPauseGesturesWhileTyping(on); });
            section->addRow(pauseWhileTyping_);
            grantInputMonitoring_ = button(Text::grantInputMonitoring, "GrantInputMonitoring", section,
                                           [this] { page_.grantInputMonitoring(); });
            section->addRow(leading(grantInputMonitoring_, section));
            addOpenFailureLine(section, kind);
            section->setFooter(Text::typingFooter);
            break;
        }
        case Section::systemPinchAnimations: {
            followFingers_ = toggle(Text::followFingers, "FollowFingers", section,
                                    [&store](bool on) { store.setAnimateSystemPinches(on); });
            section->addRow(followFingers_);
            break;
        }
        case Section::macOSGestures: {
            macGestures_ = button("", "MacGestures", section, [this] { page_.pressMacGesturesButton(); });
            section->addRow(leading(macGestures_, section));
            macGesturesMessage_ = callout("", section);
            macGesturesMessage_->setObjectName(QStringLiteral("MacGesturesMessage"));
            section->addRow(macGesturesMessage_);
            section->setFooter(Text::macGesturesFooter);
            break;
        }
        case Section::trackpadSwitching: {
            trackpadSwitching_ = toggle(Text::ignoreBuiltInTrackpad, "TrackpadSwitching", section);
            // The toggle shows the setting once it has been read back, not the click.
            connect(trackpadSwitching_, &QCheckBox::clicked, this, [this](bool on) {
                page_.setAutomaticTrackpadSwitching(on);
                refresh();
            });
            section->addRow(trackpadSwitching_);
            section->addRow(callout(Text::trackpadSwitchingNote, section));
            trackpadSwitchingMessage_ = callout("", section);
            trackpadSwitchingMessage_->setObjectName(QStringLiteral("TrackpadSwitchingMessage"));
            section->addRow(trackpadSwitchingMessage_);
            break;
        }
        case Section::contactCheck: {
            palmDetection_ = toggle(Text::palmDetection, "PalmDetection", section,
                                    [&store](bool on) { store.setPalmDetection(on); });
            palmDetection_->setToolTip(text(Text::palmDetectionHelp));
            section->addRow(palmDetection_);
            demoMode_ = toggle(Text::demoMode, "DemoMode", section,
                               [&store](bool on) { store.setShowDemoOverlay(on); });
            section->addRow(demoMode_);
            showOverlay_ = toggle(Text::showTrackpadOverlay, "ShowTrackpadOverlay", section,
                                  [&store](bool on) { store.setShowTrackpadOverlay(on); });
            section->addRow(showOverlay_);
            moveOverlay_ = toggle(Text::moveTrackpadOverlay, "MoveTrackpadOverlay", section,
                                  [&store](bool on) { store.setMoveTrackpadOverlay(on); });
            section->addRow(moveOverlay_);
            placementPreview_ = toggle(Text::showPlacementPreview, "PlacementPreview", section,
                                       [&store](bool on) { store.setShowQuadrantWindowPreview(on); });
            placementPreview_->setToolTip(text(Text::placementPreviewHelp));
            section->addRow(placementPreview_);
            section->addRow(callout(Text::contactCheckNote, section));
            auto* reset = button(Text::resetCounts, "ResetCounts", section, [this] { page_.resetCounts(); });
            section->addRow(leading(reset, section));
            contactRows_ = new QWidget(section);
            contactRows_->setObjectName(QStringLiteral("ContactRows"));
            contactRowsLayout_ = new QVBoxLayout(contactRows_);
            contactRowsLayout_->setContentsMargins(0, 0, 0, 0);
            section->addRow(contactRows_);
            noContacts_ = plainLabel(Text::noContacts, TextStyle::body, section);
            noContacts_->setObjectName(QStringLiteral("NoContacts"));
            makeSecondary(*noContacts_);
            section->addRow(noContacts_);
            break;
        }
        case Section::dockPreviews: {
            dockPreviews_ = toggle(Text::showDockPreviews, "DockPreviews", section,
                                   [&store](bool on) { store.setShowDockHoverPreviews(on); });
            section->addRow(dockPreviews_);
            dockAccessibility_ = button(Text::grantAccessibility, "DockAccessibility", section,
                                        [this] { page_.grantAccess(Section::dockPreviews); });
            section->addRow(leading(dockAccessibility_, section));
            addOpenFailureLine(section, kind);
            thumbnails_ = button(Text::allowThumbnails, "AllowThumbnails", section);
            connect(thumbnails_, &QPushButton::clicked, this, [this] {
                page_.allowWindowThumbnails();
                refresh();
            });
            section->addRow(leading(thumbnails_, section));
            browserTabs_ = toggle(Text::listBrowserTabs, "BrowserTabs", section,
                                  [&store](bool on) { store.setShowDockBrowserTabs(on); });
            section->addRow(browserTabs_);
            browserTabsNote_ = callout(Text::browserTabsNote, section);
            section->addRow(browserTabsNote_);
            break;
        }
        case Section::startup: {
            openAtLogin_ = toggle(Text::openAtLogin, "OpenAtLogin", section);
            // The toggle shows the login item's status read back, not the click.
            connect(openAtLogin_, &QCheckBox::clicked, this, [this](bool on) {
                page_.setLaunchAtLogin(on);
                refresh();
            });
            section->addRow(openAtLogin_);
            loginError_ = plainLabel("", TextStyle::caption, section);
            loginError_->setObjectName(QStringLiteral("LoginError"));
            loginError_->setWordWrap(true);
            QPalette palette = loginError_->palette();
            palette.setColor(QPalette::WindowText, red());
            loginError_->setPalette(palette);
            section->addRow(loginError_);
            break;
        }
        case Section::importExport: {
            auto* buttons = new QWidget(section);
            auto* row = new QHBoxLayout(buttons);
            row->setContentsMargins(0, 0, 0, 0);
            auto* importButton = button(Text::importButton, "Import", buttons, [this] { page_.importAssignments(); });
            row->addWidget(importButton);
            auto* exportButton = button(Text::exportButton, "Export", buttons, [this] { page_.exportAssignments(); });
            row->addWidget(exportButton);
            row->addStretch(1);
            section->addRow(buttons);
            section->addRow(callout(Text::transferNote, section));
            transferMessage_ = callout("", section, false);
            transferMessage_->setObjectName(QStringLiteral("TransferMessage"));
            section->addRow(transferMessage_);
            break;
        }
        case Section::configurationFile: {
            auto* line = new QWidget(section);
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            configPath_ = plainLabel(page_.configurationPath(), TextStyle::caption, line);
            configPath_->setObjectName(QStringLiteral("ConfigPath"));
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPointSizeF(configPath_->font().pointSizeF());
            configPath_->setFont(mono);
            makeSecondary(*configPath_);
            configPath_->setTextInteractionFlags(Qt::TextSelectableByMouse);
            row->addWidget(configPath_, 0, Qt::AlignVCenter);
            row->addStretch(1);
            auto* reveal = button(Text::reveal, "Reveal", line, [this] { page_.revealConfiguration(); });
            row->addWidget(reveal, 0, Qt::AlignVCenter);
            auto* reload = button(Text::reload, "Reload", line, [this] { page_.reloadConfiguration(); });
            row->addWidget(reload, 0, Qt::AlignVCenter);
            section->addRow(line);
            addOpenFailureLine(section, kind);
            break;
        }
        }
        column->addWidget(section);
    }
    column->addStretch(1);
    setWidget(content);
}

void GeneralPageWidget::addOpenFailureLine(FormSection* section, Section kind) {
    auto* line = outcomeLine("OpenFailure", section);
    section->addRow(line);
    openFailures_.emplace_back(kind, line);
}

QLabel* GeneralPageWidget::openFailureLabel(Section section) const {
    for (const auto& [kind, line] : openFailures_) {
        if (kind == section) return line;
    }
    return nullptr;
}

void GeneralPageWidget::refresh() {
    const Store& store = services_.store;

    const auto& error = store.configError();
    configError_->setVisible(error.has_value());
    if (error) setText(configErrorText_, *error);
    sleepStatus_->setVisible(store.sleepStatus().has_value());
    if (store.sleepStatus()) setText(sleepStatusText_, *store.sleepStatus());
    setText(trackpads_, page_.trackpadsValue());
    allowed_->setVisible(page_.trusted());
    grantAccess_->setVisible(!page_.trusted());
    setText(lastGesture_, page_.lastGestureValue());

    {
        QSignalBlocker blocker(sensitivity_);
        sensitivity_->setValue(static_cast<int>(std::lround(page_.sensitivity() * sliderScale)));
    }
    setChecked(showAction_, store.showGestureFeedback());
    int pulses = haptics_->findData(static_cast<int>(page_.hapticPulses()));
    if (pulses >= 0 && haptics_->currentIndex() != pulses) {
        QSignalBlocker blocker(haptics_);
        haptics_->setCurrentIndex(pulses);
    }
    setChecked(pauseWhileTyping_, store.pauseGesturesWhileTyping());
    grantInputMonitoring_->parentWidget()->setVisible(page_.showsInputMonitoringButton());
    setChecked(followFingers_, store.animateSystemPinches());

    if (macGestures_) {
        macGestures_->setText(text(page_.macGesturesButtonTitle()));
        showMessage(*macGesturesMessage_, page_.macGesturesMessage());
    }

    setChecked(trackpadSwitching_, page_.automaticTrackpadSwitching());
    trackpadSwitching_->setEnabled(!page_.changingTrackpadSwitching());
    showMessage(*trackpadSwitchingMessage_, page_.trackpadSwitchingMessage());

    setChecked(palmDetection_, store.palmDetection());
    setChecked(demoMode_, store.showDemoOverlay());
    setChecked(showOverlay_, store.showTrackpadOverlay());
    moveOverlay_->setVisible(store.showTrackpadOverlay());
    setChecked(moveOverlay_, store.moveTrackpadOverlay());
    setChecked(placementPreview_, store.showQuadrantWindowPreview());
    syncContactRows();

    const bool previews = store.showDockHoverPreviews();
    setChecked(dockPreviews_, previews);
    dockAccessibility_->parentWidget()->setVisible(page_.showsDockAccessibilityButton());
    thumbnails_->parentWidget()->setVisible(page_.showsWindowThumbnailsButton());
    browserTabs_->setVisible(previews);
    setChecked(browserTabs_, store.showDockBrowserTabs());
    browserTabsNote_->setVisible(previews && store.showDockBrowserTabs());

    setChecked(openAtLogin_, page_.launchAtLogin());
    showMessage(*loginError_, page_.loginError());
    showMessage(*transferMessage_, page_.transferMessage());
    setText(configPath_, page_.configurationPath());
    for (const auto& [kind, line] : openFailures_) showMessage(*line, page_.openFailure(kind));
}

void GeneralPageWidget::syncContactRows() {
    const auto& samples = page_.contactSamples();
    noContacts_->setVisible(samples.empty());
    if (samplesDrawn_ && samples == drawnSamples_) return;
    samplesDrawn_ = true;
    drawnSamples_ = samples;
    while (QLayoutItem* item = contactRowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ContactSample& sample : samples) {
        auto* value = plainLabel(Text::counts(sample.rawPeak, sample.acceptedPeak), TextStyle::body, contactRows_);
        QFont digits = value->font();
        digits.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        value->setFont(digits);
        auto* row = labeledRow(Text::touchDevice(sample.id), value, contactRows_);
        row->setObjectName(QStringLiteral("TouchDevice%1").arg(sample.id));
        contactRowsLayout_->addWidget(row);
    }
    contactRows_->setVisible(!samples.empty());
}

} // namespace corvane
