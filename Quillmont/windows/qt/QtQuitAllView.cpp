/*
 * Builds the quit-all checklist and its alert from the controller's data, and sends ticks and
 * button presses back to the controller. showChecklist() makes a fresh window each time;
 * refreshChecklist() copies the controller's state into the existing widgets, and closeChecklist()
 * closes the window by way of closeEvent(), which reports back. The window's lambdas hold the
 * controller by reference, so it must outlive the window. Window and alert are held in QPointers,
 * which turn null when Qt deletes the widget.
 */
#include "Quillmont/windows/qt/QtQuitAllView.h"

#include "Quillmont/windows/QuitAllWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

// Closing the window by any way (its close button, Escape, Cancel, Quit) tells the controller,
// which drops its rows. Escape goes through Cancel.
class ChecklistWindow final : public QDialog {
public:
    ChecklistWindow(std::function<void()> cancelled, std::function<void()> closed)
        : cancelled_(std::move(cancelled)), closed_(std::move(closed)) {}

    // Escape arrives here. The base version is not called, so the window does not hide by itself:
    // it stays until close() is called on it.
    void reject() override {
        if (cancelled_) cancelled_();
    }

protected:
    // Unlike a dialog's own closing, which would go through reject(), every close is accepted.
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        // Runs inside closeChecklist() too, so the controller can get windowWillClose() before its
        // own call to close the window has returned.
        if (closed_) closed_();
    }

private:
    std::function<void()> cancelled_;
    std::function<void()> closed_;
};

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QtQuitAllView::QtQuitAllView() = default;

// Neither window has a parent to delete it. Deleting a null QPointer's target does nothing, and
// deletion sends no close event, so windowWillClose() is not called from here.
QtQuitAllView::~QtQuitAllView() {
    delete window_.data();
    delete alert_.data();
}

void QtQuitAllView::showChecklist(QuitAllWindow& controller) {
    delete window_.data();
    // These pointers lead into the window just deleted; quitButton_ and remember_ are replaced
    // further down.
    boxes_.clear();
    auto* window = new ChecklistWindow([&controller] { controller.cancel(); },
                                       [&controller] { controller.windowWillClose(); });
    window_ = window;
    // Closing only hides the window, so boxes_ and quitButton_ keep pointing to live widgets until
    // the next showChecklist() or the destructor.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QStringLiteral("Quit All"));
    // With the type Qt::Window, shownMirrorsAndOwnWindows() counts this window among the program's
    // own.
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    auto* column = new QVBoxLayout(window);
    column->setSpacing(8);
    column->setContentsMargins(20, 18, 20, 18);
    // Holds the window at the layout's size hint, so the user can't resize it. Its width follows
    // from the parts: 340 of content and 20 of margin on either side make 380.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* heading = plainLabel(QStringLiteral("Quit apps"), window);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(15);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    column->addWidget(heading);

    auto* explanation = plainLabel(
        QStringLiteral("Untick anything you want to keep open. You'll be asked before unsaved work is lost."), window);
    explanation->setWordWrap(true);
    explanation->setFixedWidth(contentWidth);
    explanation->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(explanation);
    // A spacer gets no layout spacing of its own: the 8 already between the two widgets plus these
    // 4 make a gap of 12. The later spacers make 10 and 14 in the same way.
    column->addSpacing(12 - 8);

    // The list: one checkbox per application, from the top of a bordered scroll area.
    auto* list = new QScrollArea(window);
    list->setFrameShape(QFrame::StyledPanel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The rows widget follows the width of the area. With the horizontal bar off, a title too long
    // for it is cut off.
    list->setWidgetResizable(true);
    list->setBackgroundRole(QPalette::Base);
    auto* rows = new QWidget(list);
    rows->setBackgroundRole(QPalette::Base);
    rows->setAutoFillBackground(true);
    auto* rowLayout = new QVBoxLayout(rows);
    rowLayout->setSpacing(8);
    rowLayout->setContentsMargins(12, 10, 12, 10);
    QFont rowFont = window->font();
    rowFont.setPixelSize(13);
    for (std::size_t index = 0; index < controller.rows().size(); ++index) {
        const auto& row = controller.rows()[index];
        // Checkbox texts are never read as markup.
        auto* box = new QCheckBox(QString::fromStdString(QuitAllWindow::title(row.app)), rows);
        box->setFont(rowFont);
        // Set before the signal is connected, so the starting tick is not reported as a change.
        box->setChecked(row.ticked);
        // The index is the row's place at this moment, so the controller's rows must keep their
        // order while this window is in use.
        QObject::connect(box, &QCheckBox::toggled, box,
                         [&controller, index](bool on) { controller.setTicked(index, on); });
        rowLayout->addWidget(box);
        boxes_.push_back(box);
    }
    // Takes up the spare height, so that a few rows stay at the top instead of spreading out.
    rowLayout->addStretch(1);
    list->setWidget(rows);
    int count = static_cast<int>(controller.rows().size());
    // Allows 30 per row and 20 for the margins: 3 rows give 110, while 12 would give 380 and are
    // held to 360. Rows that don't fit are reached by scrolling.
    list->setFixedSize(contentWidth, std::min(30 * count + 20, listMaximumHeight));
    column->addWidget(list);
    column->addSpacing(10 - 8);

    remember_ = new QCheckBox(QStringLiteral("Remember my choices"), window);
    remember_->setChecked(controller.rememberChoices());
    remember_->setToolTip(QStringLiteral("Apps you untick start unticked next time"));
    QObject::connect(remember_, &QCheckBox::toggled, remember_,
                     [&controller](bool on) { controller.rememberChanged(on); });
    column->addWidget(remember_);
    column->addSpacing(14 - 8);

    auto* buttons = new QWidget(window);
    buttons->setFixedWidth(contentWidth);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    auto* all = new QPushButton(QStringLiteral("All"), buttons);
    auto* none = new QPushButton(QStringLiteral("None"), buttons);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), buttons);
    quitButton_ = new QPushButton(QStringLiteral("Quit"), buttons);
    // Push buttons in a dialog are auto-default, and the one with the focus would take Return;
    // this leaves Return to Quit.
    for (auto* button : {all, none, cancel}) button->setAutoDefault(false);
    quitButton_->setDefault(true);
    QObject::connect(all, &QPushButton::clicked, all, [&controller] { controller.selectAll(); });
    QObject::connect(none, &QPushButton::clicked, none, [&controller] { controller.selectNone(); });
    QObject::connect(cancel, &QPushButton::clicked, cancel, [&controller] { controller.cancel(); });
    QObject::connect(quitButton_, &QPushButton::clicked, quitButton_, [&controller] { controller.quitSelected(); });
    buttonRow->addWidget(all);
    buttonRow->addWidget(none);
    buttonRow->addStretch(1);
    buttonRow->addWidget(cancel);
    buttonRow->addWidget(quitButton_);
    column->addWidget(buttons);

    // Sets the Quit button's title and state before the window is measured and centred, as the
    // title affects the layout.
    refreshChecklist(controller);
    window->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        window->move(area.center() - window->rect().center());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void QtQuitAllView::refreshChecklist(QuitAllWindow& controller) {
    // Also guards quitButton_, a plain pointer that is good only as long as the window exists.
    if (!window_) return;
    const auto& rows = controller.rows();
    // Bounded by both lists, so a changed number of rows never reads past either; boxes are not
    // added or removed here.
    for (std::size_t index = 0; index < boxes_.size() && index < rows.size(); ++index) {
        // Setting a tick from the controller must not come back as a click.
        QSignalBlocker quiet(boxes_[index]);
        boxes_[index]->setChecked(rows[index].ticked);
    }
    quitButton_->setText(QString::fromStdString(controller.quitButtonTitle()));
    quitButton_->setEnabled(controller.quitButtonEnabled());
}

