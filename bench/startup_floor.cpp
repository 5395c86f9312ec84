// The floor that Quorvane's start-up is measured against: as little as a Qt
// Widgets program can do to show what Quorvane shows first, a window of the
// editor's size with a file dialog over it in the current folder.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QWidget>

int main(int argc, char *argv[])
{
    const QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(587, 504);
    QFileDialog dialog(&window);
    dialog.setDirectory(QDir::currentPath());
    dialog.exec();
    window.show();
    return QApplication::exec();
}
