#include "errorbox.h"

#include "errors.h"
#include "fileaccess.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

namespace {

// A message box is as wide as its text, and a short one (a lone quote) leaves
// its title bar too narrow for the title, which the window system then cuts to
// "...". The box keeps room for the title beside the window icon and the
// title bar's buttons.
void KeepTitleVisible(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (grid == nullptr)
        return;
    const QFontMetrics titleFont(QApplication::font("QMdiSubWindowTitleBar"));
    const int titleBarButtons = 4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int width = titleFont.horizontalAdvance(box.windowTitle()) + titleBarButtons;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}

} // namespace

QString VisibleBytes(const std::string &bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == '\t')
            text += QStringLiteral("\\t");
        else if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            text += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        else
            text += QChar(static_cast<char16_t>(code));
    }
    return text;
}

std::string MessageOf(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const QuorvaneError *>(&error))
        return own->Message();
    return error.what();
}

QString ErrorBoxText(const std::exception &error)
{
    std::string message = MessageOf(error);
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        message += '.';
    // File messages carry a path in the file system's encoding; every other
    // message quotes the file's own bytes, shown as the edit boxes show them.
    if (dynamic_cast<const FileOpenError *>(&error) != nullptr
        || dynamic_cast<const FileCreateError *>(&error) != nullptr)
        return fileaccess::PathText(message);
    return VisibleBytes(message);
}

void ShowErrorBox(QWidget *parent, const QString &title, const std::exception &error)
{
    // Plain text: a quoted path or value must never be read as markup.
    QMessageBox box(QMessageBox::Critical, title, ErrorBoxText(error), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    KeepTitleVisible(box);
    box.exec();
}

bool AskSaveOverChanged(QWidget *parent, const QString &title, const QString &path)
{
    QMessageBox box(
        QMessageBox::Warning, title,
        path
            + QStringLiteral(
                " was changed by another program since it was loaded or last saved. Save over it?"),
        QMessageBox::Save | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    // The window's own Save has Alt+S; so has the answer that saves.
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
    // Enter alone must not throw away what the other program wrote.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    KeepTitleVisible(box);
    return box.exec() == QMessageBox::Save;
}

UnsavedAnswer AskSaveChanges(QWidget *parent, const QString &title, const QString &path)
{
    QMessageBox box(QMessageBox::Warning, title, QStringLiteral("Save changes to \"%1\"?").arg(path),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    KeepTitleVisible(box);
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedAnswer::Save;
    case QMessageBox::Discard:
        return UnsavedAnswer::Discard;
    default:
        return UnsavedAnswer::Cancel;
    }
}
