// The window's frame as the window system gets it: a fixed size that a resize
// request does not change, a border that does not drag, no maximise button, and the activation and keyboard
// focus back on the window after each of its file dialogs, so that its access keys work again. Real keys on
// the real form; Qt's own dialogs, answered from inside their event loops.

#include "support/formfixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The form's client area in device-independent pixels; Qt scales it with the
// display's DPI.
constexpr QSize FormSize(587, 504);

} // namespace

class TestWindowFrame : public FormTest {
    Q_OBJECT

private slots:
    void init();
    void sizeIsFixed();
    void focusReturnsAfterFileDialog_data();
    void focusReturnsAfterFileDialog();
};

void TestWindowFrame::init()
{
    FormTest::init();
    QVERIFY(Start(ConfirmFile(Fixture)));
}

void TestWindowFrame::sizeIsFixed()
{
    QCOMPARE(Form->size(), FormSize);
    QCOMPARE(Form->windowHandle()->minimumSize(), FormSize);
    QCOMPARE(Form->windowHandle()->maximumSize(), FormSize);
    Form->resize(800, 700);
    QCOMPARE(Form->size(), FormSize);
    // Minimise and close, no maximise.
    const Qt::WindowFlags flags = Form->windowHandle()->flags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
#ifdef Q_OS_WIN
    // What Windows (and Wine, which hands it on to the X window manager)
    // makes of it: a border that does not drag, no maximise button, and the
    // client area at the form's size in the display's pixels.
    const auto window = reinterpret_cast<HWND>(Form->winId());
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    QVERIFY((style & WS_THICKFRAME) == 0);
    QVERIFY((style & WS_MAXIMIZEBOX) == 0);
    QVERIFY((style & WS_MINIMIZEBOX) != 0);
    RECT client{};
    QVERIFY(GetClientRect(window, &client));
    const qreal scale = Form->windowHandle()->devicePixelRatio();
    QCOMPARE(QSize(client.right - client.left, client.bottom - client.top),
             (QSizeF(FormSize) * scale).toSize());
#endif
}

void TestWindowFrame::focusReturnsAfterFileDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("confirm");

    QTest::newRow("Load, cancelled") << QStringLiteral("Button1") << false;
    QTest::newRow("Load, confirmed") << QStringLiteral("Button1") << true;
    QTest::newRow("Save As, cancelled") << QStringLiteral("Button3") << false;
    QTest::newRow("Save As, confirmed") << QStringLiteral("Button3") << true;
}

void TestWindowFrame::focusReturnsAfterFileDialog()
{
    QFETCH(QString, button);
    QFETCH(bool, confirm);

    // The user was typing in a value box before the dialog.
    auto *edit = Form->findChild<QLineEdit *>(QStringLiteral("Edit7"));
    QVERIFY(edit != nullptr);
    edit->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), edit);

    auto *pushButton = Form->findChild<QPushButton *>(button);
    QVERIFY(pushButton != nullptr);
    const QString copy = Dir->filePath(QStringLiteral("copy.dat"));
    const QString path = button == QStringLiteral("Button1") ? Fixture : copy;
    Dialogs->Expect(confirm ? ConfirmFile(path) : Cancel());
    pushButton->click();
    QVERIFY(Settle());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), Form.get(), DialogTimeout);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(QFile::exists(copy), button == QStringLiteral("Button3") && confirm);

    // The window's access keys work again: Alt+L opens the Load dialog.
    Dialogs->Expect(Cancel());
    QTest::keyClick(Form.get(), Qt::Key_L, Qt::AltModifier);
    QVERIFY(Settle());
    QTRY_COMPARE(QApplication::focusWidget(), edit);
}

QUORVANE_FORM_TEST_MAIN(TestWindowFrame)
#include "tst_windowframe.moc"