void QtQuitAllView::closeChecklist() {
    if (window_) window_->close();
}

void QtQuitAllView::showAlert(const Alert& alert, AlertAnswer answer) {
    // An alert still open is replaced without its answer being called.
    delete alert_.data();
    auto* box = new QMessageBox();
    alert_ = box;
    // The box frees itself once closed, and alert_ then turns null.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    // Without an application icon the pixmap is null, and the standard warning sign takes its
    // place.
    if (box->iconPixmap().isNull()) box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(alert.message));
    box->setInformativeText(QString::fromStdString(alert.informative));
    std::vector<QAbstractButton*> buttons;
    for (std::size_t index = 0; index < alert.buttons.size(); ++index) {
        // The platform may arrange the buttons by role, but the vector keeps the alert's own
        // order, so the answer is an index into alert.buttons wherever a button appears.
        auto role = index == 0 ? QMessageBox::AcceptRole : QMessageBox::DestructiveRole;
        buttons.push_back(box->addButton(QString::fromStdString(alert.buttons[index]), role));
    }
    if (!buttons.empty()) {
        box->setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
        // Escape takes the first answer, which loses nothing.
        box->setEscapeButton(buttons.front());
    }
    QPointer<QMessageBox> guard(box);
    QObject::connect(box, &QMessageBox::finished, box, [guard, buttons, answer = std::move(answer)](int) {
        if (!guard) return;
        // Stays empty when the box ends without one of these buttons; pressing the second button
        // gives 1.
        std::optional<std::size_t> pressed;
        auto found = std::find(buttons.begin(), buttons.end(), guard->clickedButton());
        if (found != buttons.end()) pressed = static_cast<std::size_t>(found - buttons.begin());
        if (answer) answer(pressed);
    });
    box->open();
    box->raise();
    box->activateWindow();
}

} // namespace corvane
