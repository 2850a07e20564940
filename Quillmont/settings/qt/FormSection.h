#pragma once

#include <QFrame>

#include <string_view>

class QLabel;
class QVBoxLayout;

namespace corvane {

// The rounded card of a form section, in the palette's base colour. On a dark palette the
// controls on it get outlines light enough to show against it (Qt's styles draw them darker than
// the window colour, which on a dark card is no contrast at all).
class FormCard final : public QWidget {
public:
    explicit FormCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void adaptPalette();
    bool adapting_ = false;
};

// One section of a grouped form: an optional header above a rounded card whose rows are
// divided by thin lines, and an optional footer below it.
class FormSection final : public QWidget {
public:
    // How far the rows sit in from the card's sides.
    static constexpr int rowInset = 12;

    explicit FormSection(std::string_view header = {}, QWidget* parent = nullptr);

    // Adds a row at the end of the card (or before `before`, a row already in it).
    void addRow(QWidget* row, QWidget* before = nullptr);
    void removeRow(QWidget* row);
    void setFooter(std::string_view footer);
    QWidget* card() const { return card_; }

private:
    FormCard* card_;
    QVBoxLayout* rows_;
    QLabel* footer_ = nullptr;
};

} // namespace corvane
