#pragma once

#include <QComboBox>

// A selection list that announces its list is about to open, whether by mouse,
// F4 or Alt+Down, so the record on show can be written back first. A handler of
// dropDown() may keep the list closed with refuseDropDown().
class TDropDownCombo : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight)

public:
    explicit TDropDownCombo(QWidget *parent = nullptr);

    void showPopup() override;
    void refuseDropDown() { DropDownRefused = true; }

    // Height of each row of the opened list, in pixels.
    [[nodiscard]] int itemHeight() const { return ItemHeight; }
    void setItemHeight(int height);

signals:
    void dropDown();

private:
    int ItemHeight = 0;
    bool DropDownRefused = false;
};
