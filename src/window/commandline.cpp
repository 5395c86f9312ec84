#include "commandline.h"

#include "programinfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

void Print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

TCommandLine ReadCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::applicationName() + QStringLiteral(", ")
                                     + ProgramDescription().toLower());
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The time-cycle file to open; without one, Quorvane asks."),
                                 QStringLiteral("[FILE]"));

    // Qt's own options (-platform offscreen, -style fusion, -reverse …) are
    // the QApplication's, made after this: known here, so that they are
    // neither refused nor taken for the file, and left out of the help,
    // which --help-all gives with them. Qt takes them with one dash or two.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style",
                             "stylesheet", "name", "title", "qmljsdebugger"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "visual"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }

    TCommandLine result;
    const bool parsed = parser.parse(arguments);
    if (parsed && parser.positionalArguments().size() > 1) {
        Print(stderr, QStringLiteral("Only one file can be opened: %1\n\n")
                          .arg(parser.positionalArguments().join(QStringLiteral(", "))));
        Print(stderr, parser.helpText());
        result.Exit = 2;
        return result;
    }
    if (!parsed) {
        Print(stderr, parser.errorText() + QStringLiteral("\n\n"));
        Print(stderr, parser.helpText());
        result.Exit = 2;
        return result;
    }
    // Qt's own, which on Windows, where a GUI program has no console to
    // print to, show the text in a message box. Both end the program.
    if (parser.isSet(help))
        parser.showHelp(0);
    if (parser.isSet(version))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        // Taken as named from where the program started, whatever folder
        // it is in later.
        result.File = QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();
    return result;
}
