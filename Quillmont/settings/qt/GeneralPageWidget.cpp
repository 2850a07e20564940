/*
 * Lays out the General settings form once, then updates it in place, rebuilding only the touch
 * device rows. The constructor makes one section for each kind that page_.sections() lists and
 * keeps pointers to the widgets whose text, state or visibility can change. Controls write through
 * bindings to the store or to page_, buttons run page_ actions, and refresh() reads both back into
 * the form whenever either reports a change. Building has to come before the first refresh, which
 * uses many of those pointers without a check.
 */
#include "Quillmont/settings/qt/GeneralPageWidget.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/settings/StoreWatch.h"
#include "Quillmont/settings/qt/AccessibleNames.h"
#include "Quillmont/settings/qt/ElidedLabel.h"
#include "Quillmont/settings/qt/FormSection.h"
#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

using namespace settings_style;
using Text = GeneralPageText;
using Section = GeneralPage::Section;

namespace {

// A toggle named for tests and the accessibility tree.
QCheckBox* toggle(std::string_view title, const char* objectName, QWidget* parent) {
    auto* box = new QCheckBox(text(title), parent);
    box->setObjectName(QString::fromLatin1(objectName));
    return box;
}

// Writes the label only when the text differs. refresh() runs on every page or store change, and
// most of those changes leave a given line as it was.
void setText(QLabel* label, std::string_view value) {
    QString next = text(value);
    if (label->text() != next) label->setText(next);
}

} // namespace

// The order matters: build() sets the pointers that refresh() dereferences, the first refresh()
// fills in the labels built empty, and the observers come last so that no notification can reach a
// half-built form.
GeneralPageWidget::GeneralPageWidget(const SettingsServices& services, QWidget* parent)
    : FormPage(parent), services_(services), page_(services) {
    setObjectName(QStringLiteral("GeneralPage"));
    build();
    refresh();
    pageConnection_ = page_.observe([this] { refresh(); });
    storeConnection_ = services_.storeWatch.observe([this] { refresh(); });
}

// Members are destroyed in reverse order of declaration, so the two connections go first, before
// binder_ and page_, which refresh() uses. The child widgets outlive all of them, since the
// QWidget base deletes them afterwards.
GeneralPageWidget::~GeneralPageWidget() = default;

// The base class handles the event before the page's tasks start; hideEvent() mirrors this and
// stops the tasks first. Qt also sends these events when a parent is shown or hidden, so the tasks
// follow the window as well as the page.
void GeneralPageWidget::showEvent(QShowEvent* event) {
    FormPage::showEvent(event);
    page_.shown();
}

void GeneralPageWidget::hideEvent(QHideEvent* event) {
    page_.hidden();
    FormPage::hideEvent(event);
}

// Takes only actions without arguments. An action that needs one, such as grantAccess(section), or
// a second step after it, passes nullptr here and is connected by the caller. The connection has
// this widget as its context, so it ends with the widget.
QPushButton* GeneralPageWidget::button(std::string_view title, const char* objectName, QWidget* parent,
                                       void (GeneralPage::*press)()) {
    auto* pushButton = namedButton(title, objectName, parent);
    if (press) connect(pushButton, &QPushButton::clicked, this, [this, press] { (page_.*press)(); });
    return pushButton;
}

// Takes the getter and setter as member pointers, so one function serves all the plain store
// settings. The lambdas refer to the Store itself, which therefore has to outlive binder_.
// Settings that need more than a plain write are bound directly in build().
void GeneralPageWidget::bindToggle(QCheckBox* box, bool (Store::*read)() const, void (Store::*write)(bool)) {
    Store& store = services_.store;
    binder_.bind(
        *box, [&store, read] { return (store.*read)(); }, [&store, write](bool on) { (store.*write)(on); });
}

