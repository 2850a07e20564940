#pragma once

#include <QComboBox>
#include <QLabel>

namespace corvane {

// A one-line label that shows as much of its text as its current width holds, ending in "…"
// when it cuts the text, and elides again on every resize. The whole text is its tooltip.
// Plain text only.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The whole text (QLabel::text() is what shows).
    const QString& fullText() const { return fullText_; }
    void setFullText(const QString& text);
    // Where the text is cut: at its end (the default) or, for paths, in its middle.
    void setElideMode(Qt::TextElideMode mode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString fullText_;
    Qt::TextElideMode mode_ = Qt::ElideRight;
};

// A picker that cuts its shown choice short ("…") when it is narrower than the choice, as it
// is at narrow window sizes, instead of clipping it mid-letter.
class ElidingPicker final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace corvane
