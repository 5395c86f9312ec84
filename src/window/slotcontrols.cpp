/*
 * Binds each row of SlotTable to its widget once, at construction, and from then on carries values
 * between those widgets and a record's SlotValues. Values set by code go in with the Showing flag
 * raised, so that the boxes' change signals are not taken for edits. Reading keeps no copy:
 * Values() asks every control afresh. A slot number is a row of the table, and the same number
 * indexes both widget arrays and the record's values.
 */
#include "slotcontrols.h"

#include "bytetext.h"
#include "colourswatch.h"

#include <QColor>
#include <QLineEdit>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

std::size_t Row(int slot)
{
    // A negative slot, such as the -1 from ColourSlot(), becomes a huge index here, which at() in
    // Swatch() and Edit() refuses with std::out_of_range.
    return static_cast<std::size_t>(slot);
}

} // namespace

QColor ToQColor(ColourValue colour)
{
    // For example, 0x00030201 gives red 1, green 2 and blue 3; bits above the low 24 are dropped.
    return {static_cast<int>(colour & 0xFFU), static_cast<int>((colour >> 8) & 0xFFU),
            static_cast<int>((colour >> 16) & 0xFFU)};
}

ColourValue ToColourValue(const QColor &colour)
{
    return static_cast<ColourValue>(colour.red()) | (static_cast<ColourValue>(colour.green()) << 8)
           | (static_cast<ColourValue>(colour.blue()) << 16);
}

TSlotControls::TSlotControls(QWidget *form) : QObject(form)
{
    for (std::size_t slot = 0; slot < SlotTable.size(); ++slot) {
        auto *control = form->findChild<QWidget *>(QString::fromLatin1(SlotTable[slot].Control),
                                                   Qt::FindDirectChildrenOnly);
        SlotSwatch[slot] = qobject_cast<TColourSwatch *>(control);
        SlotEdit[slot] = qobject_cast<QLineEdit *>(control);
        Q_ASSERT((SlotSwatch[slot] != nullptr) != (SlotEdit[slot] != nullptr));
        if (QLineEdit *edit = SlotEdit[slot]) {
            // textChanged also fires for setText() and clear(), hence the test of Showing.
            connect(edit, &QLineEdit::textChanged, this, [this, slot] {
                if (!Showing)
                    emit edited(static_cast<int>(slot));
            });
        }
    }
}

TColourSwatch *TSlotControls::Swatch(int slot) const
{
    return SlotSwatch.at(Row(slot));
}

QLineEdit *TSlotControls::Edit(int slot) const
{
    return SlotEdit.at(Row(slot));
}

QWidget *TSlotControls::Control(int slot) const
{
    if (TColourSwatch *swatch = Swatch(slot))
        return swatch;
    return Edit(slot);
}

int TSlotControls::ColourSlot(int n)
{
    int seen = -1;
    for (std::size_t slot = 0; slot < SlotTable.size(); ++slot) {
        // The count moves on colour rows only: with rows text, colour, colour, n = 1 passes slot 1
        // (seen 0) and returns slot 2.
        if (SlotTable[slot].Kind == SlotKind::Colour && ++seen == n)
            return static_cast<int>(slot);
    }
    return -1;
}

void TSlotControls::Show(int slot, const SlotValue &value)
{
    Showing = true;
    if (TColourSwatch *swatch = Swatch(slot)) {
        // The swatch shows the colour and, for reading without a colour
        // picker, the three numbers the file will hold for it.
        const auto colour = std::get<ColourValue>(value);
        swatch->SetColour(ToQColor(colour));
        swatch->setToolTip(TextOfBytes(ColorToRgbText(colour)));
    } else {
        Edit(slot)->setText(TextOfBytes(std::get<std::string>(value)));
    }
    Showing = false;
}

void TSlotControls::ShowValues(const SlotValues &values, int count)
{
    for (int slot = 0; slot < static_cast<int>(SlotTable.size()); ++slot) {
        if (slot < count) {
            Show(slot, values.at(Row(slot)));
            continue;
        }
        // Show() lowers the flag when it ends, so this branch raises it itself; otherwise clearing
        // a filled box would emit edited().
        Showing = true;
        if (TColourSwatch *swatch = Swatch(slot)) {
            swatch->SetColour(QColor());
            swatch->setToolTip(QString());
        } else {
            Edit(slot)->clear();
        }
        Showing = false;
    }
}

void TSlotControls::SetValue(int slot, const SlotValue &value)
{
    Show(slot, value);
    // Emitted only once the control holds the new value, because a listener may read all the
    // controls through Values().
    emit edited(slot);
}

SlotValues TSlotControls::Values(int &unfit) const
{
    SlotValues values;
    unfit = -1;
    for (std::size_t slot = 0; slot < SlotTable.size(); ++slot) {
        if (const TColourSwatch *swatch = SlotSwatch[slot]) {
            values[slot] = ToColourValue(swatch->Colour());
            continue;
        }
        const QString text = SlotEdit[slot]->text();
        // Only the first misfit is kept: with bad text in slots 3 and 7, unfit stays 3, while the
        // loop still fills every value.
        if (unfit < 0 && !FitsInBytes(text))
            unfit = static_cast<int>(slot);
        values[slot] = BytesOfText(text);
    }
    return values;
}

void TSlotControls::SetEnabled(bool enabled)
{
    for (int slot = 0; slot < static_cast<int>(SlotTable.size()); ++slot)
        Control(slot)->setEnabled(enabled);
}