// Sections appear in the order page_.sections() gives. The widgets of a kind it leaves out stay
// null, which refresh() allows for only with the macOS gestures, trackpad switching and Dock
// previews. The header, status, typing, contact check, startup, import/export and configuration
// file sections therefore have to be in the list.
void GeneralPageWidget::build() {
    for (Section kind : page_.sections()) {
        FormSection* section = addSection(GeneralPage::title(kind));
        switch (kind) {
        case Section::header:
            buildHeader(section);
            break;
        case Section::status:
            buildStatus(section);
            break;
        case Section::recognition:
            buildRecognition(section);
            break;
        case Section::gestureFeedback: {
            auto* showAction = toggle(Text::showAction, "ShowAction", section);
            bindToggle(showAction, &Store::showGestureFeedback, &Store::setShowGestureFeedback);
            section->addRow(showAction);
            // Leaves the switch, not just the if: without haptic feedback to offer, the section
            // ends after its one toggle.
            if (!page_.showsHapticFeedback()) break;
            auto* haptics = new QComboBox(section);
            haptics->setObjectName(QStringLiteral("HapticFeedback"));
            // The number stored with each entry is its pulse count, 0, 1 or 2, the same number the
            // binding below reads and writes. A new entry needs its count here, whatever its
            // position in the list.
            haptics->addItem(text(Text::noPulse), 0);
            haptics->addItem(text(Text::singlePulse), 1);
            haptics->addItem(text(Text::doublePulse), 2);
            binder_.bind(
                *haptics, [this] { return static_cast<qlonglong>(page_.hapticPulses()); },
                [this](qlonglong pulses) { page_.chooseHapticPulses(pulses); });
            section->addRow(labelledRow(Text::hapticFeedback, haptics, section));
            break;
        }
        case Section::typing: {
            auto* pauseWhileTyping = toggle(Text::pauseWhileTyping, "PauseWhileTyping", section);
            bindToggle(pauseWhileTyping, &Store::pauseGesturesWhileTyping, &Store::setPauseGesturesWhileTyping);
            section->addRow(pauseWhileTyping);
            grantInputMonitoring_ = button(Text::grantInputMonitoring, "GrantInputMonitoring", section,
                                           &GeneralPage::grantInputMonitoring);
            // The button gets a row of its own because refresh() hides the button's parent widget.
            // Placed directly in the section, it would take the whole section with it.
            section->addRow(leadingRow(grantInputMonitoring_, section));
            addOpenFailureLine(section, kind);
            section->setFooter(Text::typingFooter);
            break;
        }
        case Section::systemPinchAnimations: {
            auto* followFingers = toggle(Text::followFingers, "FollowFingers", section);
            bindToggle(followFingers, &Store::animateSystemPinches, &Store::setAnimateSystemPinches);
            section->addRow(followFingers);
            break;
        }
        case Section::macOSGestures:
            // The title is empty here because it depends on the page's state; refresh() sets it
            // before the form is first shown.
            macGestures_ = button("", "MacGestures", section, &GeneralPage::pressMacGesturesButton);
            section->addRow(leadingRow(macGestures_, section));
            macGesturesMessage_ = secondaryText("", TextStyle::callout, section);
            macGesturesMessage_->setObjectName(QStringLiteral("MacGesturesMessage"));
            section->addRow(macGesturesMessage_);
            section->setFooter(Text::macGesturesFooter);
            break;
        case Section::trackpadSwitching:
            trackpadSwitching_ = toggle(Text::ignoreBuiltInTrackpad, "TrackpadSwitching", section);
            // The toggle shows the setting once it has been read back, not the click.
            binder_.bind(
                *trackpadSwitching_, [this] { return page_.automaticTrackpadSwitching(); },
                [this](bool on) {
                    // The click has already flipped the box by now. If the change does not take
                    // effect, the read in refresh() returns the old value and the box goes back: a
                    // click to on that fails ends as off. The same refresh also updates the
                    // message line and disables the toggle while a change is under way.
                    page_.setAutomaticTrackpadSwitching(on);
                    refresh();
                });
            section->addRow(trackpadSwitching_);
            section->addRow(secondaryText(Text::trackpadSwitchingNote, TextStyle::callout, section));
            trackpadSwitchingMessage_ = secondaryText("", TextStyle::callout, section);
            trackpadSwitchingMessage_->setObjectName(QStringLiteral("TrackpadSwitchingMessage"));
            section->addRow(trackpadSwitchingMessage_);
            break;
        case Section::contactCheck:
            buildContactCheck(section);
            break;
        case Section::dockPreviews: {
            auto* previews = toggle(Text::showDockPreviews, "DockPreviews", section);
            bindToggle(previews, &Store::showDockHoverPreviews, &Store::setShowDockHoverPreviews);
            section->addRow(previews);
            // Connected by hand because grantAccess() needs to know which section asked. The
            // status section has its own button for the same permission, and each section has its
            // own failure line.
            dockAccessibility_ = button(Text::grantAccessibility, "DockAccessibility", section, nullptr);
            connect(dockAccessibility_, &QPushButton::clicked, this,
                    [this] { page_.grantAccess(Section::dockPreviews); });
            section->addRow(leadingRow(dockAccessibility_, section));
            addOpenFailureLine(section, kind);
            thumbnails_ = button(Text::allowThumbnails, "AllowThumbnails", section, nullptr);
            connect(thumbnails_, &QPushButton::clicked, this, [this] {
                page_.allowWindowThumbnails();
                // Whether the thumbnails button is still offered may have changed with the call,
                // so its row is checked again at once.
                refresh();
            });
            section->addRow(leadingRow(thumbnails_, section));
            browserTabs_ = toggle(Text::listBrowserTabs, "BrowserTabs", section);
            // The browser tab toggle stays bound while hidden. Turning the previews off only hides
            // it and leaves its stored value alone, so it comes back as it was.
            bindToggle(browserTabs_, &Store::showDockBrowserTabs, &Store::setShowDockBrowserTabs);
            section->addRow(browserTabs_);
            browserTabsNote_ = secondaryText(Text::browserTabsNote, TextStyle::callout, section);
            section->addRow(browserTabsNote_);
            break;
        }
        case Section::startup: {
            auto* openAtLogin = toggle(Text::openAtLogin, "OpenAtLogin", section);
            // The toggle shows the login item's status read back, not the click.
            binder_.bind(
                *openAtLogin, [this] { return page_.launchAtLogin(); },
                [this](bool on) {
                    page_.setLaunchAtLogin(on);
                    // Besides reading the login item's status back, this puts the error of a
                    // failed attempt, if there is one, into the line below the toggle.
                    refresh();
                });
            section->addRow(openAtLogin);
            loginError_ = plainLabel("", TextStyle::caption, section);
            loginError_->setObjectName(QStringLiteral("LoginError"));
            loginError_->setWordWrap(true);
            // Changes a copy of the label's palette and sets it back, since palette() gives only a
            // const reference. WindowText is the role a QLabel draws its text in; the other
            // colours stay as inherited.
            QPalette palette = loginError_->palette();
            palette.setColor(QPalette::WindowText, red());
            loginError_->setPalette(palette);
            section->addRow(loginError_);
            break;
        }
        case Section::importExport: {
            // Both buttons share one row of the card, so they need a widget around them. Its
            // margins are zero so that they line up with the other rows, and the stretch after
            // them keeps them at the leading edge at their natural width.
            auto* buttons = new QWidget(section);
            auto* row = new QHBoxLayout(buttons);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(button(Text::importButton, "Import", buttons, &GeneralPage::importAssignments));
            row->addWidget(button(Text::exportButton, "Export", buttons, &GeneralPage::exportAssignments));
            row->addStretch(1);
            section->addRow(buttons);
            section->addRow(secondaryText(Text::transferNote, TextStyle::callout, section));
            transferMessage_ = plainLabel("", TextStyle::callout, section);
            transferMessage_->setWordWrap(true);
            transferMessage_->setObjectName(QStringLiteral("TransferMessage"));
            section->addRow(transferMessage_);
            break;
        }
        case Section::configurationFile:
            buildConfigurationFile(section);
            break;
        }
    }
}

