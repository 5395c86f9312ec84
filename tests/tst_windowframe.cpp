// The window's frame as the window system gets it: a fixed size that a resize
// request does not change, a border that does not drag, no maximise button, and the activation and keyboard
// focus back on the window after each of its file dialogs, so that its access keys work again. Real keys on
// the real form; Qt's own dialogs, answered from inside their event loops.

#include "timecycleform.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Ample for a window or dialog to come under Wine on a busy machine; waits end
// as soon as it is there.
constexpr int Timeout = 60000;

// The form's client area in device-independent pixels; Qt scales it with the
// display's DPI.
constexpr QSize FormSize(587, 504);

// Answers the next modal dialog from inside its own event loop; `answered`
// tells whether one came.
void AnswerNextDialog(const std::function<void(QFileDialog *)> &answer, bool *answered)
{
    *answered = false;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, answered] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        *answered = true;
        answer(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start(10);
}

void Confirm(QFileDialog *dialog, const QString &path)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    dialog->selectFile(path);
    edit->setText(path);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class TestWindowFrame : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sizeIsFixed();
    void focusReturnsAfterFileDialog_data();
    void focusReturnsAfterFileDialog();

private:
    std::unique_ptr<QTemporaryDir> Dir;
    QString Fixture;
    std::unique_ptr<TTimeCycleForm> Form;
};

void TestWindowFrame::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    // One weather's eight records of 52 values; the form needs no more.
    QByteArray bytes = "// one weather\r\n";
    for (int time = 0; time < 8; ++time) {
        for (int value = 0; value < 52; ++value)
            bytes += QByteArray::number(time + value) + (value < 51 ? " " : "\r\n");
    }
    Fixture = Dir->filePath(QStringLiteral("timecyc.dat"));
    QFile file(Fixture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    Form = std::make_unique<TTimeCycleForm>();
    bool answered = false;
    AnswerNextDialog([this](QFileDialog *dialog) { Confirm(dialog, Fixture); }, &answered);
    Form->show();
    QVERIFY(answered);
    QVERIFY(QTest::qWaitForWindowExposed(Form.get(), Timeout));
    Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form.get(), Timeout));
}

void TestWindowFrame::cleanup()
{
    Form.reset();
    Dir.reset();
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
    bool answered = false;
    AnswerNextDialog(
        [confirm, path](QFileDialog *dialog) {
            if (confirm)
                Confirm(dialog, path);
            else
                dialog->reject();
        },
        &answered);
    pushButton->click();
    QVERIFY(answered);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), Form.get(), Timeout);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(QFile::exists(copy), button == QStringLiteral("Button3") && confirm);

    // The window's access keys work again: Alt+L opens the Load dialog.
    AnswerNextDialog([](QFileDialog *dialog) { dialog->reject(); }, &answered);
    QTest::keyClick(Form.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(answered, Timeout);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
}

int main(int argc, char *argv[])
{
    // Without a display the tests still run, on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own dialogs, which can be driven from here, also where the window
    // would use the platform's (Windows).
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TestWindowFrame test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowframe.moc"
