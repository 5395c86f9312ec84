#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

// A file dropped anywhere on a window: one local file, dragged from a file
// manager or Explorer, is offered to the window as a whole, also over its
// edit boxes, which would otherwise take its path as text. Anything else
// dragged (text, several files, a web link) goes where it went before.
class TFileDrop : public QObject {
    Q_OBJECT

public:
    // Watches the window and the widgets in it now.
    explicit TFileDrop(QWidget *window);

    // The one local file the data names, or nothing.
    static QString FileOf(const QMimeData *data);

signals:
    // After the drop has ended, so that the dragging program is not held
    // while the window asks or loads.
    void fileDropped(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
