#pragma once

// Makes the form's font, MS Sans Serif 8 pt, show in the face the platform
// has for it: the one place the window differs between Linux and Windows.
// Called once, before the form is built.
void ProvideFormFont();
