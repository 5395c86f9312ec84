// The window as laid out: every control where the form puts it, with its
// caption, font and colour; the tab order and access keys; lists and captions
// readable whatever font stands in for the form's. The controls are made as
// the window first shows, so each case shows it first.

#include "support/formfixture.h"

#include "colourswatch.h"
#include "dropdowncombo.h"
#include "recordcodec.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionComboBox>

// Two tables check single controls: slotLayout the swatches and edit boxes tied to record slots,
// otherControls the rest. The remaining cases look at the window as a whole. Cases that only
// measure go through ShowLoaded; those that work the window or its start-up go through Start with
// an answer for the dialog it brings.
class TestFormLayout : public FormTest {
    Q_OBJECT

private slots:
    void slotLayout_data();
    void slotLayout();
    void otherControls_data();
    void otherControls();
    void windowWithNothingLoaded();
    void tabOrderAndAccessKeys();
    void listsReadable_data();
    void listsReadable();
    void captionsClearOfControls();

private:
    // The window on the fixture, put on screen without the start-up dialog:
    // its controls lie the same whatever start-up loaded.
    void ShowLoaded();
};

void TestFormLayout::ShowLoaded()
{
    // The file is handed over before the window shows, so no dialog has to be answered.
    Form->StartWith(Fixture);
    Form->show();
    QVERIFY(Form->isVisible());
}

void TestFormLayout::slotLayout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("swatch");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("labelAt");

    // The control's name is also the row's name, so a failure says which control is out of place.
    auto row = [](const char *control, bool swatch, QPoint at, const char *label, const char *caption,
                  QPoint labelAt) {
        QTest::newRow(control) << QString::fromLatin1(control) << swatch << at << QString::fromLatin1(label)
                               << QString::fromLatin1(caption) << labelAt;
    };
    // Positions are in the window's coordinates. A swatch lies 16 below the top of its label
    // (Panel1 at 88, Label1 at 72), an edit box 24 below (Edit1 at 160, Label11 at 136). Panel8
    // and Panel9 also start 8 to the left of their labels, at 296 against 304.
    row("Panel1", true, {16, 88}, "Label1", "Amb:", {16, 72});
    row("Panel2", true, {16, 152}, "Label2", "Amb_Obj:", {16, 136});
    row("Panel3", true, {16, 216}, "Label4", "Dir:", {16, 200});
    row("Panel4", true, {16, 280}, "Label5", "Sky Top:", {16, 264});
    row("Panel5", true, {16, 344}, "Label6", "Sky Bottom:", {16, 328});
    row("Panel6", true, {16, 408}, "Label7", "Sun Core:", {16, 392});
    row("Panel7", true, {160, 88}, "Label9", "Sun Corona:", {160, 72});
    row("Edit1", false, {160, 160}, "Label11", "Sun Size:", {160, 136});
    row("Edit2", false, {160, 224}, "Label12", "Sprite Size:", {160, 200});
    row("Edit3", false, {160, 288}, "Label26", "Sprite Bright:", {160, 264});
    row("Edit4", false, {160, 352}, "Label13", "Shadow:", {160, 328});
    row("Edit5", false, {160, 416}, "Label14", "Light Shadow:", {160, 392});
    row("Edit6", false, {304, 96}, "Label15", "Pole Shadow:", {304, 72});
    row("Edit7", false, {304, 160}, "Label10", "Far Clip:", {304, 136});
    row("Edit8", false, {304, 224}, "Label16", "Fog St:", {304, 200});
    row("Edit9", false, {304, 288}, "Label17", "Light On Ground:", {304, 264});
    row("Panel8", true, {296, 344}, "Label18", "Low Clouds RGB:", {304, 328});
    row("Panel9", true, {296, 408}, "Label19", "Bottom Cloud RGB:", {304, 392});
    row("Panel10", true, {440, 88}, "Label20", "Water RGB Alpha:", {440, 72});
    row("Edit10", false, {440, 160}, "Label27", "Water Alpha:", {440, 136});
    row("Edit11", false, {440, 224}, "Label21", "Alpha1:", {440, 200});
    row("Panel11", true, {440, 280}, "Label22", "RGB1:", {440, 264});
    row("Edit12", false, {440, 352}, "Label24", "Alpha2:", {440, 328});
    row("Panel12", true, {440, 408}, "Label23", "RGB2:", {440, 392});
    // The one label beside its control: the same height, 80 to the left.
    row("Edit13", false, {448, 456}, "Label25", "Cloud Alpha:", {368, 456});
}

