#include "programicon.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The icon is built into the library that holds the window, and a static
// library's resources are registered by hand. Outside any namespace, as the
// registration function is.
static void InitIconResource()
{
    Q_INIT_RESOURCE(quorvane);
}

namespace {

// The sizes a window's icon is drawn at (Windows' at 125 % among them), up
// to a task switcher's at four times the scale: X11 copies every size of the
// icon into each window it shows, so the 256 px render (the file manager's,
// from the installed icon) would cost start-up its decoding and every window
// its copy.
constexpr int IconSizes[] = {16, 20, 24, 32, 40, 48, 64, 128};

std::vector<QImage> ReadImages()
{
    std::vector<QImage> images;
    for (const int size : IconSizes) {
        // Named as PNG, so that reading it tries no other format first.
        QImage image(QStringLiteral(":/icons/quorvane-%1.png").arg(size), "png");
        if (!image.isNull())
            images.push_back(std::move(image));
    }
    return images;
}

} // namespace

TProgramIcon::TProgramIcon()
{
    InitIconResource();
    Images = std::async(std::launch::async, ReadImages);
}

void TProgramIcon::Apply()
{
    // Pixmaps belong to the thread of the window system.
    QIcon icon;
    for (const QImage &image : Images.get())
        icon.addPixmap(QPixmap::fromImage(image));
    QApplication::setWindowIcon(icon);
}
