#include "platformdialogs.h"

#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

#include <commdlg.h>

bool UsePlatformDialogs()
{
    return !QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
}

// Qt's Windows build has no platform colour dialog of its own (it shows Qt's),
// so the system's chooser is called here.
std::optional<QColor> ChoosePlatformColour(QWidget *parent, const QColor &initial)
{
    // The chooser's own custom colours, kept for the run as Windows programs
    // keep them.
    static COLORREF customColours[16] = {};
    CHOOSECOLORW chooser{};
    chooser.lStructSize = sizeof(chooser);
    chooser.hwndOwner = parent != nullptr ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
    chooser.rgbResult = RGB(initial.red(), initial.green(), initial.blue());
    chooser.lpCustColors = customColours;
    chooser.Flags = CC_RGBINIT;
    if (ChooseColorW(&chooser) == FALSE)
        return std::nullopt;
    return QColor(GetRValue(chooser.rgbResult), GetGValue(chooser.rgbResult), GetBValue(chooser.rgbResult));
}
