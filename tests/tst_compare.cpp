// The comparison window beside the real form: opened as a user opens it,
// taking records, a value, a weather and every difference from another file,
// each checked in the bytes Save writes and undone again; the other file is
// never written.

#include "support/formfixture.h"

#include "comparewindow.h"
#include "comparisonmodel.h"
#include "cyclecomparison.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTreeWidget>

#include <map>
#include <string>
#include <vector>

enum class Take { Record, Slot, Weather, Every };
Q_DECLARE_METATYPE(Take)

namespace {

using Changes = std::map<int, std::string>; // data line -> its values after the take

// The other file differs from the fixture in three records: EXTRASUNNY_LA /
// 7AM's Far Clip, SUNNY_LA / 7PM's Sky Top blue and last Cloud Alpha,
// EXTRASUNNY_SMOG_LA / Midday's Fog St. Record 0 holds Amb's green as 0
// where the fixture has 256, which is alike; record 8, which the fixture
// cannot read, is whole here.
constexpr int FarClipRecord = 3;
constexpr int SkyRecord = 13;
constexpr int FogRecord = 20;
constexpr int SkyTopSlot = 3;

std::vector<std::string> OtherFields(int d)
{
    std::vector<std::string> fields = RecordFields(d);
    if (d == 0)
        Field(fields, 2) = "0";
    if (d == 1)
        Field(fields, 22) = "1\xE9"; // as the fixture: alike
    if (d == FarClipRecord)
        Field(fields, 28) = "143";
    if (d == SkyRecord) {
        Field(fields, 12) = "7";
        Field(fields, 52) = "0.25";
    }
    if (d == FogRecord)
        Field(fields, 29) = "1234.5";
    return fields;
}

// Single spaces, LF, the weathers under comments of its own; `weathers` of
// them.
QByteArray OtherBytes(int weathers = 3)
{
    std::string text = "// the other file\n";
    for (int d = 0; d < weathers * 8; ++d) {
        if (d % 8 == 0)
            text += "// weather\n";
        text += Join(OtherFields(d), " ") + "\n";
    }
    return QByteArray::fromStdString(text);
}

// The saved file's lines, whatever ends them.
std::vector<std::string> Lines(const QByteArray &bytes)
{
    std::vector<std::string> lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines.push_back(line.toStdString());
    }
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(Changes)

class TestCompare : public FormTest {
    Q_OBJECT

private slots:
    void opensOnTheFirstDifference();
    void takes_data();
    void takes();
    void comparesWithItsOwnFileOnDisk();
    void shorterOtherFile();
    void unreadableOtherFile();

private:
    // Opens the comparison with `path` by Ctrl+Shift+O in the form.
    TCompareWindow *OpenCompare(const QString &path);
    TCompareWindow *Window() const { return Form->findChild<TCompareWindow *>(); }
    QTableView *Grid(TCompareWindow *window) const
    {
        return window->findChild<QTableView *>(QStringLiteral("CompareGrid"));
    }
    // Keys for the window, with it active as the user has it.
    bool Activate(QWidget *window);
    bool Save();
    void CheckSaved(const Changes &changes);
    QString Other;
};

bool TestCompare::Activate(QWidget *window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window, DialogTimeout);
}

