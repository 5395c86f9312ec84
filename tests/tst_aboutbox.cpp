/*
 * Builds the about box three times, once in each test, and reads it through the object names of
 * its child widgets. The second constructor argument is the path of the notices file: empty in the
 * first two tests, a real temporary file in the third. Both texts appear in the same text widget,
 * so the tests follow its visibility as well as its contents.
 */
#include "support/formfixture.h"

#include "aboutbox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestAboutBox : public QObject {
    Q_OBJECT

private slots:
    void saysWhatTheProgramIs();
    void licenceTextToRead();
    void noticesWhereTheyShip();
};

void TestAboutBox::saysWhatTheProgramIs()
{
    TAboutBox about(nullptr, QString());
    const auto *name = about.findChild<QLabel *>(QStringLiteral("AboutName"));
    const auto *facts = about.findChild<QLabel *>(QStringLiteral("AboutFacts"));
    // findChild gives null when no child has that name and type, and QVERIFY leaves the test
    // before the pointers are used.
    QVERIFY(name != nullptr && facts != nullptr);
    QCOMPARE(name->text(), QStringLiteral("Quorvane " QUORVANE_VERSION));
    QVERIFY2(facts->text().contains(QStringLiteral("GPL-3.0-or-later")), qPrintable(facts->text()));
    // qVersion() is the version of the Qt library loaded at run time, which can differ from the
    // one compiled against.
    QVERIFY2(facts->text().contains(QStringLiteral("running on Qt ") + QString::fromLatin1(qVersion())),
             qPrintable(facts->text()));
    QVERIFY2(facts->text().contains(QStringLiteral("Copyright \u00a9 2026 the Quorvane developers")),
             qPrintable(facts->text()));
    // Without the notices file beside the program, no button for it.
    QVERIFY(about.findChild<QPushButton *>(QStringLiteral("NoticesButton")) == nullptr);
}

void TestAboutBox::licenceTextToRead()
{
    TAboutBox about(nullptr, QString());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto *text = about.findChild<QPlainTextEdit *>(QStringLiteral("AboutText"));
    auto *licence = about.findChild<QPushButton *>(QStringLiteral("LicenceButton"));
    QVERIFY(text != nullptr && licence != nullptr);
    // A child of a window not yet shown is never visible, so this means something only after the
    // box is exposed.
    QVERIFY(!text->isVisible());
    QTest::mouseClick(licence, Qt::LeftButton);
    QVERIFY(text->isVisible());
    // The whole licence as the repository holds it.
    QCOMPARE(text->toPlainText().toUtf8(), ReadFile(QStringLiteral(QUORVANE_LICENSE)));
    // The comparison above would also hold for a wrong file shown faithfully; the heading pins
    // which licence and version it is.
    QVERIFY(text->toPlainText().contains(
        QStringLiteral("GNU GENERAL PUBLIC LICENSE\n                       Version 3")));
    // The same button hides the text again.
    QTest::mouseClick(licence, Qt::LeftButton);
    QVERIFY(!text->isVisible());
    // Close, Escape: gone.
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(!about.isVisible());
}

void TestAboutBox::noticesWhereTheyShip()
{
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString notices = dir.filePath(QStringLiteral("THIRD-PARTY-NOTICES.txt"));
    // The file must exist before the box is built with its path.
    QVERIFY(WriteFile(notices, QByteArray("Qt 6 under the LGPL-3.0\n")));
    TAboutBox about(nullptr, notices);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto *button = about.findChild<QPushButton *>(QStringLiteral("NoticesButton"));
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    const auto *text = about.findChild<QPlainTextEdit *>(QStringLiteral("AboutText"));
    QVERIFY(text->isVisible());
    QCOMPARE(text->toPlainText(), QStringLiteral("Qt 6 under the LGPL-3.0\n"));
    // From the notices straight to the licence: one text at a time.
    QTest::mouseClick(about.findChild<QPushButton *>(QStringLiteral("LicenceButton")), Qt::LeftButton);
    // Here the licence button swaps the text and leaves it open, whereas a second click on it in
    // the previous test closes it.
    QVERIFY(text->isVisible());
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("                    GNU GENERAL PUBLIC LICENSE")));
}

QUORVANE_FORM_TEST_MAIN(TestAboutBox)

#include "tst_aboutbox.moc"
