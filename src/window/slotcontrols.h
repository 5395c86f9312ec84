#pragma once

#include "recordcodec.h"

#include <QObject>

#include <array>

class QColor;
class QLineEdit;
class QWidget;
class TColourSwatch;

// A colour slot's value as a QColor and back (red in the low byte).
QColor ToQColor(ColourValue colour);
ColourValue ToColourValue(const QColor &colour);

// The 25 slots of a record bound to the form's controls: row n of SlotTable to
// the control it names, a colour swatch or an edit box. Shows and reads the
// values, and tells when one is edited.
class TSlotControls : public QObject {
    Q_OBJECT

public:
    // Finds each slot's control among the direct children of `form`.
    explicit TSlotControls(QWidget *form);

    // The control of a slot: exactly one of Swatch() and Edit() is set.
    [[nodiscard]] TColourSwatch *Swatch(int slot) const;
    [[nodiscard]] QLineEdit *Edit(int slot) const;
    [[nodiscard]] QWidget *Control(int slot) const;
    // The slot of the n-th swatch (from 0), the n-th colour row of SlotTable:
    // Panel1 to Panel12 in order.
    [[nodiscard]] static int ColourSlot(int n);

    // Shows a record's value, as the form does when a record comes on show;
    // fires nothing.
    void Show(int slot, const SlotValue &value);
    // Shows the first `count` values and empties the other controls (a
    // face-coloured swatch, an empty box); fires nothing.
    void ShowValues(const SlotValues &values, int count);
    // Sets a control as the user would (a picked colour): fires edited().
    void SetValue(int slot, const SlotValue &value);

    // All values as the controls hold them, a text as bytes: `unfit` is the
    // first slot whose text holds a character that does not fit in one byte
    // (read as '?'), or -1.
    [[nodiscard]] SlotValues Values(int &unfit) const;

    void SetEnabled(bool enabled);

signals:
    // A control's value changed other than through Show() or Clear(): typed
    // or pasted into its box, or set through SetValue(s).
    void edited(int slot);

private:
    std::array<TColourSwatch *, 25> SlotSwatch{};
    std::array<QLineEdit *, 25> SlotEdit{};
    // Set while the form shows a record, whose values are no edit.
    bool Showing = false;
};
