/*
 * Exercises the recent-files list against an ini file in a temporary directory, then the menu
 * built from such a list. Each test gets its own directory, settings object and twelve small files
 * from init(), so no list carries over from one test to the next. TRecentFiles works on the
 * settings it is given, and the tests read the order back with Files(). FillRecentFilesMenu takes
 * such a list and a callback, which receives the file of the triggered entry.
 */
#include "support/formfixture.h"

#include "recentfiles.h"

#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestRecentFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newestFirstOnceEach();
    void keepsTheLastEight();
    void keptForTheNextStart();
    void menuOffersThemAndGreysMissingOnes();
    void emptyMenuSaysSo();

private:
    QString File(int n) const { return Dir->filePath(QStringLiteral("t%1.dat").arg(n)); }

    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<QSettings> Settings;
};

void TestRecentFiles::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    Settings =
        std::make_unique<QSettings>(Dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    for (int n = 0; n < 12; ++n)
        QVERIFY(WriteFile(File(n), QByteArray("x")));
}

void TestRecentFiles::cleanup()
{
    // The settings go first: QSettings writes pending changes when destroyed, and its ini file
    // lies in the directory that the next line deletes.
    Settings.reset();
    Dir.reset();
}

void TestRecentFiles::newestFirstOnceEach()
{
    TRecentFiles recent(*Settings);
    QCOMPARE(recent.Files(), QStringList());
    recent.Add(File(1));
    recent.Add(File(2));
    recent.Add(File(3));
    QCOMPARE(recent.Files(), (QStringList{File(3), File(2), File(1)}));
    // Loaded again, by another spelling of its path: it moves to the front.
    {
        const CurrentDirGuard cwd(Dir->path());
        QVERIFY(cwd.Entered());
        // No directory `sub` was created, so the path has to be cleaned as text and resolved
        // against the current directory to match the entry for t1.dat.
        recent.Add(QStringLiteral("./sub/../t1.dat"));
    }
    QCOMPARE(recent.Files(), (QStringList{File(1), File(3), File(2)}));
    recent.Add(QString());
    QCOMPARE(recent.Files().size(), 3);
}

void TestRecentFiles::keepsTheLastEight()
{
    TRecentFiles recent(*Settings);
    for (int n = 0; n < 11; ++n)
        recent.Add(File(n));
    QStringList expected;
    for (int n = 10; n > 2; --n)
        expected << File(n);
    QCOMPARE(recent.Files(), expected);
    // Settings written by hand or by another version: never more than eight,
    // each once, no empty one.
    Settings->setValue(QStringLiteral("RecentFiles"),
                       QStringList{File(1), QString(), File(1), File(2), File(3), File(4), File(5), File(6),
                                   File(7), File(8), File(9)});
    // The same object must see the value set behind its back. Of the eleven entries one is empty
    // and one a repeat; both go before the cut to eight, else only six files would be left.
    QCOMPARE(recent.Files(),
             (QStringList{File(1), File(2), File(3), File(4), File(5), File(6), File(7), File(8)}));
}

void TestRecentFiles::keptForTheNextStart()
{
    TRecentFiles(*Settings).Add(File(5));
    TRecentFiles(*Settings).Add(File(6));
    // Destroying the settings writes them out, so the next object has to find the list in the
    // file.
    Settings.reset();
    QSettings again(Dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QCOMPARE(TRecentFiles(again).Files(), (QStringList{File(6), File(5)}));
}

void TestRecentFiles::menuOffersThemAndGreysMissingOnes()
{
    const QString ampersand = Dir->filePath(QStringLiteral("R&D.dat"));
    QVERIFY(WriteFile(ampersand, QByteArray("x")));
    TRecentFiles recent(*Settings);
    recent.Add(File(1));
    recent.Add(File(2));
    recent.Add(ampersand);
    QVERIFY(QFile::remove(File(2)));

    QMenu menu;
    QStringList chosen;
    FillRecentFilesMenu(menu, recent.Files(), [&chosen](const QString &file) { chosen << file; });
    const QList<QAction *> actions = menu.actions();
    QCOMPARE(actions.size(), 3);
    // A single & in a menu text marks a shortcut letter, so the label doubles it; the callback
    // still gets the path with one.
    QCOMPARE(actions[0]->text(), QDir::toNativeSeparators(ampersand).replace(u'&', QStringLiteral("&&")));
    QCOMPARE(actions[1]->text(), QDir::toNativeSeparators(File(2)));
    QCOMPARE(actions[2]->text(), QDir::toNativeSeparators(File(1)));
    QCOMPARE(actions[0]->isEnabled(), true);
    QCOMPARE(actions[1]->isEnabled(), false);
    QCOMPARE(actions[2]->isEnabled(), true);
    actions[2]->trigger();
    actions[0]->trigger();
    QCOMPARE(chosen, (QStringList{File(1), ampersand}));

    // Filled again, it holds the list as it is now, not twice.
    recent.Add(File(3));
    FillRecentFilesMenu(menu, recent.Files(), [](const QString &) {});
    // Four files give four entries; adding to the old ones would give seven.
    QCOMPARE(menu.actions().size(), 4);
}

void TestRecentFiles::emptyMenuSaysSo()
{
    QMenu menu;
    FillRecentFilesMenu(menu, {}, [](const QString &) { QFAIL("nothing to choose"); });
    QCOMPARE(menu.actions().size(), 1);
    QCOMPARE(menu.actions()[0]->text(), QStringLiteral("No recent files"));
    QVERIFY(!menu.actions()[0]->isEnabled());
}

QUORVANE_FORM_TEST_MAIN(TestRecentFiles)

#include "tst_recentfiles.moc"