void TestFormLayout::slotLayout()
{
    QFETCH(QString, control);
    QFETCH(bool, swatch);
    QFETCH(QPoint, at);
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QPoint, labelAt);
    ShowLoaded();

    // Geometry is relative to the parent, so the table's positions hold only for direct children
    // of the window. A control moved into a box of its own is not found here.
    auto *widget = Form->findChild<QWidget *>(control, Qt::FindDirectChildrenOnly);
    QVERIFY(widget != nullptr);
    if (swatch) {
        QVERIFY(qobject_cast<TColourSwatch *>(widget) != nullptr);
        QCOMPARE(widget->geometry(), QRect(at, QSize(137, 41)));
        // A swatch that took focus would also turn up as a stop in tabOrderAndAccessKeys.
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
    } else {
        QVERIFY(qobject_cast<QLineEdit *>(widget) != nullptr);
        QCOMPARE(widget->geometry(), QRect(at, QSize(121, 21)));
    }
    // Label and control are separate widgets, so the control has to carry the caption itself for a
    // screen reader to name it.
    QCOMPARE(widget->accessibleName(), caption);

    auto *text = Form->findChild<QLabel *>(label, Qt::FindDirectChildrenOnly);
    QVERIFY(text != nullptr);
    QCOMPARE(text->text(), caption);
    // Only the label's position is fixed. Its size follows the font in use, so it is compared with
    // the size hint and not with numbers.
    QCOMPARE(text->geometry(), QRect(labelAt, text->sizeHint()));
    QCOMPARE(text->palette().color(QPalette::WindowText), QColor(Qt::red));
    // QFont gives back the family that was asked for, so this holds even where another font stands
    // in for it.
    QCOMPARE(text->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(text->font().pointSize(), 8);

    // The workflow binds slots to controls through the document's slot table.
    const auto slot = std::find_if(SlotTable.begin(), SlotTable.end(),
                                   [&](const RecordSlot &s) { return control == QLatin1String(s.Control); });
    // The next check reads through the iterator, so a control without a slot has to stop the test
    // here.
    QVERIFY(slot != SlotTable.end());
    QCOMPARE(QString::fromLatin1(slot->Caption), caption);
}

void TestFormLayout::otherControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    // QRect counts as empty when its width or height is zero, which is how the label rows below
    // ask for the caption's size.
    QTest::addColumn<QRect>("geometry"); // an empty size: sized to the caption
    QTest::addColumn<QString>("text");

    auto row = [](const char *name, const char *kind, const char *parent, QRect geometry, const char *text) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind)
                            << QString::fromLatin1(parent) << geometry << QString::fromLatin1(text);
    };
    // Positions are relative to the parent named in the row. WComboBox at 8, 24 inside a group box
    // at 8, 8 therefore stands at 16, 32 in the window.
    row("TimePopcycle", "QGroupBox", "TimeCycleForm", {8, 8, 569, 65}, "");
    row("Label3", "QLabel", "TimePopcycle", {8, 0, 0, 0}, "Weather:");
    row("Label8", "QLabel", "TimePopcycle", {136, 0, 0, 0}, "Time:");
    row("WComboBox", "TDropDownCombo", "TimePopcycle", {8, 24, 121, 21}, "");
    row("TimeComboBox", "TDropDownCombo", "TimePopcycle", {136, 24, 49, 21}, "");
    row("Button1", "QPushButton", "TimeCycleForm", {24, 456, 75, 25}, "&Load");
    row("Button2", "QPushButton", "TimeCycleForm", {104, 456, 75, 25}, "&Save");
    row("Button3", "QPushButton", "TimeCycleForm", {184, 456, 75, 25}, "&Save As");
    // 485 and 19 add up to 504, the window's height, so the bar closes off the bottom edge at full
    // width.
    row("StatusBar", "QStatusBar", "TimeCycleForm", {0, 485, 587, 19}, "");
}

