#include "dropdowncombo.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), Height(height) {}

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), Height};
    }

private:
    int Height;
};

} // namespace

TDropDownCombo::TDropDownCombo(QWidget *parent) : QComboBox(parent) {}

void TDropDownCombo::setItemHeight(int height)
{
    ItemHeight = height;
    setItemDelegate(new FixedHeightDelegate(height, this));
}

// Every way of opening the list ends up here, mouse and keyboard alike.
void TDropDownCombo::showPopup()
{
    DropDownRefused = false;
    emit dropDown();
    if (DropDownRefused)
        return;
    QComboBox::showPopup();
}
