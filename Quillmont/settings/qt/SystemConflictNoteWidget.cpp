/*
 * Lays out an icon beside a note, a link-style button and a line for a failed opening. The
 * constructor does all the work and takes the note's text from the finger count. A click on the
 * button tries to open the trackpad settings and passes the outcome to the line below it. The
 * click handler holds the workspace by reference, so the workspace must outlive the widget.
 */
#include "Quillmont/settings/qt/SystemConflictNoteWidget.h"

#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/settings/GesturePage.h"
#include "Quillmont/settings/PermissionBanners.h"
#include "Quillmont/settings/SettingsOpener.h"
#include "Quillmont/settings/qt/FormPage.h"
#include "Quillmont/settings/qt/SettingsStyle.h"
#include "platform/Workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

using namespace settings_style;

SystemConflictNoteWidget::SystemConflictNoteWidget(std::int64_t fingers, platform::Workspace& workspace,
                                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SystemConflictNote"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(SymbolIcons::tinted("info.circle", blue()).pixmap(16, 16));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    // A finger count without a conflict text gives an empty label, not a missing one, so
    // noteLabel() is never null.
    note_ = plainLabel(GesturePageText::conflictNote(fingers).value_or(""), TextStyle::callout, this);
    note_->setWordWrap(true);
    lines->addWidget(note_);
    // A link-style button: flat, in the palette's link colour.
    link_ = new QPushButton(text(MacGestureBanner::openButtonTitle), this);
    link_->setObjectName(QStringLiteral("OpenTrackpadSettings"));
    link_->setFlat(true);
    link_->setCursor(Qt::PointingHandCursor);
    QPalette linkPalette = link_->palette();
    linkPalette.setColor(QPalette::ButtonText, linkPalette.color(QPalette::Link));
    link_->setPalette(linkPalette);
    openFailure_ = outcomeLine("OpenFailure", this);
    connect(link_, &QPushButton::clicked, this, [this, &workspace] {
        showMessage(*openFailure_, openSettingsPane(workspace, trackpadSettingsURL, trackpadSettingsName));
    });
    lines->addWidget(link_, 0, Qt::AlignLeft);
    lines->addWidget(openFailure_);
    // Only the text column stretches, so the icon keeps its width when the note widens.
    row->addLayout(lines, 1);
}

} // namespace corvane
