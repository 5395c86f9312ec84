/*
 * One event filter on the window and its child widgets puts drag steps and the drop through the
 * same FileOf test, returning true to keep accepted ones from the widget underneath.
 */
#include "filedrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

TFileDrop::TFileDrop(QWidget *window) : QObject(window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    for (QWidget *child : window->findChildren<QWidget *>())
        child->installEventFilter(this);
}

QString TFileDrop::FileOf(const QMimeData *data)
{
    if (data == nullptr || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    // A folder's URL is local too and passes; two files give an empty path.
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return {};
    return urls.constFirst().toLocalFile();
}

bool TFileDrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (FileOf(drag->mimeData()).isEmpty())
            return false;
        // Copy, even if the source proposes a move, after which it might delete its file.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString file = FileOf(drop->mimeData());
        if (file.isEmpty())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The path is captured by value because the drop event is gone by then; destroying this
        // cancels the call.
        QTimer::singleShot(0, this, [this, file] { emit fileDropped(file); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
