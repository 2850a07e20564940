/*
 * Shows one ActionRow as a line with a glyph or symbol, title, summary, capsule and kind picker,
 * and an editor and a hint beneath it. User input goes to the row, and what is displayed is read
 * back from it by refresh(), which also runs whenever the row notifies its observer. The editor
 * for a kind is built the first time refreshEditors() needs it and is afterwards only shown or
 * hidden. The kind models and the measured label width are cached across all rows, since a page
 * holds many alike.
 */
#include "Quillmont/settings/qt/ActionRowWidget.h"

#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/settings/ActionRow.h"
#include "Quillmont/settings/qt/AccessibleNames.h"
#include "Quillmont/settings/qt/ElidedLabel.h"
#include "Quillmont/settings/qt/FormPage.h"
#include "Quillmont/settings/qt/SettingsStyle.h"
#include "Quillmont/settings/qt/ShortcutRecorderWidget.h"
#include "Quillmont/settings/qt/SymbolTileWidget.h"
#include "Quillmont/shell/GestureGlyph.h"
#include "Quillmont/shell/qt/GestureGlyphDrawing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace corvane {

using namespace settings_style;

namespace {

// Left margin shared by the editors and the hint, so that both start at the same edge.
constexpr int editorIndent = 56;

// The kind pickers' choices, named as the row's desktop names them; a kind that does not act
// there (only ever the one shown) cannot be chosen. Every row with the same choices on the same
// desktop shares one model, made once.
QAbstractItemModel* kindModel(const ActionRow& row, const std::vector<ActionKind>& kinds, const QColor& color) {
    // The map is allocated once and never freed, so no static destructor touches it at exit. The
    // models themselves belong to the application object.
    static auto& models = *new QHash<QString, QStandardItemModel*>();
    // The key must hold everything that shapes the items, or a row would be given a model made for
    // another. Kinds with the values 3 and 7 in opaque black on Linux give "#ff000000,linux,3,7";
    // the same kinds in another order get a model of their own.
    QString key = color.name(QColor::HexArgb) + (row.desktop().isLinux() ? QStringLiteral(",linux") : QString());
    for (ActionKind kind : kinds)
        key += QLatin1Char(',') + QString::number(static_cast<int>(static_cast<ActionKind::Value>(kind)));
    if (QStandardItemModel* model = models.value(key)) return model;
    auto* model = new QStandardItemModel(qApp);
    for (ActionKind kind : kinds) {
        auto* item = new QStandardItem(SymbolIcons::tinted(kind.symbol(), color), text(row.kindLabel(kind)));
        // The kind's number travels with the item: the picker's handler turns it back into a kind,
        // and refresh() finds the item to show by it.
        item->setData(static_cast<int>(static_cast<ActionKind::Value>(kind)), Qt::UserRole);
        if (!row.isAvailable(kind)) {
            // A disabled item cannot be picked from the list, yet setCurrentIndex() can still show
            // it as the current one.
            item->setEnabled(false);
            item->setToolTip(text(DesktopConventions::notAvailable));
        }
        model->appendRow(item);
    }
    models.insert(key, model);
    return model;
}

// How many characters of the font's "X" make the longest kind label's width: the pickers ask for
// just that room without measuring every choice each time. Measured once per font.
int kindLabelLength(const QFont& font) {
    static auto& lengths = *new QHash<QString, int>();
    const QString key = font.key();
    if (auto found = lengths.constFind(key); found != lengths.constEnd()) return *found;
    const QFontMetrics metrics(font);
    int longest = 0;
    for (ActionKind kind : ActionKind::allCases())
        longest = std::max(longest, metrics.horizontalAdvance(text(kind.label())));
    // Rounds down and adds one, so the result is wide enough for the label: with a longest label
    // of 205 pixels and an "X" of 10, 205 / 10 + 1 = 21 characters, or 210 pixels. The lower bound
    // of 1 avoids a division by zero for a font whose "X" has no width.
    const int length = longest / std::max(1, metrics.horizontalAdvance(QLatin1Char('X'))) + 1;
    lengths.insert(key, length);
    return length;
}

} // namespace

