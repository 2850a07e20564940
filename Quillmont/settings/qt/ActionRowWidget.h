#pragma once

#include "Quillmont/model/ActionKind.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/Signal.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QVBoxLayout;

namespace corvane {

class ActionRow;
class ElidedLabel;
class GestureGlyphWidget;
class ShortcutRecorderWidget;
class SymbolTileWidget;

// "Detected": a caption in a tinted capsule.
class CapsuleLabel final : public QLabel {
public:
    CapsuleLabel(const QString& caption, const QColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// One action row on a page: renders its ActionRow and forwards the user's input to it. The
// row is updated in place (never rebuilt) when the store or the row changes, so a menu or
// dialog it opened stays valid.
class ActionRowWidget final : public QWidget {
public:
    // With a gesture the row leads with its glyph; without (finger snaps) with the symbol.
    ActionRowWidget(std::unique_ptr<ActionRow> row, std::optional<Gesture> gesture, std::string symbol,
                    QWidget* parent = nullptr);
    ~ActionRowWidget() override;

    ActionRow& row() { return *row_; }
    // Re-reads everything from the row (after a store change, the page calls row().storeChanged()).
    void refresh();
    // A row the page reveals is drawn on a light accent background.
    void setHighlighted(bool highlighted);
    bool highlighted() const { return highlighted_; }

    QComboBox* picker() const { return picker_; }
    ElidedLabel* summaryLabel() const { return summary_; }
    QLabel* hintLabel() const { return hint_; }
    QLabel* detectedLabel() const { return detected_; }
    ShortcutRecorderWidget* recorder() const { return recorder_; }
    QPushButton* applicationButton() const { return appButton_; }
    QLineEdit* commandField() const { return commandField_; }
    QPushButton* saveCommandButton() const { return saveCommand_; }
    QPushButton* cancelCommandButton() const { return cancelCommand_; }
    QComboBox* layoutPicker() const { return layoutPicker_; }
    QWidget* loopControls() const { return loopControls_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildEditors(QWidget* area);
    void buildRecorder();
    void buildApplicationButton();
    void buildShellEditor();
    void buildLayoutPicker();
    void refreshEditors();

    std::unique_ptr<ActionRow> row_;
    GestureGlyphWidget* glyph_ = nullptr;
    SymbolTileWidget* symbolTile_ = nullptr;
    ElidedLabel* title_;
    ElidedLabel* summary_;
    QLabel* detected_;
    QComboBox* picker_;
    // The kinds the picker's model lists.
    std::vector<ActionKind> kindChoices_;
    QWidget* editorArea_;
    QVBoxLayout* editorLayout_ = nullptr;
    QWidget* recorderBox_ = nullptr;
    QLabel* recorderNote_ = nullptr;
    ShortcutRecorderWidget* recorder_ = nullptr;
    QWidget* loopControls_ = nullptr;
    QLabel* repeatLabel_ = nullptr;
    QPushButton* repeatDown_ = nullptr;
    QPushButton* repeatUp_ = nullptr;
    QCheckBox* whileTouching_ = nullptr;
    QLabel* loopCaption_ = nullptr;
    QPushButton* appButton_ = nullptr;
    QWidget* shellBox_ = nullptr;
    QLineEdit* commandField_ = nullptr;
    QPushButton* saveCommand_ = nullptr;
    QPushButton* cancelCommand_ = nullptr;
    QWidget* layoutBox_ = nullptr;
    QComboBox* layoutPicker_ = nullptr;
    QLabel* noLayouts_ = nullptr;
    QStringList layoutItems_;
    QWidget* hintRow_;
    QLabel* hint_;
    bool highlighted_ = false;
    Connection connection_;
};

} // namespace corvane