void TestFormLayout::otherControls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    ShowLoaded();

    // Searches at any depth, unlike slotLayout, because four of these controls lie in the group
    // box. The parent's name is then checked on its own.
    auto *widget = Form->findChild<QWidget *>(name);
    QVERIFY(widget != nullptr);
    // The class name has to match exactly; a cast would also let a derived class pass.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    if (geometry.isEmpty())
        geometry.setSize(widget->sizeHint());
    QCOMPARE(widget->geometry(), geometry);

    // Each kind has its own way to read its text, so the casts pick the checks. The lists have no
    // text in the table and are checked for their row height instead.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), text);
        QVERIFY(!button->isDefault() && !button->autoDefault());
    } else if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        QCOMPARE(box->title(), text);
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
    } else if (auto *status = qobject_cast<QStatusBar *>(widget)) {
        QVERIFY(!status->isSizeGripEnabled());
        QCOMPARE(status->currentMessage(), text);
    } else if (auto *list = qobject_cast<QComboBox *>(widget)) {
        QVERIFY(!list->isEditable());
        // The hint is -1 for a row that does not exist, so this also needs the list to have an
        // entry.
        QCOMPARE(list->view()->sizeHintForRow(0), 13);
    }
}

void TestFormLayout::windowWithNothingLoaded()
{
    // The start-up dialog, which comes before the window, is placed over the
    // window's place.
    Dialogs->Expect([this](QWidget *dialog) {
        // The window has its place and size before it is first shown, so both can be checked while
        // the dialog is up.
        QVERIFY(!Form->isVisible());
        QCOMPARE(Form->pos(), QPoint(184, 100));
        QCOMPARE(Form->size(), QSize(587, 504));
        Cancel()(dialog);
    });
    // Cancelling leaves no file chosen, so the load error expected here carries an empty name.
    QVERIFY(Start(ErrorBox(FileError(Load, QString()))));

    QCOMPARE(Form->objectName(), QStringLiteral("TimeCycleForm"));
    QCOMPARE(Form->windowTitle(), QStringLiteral("Quorvane"));
    QCOMPARE(Form->size(), QSize(587, 504));
    // Equal minimum and maximum sizes keep the user from resizing the window, which the fixed
    // positions in the tables rely on.
    QCOMPARE(Form->minimumSize(), QSize(587, 504));
    QCOMPARE(Form->maximumSize(), QSize(587, 504));
    QVERIFY(Form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(Form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(Form->font().family(), QStringLiteral("MS Sans Serif"));

    // The window, and so the task bar, carries the program's icon, built into
    // it at each size a window's icon is drawn at (Windows' at 125 % among
    // them), pixel for pixel as the package installs it.
    const QIcon icon = Form->windowIcon();
    QVERIFY(!icon.isNull());
    // 20 and 40 are the 16 and 32 pixel sizes at 125 %.
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 128}) {
        // QIcon would scale another picture to fill a gap, so the size itself has to be among
        // those it holds.
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        const QString file = QFINDTESTDATA(QStringLiteral("../packaging/icons/quorvane-%1.png").arg(size));
        QVERIFY(!file.isEmpty());
        // Images in different formats can compare as unequal even when they look the same, so both
        // sides are brought to one format. Premultiplying also drops the colour hidden under fully
        // transparent pixels.
        const QImage expected = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The ratio of 1.0 asks for exactly this many pixels, whatever the screen's scaling.
        QCOMPARE(icon.pixmap(QSize(size, size), 1.0)
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected);
    }
    // Equal cache keys mean that the dialog shares the window's icon, not merely one that looks
    // alike.
    QCOMPARE(Form->OpenDialog1.windowIcon().cacheKey(), icon.cacheKey());

    QStringList weathers;
    for (int row = 0; row < Control<QComboBox>("WComboBox")->count(); ++row)
        weathers << Control<QComboBox>("WComboBox")->itemText(row);
    // The adjoining pieces form one string. Each piece but the last ends in a space, without which
    // two names would run together; splitting gives 23 names, in list order.
    const QStringList expectedWeathers =
        QStringLiteral(
            "EXTRASUNNY_LA SUNNY_LA EXTRASUNNY_SMOG_LA SUNNY_SMOG_LA CLOUDY_LA SUNNY_SF EXTRASUNNY_SF "
            "CLOUDY_SF "
            "RAINY_SF FOGGY_SF SUNNY_VEGAS EXTRASUNNY_VEGAS CLOUDY_VEGAS EXTRASUNNY_COUNTRYSIDE "
            "SUNNY_COUNTRYSIDE "
            "CLOUDY_COUNTRYSIDE RAINY_COUNTRYSIDE EXTRASUNNY_DESERT SUNNY_DESERT SANDSTORM_DESERT UNDERWATER "
            "EXTRACOLOURS_1 EXTRACOLOURS_2")
            .split(u' ');
    QCOMPARE(weathers, expectedWeathers);
    QStringList times;
    for (int row = 0; row < Control<QComboBox>("TimeComboBox")->count(); ++row)
        times << Control<QComboBox>("TimeComboBox")->itemText(row);
    QCOMPARE(times, QStringLiteral("Midnight 5AM 6AM 7AM Midday 7PM 8PM 10PM").split(u' '));

    // Nothing selected, face-coloured swatches, empty edit boxes that take
    // nothing until a record is on show.
    QCOMPARE(Control<QLabel>("StatusText")->text(), QStringLiteral("No file loaded"));
    // isHidden looks at the label's own state, where isVisible would also depend on its parents
    // being on screen.
    QVERIFY(Control<QLabel>("ModifiedText")->isHidden());
    for (const RecordSlot &slot : SlotTable)
        QVERIFY2(!Control<QWidget>(slot.Control)->isEnabled(), slot.Control);
    // Both lists already hold their entries, so -1 tells an absent selection from an empty list.
    QCOMPARE(Control<QComboBox>("WComboBox")->currentIndex(), -1);
    QCOMPARE(Control<QComboBox>("TimeComboBox")->currentIndex(), -1);
    for (const RecordSlot &slot : SlotTable) {
        if (slot.Kind == SlotKind::Colour) {
            // An invalid colour means that none is set, which differs from black or any other real
            // colour.
            QVERIFY(!Control<TColourSwatch>(slot.Control)->Colour().isValid());
            QVERIFY(Control<TColourSwatch>(slot.Control)->toolTip().isEmpty());
        } else {
            QVERIFY(Control<QLineEdit>(slot.Control)->text().isEmpty());
        }
    }

    // Nothing but the described controls.
    QStringList children;
    // Windows parented to the form, as dialogs can be, are children too, but they are not part of
    // its layout.
    for (QWidget *child : Form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            children << child->objectName();
    }
    QStringList expected = {QStringLiteral("TimePopcycle"), QStringLiteral("Button1"),
                            QStringLiteral("Button2"), QStringLiteral("Button3"),
                            QStringLiteral("StatusBar")};
    for (const RecordSlot &slot : SlotTable)
        expected << QString::fromLatin1(slot.Control);
    // Labels 3 and 8 belong to the group box and are expected there, which leaves 25 for the
    // window itself.
    for (int n = 1; n <= 27; ++n) {
        if (n != 3 && n != 8)
            expected << QStringLiteral("Label%1").arg(n);
    }
    // Children come in the order they were added, so both lists are sorted. Repeats are kept, and
    // a control without a name adds an empty entry, so either one makes the comparison fail.
    children.sort();
    expected.sort();
    QCOMPARE(children, expected);
    QStringList grouped;
    for (QWidget *child :
         Control<QGroupBox>("TimePopcycle")->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        grouped << child->objectName();
    grouped.sort();
    QCOMPARE(grouped, QStringList({QStringLiteral("Label3"), QStringLiteral("Label8"),
                                   QStringLiteral("TimeComboBox"), QStringLiteral("WComboBox")}));
}

void TestFormLayout::tabOrderAndAccessKeys()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    Control<QComboBox>("WComboBox")->setFocus();
    QStringList visited;
    // There are 18 stops: two lists, 13 edit boxes and three buttons. The name is noted before
    // each Tab, so the 19th entry shows that the order comes back round to the first list.
    for (int n = 0; n < 19; ++n) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QStringList expected = {QStringLiteral("WComboBox"), QStringLiteral("TimeComboBox")};
    for (int n = 1; n <= 9; ++n)
        expected << QStringLiteral("Edit%1").arg(n);
    // Load and Save come between Edit9 and Edit10, and Save As comes last, so the order does not
    // simply follow the kinds of control.
    expected << QStringLiteral("Button1") << QStringLiteral("Button2");
    for (int n = 10; n <= 13; ++n)
        expected << QStringLiteral("Edit%1").arg(n);
    expected << QStringLiteral("Button3") << QStringLiteral("WComboBox");
    QCOMPARE(visited, expected);

    // Alt+S saves at once: it belongs to "&Save", not to "&Save As" as well.
    Control<QLineEdit>("Edit7")->setText(QStringLiteral("4321"));
    // When two buttons claim the same access key, Qt only moves the focus between them and presses
    // neither, so a file written after one key press shows that the key has one owner.
    QTest::keyClick(Form.get(), Qt::Key_S, Qt::AltModifier);
    // The spaces around the number keep it from matching inside a longer one.
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(Fixture).contains(" 4321 "), DialogTimeout);
    QVERIFY(Settle());

    // Alt+L loads.
    Dialogs->Expect(Cancel());
    QTest::keyClick(Form.get(), Qt::Key_L, Qt::AltModifier);
    QVERIFY(Settle());
}

