// Where the day view opens: beside the editor on the common screens, with the
// editor at the left, in the middle and at the right; over it only where the
// screen leaves no side for the view's minimum, and then as little as it can.

#include "dayplacement.h"

#include <QTest>

namespace {

// The view's size at its most, and the least it is readable at.
const QSize Wanted(1102, 785);
const QSize Minimum(600, 500);
// The editor's window with its frame.
const QSize Editor(595, 535);

} // namespace

class TestDayPlacement : public QObject {
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void withinScreen_data();
    void withinScreen();
};

void TestDayPlacement::placement_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("editor");
    QTest::addColumn<QRect>("expected");

    const QRect full(0, 0, 1920, 1080);
    QTest::newRow("1920x1080, editor at the left")
        << full << QRect(QPoint(0, 120), Editor) << QRect(595, 120, 1102, 785);
    // Both sides hold the minimum; the right holds 663 pixels, the left 662.
    QTest::newRow("1920x1080, editor in the middle")
        << full << QRect(QPoint(662, 120), Editor) << QRect(1257, 120, 663, 785);
    QTest::newRow("1920x1080, editor at the right")
        << full << QRect(QPoint(1325, 120), Editor) << QRect(223, 120, 1102, 785);
    QTest::newRow("1920x1080, editor as wide as the screen: below it")
        << full << QRect(0, 0, 1920, 400) << QRect(0, 400, 1102, 680);
    QTest::newRow("1920x1080, editor low on the screen: level with it as far as it fits")
        << full << QRect(QPoint(0, 500), Editor) << QRect(595, 295, 1102, 785);

    const QRect small(0, 0, 1366, 768);
    QTest::newRow("1366x768, editor at the left")
        << small << QRect(QPoint(0, 100), Editor) << QRect(595, 0, 771, 768);
    // 385 and 386 pixels beside it, 133 below: the view covers 214 x 367 of
    // the editor's lower right, the least it can.
    QTest::newRow("1366x768, editor in the middle")
        << small << QRect(QPoint(385, 100), Editor) << QRect(766, 268, 600, 500);
    QTest::newRow("1366x768, editor at the right")
        << small << QRect(QPoint(771, 100), Editor) << QRect(0, 0, 771, 768);
    QTest::newRow("1366x768 right of a 1920 screen, editor at its left")
        << QRect(1920, 0, 1366, 768) << QRect(QPoint(1920, 100), Editor) << QRect(2515, 0, 771, 768);
}

void TestDayPlacement::placement()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, editor);
    QFETCH(QRect, expected);
    const QRect place = PlaceBeside(editor, screen, Wanted, Minimum);
    QCOMPARE(place, expected);
    QVERIFY(screen.contains(place));
    QVERIFY(place.width() >= Minimum.width() && place.height() >= Minimum.height());
}

// A window shown 2 pixels larger than placed gives them up and keeps its place
// beside the editor; what its minimum keeps moves it instead.
void TestDayPlacement::withinScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("within: unchanged") << QRect(100, 100, 600, 500) << Minimum << QRect(100, 100, 600, 500);
    QTest::newRow("past the right edge: narrower, in place")
        << QRect(769, 100, 513, 836) << QSize(480, 400) << QRect(769, 100, 511, 836);
    QTest::newRow("past the bottom at the minimum: moved up")
        << QRect(680, 524, 602, 502) << QSize(602, 502) << QRect(678, 522, 602, 502);
    QTest::newRow("past the left edge: narrower, moved in")
        << QRect(-10, 0, 700, 500) << Minimum << QRect(0, 0, 690, 500);
    QTest::newRow("past both edges: as wide as the screen")
        << QRect(-10, 0, 1300, 500) << Minimum << QRect(0, 0, 1280, 500);
}

void TestDayPlacement::withinScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QSize, minimum);
    QFETCH(QRect, expected);
    const QRect screen(0, 0, 1280, 1024);
    QCOMPARE(WithinScreen(frame, screen, minimum), expected);
}

QTEST_APPLESS_MAIN(TestDayPlacement)
#include "tst_dayplacement.moc"
