#pragma once

#include <QColor>
#include <QFrame>

// A plain panel that shows one colour and reports clicks. Until it is given a
// colour it shows the window's face colour, like any empty panel.
class TColourSwatch : public QFrame {
    Q_OBJECT

public:
    explicit TColourSwatch(QWidget *parent = nullptr);

    // Invalid while the swatch shows the face colour.
    [[nodiscard]] QColor Colour() const { return Shade; }
    // An invalid colour returns the swatch to the face colour.
    void SetColour(const QColor &colour);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor Shade;
    bool Pressed = false;
};
