#pragma once

#include <QString>

#include <exception>
#include <string>

class QWidget;

// The error box's text for a failure: the message, with a full stop added when
// it ends in a character that sorts after '.'.
QString ErrorBoxText(const std::exception &error);

// Shows the error box for a failure over `parent`, titled `title`, and
// returns once the user has closed it.
void ShowErrorBox(QWidget *parent, const QString &title, const std::exception &error);

// Asks whether to save over `path`, which another program changed since it was
// loaded or last saved: true for Save. Cancel is the default and Escape's
// answer.
bool AskSaveOverChanged(QWidget *parent, const QString &title, const QString &path);

// What to do with changes to `path` that Save would write, before the window
// closes or another file replaces them.
enum class UnsavedAnswer { Save, Discard, Cancel };
// Save is the default; Escape cancels.
UnsavedAnswer AskSaveChanges(QWidget *parent, const QString &title, const QString &path);

// The whole message: what() of the document's errors ends at a NUL the
// message may quote.
std::string MessageOf(const std::exception &error);

// A message quoting bytes of the file shows them as the edit boxes do, except
// control bytes, which would show as nothing or break the line: a tab as \t,
// the others as \x and two hex digits. (Latin-1 has control characters at
// 0x80 to 0x9F too.)
QString VisibleBytes(const std::string &bytes);
