#include "dayplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

// The rectangle of the size within `room` nearest to `anchor`'s top left.
QRect Within(const QRect &room, const QSize &size, QPoint anchor)
{
    const int x = std::clamp(anchor.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    const int y = std::clamp(anchor.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

long long Area(const QRect &rect)
{
    return rect.isEmpty() ? 0 : static_cast<long long>(rect.width()) * rect.height();
}

} // namespace

QRect PlaceBeside(const QRect &editor, const QRect &screen, const QSize &wanted, const QSize &minimum)
{
    const QSize target = wanted.expandedTo(minimum);
    enum class Where { Right, Left, Below };
    QRect best;
    for (const Where where : {Where::Right, Where::Left, Where::Below}) {
        QRect room;
        switch (where) {
        case Where::Right:
            room = QRect(QPoint(editor.right() + 1, screen.top()), screen.bottomRight());
            break;
        case Where::Left:
            room = QRect(screen.topLeft(), QPoint(editor.left() - 1, screen.bottom()));
            break;
        case Where::Below:
            room = QRect(QPoint(screen.left(), editor.bottom() + 1), screen.bottomRight());
            break;
        }
        room = room.intersected(screen);
        if (room.width() < minimum.width() || room.height() < minimum.height())
            continue;
        const QSize size = target.boundedTo(room.size());
        // Against the editor, level with its top (or, below it, its left).
        const QPoint anchor = where == Where::Right  ? QPoint(room.left(), editor.top())
                              : where == Where::Left ? QPoint(room.right() + 1 - size.width(), editor.top())
                                                     : QPoint(editor.left(), room.top());
        const QRect place = Within(room, size, anchor);
        if (Area(place) > Area(best))
            best = place;
    }
    if (!best.isNull())
        return best;

    // No side holds the minimum: the view covers as little of the editor as
    // it can. Along each axis the overlap is least at an end of the screen,
    // so one of these places is best; level with the editor comes first.
    const QSize size = minimum.boundedTo(screen.size());
    const std::array<int, 3> xs = {
        screen.right() + 1 - size.width(), screen.left(),
        std::clamp(editor.right() + 1, screen.left(), screen.right() + 1 - size.width())};
    const std::array<int, 3> ys = {
        std::clamp(editor.top(), screen.top(), screen.bottom() + 1 - size.height()), screen.top(),
        screen.bottom() + 1 - size.height()};
    long long least = -1;
    for (const int y : ys) {
        for (const int x : xs) {
            const QRect place(QPoint(x, y), size);
            const long long covered = Area(place.intersected(editor));
            if (least < 0 || covered < least) {
                least = covered;
                best = place;
            }
        }
    }
    return best;
}

void PlaceBesideParent(QWidget *window, const QSize &wanted, const QSize &minimum)
{
    QWidget *editor = window->parentWidget();
    const QScreen *screen = editor != nullptr ? editor->screen() : QGuiApplication::primaryScreen();
    if (editor == nullptr || screen == nullptr) {
        window->resize(wanted);
        return;
    }
    // A window's frame is not known before it is shown: the editor's stands
    // in for it.
    const QRect outer = editor->frameGeometry();
    const QRect inner = editor->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // The window can be no smaller than its own layout allows: a place of
    // less would grow as it shows, past the screen's edge where it was
    // placed against one.
    const QSize own = window->minimumSize().expandedTo(window->minimumSizeHint()).grownBy(frame);
    const QRect place =
        PlaceBeside(outer, screen->availableGeometry(), wanted.grownBy(frame), minimum.expandedTo(own));
    // A window's position is its frame's, its size what lies inside.
    window->resize(place.marginsRemoved(frame).size());
    window->move(place.topLeft());
}

QRect WithinScreen(const QRect &frame, const QRect &screen, const QSize &minimum)
{
    // What overhangs is given up first, as far as the minimum allows, so the
    // window keeps its place beside the editor; only what it cannot give up
    // moves it.
    const QSize over(std::max(0, frame.right() - screen.right()) + std::max(0, screen.left() - frame.left()),
                     std::max(0, frame.bottom() - screen.bottom()) + std::max(0, screen.top() - frame.top()));
    QRect within(frame.topLeft(), (frame.size() - over).expandedTo(minimum.boundedTo(frame.size())));
    const int dx = std::max(screen.left() - within.left(), std::min(0, screen.right() - within.right()));
    const int dy = std::max(screen.top() - within.top(), std::min(0, screen.bottom() - within.bottom()));
    within.translate(dx, dy);
    return within;
}

void KeepWithinScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    // A maximized window's frame lies past the screen's edges by design.
    if (screen == nullptr || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0)
        return;
    // Under Wine the editor's frame is reported thinner than a new window's
    // comes out, so a window placed against the screen's edge would hang a
    // few pixels past it.
    const QRect frame = window->frameGeometry();
    const QSize margins = frame.size() - window->size();
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint()) + margins;
    const QRect within = WithinScreen(frame, screen->availableGeometry(), least);
    if (within.size() != frame.size())
        window->resize(within.size() - margins);
    if (within.topLeft() != frame.topLeft())
        window->move(within.topLeft());
}
