#pragma once

#include "diskstate.h"

#include <QString>

#include <exception>

class CycleDocument;
class QLabel;
class QStatusBar;
class TElidedLabel;

// The status bar tells which file Save writes to, whether the document holds
// changes that file does not ("Modified"), whether another program changed or
// deleted that file since, and why a record cannot be edited.
class TStatusTexts {
public:
    explicit TStatusTexts(QStatusBar *bar);

    void Show(const QString &text);
    void ShowModified(bool modified);
    // "Changed on disk" or "Deleted on disk"; nothing for a file that is as
    // it was, or only touched.
    void ShowDiskChange(DiskChange change);

    // The full path of the document's file, or that none is loaded.
    [[nodiscard]] static QString FileStatus(const CycleDocument &doc);

private:
    TElidedLabel *Text;
    QLabel *Modified;
    QLabel *Disk;
};
