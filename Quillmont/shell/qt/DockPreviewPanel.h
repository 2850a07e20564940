#pragma once

#include "Quillmont/shell/DockPreviewView.h"
#include "Quillmont/shell/qt/OverlayPanel.h"

#include <QAbstractButton>
#include <QImage>

class QPaintEvent;
class QPushButton;

namespace corvane {

// One window's thumbnail button of the Dock preview: the picture (or a placeholder) in a
// rounded box, the window's title below.
class DockThumbnailButton final : public QAbstractButton {
public:
    DockThumbnailButton(const WindowPreview& window, double width, double height, const QString& placeholder,
                        QWidget* parent = nullptr);

    const WindowPreview& window() const { return window_; }
    QSize sizeHint() const override;

    // A captured picture as Qt draws it.
    static QImage image(const platform::PixelImage& pixels);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowPreview window_;
    double boxWidth_;
    double boxHeight_;
    QString placeholder_;
    QImage image_;
};

// The Dock preview panel: a floating panel beside the Dock icon that never activates the program
// but takes a click at once; its content is built afresh for every show.
class DockPreviewPanel final : public OverlayPanel {
public:
    explicit DockPreviewPanel(QWidget* parent = nullptr);

    // Replaces the content (with its handlers) and fixes the panel's width.
    void setContent(const DockPreviewContent& content, DockPreviewView::Handlers handlers);
    // Removes the content.
    void clearContent();
    // The height the content needs at the panel's width.
    int fittingHeight() const;

    QWidget* content() const { return content_; }
    QPushButton* accessButton() const { return accessButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_ = nullptr;
    QPushButton* accessButton_ = nullptr;
};

} // namespace corvane
