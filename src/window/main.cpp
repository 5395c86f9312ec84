#include "commandline.h"
#include "programicon.h"
#include "programinfo.h"
#include "timecycleform.h"

#include <QApplication>
#include <QCoreApplication>

#include <optional>

namespace {

void NameProgram()
{
    // Only the name: a display name would be appended to every window title.
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    QCoreApplication::setApplicationVersion(ProgramVersion());
}

// Whether the command line can end the program before it has a window: only
// an option can (--help, --version, one it does not know) or a second file.
bool MayEndAtCommandLine(int argc, const char *const argv[])
{
    return argc > 2 || (argc == 2 && argv[1][0] == '-');
}

} // namespace

int main(int argc, char *argv[])
{
    std::optional<TCommandLine> command;
    if (MayEndAtCommandLine(argc, argv)) {
        // Read before the window system is reached, so --help and --version
        // answer where there is no display. The application object reading
        // needs costs start-up half a millisecond, which the usual start,
        // with a file's name or none, goes without.
        const QCoreApplication arguments(argc, argv);
        NameProgram();
        command = ReadCommandLine(QCoreApplication::arguments());
        if (command->Exit)
            return *command->Exit;
    }

    QApplication app(argc, argv);
    NameProgram();
    // Read while the window is built, which takes longer.
    TProgramIcon icon;
    // The arguments come as the system gives them (as Unicode on Windows).
    if (!command)
        command = ReadCommandLine(QCoreApplication::arguments());
    if (command->Exit)
        return *command->Exit;

    TTimeCycleForm TimeCycleForm;
    icon.Apply();
    TimeCycleForm.StartWith(command->File);
    TimeCycleForm.show();
    return QApplication::exec();
}
