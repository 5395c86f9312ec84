#include "formfont.h"

#include <QFont>
#include <QString>
#include <QStringList>

// Windows still has MS Sans Serif, but only as a bitmap font, and Qt measures
// a bitmap face by its line height where GDI takes the size: 8 pt comes out
// as the 10 pt face, a line of 16 pixels in rows of 13. The form therefore
// asks for an outline face (its font's ForceOutline strategy), and these
// stand in: Microsoft Sans Serif, the outline twin of MS Sans Serif with its
// metrics, on every Windows; Tahoma, the dialog face of the same 13-pixel line
// at 8 pt, where Microsoft Sans Serif is missing, as under Wine.
void ProvideFormFont()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               QStringList{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma")});
}
