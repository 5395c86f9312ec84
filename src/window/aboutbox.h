#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// What the program is: its name and version, what it does, who holds the
// copyright, its licence (GPL-3.0-or-later) with the licence's text to read,
// the Qt it runs on, and, where the program ships others' libraries beside
// it (the Windows release), their notices.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    // `notices`: the third-party notices file; the button that shows it is
    // there only when the file is.
    explicit TAboutBox(QWidget *parent = nullptr, const QString &notices = NoticesBesideProgram());

    // THIRD-PARTY-NOTICES.txt in the program's folder, as the Windows release
    // ships it.
    static QString NoticesBesideProgram();

    // The licence's text, as built into the program.
    static QString LicenceText();

private:
    // Shows the text in the box below the buttons, or hides it when it is
    // already on show.
    void ShowText(QPushButton *button, const QString &text);

    QPlainTextEdit *Text = nullptr;
    QPushButton *Shown = nullptr;
};