void GeneralPageWidget::buildHeader(FormSection* section) {
    auto* title = plainLabel(Text::title, TextStyle::title2, section);
    title->setContentsMargins(0, 4, 0, 4);
    section->addRow(title);
    // Two pointers are kept for one line: configError_ is the whole row, which refresh() shows or
    // hides, and configErrorText_ is the label inside it, whose text changes. The sleep status
    // line works the same way.
    configError_ = configErrorLine(section, &configErrorText_);
    section->addRow(configError_);
}

void GeneralPageWidget::buildStatus(FormSection* section) {
    sleepStatus_ = symbolText("moon.zzz", secondary(*this), "", section, &sleepStatusText_);
    sleepStatus_->setObjectName(QStringLiteral("SleepStatus"));
    section->addRow(sleepStatus_);
    trackpads_ = plainLabel("", TextStyle::body, section);
    trackpads_->setObjectName(QStringLiteral("Trackpads"));
    section->addRow(labelledRow(Text::trackpads, trackpads_, section));
    // The three widgets in this row are alternatives for one value: the allowed mark, the grant
    // button and the note about a missing window manager. All are made now, and refresh() shows
    // exactly one.
    auto* access = new QWidget(section);
    auto* accessLayout = new QHBoxLayout(access);
    accessLayout->setContentsMargins(0, 0, 0, 0);
    allowed_ = symbolText("checkmark.circle.fill", green(), Text::allowed, access);
    allowed_->setObjectName(QStringLiteral("Allowed"));
    accessLayout->addWidget(allowed_);
    grantAccess_ = button(Text::grantAccess, "GrantAccess", access, nullptr);
    connect(grantAccess_, &QPushButton::clicked, this, [this] { page_.grantAccess(Section::status); });
    accessLayout->addWidget(grantAccess_);
    noWindowManager_ = secondaryText(Text::noWindowManager, TextStyle::body, access);
    noWindowManager_->setObjectName(QStringLiteral("NoWindowManager"));
    accessLayout->addWidget(noWindowManager_);
    section->addRow(labelledRow(Text::accessibility, access, section));
    addOpenFailureLine(section, Section::status);
    lastGesture_ = plainLabel("", TextStyle::body, section);
    lastGesture_->setObjectName(QStringLiteral("LastGesture"));
    section->addRow(labelledRow(Text::lastGesture, lastGesture_, section));
}