TCompareWindow *TestCompare::OpenCompare(const QString &path)
{
    if (!Activate(Form.get()))
        return nullptr;
    Dialogs->Expect(ConfirmFile(path));
    QTest::keyClick(Form.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    if (!Settle())
        return nullptr;
    TCompareWindow *window = Window();
    if (window == nullptr || !QTest::qWaitForWindowExposed(window, DialogTimeout) || !Activate(window))
        return nullptr;
    return window;
}

bool TestCompare::Save()
{
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    return Settle();
}

// The saved file holds the fixture's lines with exactly these records
// changed.
void TestCompare::CheckSaved(const Changes &changes)
{
    std::vector<std::string> expected = FixtureLines();
    for (const auto &[d, values] : changes)
        expected.at(static_cast<std::size_t>(LineOf(d))) = values;
    QCOMPARE(ToLines(Lines(ReadFile(Fixture))), ToLines(expected));
}

// Ctrl+Shift+O, a path and Enter: the window beside the form, named for the
// other file, on its first difference, which the editor shows too.
void TestCompare::opensOnTheFirstDifference()
{
    Other = Dir->filePath(QStringLiteral("other.dat"));
    QVERIFY(WriteFile(Other, OtherBytes()));
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *button = Control<QPushButton>("CompareButton");
    QCOMPARE(button->parentWidget(), Control<QStatusBar>("StatusBar"));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);

    // The dialog opens in the loaded file's folder, titled for what it does.
    QString offered;
    QString title;
    Dialogs->Expect([&](QWidget *modal) {
        title = modal->windowTitle();
        Cancel (&offered)(modal);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(title, QStringLiteral("Compare With"));
    // No name offered until one was chosen: the folder itself.
    QCOMPARE(QFileInfo(offered).absoluteFilePath(), QFileInfo(Fixture).absolutePath());
    QVERIFY(Window() == nullptr || !Window()->isVisible());

    TCompareWindow *window = OpenCompare(Other);
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), QStringLiteral("Compare: other.dat - Quorvane"));
    // Beside the editor, never over it, wherever the screen leaves a side
    // room enough for the window (the offscreen platform's small screen may
    // not).
    const QRect room = Form->screen()->availableGeometry();
    const QRect editor = Form->frameGeometry();
    if (room.right() - editor.right() >= 500 || editor.left() - room.left() >= 500
        || room.bottom() - editor.bottom() >= 420)
        QVERIFY(!window->frameGeometry().intersects(editor));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("CompareSummary"))->text(),
             QStringLiteral("3 records differ; 161 records cannot be compared"));

    QTableView *grid = Grid(window);
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 3));
    CheckShowsRecord(0, 4, RecordFields(FarClipRecord));
    const QAbstractItemModel *model = grid->model();
    QCOMPARE(model->headerData(1, Qt::Vertical).toString(), QStringLiteral("SUNNY_LA"));
    QCOMPARE(model->headerData(7, Qt::Horizontal).toString(), QStringLiteral("10PM"));
    using State = RecordComparison::State;
    auto state = [&](int weather, int time) {
        return static_cast<State>(model->index(weather, time - 1).data(TComparisonModel::StateRole).toInt());
    };
    QCOMPARE(state(0, 1), State::Same);    // 256 against 0
    QCOMPARE(state(1, 1), State::Missing); // the fixture cannot read it
    QCOMPARE(state(3, 1), State::Missing); // neither file has it
    QCOMPARE(model->index(1, 5).data().toInt(), 2);
    QCOMPARE(model->index(1, 5).data(Qt::ToolTipRole).toString(),
             QStringLiteral("SUNNY_LA / 7PM: 2 values differ (Sky Top, Cloud Alpha)"));
    QCOMPARE(
        model->index(1, 0).data(Qt::ToolTipRole).toString(),
        QStringLiteral("SUNNY_LA / Midnight\ntimecyc.dat: Record SUNNY_LA / Midnight could not be read in "
                       "full: 'abc' is not a valid integer value"));

    // F8 and Shift+F8 go from difference to difference, the editor along.
    QTest::keyClick(grid, Qt::Key_F8);
    QCOMPARE(grid->currentIndex(), model->index(1, 5));
    CheckShowsRecord(1, 6, RecordFields(SkyRecord));
    QTest::keyClick(grid, Qt::Key_F8);
    QCOMPARE(grid->currentIndex(), model->index(2, 4));
    QTest::keyClick(grid, Qt::Key_F8);
    QCOMPARE(grid->currentIndex(), model->index(0, 3));
    QTest::keyClick(grid, Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(grid->currentIndex(), model->index(2, 4));
    // Arrows move cell by cell.
    QTest::keyClick(grid, Qt::Key_Left);
    QCOMPARE(grid->currentIndex(), model->index(2, 3));
    CheckShowsRecord(2, 4, RecordFields(19));

    // The record pair marks what differs.
    QTest::keyClick(grid, Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(grid->currentIndex(), model->index(1, 5));
    auto *pair = window->findChild<QTreeWidget *>(QStringLiteral("RecordPair"));
    QVERIFY(pair != nullptr);
    QStringList marked;
    for (int slot = 0; slot < pair->topLevelItemCount(); ++slot) {
        if (pair->topLevelItem(slot)->data(1, Qt::UserRole).toBool())
            marked << pair->topLevelItem(slot)->text(0);
    }
    QCOMPARE(marked, QStringList({QStringLiteral("Sky Top"), QStringLiteral("Cloud Alpha")}));
    const std::vector<std::string> sky = RecordFields(SkyRecord);
    QCOMPARE(pair->topLevelItem(SkyTopSlot)->text(1),
             QStringLiteral("%1 %2 %3")
                 .arg(QString::fromStdString(Field(sky, 10)), QString::fromStdString(Field(sky, 11)),
                      QString::fromStdString(Field(sky, 12))));

    // Editing a record in the form changes the grid at once.
    Form->activateWindow();
    QVERIFY(Activate(Form.get()));
    auto *fogSt = Control<QLineEdit>("Edit8");
    fogSt->selectAll();
    QTest::keyClicks(fogSt, QStringLiteral("9.5"));
    QTest::keyClick(grid, Qt::Key_Up); // writes the edit back as the record is left
    QTRY_COMPARE(model->index(1, 5).data().toInt(), 3);
}

void TestCompare::takes_data()
{
    QTest::addColumn<Take>("take");
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<Changes>("changes");

    std::vector<std::string> sky = RecordFields(SkyRecord);
    Field(sky, 12) = "7";
    const std::string skyTop = Join(sky, " ");
    Field(sky, 52) = "0.25";
    const std::string skyAll = Join(sky, " ");
    const Changes farClip{{FarClipRecord, Join(OtherFields(FarClipRecord), " ")}};

    QTest::newRow("one record by Enter")
        << Take::Record << QByteArray("take of EXTRASUNNY_LA / 7AM from other.dat") << farClip;
    QTest::newRow("one value") << Take::Slot << QByteArray("take of SUNNY_LA / 7PM Sky Top from other.dat")
                               << Changes{{SkyRecord, skyTop}};
    // Record 8, which the fixture cannot read, is taken whole.
    QTest::newRow("a weather by its header") << Take::Weather << QByteArray("take of SUNNY_LA from other.dat")
                                             << Changes{{8, Join(RecordFields(8), " ")}, {SkyRecord, skyAll}};
    QTest::newRow("every difference") << Take::Every << QByteArray("take of every difference from other.dat")
                                      << Changes{{FarClipRecord, Join(OtherFields(FarClipRecord), " ")},
                                                 {SkyRecord, skyAll},
                                                 {FogRecord, Join(OtherFields(FogRecord), " ")}};
}

// Each take is one step: Save writes exactly those records as the other file
// has them; Ctrl+Z in the window and Save write the fixture back; Ctrl+Y
// takes it again. The other file keeps its bytes throughout.
void TestCompare::takes()
{
    QFETCH(Take, take);
    QFETCH(QByteArray, step);
    QFETCH(Changes, changes);

    Other = Dir->filePath(QStringLiteral("other.dat"));
    QVERIFY(WriteFile(Other, OtherBytes()));
    QVERIFY(Start(ConfirmFile(Fixture)));
    TCompareWindow *window = OpenCompare(Other);
    QVERIFY(window != nullptr);
    QTableView *grid = Grid(window);
    const QAbstractItemModel *model = grid->model();

    switch (take) {
    case Take::Record:
        QTest::keyClick(grid, Qt::Key_Return);
        // The selection stays, on a plain cell now.
        QCOMPARE(grid->currentIndex(), model->index(0, 3));
        QCOMPARE(model->index(0, 3).data(TComparisonModel::StateRole).toInt(),
                 static_cast<int>(RecordComparison::State::Same));
        break;
    case Take::Slot: {
        QTest::keyClick(grid, Qt::Key_F8);
        auto *pair = window->findChild<QTreeWidget *>(QStringLiteral("RecordPair"));
        pair->setFocus();
        pair->setCurrentItem(pair->topLevelItem(SkyTopSlot));
        QTest::keyClick(pair, Qt::Key_Return);
        grid->setFocus();
        break;
    }
    case Take::Weather: {
        QHeaderView *weathers = grid->verticalHeader();
        const QPoint row(weathers->width() / 2,
                         weathers->sectionViewportPosition(1) + weathers->sectionSize(1) / 2);
        QTest::mouseDClick(weathers->viewport(), Qt::LeftButton, {}, row);
        break;
    }
    case Take::Every:
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("TakeEveryButton")),
                          Qt::LeftButton);
        break;
    }
    QVERIFY(Settle());
    QVERIFY(Save());
    CheckSaved(changes);

    QVERIFY(Activate(window));
    auto *undo = window->findChild<QAction *>(QStringLiteral("UndoAction"));
    QVERIFY(undo != nullptr);
    QCOMPARE(undo->text().remove(u'&'), QStringLiteral("Undo ") + QString::fromLatin1(step));
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Save());
    CheckSaved({});
    QVERIFY(Activate(window));
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Save());
    CheckSaved(changes);
    QCOMPARE(ReadFile(Other), OtherBytes());
}

