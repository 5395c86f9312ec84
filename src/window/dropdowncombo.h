#pragma once

#include <QComboBox>

// A selection list that announces its list is about to open, whether by mouse,
// F4 or Alt+Down, so the record on show can be written back first. A handler of
// dropDown() may keep the list closed with RefuseDropDown().
//
// The form gives its lists little room, so a closed list leaves most of its
// width to the text, shows a name that does not fit with its middle left out,
// and has the whole name as its tooltip; the opened list is as wide as its
// widest entry.
class TDropDownCombo : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int itemHeight READ ItemHeight WRITE SetItemHeight)

public:
    explicit TDropDownCombo(QWidget *parent = nullptr);

    void showPopup() override;
    void RefuseDropDown() { DropDownRefused = true; }

    // Height of each row of the opened list, in pixels.
    [[nodiscard]] int ItemHeight() const { return RowHeight; }
    void SetItemHeight(int height);

    // What the closed list shows while `row` is selected, at its present size.
    [[nodiscard]] QString DisplayedText(int row) const;

signals:
    void dropDown();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int RowHeight = 0;
    bool DropDownRefused = false;
};