void GeneralPageWidget::buildRecognition(FormSection* section) {
    auto* value = new QWidget(section);
    auto* row = new QHBoxLayout(value);
    row->setContentsMargins(0, 0, 0, 0);
    auto* low = plainLabel(Text::low, TextStyle::caption, value);
    makeSecondary(*low);
    row->addWidget(low, 0, Qt::AlignVCenter);
    auto* sensitivity = new QSlider(Qt::Horizontal, value);
    sensitivity->setObjectName(QStringLiteral("SwipeSensitivity"));
    setSpokenName(*sensitivity, text(Text::swipeSensitivity));
    sensitivity->setFixedWidth(220);
    // The range is set before the binding. A QSlider clamps its value to its range, 0 to 99 by
    // default, and a clamp that moves the value emits valueChanged, which on a bound slider could
    // be taken for the user's choice.
    sensitivity->setRange(static_cast<int>(std::lround(GeneralPage::sensitivityMinimum * sliderScale)),
                          static_cast<int>(std::lround(GeneralPage::sensitivityMaximum * sliderScale)));
    // QSlider holds whole numbers, so positions are sensitivity times sliderScale: 1.25 becomes
    // position 1250, and 1250 / 1000 gives 1.25 back. Rounding matters because a product just
    // under a whole number would otherwise be cut to the step below.
    binder_.bind(
        *sensitivity, [this] { return static_cast<int>(std::lround(page_.sensitivity() * sliderScale)); },
        [this](int position) { page_.setSensitivity(static_cast<double>(position) / sliderScale); });
    row->addWidget(sensitivity, 0, Qt::AlignVCenter);
    auto* high = plainLabel(Text::high, TextStyle::caption, value);
    makeSecondary(*high);
    row->addWidget(high, 0, Qt::AlignVCenter);
    section->addRow(labelledRow(Text::swipeSensitivity, value, section));
    section->setFooter(Text::recognitionFooter);
}

