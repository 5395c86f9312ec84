// The built program run as a script or a terminal runs it, with no display:
// what it prints and how it ends.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// Each test function runs once for every row its _data function adds, and each row starts a
// process of its own.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void refusesWhatItDoesNotKnow_data();
    void refusesWhatItDoesNotKnow();

private:
    struct Run {
        // Stays -1 when the program did not start, hung or crashed, so such a run matches neither
        // of the codes expected here, 0 and 2.
        int Exit = -1;
        QString Out;
        QString Err;
    };
    // Runs the program with no display to reach: a window it tried to open
    // would end it with Qt's complaint instead.
    static Run Quorvane(const QStringList &arguments);
};

// Blocks until the program ends, then hands back its exit code and both outputs; the arguments go
// as a list, with no shell to split or quote them.
TestCommandLine::Run TestCommandLine::Quorvane(const QStringList &arguments)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a test run that sets it to offscreen would otherwise pass it on,
    // and a window could open unnoticed.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUORVANE_PROGRAM), arguments);
    Run run;
    // waitForFinished is false on a failed start as well as after 60 seconds; the exit status is
    // asked separately because a crashed program has finished too, but its exit code means
    // nothing.
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit) {
        // Kill only requests the end, so the wait after it lets the process go before its QProcess
        // is destroyed.
        program.kill();
        program.waitForFinished();
        return run;
    }
    run.Exit = program.exitCode();
    // Text mode on Windows writes CR LF.
    run.Out = QString::fromLocal8Bit(program.readAllStandardOutput())
                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The two channels are kept apart, so a test can require that one of them is empty.
    run.Err = QString::fromLocal8Bit(program.readAllStandardError())
                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return run;
}

void TestCommandLine::answersWithoutDisplay_data()
{
    // Column names and types must match the QFETCH lines of the test function, or the fetch fails
    // at run time.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("printed");
    // The line break belongs to the expected text: without it, a version 1.2 would also accept a
    // printed 1.20.
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")}
                               << QStringLiteral("Quorvane " QUORVANE_VERSION "\n");
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")}
                        << QStringLiteral("Quorvane " QUORVANE_VERSION "\n");
    // A file named besides changes nothing.
    QTest::newRow("--help") << QStringList{QStringLiteral("--help"), QStringLiteral("timecyc.dat")}
                            << QStringLiteral("Usage: ");
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << QStringLiteral("Usage: ");
    // Qt's own options are known, and not taken for the file.
    QTest::newRow("Qt's options") << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"),
                                                 QStringLiteral("--version")}
                                  << QStringLiteral("Quorvane " QUORVANE_VERSION "\n");
}

void TestCommandLine::answersWithoutDisplay()
{
#ifdef Q_OS_WIN
    // QSKIP returns from the function, so on Windows no row starts the program.
    QSKIP("A GUI program on Windows has no console: it shows its usage and version in a message box");
#endif
    QFETCH(QStringList, arguments);
    QFETCH(QString, printed);
    const Run run = Quorvane(arguments);
    QCOMPARE(run.Exit, 0);
    // Even a warning from Qt on standard error fails the row.
    QCOMPARE(run.Err, QString());
    // Only the beginning is compared, since the usage rows give just the first word of a longer
    // text.
    QVERIFY2(run.Out.startsWith(printed), qPrintable(run.Out));
    if (printed.startsWith(QStringLiteral("Usage"))) {
        QVERIFY2(run.Out.contains(QStringLiteral("[FILE]")), qPrintable(run.Out));
        QVERIFY2(run.Out.contains(QStringLiteral("--version")), qPrintable(run.Out));
        // Qt's options are for --help-all.
        QVERIFY2(!run.Out.contains(QStringLiteral("-platform")), qPrintable(run.Out));
    }
}

void TestCommandLine::refusesWhatItDoesNotKnow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("why");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")}
                                    << QStringLiteral("Unknown option 'bogus'.");
    // A file name beside the unknown option does not save the call.
    QTest::newRow("unknown short option") << QStringList{QStringLiteral("-x"), QStringLiteral("timecyc.dat")}
                                          << QStringLiteral("Unknown option 'x'.");
    // The message lists both files in the order they were given.
    QTest::newRow("two files") << QStringList{QStringLiteral("a.dat"), QStringLiteral("b.dat")}
                               << QStringLiteral("Only one file can be opened: a.dat, b.dat");
    QTest::newRow("option without its value")
        << QStringList{QStringLiteral("-style")} << QStringLiteral("Missing value after '-style'.");
}

void TestCommandLine::refusesWhatItDoesNotKnow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);
    const Run run = Quorvane(arguments);
    // Exactly 2, so a crash or a failed start, left at -1, does not pass for a refusal.
    QCOMPARE(run.Exit, 2);
    QCOMPARE(run.Out, QString());
    // The reason comes first, then an empty line and the usage: --bogus must give "Unknown option
    // 'bogus'.", two line breaks and "Usage: ".
    QVERIFY2(run.Err.startsWith(why + QStringLiteral("\n\nUsage: ")), qPrintable(run.Err));
    QVERIFY2(run.Err.contains(QStringLiteral("[FILE]")), qPrintable(run.Err));
}

// The guiless main creates a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)

#include "tst_commandline.moc"
