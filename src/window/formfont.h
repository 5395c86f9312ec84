#pragma once

// Makes the form's font, MS Sans Serif 8 pt, show in the face the platform
// has for it; each platform has its own source file for this, as for its
// dialogs (platformdialogs.h). Called once, before the form is built.
void ProvideFormFont();
