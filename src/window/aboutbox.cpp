/*
 * Builds the About dialog: icon, program facts, a row of buttons and one text pane, hidden at
 * first, that the licence and the third-party notices share. A click on either button reads its
 * text afresh and hands it to ShowText, which opens the pane, swaps its content or closes it.
 * Shown remembers whose text the pane holds. The licence comes from a resource built into the
 * program, the notices from a file on disk.
 */
#include "aboutbox.h"

#include "programinfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A static library's resources are registered by hand, outside any
// namespace, as the registration function is.
static void InitLicenceResource()
{
    // The argument has to match the base name of the .qrc file.
    Q_INIT_RESOURCE(about);
}

namespace {

// A file that cannot be opened gives an empty string, so the pane then opens blank.
QString ReadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent, const QString &notices) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Quorvane"));
    auto *layout = new QVBoxLayout(this);

    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(windowIcon().pixmap(64, 64));
    heading->addWidget(icon, 0, Qt::AlignTop);
    // Plain text throughout: nothing here is markup, and a path never
    // passes for it.
    auto *name = new QLabel(QStringLiteral("Quorvane %1").arg(ProgramVersion()), this);
    name->setObjectName(QStringLiteral("AboutName"));
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    name->setFont(big);
    // The four values go in through a single arg call, so a percent sign in one of them is not
    // taken for a placeholder. The first Qt version is the one compiled against, the second the
    // one loaded at run time; they can differ.
    auto *facts = new QLabel(
        QStringLiteral(
            "%1.\n\nCopyright \u00a9 %2.\n\n"
            "Quorvane is free software under the GNU General Public License, version 3 or (at your "
            "option) any later version (GPL-3.0-or-later). It comes with no warranty.\n\n"
            "Built with Qt %3, running on Qt %4.")
            .arg(ProgramDescription(), ProgramCopyright(), QStringLiteral(QT_VERSION_STR),
                 QString::fromLatin1(qVersion())),
        this);
    facts->setObjectName(QStringLiteral("AboutFacts"));
    facts->setTextFormat(Qt::PlainText);
    facts->setWordWrap(true);
    facts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *words = new QVBoxLayout;
    words->addWidget(name);
    words->addWidget(facts);
    heading->addLayout(words, 1);
    layout->addLayout(heading);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto *licence = buttons->addButton(QStringLiteral("&Licence"), QDialogButtonBox::ActionRole);
    licence->setObjectName(QStringLiteral("LicenceButton"));
    // Text does not exist yet at this point; the lambda reads the member when clicked, by which
    // time the constructor has finished.
    connect(licence, &QPushButton::clicked, this, [this, licence] { ShowText(licence, LicenceText()); });
    // Decided once, when the dialog is built: without the file there is no button.
    if (QFileInfo(notices).isFile()) {
        auto *others =
            buttons->addButton(QStringLiteral("&Third-Party Notices"), QDialogButtonBox::ActionRole);
        others->setObjectName(QStringLiteral("NoticesButton"));
        // Captures notices by value, because the reference parameter may not outlive the
        // constructor.
        connect(others, &QPushButton::clicked, this,
                [this, others, notices] { ShowText(others, ReadText(notices)); });
    }
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Licences are laid out for a fixed-width font of 80 columns.
    Text = new QPlainTextEdit(this);
    Text->setObjectName(QStringLiteral("AboutText"));
    Text->setReadOnly(true);
    Text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Measured after the fixed-width font is set, as the width depends on it; 82 characters leave
    // two to spare beside the 80 columns.
    Text->setMinimumSize(Text->fontMetrics().horizontalAdvance(QString(82, u'M')), 320);
    Text->hide();
    layout->addWidget(Text, 1);

    facts->setMinimumWidth(360);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
}

QString TAboutBox::NoticesBesideProgram()
{
    // Looks beside the executable, so the directory the program was started from does not matter.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("THIRD-PARTY-NOTICES.txt"));
}

QString TAboutBox::LicenceText()
{
    InitLicenceResource();
    return ReadText(QStringLiteral(":/about/LICENSE"));
}

void TAboutBox::ShowText(QPushButton *button, const QString &text)
{
    // Clicking Licence twice opens and closes the pane; clicking Licence, then the notices button,
    // keeps it open and swaps the text.
    if (Shown == button && Text->isVisible()) {
        Text->hide();
        Shown = nullptr;
    } else {
        Text->setPlainText(text);
        Text->show();
        Shown = button;
    }
    // Fits the dialog to the pane's new state, so that it shrinks back once the pane is hidden.
    adjustSize();
}
