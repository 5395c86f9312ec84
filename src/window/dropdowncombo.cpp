#include "dropdowncombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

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

// The application's style with a drop-down button no wider than its arrow, so
// that the text keeps the rest of a narrow list. Everything else is drawn as
// the style draws it.
class CompactComboStyle : public QProxyStyle {
public:
    [[nodiscard]] QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                       SubControl subControl, const QWidget *widget) const override
    {
        const QRect styled = QProxyStyle::subControlRect(control, option, subControl, widget);
        if (control != CC_ComboBox || (subControl != SC_ComboBoxArrow && subControl != SC_ComboBoxEditField))
            return styled;
        // Worked out left to right, then mirrored for right-to-left text.
        const QRect outer = option->rect;
        const QRect arrow = visualRect(
            option->direction, outer, QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget));
        const QRect field = visualRect(option->direction, outer, styled);
        QRect rect;
        if (subControl == SC_ComboBoxArrow) {
            rect = arrow;
            rect.setLeft(std::max(arrow.left(), arrow.right() + 1 - ArrowWidth));
        } else {
            rect = field;
            rect.setLeft(std::min(field.left(), outer.left() + FieldIndent));
            rect.setRight(std::max(field.right(), arrow.right() - ArrowWidth));
        }
        return visualRect(option->direction, outer, rect);
    }

private:
    // The arrow mark is 8 pixels wide; the button keeps a pixel beside it.
    static constexpr int ArrowWidth = 9;
    // Room between the frame and the text.
    static constexpr int FieldIndent = 2;
};

// One style serves every list; it lives as long as the application.
QStyle *SharedCompactComboStyle()
{
    static QPointer<QStyle> style;
    if (style.isNull()) {
        style = new CompactComboStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

TDropDownCombo::TDropDownCombo(QWidget *parent) : QComboBox(parent)
{
    setStyle(SharedCompactComboStyle());
    // The closed list may cut the name short; the tooltip always has it whole.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int row) { setToolTip(itemText(row)); });
}

void TDropDownCombo::SetItemHeight(int height)
{
    RowHeight = height;
    setItemDelegate(new FixedHeightDelegate(height, this));
}

QString TDropDownCombo::DisplayedText(int row) const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(itemText(row), Qt::ElideMiddle, field.width());
}

void TDropDownCombo::paintEvent(QPaintEvent * /*event*/)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The text takes the whole field, without the pixel the style would
    // leave on either side: in the narrow time list that is what lets
    // "Midday" show whole.
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    style()->drawItemText(
        &painter, field,
        static_cast<int>(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)),
        palette(), isEnabled(), DisplayedText(currentIndex()));
}

// Every way of opening the list ends up here, mouse and keyboard alike.
void TDropDownCombo::showPopup()
{
    DropDownRefused = false;
    emit dropDown();
    if (DropDownRefused)
        return;
    // However narrow the closed list, the opened one shows every name whole,
    // beside a scroll bar where the style lets it scroll.
    QAbstractItemView *list = view();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const bool showsAll = style()->styleHint(QStyle::SH_ComboBox_Popup, &option, this) != 0;
    int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    if (!showsAll && count() > maxVisibleItems())
        width += list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(width);
    QComboBox::showPopup();
}
