#pragma once

#include <QString>

// What the program says of itself, as the build names it: in --version, in
// About, and wherever else it is asked.
QString ProgramVersion();
QString ProgramDescription();
// "2026 the Quorvane developers", as the package and the version resource
// name the holders.
QString ProgramCopyright();
