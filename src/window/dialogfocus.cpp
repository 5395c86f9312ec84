#include "dialogfocus.h"

#include <QApplication>

TDialogFocusReturn::TDialogFocusReturn(QWidget *over)
    : Window(over != nullptr ? over->window() : nullptr), Focus(Window ? Window->focusWidget() : nullptr)
{
}

TDialogFocusReturn::~TDialogFocusReturn()
{
    // A window not on screen yet (the start-up dialog comes before it) is
    // activated as it shows.
    if (Window.isNull() || !Window->isVisible())
        return;
    Window->activateWindow();
    // Where the system's own focus never left the window, or came back before
    // the request, the system reports no activation: the application is told
    // at once, so the window's access keys work from the next key on.
    if (QApplication::activeWindow() != Window)
        QApplication::setActiveWindow(Window);
    if (!Focus.isNull() && Focus->isVisible() && Focus->isEnabled())
        Focus->setFocus(Qt::OtherFocusReason);
}
