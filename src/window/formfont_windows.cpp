#include "formfont.h"

// Windows has the form's own font.
void ProvideFormFont() {}
