#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks of the program: `quorvane [FILE]`.
struct TCommandLine {
    // The file to load at start-up instead of asking for one; empty when none
    // was named.
    QString File;
    // Set when the program is to end at once with this code, having printed
    // what was asked (--help, --version: 0) or the usage after an error (2).
    std::optional<int> Exit;
};

// Reads the arguments (the program's name first) and answers --help and
// --version on the standard output, errors on the standard error. Needs a
// QCoreApplication with the program's name and version, but no display.
TCommandLine ReadCommandLine(const QStringList &arguments);
