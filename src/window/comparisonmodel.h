#pragma once

#include "cyclecomparison.h"
#include "cycledocument.h"

#include <QAbstractTableModel>
#include <QString>

// The comparison grid's data: 23 weathers down, 8 times across, named as in
// the lists. A cell is plain where the two records hold the same numbers,
// coloured and marked with the count of differing values where they differ,
// hatched where either file has no such record or cannot read it; its tooltip
// says the same in words. The other file is held here, read only.
class TComparisonModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The comparison's state of a cell (a RecordComparison::State), for views
    // and tests.
    static constexpr int StateRole = Qt::UserRole;

    explicit TComparisonModel(QObject *parent = nullptr);

    // Compares `mine` with `other`, which the model keeps; the names are the
    // files' names as the user reads them.
    void SetFiles(const CycleDocument &mine, CycleDocument other, const QString &mineName,
                  const QString &otherName);
    // This file's lines of the weather changed (-1: any).
    void Refresh(const CycleDocument &mine, int weather);

    [[nodiscard]] const CycleComparison &Comparison() const { return Result; }
    [[nodiscard]] const CycleDocument &Other() const { return OtherDoc; }
    [[nodiscard]] const QString &OtherName() const { return Other_; }
    [[nodiscard]] const QString &MineName() const { return Mine; }
    // "3 records differ", with how many could not be compared.
    [[nodiscard]] QString Summary() const;
    // The cell's tooltip: the record, then what differs or why it is missing.
    [[nodiscard]] QString Describe(int weather, int time) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

private:
    CycleDocument OtherDoc;
    QString Mine;
    QString Other_;
    CycleComparison Result{{}, {}};
};
