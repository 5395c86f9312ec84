#include "platformdialogs.h"

// Elsewhere the platform's dialogs would be whatever desktop toolkit happens to
// be installed; Qt's own serve on every such system alike.
bool UsePlatformDialogs()
{
    return false;
}

std::optional<QColor> ChoosePlatformColour(QWidget * /*parent*/, const QColor & /*initial*/)
{
    return std::nullopt;
}