void GeneralPageWidget::buildContactCheck(FormSection* section) {
    auto* palmDetection = toggle(Text::palmDetection, "PalmDetection", section);
    bindToggle(palmDetection, &Store::palmDetection, &Store::setPalmDetection);
    palmDetection->setToolTip(text(Text::palmDetectionHelp));
    section->addRow(palmDetection);
    auto* demoMode = toggle(Text::demoMode, "DemoMode", section);
    bindToggle(demoMode, &Store::showDemoOverlay, &Store::setShowDemoOverlay);
    section->addRow(demoMode);
    auto* showOverlay = toggle(Text::showTrackpadOverlay, "ShowTrackpadOverlay", section);
    bindToggle(showOverlay, &Store::showTrackpadOverlay, &Store::setShowTrackpadOverlay);
    section->addRow(showOverlay);
    // Only of use while the overlay itself is shown, so refresh() hides this row when
    // showTrackpadOverlay() is off. The setting keeps its value meanwhile.
    moveOverlay_ = toggle(Text::moveTrackpadOverlay, "MoveTrackpadOverlay", section);
    bindToggle(moveOverlay_, &Store::moveTrackpadOverlay, &Store::setMoveTrackpadOverlay);
    section->addRow(moveOverlay_);
    auto* placementPreview = toggle(Text::showPlacementPreview, "PlacementPreview", section);
    bindToggle(placementPreview, &Store::showQuadrantWindowPreview, &Store::setShowQuadrantWindowPreview);
    placementPreview->setToolTip(text(Text::placementPreviewHelp));
    section->addRow(placementPreview);
    section->addRow(secondaryText(Text::contactCheckNote, TextStyle::callout, section));
    section->addRow(leadingRow(button(Text::resetCounts, "ResetCounts", section, &GeneralPage::resetCounts), section));
    // The device rows live in a container with its own layout, so that syncContactRows() can empty
    // and refill it without disturbing the fixed rows of the card.
    contactRows_ = new QWidget(section);
    contactRows_->setObjectName(QStringLiteral("ContactRows"));
    contactRowsLayout_ = new QVBoxLayout(contactRows_);
    contactRowsLayout_->setContentsMargins(0, 0, 0, 0);
    section->addRow(contactRows_);
    noContacts_ = plainLabel(Text::noContacts, TextStyle::body, section);
    noContacts_->setObjectName(QStringLiteral("NoContacts"));
    makeSecondary(*noContacts_);
    section->addRow(noContacts_);
}

