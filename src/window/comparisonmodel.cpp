/*
 * Keeps the other cycle document and turns its comparison with the edited one into grid cells,
 * tooltips and a summary. SetFiles and Refresh fill Result and tell the views what changed; the
 * text and cell methods then only read it, so the grid shows the state of the last comparison. The
 * edited document is not kept, so the caller passes it in again after a change. Rows and weathers
 * both count from 0, but columns count from 0 while the times in Result count from 1.
 */
#include "comparisonmodel.h"

#include "errorbox.h"
#include "recordcodec.h"
#include "recordedits.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QStringList>

#include <cstddef>
#include <utility>

namespace {

using State = RecordComparison::State;

} // namespace

TComparisonModel::TComparisonModel(QObject *parent) : QAbstractTableModel(parent) {}

// The reset encloses the swap of document, names and result, so a view cannot read cells while
// they belong to two different pairs of files.
void TComparisonModel::SetFiles(const CycleDocument &mine, CycleDocument other, const QString &mineName,
                                const QString &otherName)
{
    beginResetModel();
    OtherDoc = std::move(other);
    Mine = mineName;
    Other_ = otherName;
    // The core's texts are bytes, which the window shows as Latin-1.
    Result = CycleComparison(mineName.toLatin1().toStdString(), otherName.toLatin1().toStdString());
    // Compares with OtherDoc because `other` has been moved from and no longer holds the document.
    Result.CompareAll(mine, OtherDoc);
    endResetModel();
}

void TComparisonModel::Refresh(const CycleDocument &mine, int weather)
{
    // A weather outside 0 to 22, such as -1, means any line may have changed: everything is
    // compared again and the whole grid repainted. Otherwise one row is enough.
    if (weather < 0 || weather >= CycleComparison::Weathers) {
        Result.CompareAll(mine, OtherDoc);
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    Result.CompareWeather(mine, OtherDoc, weather);
    emit dataChanged(index(weather, 0), index(weather, columnCount() - 1));
}

// Two differing records and one missing give "2 records differ; 1 record cannot be compared".
// Missing records are counted here and left out when there are none.
QString TComparisonModel::Summary() const
{
    const int differing = Result.DifferingRecords();
    int missing = 0;
    for (int weather = 0; weather < CycleComparison::Weathers; ++weather) {
        for (int time = 1; time <= CycleComparison::Times; ++time)
            missing += Result.At(weather, time).Kind == State::Missing ? 1 : 0;
    }
    QString text = differing == 0   ? QStringLiteral("No record differs")
                   : differing == 1 ? QStringLiteral("1 record differs")
                                    : QStringLiteral("%1 records differ").arg(differing);
    if (missing > 0)
        text += missing == 1 ? QStringLiteral("; 1 record cannot be compared")
                             : QStringLiteral("; %1 records cannot be compared").arg(missing);
    return text;
}

QString TComparisonModel::Describe(int weather, int time) const
{
    const RecordComparison &cell = Result.At(weather, time);
    const QString record = TextOfBytes(RecordName(weather, time));
    switch (cell.Kind) {
    case State::Same:
        return QStringLiteral("%1: the same numbers").arg(record);
    case State::Differs: {
        QStringList names;
        // The flags in DifferingSlots run parallel to SlotTable, so the same index finds the
        // caption.
        for (int slot = 0; slot < static_cast<int>(SlotTable.size()); ++slot) {
            if (cell.DifferingSlots[static_cast<std::size_t>(slot)])
                names << TextOfBytes(SlotCaption(slot));
        }
        // The fourth argument is the verb's ending, so one value reads "1 value differs" and three
        // read "3 values differ".
        return QStringLiteral("%1: %2 %3 differ%4 (%5)")
            .arg(record)
            .arg(cell.DifferingValues)
            .arg(cell.DifferingValues == 1 ? QStringLiteral("value") : QStringLiteral("values"))
            .arg(cell.DifferingValues == 1 ? QStringLiteral("s") : QString())
            .arg(names.join(QStringLiteral(", ")));
    }
    case State::Missing:
        break;
    }
    // One line for each file's problem; the bytes they quote show visibly.
    QString text = record;
    std::size_t start = 0;
    // At the last line `end` becomes the size and `start` one more than it, which ends the loop.
    // Splitting comes before VisibleBytes, so each line break stays a break.
    while (start <= cell.Problem.size()) {
        std::size_t end = cell.Problem.find('\n', start);
        if (end == std::string::npos)
            end = cell.Problem.size();
        text += QLatin1Char('\n') + VisibleBytes(cell.Problem.substr(start, end - start));
        start = end + 1;
    }
    return text;
}

int TComparisonModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : CycleComparison::Weathers;
}

int TComparisonModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : CycleComparison::Times;
}

QVariant TComparisonModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int weather = index.row();
    // Column 0 is time 1, as Result counts them.
    const int time = index.column() + 1;
    const RecordComparison &cell = Result.At(weather, time);
    switch (role) {
    case Qt::DisplayRole:
        // An empty QVariant leaves the cell blank, so equal and missing records are told apart by
        // their background.
        return cell.Kind == State::Differs ? QVariant(cell.DifferingValues) : QVariant();
    case Qt::ToolTipRole:
        return Describe(weather, time);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignCenter);
    case Qt::BackgroundRole:
        if (cell.Kind == State::Differs)
            return QBrush(QColor(255, 196, 120));
        if (cell.Kind == State::Missing)
            return QBrush(QColor(128, 128, 128), Qt::BDiagPattern);
        return {};
    case Qt::ForegroundRole:
        // The text is black on the orange fill whatever the palette's text colour, so it stays
        // readable in a dark theme.
        return cell.Kind == State::Differs ? QVariant(QBrush(Qt::black)) : QVariant();
    case Qt::FontRole:
        if (cell.Kind == State::Differs) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case StateRole:
        return static_cast<int>(cell.Kind);
    default:
        return {};
    }
}

QVariant TComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The tables count from 0 like the sections, so no 1 is added here, unlike in data().
    if (orientation == Qt::Horizontal && section >= 0 && section < CycleComparison::Times)
        return QString::fromLatin1(TimeTable.at(static_cast<std::size_t>(section)));
    if (orientation == Qt::Vertical && section >= 0 && section < CycleComparison::Weathers)
        return QString::fromLatin1(WeatherTable.at(static_cast<std::size_t>(section)));
    return {};
}
