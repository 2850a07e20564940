#pragma once

#include <QWidget>

#include <string>

namespace corvane {

// A symbol in a tile's room, for rows without a gesture (finger snaps): the symbol in green
// while highlighted, else in the accent colour. It takes the room of a gesture glyph, so such
// rows line up with the gesture rows.
class SymbolTileWidget final : public QWidget {
public:
    explicit SymbolTileWidget(std::string symbol, QWidget* parent = nullptr);
    void setHighlighted(bool highlighted);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    bool highlighted_ = false;
};

} // namespace corvane
