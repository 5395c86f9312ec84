#include "colourswatch.h"

#include <QMouseEvent>
#include <QPainter>

TColourSwatch::TColourSwatch(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void TColourSwatch::SetColour(const QColor &colour)
{
    if (colour == Shade)
        return;
    Shade = colour;
    update();
}

void TColourSwatch::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.fillRect(contentsRect(), Shade.isValid() ? Shade : palette().color(QPalette::Window));
    }
    QFrame::paintEvent(event);
}

// A click is a press and a release of the left button on the swatch, so
// dragging off it before letting go cancels, as with any button.
void TColourSwatch::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    Pressed = true;
    event->accept();
}

void TColourSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !Pressed) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    Pressed = false;
    event->accept();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}