void GeneralPageWidget::buildConfigurationFile(FormSection* section) {
    auto* line = new QWidget(section);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    // A long path is cut in its middle rather than widening the page; the whole path is its
    // tooltip.
    configPath_ = new ElidedLabel(line);
    configPath_->setElideMode(Qt::ElideMiddle);
    configPath_->setObjectName(QStringLiteral("ConfigPath"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Combines the system's fixed-width family with the caption size, since the fixed font comes
    // with a point size of its own.
    mono.setPointSizeF(settings_style::font(TextStyle::caption, configPath_->font()).pointSizeF());
    configPath_->setFont(mono);
    configPath_->setFullText(text(page_.configurationPath()));
    makeSecondary(*configPath_);
    configPath_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The stretch of 1 gives the path all the width the two buttons leave, and the path is the
    // part that gives way when the page is narrow.
    row->addWidget(configPath_, 1, Qt::AlignVCenter);
    row->addWidget(button(page_.revealTitle(), "Reveal", line, &GeneralPage::revealConfiguration), 0, Qt::AlignVCenter);
    row->addWidget(button(Text::reload, "Reload", line, &GeneralPage::reloadConfiguration), 0, Qt::AlignVCenter);
    section->addRow(line);
    addOpenFailureLine(section, Section::configurationFile);
}

// The label belongs to the section through its parent; openFailures_ only records which kind it
// serves, so that refresh() can ask the page for that kind's message. Call this at most once for a
// kind, because openFailureLabel() returns the first match.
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

// Safe to repeat, as it only reads state and writes it to widgets. It runs from both observers and
// directly after actions whose result has to be read back.
void GeneralPageWidget::refresh() {
    const Store& store = services_.store;
    binder_.refresh();

    const auto& error = store.configError();
    // The row's visibility follows the optional, and the text is written only when there is one,
    // so a hidden row keeps its old text unseen. The sleep status below follows the same rule.
    configError_->setVisible(error.has_value());
    if (error) setText(configErrorText_, *error);
    sleepStatus_->setVisible(store.sleepStatus().has_value());
    if (store.sleepStatus()) setText(sleepStatusText_, *store.sleepStatus());
    setText(trackpads_, page_.trackpadsValue());
    // These three conditions cover every case without overlap: trusted shows the mark; not trusted
    // shows the button if access can be granted from here, and otherwise the note.
    allowed_->setVisible(page_.trusted());
    grantAccess_->setVisible(!page_.trusted() && page_.offersGrantAccess());
    noWindowManager_->setVisible(!page_.trusted() && !page_.offersGrantAccess());
    setText(lastGesture_, page_.lastGestureValue());

    grantInputMonitoring_->parentWidget()->setVisible(page_.showsInputMonitoringButton());
    // The sections tested for null from here on are the ones page_.sections() may leave out. One
    // pointer stands for its whole section, because build() makes all of a section's widgets
    // together.
    if (macGestures_) {
        macGestures_->setText(text(page_.macGesturesButtonTitle()));
        showMessage(*macGesturesMessage_, page_.macGesturesMessage());
    }
    if (trackpadSwitching_) {
        // No second click is accepted while a change is still under way; the refresh after it ends
        // enables the toggle again.
        trackpadSwitching_->setEnabled(!page_.changingTrackpadSwitching());
        showMessage(*trackpadSwitchingMessage_, page_.trackpadSwitchingMessage());
    }

    moveOverlay_->setVisible(store.showTrackpadOverlay());
    syncContactRows();

    if (dockAccessibility_) {
        const bool previews = store.showDockHoverPreviews();
        dockAccessibility_->parentWidget()->setVisible(page_.showsDockAccessibilityButton());
        thumbnails_->parentWidget()->setVisible(page_.showsWindowThumbnailsButton());
        browserTabs_->setVisible(previews);
        // The note explains the browser tab toggle, so it needs both settings on. With the
        // previews off it stays hidden even if the tab setting is still on.
        browserTabsNote_->setVisible(previews && store.showDockBrowserTabs());
    }

    showMessage(*loginError_, page_.loginError());
    showMessage(*transferMessage_, page_.transferMessage());
    configPath_->setFullText(text(page_.configurationPath()));
    for (const auto& [kind, line] : openFailures_) showMessage(*line, page_.openFailure(kind));
}

// Rebuilds all device rows when any sample differs from what was last drawn, and otherwise leaves
// them alone. For example, a changed peak on one of two devices deletes both rows and makes two
// new ones.
void GeneralPageWidget::syncContactRows() {
    const auto& samples = page_.contactSamples();
    noContacts_->setVisible(samples.empty());
    // The flag is needed for the first call: with no samples yet, the list equals the still empty
    // drawnSamples_, and returning here would skip the last line, which hides the empty container.
    if (samplesDrawn_ && samples == drawnSamples_) return;
    samplesDrawn_ = true;
    drawnSamples_ = samples;
    // takeAt() hands over the layout item but deletes nothing, and deleting the item does not
    // delete its widget, so both are deleted, the widget first because it is reached through the
    // item. A null item means the layout is empty.
    while (QLayoutItem* item = contactRowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ContactSample& sample : samples) {
        auto* value = plainLabel(Text::counts(sample.rawPeak, sample.acceptedPeak), TextStyle::body, contactRows_);
        // Only the family is replaced, so the counts keep the body size while each digit takes the
        // same width and the text does not shift as the numbers change.
        QFont digits = value->font();
        digits.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        value->setFont(digits);
        auto* row = labelledRow(Text::touchDevice(sample.id), value, contactRows_);
        row->setObjectName(QStringLiteral("TouchDevice%1").arg(sample.id));
        contactRowsLayout_->addWidget(row);
    }
    contactRows_->setVisible(!samples.empty());
}

} // namespace corvane
