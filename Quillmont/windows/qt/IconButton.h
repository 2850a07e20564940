#pragma once

#include "Quillmont/windows/LentoraAction.h"
#include "ZadizezIved/KeyCombo.h"
#include "ZadizezIved/Lifetime.h"

#include <QAbstractButton>

#include <functional>

namespace corvane {

namespace platform {
class Scheduler;
}

// A borderless 58 × 50 button showing one window action's pictogram above its title, with the
// action's hot key in its tooltip. The pointer over it highlights it in the accent colour. A
// click clears the highlight, closes the menu it sits in and, 0.08 s later (once the menu is
// gone), hands the action to `onPick`. The drag palette's buttons take no clicks: the palette
// selects them itself (setSelected). Main thread.
class IconButton final : public QAbstractButton {
public:
    using Pick = std::function<void(LentoraAction)>;

    // The scheduler runs the delayed pick; without one a click picks nothing. The tooltip shows the
    // action's hot key in the desktop's style.
    IconButton(LentoraAction action, platform::Scheduler* scheduler, QWidget* parent = nullptr,
               KeyComboStyle keyStyle = KeyComboStyle::symbols);
    ~IconButton() override;

    LentoraAction action() const { return action_; }
    bool hovering() const { return hovering_; }
    // Drawn as the palette's selected layout.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The text colour of the pictogram and title; the palette's label colour until set.
    void setContentColour(const QColor& colour);

    Pick onPick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void clicked();
    void setHovering(bool hovering);
    QColor contentColour() const;

    LentoraAction action_;
    platform::Scheduler* scheduler_;
    bool hovering_ = false;
    bool selected_ = false;
    QColor contentColour_;
    // Picks still to come do nothing once the button is gone.
    Lifetime<IconButton> lifetime_{*this};
};

} // namespace corvane
