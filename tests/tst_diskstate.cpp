#include "support/testsupport.h"

#include "cycledocument.h"
#include "diskstate.h"
#include "fileaccess.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>

Q_DECLARE_METATYPE(DiskChange)

namespace {

// Sets the file's modification time, keeping its bytes.
void SetTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QDateTime TimeOf(const QString &path)
{
    return QFile(path).fileTime(QFileDevice::FileModificationTime);
}

const QByteArray Original = "// header\r\n1 2 3\r\n4 5 6\r\n";
// As long as Original, so that only the content tells them apart.
const QByteArray SameSize = "// header\r\n1 2 3\r\n4 5 7\r\n";

const QDateTime LongAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);

} // namespace

class TestDiskState : public QObject {
    Q_OBJECT

private slots:
    void hashMatchesXxh64_data();
    void hashMatchesXxh64();
    void hashIgnoresHowBytesArePieced();
    void changeAfterLoad_data();
    void changeAfterLoad();
    void touchedOnlyOnceRead();
    void racyStampStillSeesNewBytes();
    void saveKeepsTrackOfOwnFile();
    void saveOverChangedFileIsUnchangedAgain();
};

// Values from the reference implementation (xxhsum -H1), seed 0; the lengths
// cover the short path, one byte short of a block, a whole block, and blocks
// with every kind of tail.
void TestDiskState::hashMatchesXxh64_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("empty") << QByteArray() << Q_UINT64_C(0xef46db3751d8e999);
    QTest::newRow("one byte") << QByteArray("a") << Q_UINT64_C(0xd24ec4f1a98c6e5b);
    QTest::newRow("three bytes") << QByteArray("abc") << Q_UINT64_C(0x44bc2cf5ad770999);
    QTest::newRow("31 bytes") << QByteArray("0123456789abcdefghijklmnopqrstu")
                              << Q_UINT64_C(0x80adfc1d42020f39);
    QTest::newRow("32 bytes") << QByteArray("0123456789abcdefghijklmnopqrstuv")
                              << Q_UINT64_C(0xbf7c9dbe16b5c6e2);
    QTest::newRow("78 bytes") << QByteArray(
        "0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-+*/!?")
                              << Q_UINT64_C(0x59e77630c8aaf22a);
    QByteArray thousand;
    for (int i = 0; i < 1000; ++i)
        thousand += static_cast<char>((i * 7) % 251);
    QTest::newRow("1000 bytes") << thousand << Q_UINT64_C(0x023fd2ed1ff957d5);
}

void TestDiskState::hashMatchesXxh64()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, expected);
    ContentHash hash;
    hash.Update(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QCOMPARE(hash.Value(), expected);
}

// Loads and saves feed the hash in whatever pieces the system reads and the
// saver writes.
void TestDiskState::hashIgnoresHowBytesArePieced()
{
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>((i * 7) % 251);
    for (const int piece : {1, 3, 31, 32, 33, 64, 999}) {
        ContentHash hash;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            hash.Update(bytes.constData() + at,
                        static_cast<std::size_t>(std::min<qsizetype>(piece, bytes.size() - at)));
        QCOMPARE(hash.Value(), Q_UINT64_C(0x023fd2ed1ff957d5));
    }
}

void TestDiskState::changeAfterLoad_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: the file is deleted
    QTest::addColumn<bool>("newTime");
    QTest::addColumn<DiskChange>("expected");
    QTest::newRow("untouched") << Original << false << DiskChange::Unchanged;
    QTest::newRow("same bytes written again") << Original << true << DiskChange::Touched;
    QTest::newRow("other bytes, same size") << SameSize << true << DiskChange::Changed;
    QTest::newRow("other size") << QByteArray(Original + "7 8 9\r\n") << true << DiskChange::Changed;
    QTest::newRow("emptied") << QByteArray("") << true << DiskChange::Changed;
    QTest::newRow("deleted") << QByteArray() << true << DiskChange::Deleted;
}

