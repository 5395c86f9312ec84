#include "formfont.h"

#include <QFont>
#include <QString>

// The form is laid out in MS Sans Serif 8 pt, which Linux lacks. Qt would
// fall back to DejaVu Sans, a size wider; Liberation Sans (Arial's widths)
// comes as close to the layout's 6 by 13 pixel character cell as a Debian
// font does, so captions and list entries fit as the form intends.
void ProvideFormFont()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}