// The loaded file itself, changed on disk by another program: what differs is
// what the document has not got.
void TestCompare::comparesWithItsOwnFileOnDisk()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    std::vector<std::string> lines = FixtureLines();
    std::vector<std::string> changed = RecordFields(5);
    Field(changed, 30) = "0.75";
    lines.at(static_cast<std::size_t>(LineOf(5))) = Join(changed, " ");
    QVERIFY(WriteFile(Fixture, QByteArray::fromStdString(Join(lines, "\r\n") + "\r\n")));

    TCompareWindow *window = OpenCompare(Fixture);
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), QStringLiteral("Compare: timecyc.dat - Quorvane"));
    QTableView *grid = Grid(window);
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 5));
    QCOMPARE(grid->model()->index(0, 5).data().toInt(), 1);
    QCOMPARE(window->Model().Comparison().DifferingRecords(), 1);
}

// Records the other file lacks are hatched, and a take of one is refused
// with the reason; nothing changes.
void TestCompare::shorterOtherFile()
{
    Other = Dir->filePath(QStringLiteral("other.dat"));
    QVERIFY(WriteFile(Other, OtherBytes(2)));
    QVERIFY(Start(ConfirmFile(Fixture)));
    TCompareWindow *window = OpenCompare(Other);
    QVERIFY(window != nullptr);
    QTableView *grid = Grid(window);
    QCOMPARE(window->Model().Comparison().DifferingRecords(), 2);
    QCOMPARE(grid->model()->index(2, 0).data(TComparisonModel::StateRole).toInt(),
             static_cast<int>(RecordComparison::State::Missing));

    grid->setCurrentIndex(grid->model()->index(2, 4));
    Dialogs->Expect(ErrorBox(
        QStringLiteral("other.dat: No record EXTRASUNNY_SMOG_LA / Midday: the file has 16 records.")));
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(Settle());
    QVERIFY(Save());
    CheckSaved({});
    QCOMPARE(ReadFile(Other), OtherBytes(2));
}

// A file that cannot be read opens no window: the error box says why, in
// the words of Load.
void TestCompare::unreadableOtherFile()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    const QString missing = Dir->filePath(QStringLiteral("missing.dat"));
    QVERIFY(Activate(Form.get()));
    Dialogs->Expect(ConfirmFile(missing));
    Dialogs->Expect(ErrorBox(FileError(Load, missing)));
    QTest::keyClick(Form.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Settle());
    QVERIFY(Window() == nullptr || !Window()->isVisible());
}

QUORVANE_FORM_TEST_MAIN(TestCompare)
#include "tst_compare.moc"
