#pragma once

#include <QColor>

#include <optional>

class QWidget;

// Where the window uses the platform's own dialogs instead of Qt's: on
// Windows, whose users know their system's file and colour dialogs. Each
// platform has its own source file for these; the workflow asks only here.

// Whether the file and colour dialogs are the platform's own. Never when the
// application asks for Qt's (Qt::AA_DontUseNativeDialogs, as the tests do).
bool UsePlatformDialogs();

// Runs the platform's colour chooser over `parent`, starting on `initial`: the
// colour confirmed, or nothing when the user cancelled. Only where
// UsePlatformDialogs() holds.
std::optional<QColor> ChoosePlatformColour(QWidget *parent, const QColor &initial);