CapsuleLabel::CapsuleLabel(const QString& caption, const QColor& color, QWidget* parent)
    : QLabel(parent), color_(color) {
    setTextFormat(Qt::PlainText);
    setText(caption);
    QFont bold = settings_style::font(TextStyle::caption, font());
    bold.setBold(true);
    setFont(bold);
    setContentsMargins(8, 3, 8, 3);
    setAlignment(Qt::AlignCenter);
    QPalette palette = this->palette();
    // darker(125) divides the colour's brightness by 1.25, leaving 80 percent, so the caption
    // stands out from the pale fill of the same colour.
    palette.setColor(QPalette::WindowText, color_.darker(125));
    setPalette(palette);
}

void CapsuleLabel::paintEvent(QPaintEvent* event) {
    {
        // This painter lives in its own block because it must have ended before
        // QLabel::paintEvent() opens another on the same widget. The fill comes first so that the
        // text lies on top of it.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = color_;
        fill.setAlphaF(0.18f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Half the height as radius makes both ends semicircles: a label 20 pixels high gets a
        // radius of 10.
        const double radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    QLabel::paintEvent(event);
}

// Only the background depends on the flag, so a repaint is enough and the layout stays untouched.
void ActionRowWidget::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    update();
}

// The tint is painted on the row itself, and the child widgets are drawn over it afterwards.
// Without the highlight nothing is painted here.
void ActionRowWidget::paintEvent(QPaintEvent*) {
    if (!highlighted_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = accent(*this);
    tint.setAlphaF(0.2f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

namespace {

// Sets a label's text only when it differs, so an unchanged row does not relayout.
void setText(QLabel& label, const QString& value) {
    if (label.text() != value) label.setText(value);
}

} // namespace

ActionRowWidget::ActionRowWidget(std::unique_ptr<ActionRow> row, std::optional<Gesture> gesture, std::string symbol,
                                 QWidget* parent)
    : QWidget(parent), row_(std::move(row)) {
    // The row's id serves as the object name, by which this widget can be found among its
    // siblings.
    setObjectName(QString::fromStdString(row_->id()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(10);

    auto* main = new QHBoxLayout;
    main->setSpacing(12);
    // Exactly one of glyph_ and symbolTile_ is made and the other stays null, which is why
    // refresh() tests each before using it.
    if (gesture) {
        glyph_ = new GestureGlyphWidget(GestureGlyph{*gesture, false}, 1.0, this);
        glyph_->setFixedSize(glyph_->sizeHint());
        main->addWidget(glyph_);
    } else {
        symbolTile_ = new SymbolTileWidget(std::move(symbol), this);
        main->addWidget(symbolTile_);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new ElidedLabel(this);
    title_->setObjectName(QStringLiteral("Title"));
    title_->setFont(settings_style::font(TextStyle::headline, title_->font()));
    title_->setFullText(text(row_->title()));
    summary_ = new ElidedLabel(this);
    summary_->setFont(settings_style::font(TextStyle::subheadline, summary_->font()));
    summary_->setObjectName(QStringLiteral("Summary"));
    // The summary takes the room the title leaves and asks for none: the title decides how much
    // the row's leading part wants.
    summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    makeSecondary(*summary_);
    texts->addWidget(title_);
    texts->addWidget(summary_);
    main->addLayout(texts, 1);

    detected_ = new CapsuleLabel(text(ActionRow::detectedText), green(), this);
    detected_->setObjectName(QStringLiteral("Detected"));
    // Hidden until refresh() finds that the row reports a detection.
    detected_->setVisible(false);
    main->addWidget(detected_);

    picker_ = new ElidingPicker(this);
    picker_->setObjectName(QStringLiteral("KindPicker"));
    // Named after its gesture, not its value: a page holds many pickers showing "No Action".
    setSpokenName(*picker_, text(row_->controlName(ActionRow::Control::picker)));
    // Kept beside the model so that refresh() can tell when the row offers other kinds and the
    // picker needs another model.
    kindChoices_ = row_->kindChoices();
    picker_->setModel(kindModel(*row_, kindChoices_, palette().color(QPalette::WindowText)));
    // With this policy the width follows the minimum contents length set next, not the items, so a
    // change of model leaves the requested width alone.
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker_->setMinimumContentsLength(kindLabelLength(picker_->font()));
    // It asks for room for the longest kind; its page makes every picker as wide, and narrower
    // before the page would scroll sideways.
    joinTrailingColumn(picker_);
    // activated reports only choices made by the user. The setCurrentIndex() call in refresh()
    // therefore never comes back here as a new choice.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        row_->setKind(ActionKind(static_cast<ActionKind::Value>(picker_->itemData(index).toInt())));
    });
    main->addWidget(picker_);
    column->addLayout(main);

    // Starts with nothing but a layout; the editors are put into it later, as refreshEditors()
    // asks for them.
    editorArea_ = new QWidget(this);
    buildEditors(editorArea_);
    column->addWidget(editorArea_);

    hintRow_ = new QWidget(this);
    auto* hintLayout = new QHBoxLayout(hintRow_);
    hintLayout->setContentsMargins(editorIndent, 0, 0, 0);
    hintLayout->setSpacing(6);
    auto* hintIcon = new QLabel(hintRow_);
    hintIcon->setPixmap(SymbolIcons::tinted("exclamationmark.triangle", secondary(*this)).pixmap(14, 14));
    hint_ = plainLabel("", TextStyle::caption, hintRow_);
    hint_->setObjectName(QStringLiteral("Hint"));
    hint_->setWordWrap(true);
    makeSecondary(*hint_);
    hintLayout->addWidget(hintIcon, 0, Qt::AlignTop);
    hintLayout->addWidget(hint_, 1);
    column->addWidget(hintRow_);

    // Observing comes last, since refresh() touches the widgets made above. The direct call then
    // fills them in for the first time, as the observer reports only later changes.
    connection_ = row_->observe([this] { refresh(); });
    refresh();
}

ActionRowWidget::~ActionRowWidget() {
    // Disconnecting first keeps a notice from the row from refreshing widgets that are already
    // gone. The children are deleted by hand because row_, a member, is destroyed before QWidget's
    // own destructor would get to them.
    connection_.disconnect();
    // The child widgets refer to the row; they go first.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
}

void ActionRowWidget::buildEditors(QWidget* area) {
    editorLayout_ = new QVBoxLayout(area);
    editorLayout_->setContentsMargins(editorIndent, 0, 0, 0);
    editorLayout_->setSpacing(6);
}

// The editors are made when a row first needs them: most rows never show most of them.
void ActionRowWidget::buildRecorder() {
    QWidget* area = editorArea_;
    // Shortcut recorder, with its note and the loop controls.
    recorderBox_ = new QWidget(area);
    auto* recorderLayout = new QVBoxLayout(recorderBox_);
    recorderLayout->setContentsMargins(0, 0, 0, 0);
    recorderLayout->setSpacing(6);
    recorderNote_ = plainLabel("", TextStyle::caption, recorderBox_);
    recorderNote_->setWordWrap(true);
    makeSecondary(*recorderNote_);
    recorderLayout->addWidget(recorderNote_);
    // The widget works on the recorder owned by the row, so a recording started by
    // refreshEditors() through the row is the one shown here.
    recorder_ = new ShortcutRecorderWidget(row_->recorder(), recorderBox_);
    recorder_->setSubject(text(row_->spokenTitle()));
    recorderLayout->addWidget(recorder_);
    loopControls_ = new QWidget(recorderBox_);
    loopControls_->setObjectName(QStringLiteral("LoopControls"));
    auto* loop = new QVBoxLayout(loopControls_);
    loop->setContentsMargins(0, 0, 0, 0);
    loop->setSpacing(6);
    auto* stepper = new QHBoxLayout;
    repeatLabel_ = plainLabel("", TextStyle::body, loopControls_);
    repeatDown_ = new QPushButton(QStringLiteral("\u2212"), loopControls_);
    repeatUp_ = new QPushButton(QStringLiteral("+"), loopControls_);
    for (QPushButton* button : {repeatDown_, repeatUp_}) button->setFixedWidth(28);
    // "−" shortens the pause between repeats, "+" lengthens it.
    setSpokenName(*repeatDown_, text(row_->controlName(ActionRow::Control::repeatFaster)));
    setSpokenName(*repeatUp_, text(row_->controlName(ActionRow::Control::repeatSlower)));
    // Only the direction is passed on. The ends of the range are kept by refreshEditors(), which
    // disables the button that would step past them.
    connect(repeatDown_, &QPushButton::clicked, this, [this] { row_->stepRepeat(-1); });
    connect(repeatUp_, &QPushButton::clicked, this, [this] { row_->stepRepeat(1); });
    stepper->addWidget(repeatLabel_);
    stepper->addWidget(repeatDown_);
    stepper->addWidget(repeatUp_);
    stepper->addStretch(1);
    loop->addLayout(stepper);
    whileTouching_ = new QCheckBox(text(ActionRow::repeatWhileTouchingTitle), loopControls_);
    setSpokenName(*whileTouching_, text(row_->controlName(ActionRow::Control::repeatWhileTouching)));
    // clicked, unlike toggled, is not emitted by setChecked(), so showing the stored value in
    // refreshEditors() is not taken for input.
    connect(whileTouching_, &QCheckBox::clicked, this, [this](bool on) { row_->setRepeatWhileTouching(on); });
    loop->addWidget(whileTouching_);
    loopCaption_ = plainLabel("", TextStyle::caption, loopControls_);
    makeSecondary(*loopCaption_);
    loop->addWidget(loopCaption_);
    recorderLayout->addWidget(loopControls_);
    editorLayout_->addWidget(recorderBox_);
}

// Caption, spoken name, icon and enabled state are left out here because they change with the row;
// refreshEditors() sets them right after this call and on each later refresh.
void ActionRowWidget::buildApplicationButton() {
    QWidget* area = editorArea_;
    appButton_ = new QPushButton(area);
    appButton_->setObjectName(QStringLiteral("ChooseApp"));
    connect(appButton_, &QPushButton::clicked, this, [this] { row_->chooseApp(); });
    editorLayout_->addWidget(appButton_, 0, Qt::AlignLeft);
}

void ActionRowWidget::buildShellEditor() {
    QWidget* area = editorArea_;
    shellBox_ = new QWidget(area);
    auto* shell = new QHBoxLayout(shellBox_);
    shell->setContentsMargins(0, 0, 0, 0);
    commandField_ = new QLineEdit(shellBox_);
    commandField_->setObjectName(QStringLiteral("Command"));
    commandField_->setPlaceholderText(text(row_->desktop().commandPlaceholder()));
    setSpokenName(*commandField_, text(row_->controlName(ActionRow::Control::command)));
    QFont mono(QStringLiteral("monospace"));
    // The style hint makes Qt look for a fixed-width font where no family called "monospace"
    // exists.
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(commandField_->font().pointSizeF());
    commandField_->setFont(mono);
    // textEdited stays silent when refreshEditors() calls setText(), so a draft written into the
    // field from the row is not sent back to it. Each edit by the user updates the row's draft at
    // once; storing the command is a separate step.
    connect(commandField_, &QLineEdit::textEdited, this,
            [this](const QString& draft) { row_->setShellDraft(draft.toStdString()); });
    connect(commandField_, &QLineEdit::returnPressed, this, [this] { row_->saveCommand(); });
    saveCommand_ = new QPushButton(text(ActionRow::saveCommandTitle), shellBox_);
    connect(saveCommand_, &QPushButton::clicked, this, [this] { row_->saveCommand(); });
    setSpokenName(*saveCommand_, text(row_->controlName(ActionRow::Control::saveCommand)));
    cancelCommand_ = new QPushButton(text(ActionRow::cancelTitle), shellBox_);
    setSpokenName(*cancelCommand_, text(row_->controlName(ActionRow::Control::cancelCommand)));
    connect(cancelCommand_, &QPushButton::clicked, this, [this] { row_->cancelCommand(); });
    shell->addWidget(commandField_, 1);
    shell->addWidget(saveCommand_);
    shell->addWidget(cancelCommand_);
    editorLayout_->addWidget(shellBox_);
}

void ActionRowWidget::buildLayoutPicker() {
    QWidget* area = editorArea_;
    layoutBox_ = new QWidget(area);
    auto* layouts = new QHBoxLayout(layoutBox_);
    layouts->setContentsMargins(0, 0, 0, 0);
    layoutPicker_ = new QComboBox(layoutBox_);
    setSpokenName(*layoutPicker_, text(row_->controlName(ActionRow::Control::layout)));
    // The item's data is the layout's identifier as text, put there by refreshEditors().
    connect(layoutPicker_, &QComboBox::activated, this, [this](int index) {
        auto id = Uuid::fromString(layoutPicker_->itemData(index).toString().toStdString());
        row_->chooseLayout(id);
        // "Choose a layout…" changes nothing; show what is stored again.
        refreshEditors();
    });
    noLayouts_ = plainLabel(ActionRow::noLayoutsHint, TextStyle::caption, layoutBox_);
    makeSecondary(*noLayouts_);
    layouts->addWidget(layoutPicker_);
    layouts->addWidget(noLayouts_);
    layouts->addStretch(1);
    editorLayout_->addWidget(layoutBox_);
}

// Brings the permanent parts in line with the row, then the editors. It may run at any time and
// often, so the costlier or visible changes are made only when the value differs.
void ActionRowWidget::refresh() {
    const bool detected = row_->detected();
    // Keeps the gesture and replaces only the highlight flag, and only if it changed.
    if (glyph_ && glyph_->glyph().highlighted != detected) glyph_->setGlyph({glyph_->glyph().gesture, detected});
    if (symbolTile_) symbolTile_->setHighlighted(detected);
    detected_->setVisible(detected);
    summary_->setFullText(text(row_->summary()));

    // A kind that does not act on this desktop leaves the choices once another is shown.
    if (auto choices = row_->kindChoices(); choices != kindChoices_) {
        kindChoices_ = std::move(choices);
        // Setting a model moves the current index, so the block below selects the row's kind
        // again. Signals are blocked so that neither step is announced as a change.
        QSignalBlocker blocker(picker_);
        picker_->setModel(kindModel(*row_, kindChoices_, palette().color(QPalette::WindowText)));
    }
    const int kind = static_cast<int>(static_cast<ActionKind::Value>(row_->kind()));
    // findData() gives -1 for a kind the model does not list, and the picker then shows no
    // selection.
    if (int index = picker_->findData(kind); index != picker_->currentIndex()) {
        QSignalBlocker blocker(picker_);
        picker_->setCurrentIndex(index);
    }

    auto hint = row_->conflictHint();
    // Without a conflict the old text stays in the hidden label; it is replaced before the hint
    // shows again.
    hintRow_->setVisible(hint.has_value());
    if (hint) setText(*hint_, text(*hint));

    refreshEditors();
}

// At most one editor is visible. The pointers of an editor stay null until its kind is first
// shown, so its widgets may be used only under the matching test of editor, after the builders
// have run.
void ActionRowWidget::refreshEditors() {
    using Editor = ActionRow::Editor;
    const Editor editor = row_->editor();
    if (editor == Editor::recorder && !recorderBox_) buildRecorder();
    if (editor == Editor::application && !appButton_) buildApplicationButton();
    if (editor == Editor::shellCommand && !shellBox_) buildShellEditor();
    if (editor == Editor::layout && !layoutBox_) buildLayoutPicker();
    // Hiding the whole area for a kind without an editor also removes the spacing it would take up
    // in the column.
    editorArea_->setVisible(editor != Editor::none);
    if (recorderBox_) recorderBox_->setVisible(editor == Editor::recorder);
    if (appButton_) appButton_->setVisible(editor == Editor::application);
    if (shellBox_) shellBox_->setVisible(editor == Editor::shellCommand);
    if (layoutBox_) layoutBox_->setVisible(editor == Editor::layout);

    if (editor == Editor::recorder) {
        auto note = row_->recorderNote();
        recorderNote_->setVisible(note.has_value());
        if (note) setText(*recorderNote_, text(*note));
        // Picking a recording kind starts the recorder once it shows.
        if (row_->recordNow()) {
            // The row is told before the recorder runs, so that the request is answered ahead of
            // any refresh that starting may cause.
            row_->recorderStarted();
            row_->recorder().start();
        }
        const bool loop = row_->showsLoopControls();
        loopControls_->setVisible(loop);
        if (loop) {
            setText(*repeatLabel_, text(row_->repeatLabel()));
            // Each button works only strictly inside its limit: at exactly minimumRepeat "−" is
            // disabled, and at exactly maximumRepeat "+" is.
            repeatDown_->setEnabled(row_->repeatMilliseconds() > ActionRow::minimumRepeat);
            repeatUp_->setEnabled(row_->repeatMilliseconds() < ActionRow::maximumRepeat);
            whileTouching_->setChecked(row_->repeatWhileTouching());
            setText(*loopCaption_, text(row_->loopCaption()));
        }
    }
    if (editor == Editor::application) {
        appButton_->setText(text(row_->applicationButtonTitle()));
        setSpokenName(*appButton_, text(row_->controlName(ActionRow::Control::application)));
        // The icon is a general app symbol, shown once a path is known; an empty icon clears it
        // when there is none.
        appButton_->setIcon(row_->applicationPath()
                                ? SymbolIcons::tinted("app.badge", palette().color(QPalette::WindowText))
                                : QIcon());
        appButton_->setIconSize(QSize(16, 16));
        // Disabled while a choice is under way, so a second one cannot be started from this
        // button.
        appButton_->setEnabled(!row_->choosingApp());
    }
    if (editor == Editor::shellCommand) {
        const QString draft = text(row_->shellDraft());
        // While the user types, field and draft already agree and the field is left alone. An
        // unconditional setText() would send the cursor to the end and clear the undo history on
        // every refresh.
        if (commandField_->text() != draft) commandField_->setText(draft);
        saveCommand_->setEnabled(row_->canSaveCommand());
        cancelCommand_->setVisible(row_->showsCancelCommand());
    }
    if (editor == Editor::layout) {
        const bool any = row_->hasLayouts();
        layoutPicker_->setVisible(any);
        noLayouts_->setVisible(!any);
        if (any) {
            QSignalBlocker blocker(layoutPicker_);
            // The list is refilled only when the layouts changed, so an open list stays as it is.
            QStringList items;
            // Identifier and name are laid out in turn, so two choices give four strings.
            // Comparing this flat list with the last one notices an added, removed, reordered or
            // renamed layout.
            for (const auto& choice : row_->layoutChoices()) {
                items << (choice.id ? QString::fromStdString(choice.id->uuidString()) : QString()) << text(choice.name);
            }
            if (items != layoutItems_) {
                layoutItems_ = items;
                layoutPicker_->clear();
                // Steps through the pairs: the name at i + 1 becomes the visible text and the
                // identifier at i its data. For four strings, i takes the values 0 and 2.
                for (qsizetype i = 0; i + 1 < items.size(); i += 2) layoutPicker_->addItem(items[i + 1], items[i]);
            }
            auto selected = row_->selectedLayout();
            // With no layout selected the first entry is shown. The same happens when the selected
            // one is no longer listed, since findData() then gives -1, which the next line turns
            // into 0.
            int index = selected ? layoutPicker_->findData(QString::fromStdString(selected->uuidString())) : 0;
            layoutPicker_->setCurrentIndex(index < 0 ? 0 : index);
        }
    }
}

} // namespace corvane