void TestFormLayout::listsReadable_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("weather") << QStringLiteral("WComboBox");
    QTest::newRow("time") << QStringLiteral("TimeComboBox");
}

void TestFormLayout::listsReadable()
{
    QFETCH(QString, name);
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *list = Control<TDropDownCombo>(name.toLatin1().constData());

    // Closed, at the form's size, each entry shows as no other does, within
    // the room the style leaves the text; the tooltip names it in full.
    QStyleOptionComboBox option;
    // Copies the list's size and state into the option, from which the style works out the room
    // left beside the arrow.
    option.initFrom(list);
    const int room = list->style()
                         ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
                         .width();
    QStringList shown;
    for (int row = 0; row < list->count(); ++row) {
        const QString text = list->DisplayedText(row);
        // The displayed text may be shorter than the entry, but it must not be empty or wider than
        // that room.
        QVERIFY2(!text.isEmpty() && list->fontMetrics().horizontalAdvance(text) <= room, qPrintable(text));
        // Two long names cut down to the same text could not be told apart in the closed list, so
        // each is compared with those before it.
        QVERIFY2(!shown.contains(text), qPrintable(list->itemText(row) + QStringLiteral(" shows as ") + text
                                                   + QStringLiteral(", as an earlier entry does")));
        shown << text;
        // The tooltip follows the current entry, so each entry has to be selected before its
        // tooltip is read.
        list->setCurrentIndex(row);
        QCOMPARE(list->toolTip(), list->itemText(row));
    }
    list->setCurrentIndex(0);

    // Open, the list shows every entry whole.
    QTest::mouseClick(list, Qt::LeftButton);
    QAbstractItemView *view = list->view();
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), DialogTimeout);
    for (int row = 0; row < list->count(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const int needed = view->sizeHintForIndex(index).width();
        // The hint includes the margins around the text, so it must exceed the bare text's width.
        // Without this check, a hint that was too small would let the next one pass on an entry
        // that is cut off.
        QVERIFY(needed > view->fontMetrics().horizontalAdvance(list->itemText(row)));
        QVERIFY2(view->viewport()->width() >= needed, qPrintable(list->itemText(row)));
    }
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    QTest::keyClick(view, Qt::Key_Escape);
    // Waits for the list to close, so the case does not end with a popup still open.
    QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), DialogTimeout);
}

