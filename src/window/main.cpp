#include "commandline.h"
#include "programinfo.h"
#include "timecycleform.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

void NameProgram()
{
    // Only the name: a display name would be appended to every window title.
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    QCoreApplication::setApplicationVersion(ProgramVersion());
}

} // namespace

int main(int argc, char *argv[])
{
    TCommandLine command;
    {
        // Read before the window system is reached, so --help and --version
        // answer where there is no display; the arguments come as the
        // system gives them (as Unicode on Windows).
        const QCoreApplication arguments(argc, argv);
        NameProgram();
        command = ReadCommandLine(QCoreApplication::arguments());
        if (command.Exit)
            return *command.Exit;
    }

    QApplication app(argc, argv);
    NameProgram();

    TTimeCycleForm TimeCycleForm;
    TimeCycleForm.StartWith(command.File);
    TimeCycleForm.show();
    return QApplication::exec();
}
