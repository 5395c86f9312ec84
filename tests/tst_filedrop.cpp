/*
 * Sends a drag-enter and then a drop straight to a line edit whose window has a TFileDrop, and
 * checks which of the two gets the data. One local file must come out of the fileDropped signal
 * and leave the box empty; otherwise the signal stays silent and the box ends up with the row's
 * text. An empty expected path in the data row selects that second outcome.
 */
#include "support/formfixture.h"

#include "filedrop.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

class TestFileDrop : public QObject {
    Q_OBJECT

private slots:
    void oneFileIsTheWindows_data();
    void oneFileIsTheWindows();
};

void TestFileDrop::oneFileIsTheWindows_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dropped");
    const QString path = QDir::temp().filePath(QStringLiteral("mods/timecyc.dat"));
    const QUrl file = QUrl::fromLocalFile(path);
    // The row sets both the URL and its text, so a box that still took the drop would show that
    // text.
    QTest::newRow("one file") << QList<QUrl>{file} << file.toString() << path;
    QTest::newRow("two files") << QList<QUrl>{file, QUrl::fromLocalFile(path + QStringLiteral("2"))}
                               << QString() << QString();
    QTest::newRow("web link") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/timecyc.dat"))}
                              << QStringLiteral("https://example.org/timecyc.dat") << QString();
    QTest::newRow("text") << QList<QUrl>() << QStringLiteral("12 34") << QString();
}

// Dropped on an edit box, where Qt would insert the file's path as text.
void TestFileDrop::oneFileIsTheWindows()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(QString, dropped);
    QWidget window;
    auto *edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    TFileDrop drop(&window);
    QSignalSpy spy(&drop, &TFileDrop::fileDropped);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    const QPoint at = edit->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QDropEvent drop_(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop_);

    if (dropped.isEmpty()) {
        // Not the window's: as before, the box takes what it takes.
        QTest::qWait(50);
        // The signal comes late even when a file is taken, so the count means something only after
        // the wait above.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(edit->text(), text);
        return;
    }
    QVERIFY(enter.isAccepted());
    // Move was offered as well, so this shows that a copy was chosen.
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QVERIFY(drop_.isAccepted());
    // Told once the drop has ended.
    QCOMPARE(spy.count(), 0);
    // The wait runs the event loop, which lets the delayed signal through.
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), dropped);
    QCOMPARE(edit->text(), QString());
}

QUORVANE_FORM_TEST_MAIN(TestFileDrop)

#include "tst_filedrop.moc"