void TestDiskState::changeAfterLoad()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, newTime);
    QFETCH(DiskChange, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("timecyc.dat"));
    QVERIFY(WriteFile(path, Original));
    SetTime(path, LongAgo);
    CycleDocument doc;
    doc.LoadLines(fileaccess::PathBytes(path));
    if (newTime) {
        if (bytes.isNull()) {
            QVERIFY(QFile::remove(path));
        } else {
            QVERIFY(WriteFile(path, bytes));
            SetTime(path, LongAgo.addSecs(60));
        }
    }
    QCOMPARE(doc.ChangeOnDisk(), expected);
}

// Once the bytes were found the same, the new time is the file's: the next
// check does not read it again (other bytes of the same size, put back under
// that time, go unseen), and a change after it is still seen.
void TestDiskState::touchedOnlyOnceRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("timecyc.dat"));
    QVERIFY(WriteFile(path, Original));
    SetTime(path, LongAgo);
    CycleDocument doc;
    doc.LoadLines(fileaccess::PathBytes(path));
    SetTime(path, LongAgo.addSecs(60));
    QCOMPARE(doc.ChangeOnDisk(), DiskChange::Touched);
    QVERIFY(WriteFile(path, SameSize));
    SetTime(path, LongAgo.addSecs(60));
    QCOMPARE(doc.ChangeOnDisk(), DiskChange::Unchanged);
    QVERIFY(WriteFile(path, SameSize));
    SetTime(path, LongAgo.addSecs(120));
    QCOMPARE(doc.ChangeOnDisk(), DiskChange::Changed);
    QCOMPARE(doc.ChangeOnDisk(), DiskChange::Changed);
}

// A file written moments before it was loaded can be written again within the
// same tick of the file system's clock: same size, same time, other bytes.
void TestDiskState::racyStampStillSeesNewBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("timecyc.dat"));
    QVERIFY(WriteFile(path, Original));
    CycleDocument doc;
    doc.LoadLines(fileaccess::PathBytes(path));
    const QDateTime loaded = TimeOf(path);
    QVERIFY(WriteFile(path, SameSize));
    SetTime(path, loaded);
    QCOMPARE(doc.ChangeOnDisk(), DiskChange::Changed);
}

// Saving to its own file (under another spelling too) makes what was written
// the new reference; a copy saved elsewhere does not.
void TestDiskState::saveKeepsTrackOfOwnFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("timecyc.dat"));
    const QString copy = dir.filePath(QStringLiteral("copy.dat"));
    QVERIFY(WriteFile(path, Original));
    SetTime(path, LongAgo);
    CycleDocument doc;
    doc.LoadLines(fileaccess::PathBytes(path));
    doc.CycleLines.back() = "4 5 8";

    doc.SaveLines(fileaccess::PathBytes(copy));
    QCOMPARE(doc.ChangeOnDisk(), DiskChange::Unchanged);
    QVERIFY(WriteFile(copy, "other"));
    QCOMPARE(doc.ChangeOnDisk(), DiskChange::Unchanged);

    doc.SaveLines(fileaccess::PathBytes(dir.filePath(QStringLiteral("./timecyc.dat"))));
    QCOMPARE(doc.ChangeOnDisk(), DiskChange::Unchanged);
    QVERIFY(WriteFile(path, SameSize));
    QCOMPARE(doc.ChangeOnDisk(), DiskChange::Changed);
}

void TestDiskState::saveOverChangedFileIsUnchangedAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("timecyc.dat"));
    QVERIFY(WriteFile(path, Original));
    CycleDocument doc;
    doc.LoadLines(fileaccess::PathBytes(path));
    QVERIFY(QFile::remove(path));
    QCOMPARE(doc.ChangeOnDisk(), DiskChange::Deleted);
    doc.SaveLines(fileaccess::PathBytes(path));
    QCOMPARE(doc.ChangeOnDisk(), DiskChange::Unchanged);
    QVERIFY(WriteFile(path, Original + "7 8 9\r\n"));
    QCOMPARE(doc.ChangeOnDisk(), DiskChange::Changed);
    doc.SaveLines(fileaccess::PathBytes(path));
    QCOMPARE(doc.ChangeOnDisk(), DiskChange::Unchanged);
}

QTEST_GUILESS_MAIN(TestDiskState)
#include "tst_diskstate.moc"
