/*
 * Fills a status bar with one message that takes the spare width and two notices at its right end,
 * which stay hidden until there is something to tell. The labels have the bar as parent, which
 * deletes them. FileStatus() touches no label, so its text can also serve outside the bar.
 */
#include "statustexts.h"

#include "cycledocument.h"
#include "cyclerules.h"
#include "elidedlabel.h"
#include "errorbox.h"
#include "fileaccess.h"
#include "recordcodec.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

#include <cstddef>
#include <optional>

TStatusTexts::TStatusTexts(QStatusBar *bar)
    : Text(new TElidedLabel(bar)), Modified(new QLabel(QStringLiteral("Modified"), bar)),
      Disk(new QLabel(bar))
{
    Text->setObjectName(QStringLiteral("StatusText"));
    bar->addWidget(Text, 1);
    Modified->setObjectName(QStringLiteral("ModifiedText"));
    Modified->hide();
    bar->addPermanentWidget(Modified);
    Disk->setObjectName(QStringLiteral("DiskText"));
    Disk->hide();
    bar->addPermanentWidget(Disk);
    // The cast gives the braced list a single element type, without which the loop would not
    // compile.
    for (QLabel *label : {static_cast<QLabel *>(Text), Modified, Disk})
        label->setContentsMargins(3, 0, 3, 0);
}

void TStatusTexts::Show(const QString &text)
{
    Text->setText(text);
}

void TStatusTexts::ShowModified(bool modified)
{
    Modified->setVisible(modified);
}

void TStatusTexts::ShowDiskChange(DiskChange change)
{
    switch (change) {
    case DiskChange::Unchanged:
    case DiskChange::Touched:
        Disk->hide();
        // Leaves before the show() below; the old text may stay, since both cases that show the
        // label set their own.
        return;
    case DiskChange::Changed:
        Disk->setText(QStringLiteral("Changed on disk"));
        break;
    case DiskChange::Deleted:
        Disk->setText(QStringLiteral("Deleted on disk"));
        break;
    }
    Disk->show();
}

QString TStatusTexts::FileStatus(const CycleDocument &doc)
{
    if (doc.CycleFileName.empty())
        return QStringLiteral("No file loaded");
    const QString name = fileaccess::PathText(doc.CycleFileName);
    // A relative name is resolved against the current directory at the time of the call.
    return QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath());
}