void TestFormLayout::captionsClearOfControls()
{
    // Whatever font stands in for the form's, its lines fit the lists' rows
    // and every caption shows whole, inside its box and clear of the controls.
    ShowLoaded();
    QVERIFY(QFontMetrics(Form->font()).height() <= Control<TDropDownCombo>("WComboBox")->ItemHeight());
    // Anchored at both ends, so that only the numbered captions match and not other labels such as
    // StatusText.
    const QRegularExpression caption(QStringLiteral("^Label\\d+$"));
    // The search covers the group box too. Each label is measured against its own parent, whose
    // coordinates its geometry is given in.
    for (const QLabel *label : Form->findChildren<QLabel *>(caption)) {
        const QWidget *box = label->parentWidget();
        QVERIFY2(box->rect().contains(label->geometry()), qPrintable(label->text()));
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                 qPrintable(label->text()));
        for (const QWidget *other : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // The group box is left out because the top captions touch it by design of the
            // positions: it covers rows 8 to 72, and Label1 starts at 72. Other captions stay in,
            // so two labels may not overlap each other either.
            if (other != label && !other->isWindow() && qobject_cast<const QGroupBox *>(other) == nullptr)
                QVERIFY2(!label->geometry().intersects(other->geometry()),
                         qPrintable(label->text() + QStringLiteral(" overlaps ") + other->objectName()));
        }
    }
}

QUORVANE_FORM_TEST_MAIN(TestFormLayout)
#include "tst_formlayout.moc"
