#include "timecycleform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Only the name: a display name would be appended to every window title.
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));

    TTimeCycleForm TimeCycleForm;
    TimeCycleForm.show();
    return QApplication::exec();
}
