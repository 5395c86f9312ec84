#pragma once

#include <QFileDialog>
#include <QString>

#include <optional>

// The form's Load and Save As dialogs: Qt's own, or the platform's where the
// window uses those, set up once and then run as often as the user asks.

// Sets up a file dialog of the form for opening or saving: "*.dat" files, a
// name typed into it taken as typed, in the current folder at first.
void SetUpFileDialog(QFileDialog &dialog, QFileDialog::AcceptMode mode);

// Runs a file dialog, reopened on the name last confirmed in it, never on
// wherever a cancelled visit left it: the file chosen, which becomes
// `lastConfirmed`, or nothing when the user cancelled.
std::optional<QString> RunFileDialog(QFileDialog &dialog, QString &lastConfirmed);
