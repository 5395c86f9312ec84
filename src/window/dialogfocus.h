#pragma once

#include <QPointer>
#include <QWidget>

// Gives the window a dialog ran over the activation and its keyboard focus
// back once the dialog has closed, whichever way it closed. Windows itself
// hands the activation back to a dialog's owner, but not every window system
// does: under Wine the window stayed inactive after the system's file dialog,
// and its access keys did nothing until it was clicked. Lives on the stack
// around the dialog's run.
class TDialogFocusReturn {
public:
    // `over` is any widget of the window the dialog belongs to.
    explicit TDialogFocusReturn(QWidget *over);
    ~TDialogFocusReturn();

    TDialogFocusReturn(const TDialogFocusReturn &) = delete;
    TDialogFocusReturn &operator=(const TDialogFocusReturn &) = delete;
    TDialogFocusReturn(TDialogFocusReturn &&) = delete;
    TDialogFocusReturn &operator=(TDialogFocusReturn &&) = delete;

private:
    QPointer<QWidget> Window;
    QPointer<QWidget> Focus;
};
