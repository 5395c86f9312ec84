#pragma once

#include <QFileDialog>
#include <QString>

#include <optional>

// The form's Load and Save As dialogs: Qt's own, or the platform's where the
// window uses those, set up once and then run as often as the user asks.

// Sets up a file dialog of the form for opening or saving: "*.dat" files, a
// name typed into it taken as typed; saving asks before it replaces a file.
void SetUpFileDialog(QFileDialog &dialog, QFileDialog::AcceptMode mode);

// Where the open dialog starts: the current folder, unless that is the
// program's own, where it starts in the user's documents.
QString StartFolder();

// Runs a file dialog in `folder`, offering `name`, never wherever a cancelled
// visit left it: the file chosen, whose folder (when it exists) and name then
// become `folder` and `name`, or nothing when the user cancelled.
std::optional<QString> RunFileDialog(QFileDialog &dialog, QString &folder, QString &name);
