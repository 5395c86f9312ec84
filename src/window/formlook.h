#pragma once

#include <QString>

class QPushButton;
class QStatusBar;

namespace Ui {
class TTimeCycleForm;
}

// What the form looks like beyond its Designer description: the red
// captions, the lists' entries and the buttons' access keys. Nothing of its
// behaviour. (The icon is the program's: TProgramIcon; the place on screen is
// the window's own, set before the controls are built.)
void DressForm(Ui::TTimeCycleForm &ui);

// A button at the right end of the status bar that opens another window
// ("&Day"), as narrow as its caption and out of the tab order, which is the
// form's own.
QPushButton *AddStatusButton(QStatusBar *bar, const QString &objectName, const QString &caption);
