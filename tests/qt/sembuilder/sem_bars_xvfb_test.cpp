// The SEM Builder's Tools and Standard bars and its Estimation menu used
// with the mouse, on a real X server with the test model's diagram: each
// tool's button takes its tool and tells the model the mode, a tool other
// than the pointer emptying the selection and saying so; the
// estimation-mode switch asks for the mode the diagram does not have (and
// asks again when clicked before the model answers), its tip naming what a
// click does; the Estimation menu's items as the menu shows them in each
// mode; the group box's chosen entry sent by its index; the signal lines
// echoed from the bridge's debug level 3 on; the details pane's
// categories opened and closed with the mouse.
#include <QtTest>

#include <QComboBox>
#include <QMenuBar>
#include <QToolBar>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

#include "kernel/output/kmcl/kmcl_capture.h"
#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/sembuilder/sem_command_ids.h"
#include "ui/sembuilder/sem_property_pane.h"
#include "ui/sembuilder/sem_tools.h"
#include "ui/sembuilder/sem_view.h"

namespace {

SemBuilderFrame *frame = nullptr;
gr_device *dev = nullptr;

QString told()
{
    QStringList out;
    for (const std::string &l : sem_qt_ring_lines()) out << QString::fromStdString(l);
    return out.join(QLatin1Char('\n'));
}

QString line_of(const char *verb, const std::string &arg, const char *label)
{
    return QString::fromStdString(sem_qt_line(verb, arg, label));
}

QToolButton *button_of(int command)
{
    QAction *a = frame->action(command);
    return a ? qobject_cast<QToolButton *>(frame->toolsBar()->widgetForAction(a)) : nullptr;
}

bool ready()
{
    frame->activateWindow();
    return QTest::qWaitFor([] { return frame->isActiveWindow(); }, 20000) && frame->ActiveView();
}

}  // namespace

class SemBarsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(sem_qt_start());
        QVERIFY(sem_qt_define_logger());
        frame = sem_qt_shown_frame(&dev, 1500, 700);
        QVERIFY(frame);
        QTRY_COMPARE(sem_object_count(dev), 3);
    }
    void toolButtons_data();
    void toolButtons();
    void estimationSwitch();
    void estimationModeFollowsAtOnce();
    void estimationMenuByMode_data();
    void estimationMenuByMode();
    void groupBox();
    void detailsPaneByMouse();
    void debugLevelShowsTheSignals_data();
    void debugLevelShowsTheSignals();
    void cleanupTestCase()
    {
        if (frame) qt_keep_picture(frame, QStringLiteral("sem_bars.png"));
        sem_qt_close_all();
    }
};

void SemBarsXvfbTest::toolButtons_data()
{
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < std::size(SEM_TOOL_ROWS); ++i)
        if (SEM_TOOL_ROWS[i].tip_key[0]) QTest::newRow(SEM_TOOL_ROWS[i].word) << int(i);
}

// With everything selected (Ctrl+A on the canvas), a click on the tool's
// button.
void SemBarsXvfbTest::toolButtons()
{
    QFETCH(int, row);
    const sem_tool_row &r = SEM_TOOL_ROWS[row];
    QVERIFY(ready());
    SemBuilderView *v = frame->ActiveView();
    QTest::keyClick(v, Qt::Key_S);
    QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
    QTRY_COMPARE(dev->sem.selection.size(), size_t(3));
    // The pointer's own button with another tool chosen (which emptied
    // the selection).
    if (r.command == SEM_CMD_TOOL_POINTER) QTest::keyClick(v, Qt::Key_O);
    sem_qt_ring();
    QToolButton *b = button_of(r.command);
    QVERIFY(b);
    // The tip names the tool and its key.
    QCOMPARE(b->toolTip(), SemBuilderFrame::Text("ui_core", r.tip_key) + QStringLiteral(" (%1)").arg(r.key));
    QVERIFY(ui_click_button(b));
    QCOMPARE(int(dev->sem.tool), r.code);
    QTRY_VERIFY(b->isChecked());
    QString expected = line_of("ModeChange", r.word, "");
    if (r.command != SEM_CMD_TOOL_POINTER) expected += QLatin1Char('\n') + line_of("Selected", "", "select objects");
    QCOMPARE(told(), expected);
    if (r.command != SEM_CMD_TOOL_POINTER) QVERIFY(dev->sem.selection.empty());
}

void SemBarsXvfbTest::estimationSwitch()
{
    QVERIFY(ready());
    QToolButton *sw = button_of(SEM_CMD_ESTMODE);
    QVERIFY(sw);
    QCOMPARE(frame->toolsBar()->actions().first(), frame->action(SEM_CMD_ESTMODE));
    sem_qt_ring();
    QTRY_COMPARE(sw->toolTip(), SemBuilderFrame::Text("ui_core", "SEM_CHANGE_GENERALIZED_SEM"));
    QVERIFY(!sw->isChecked());
    // Twice before the model answers: the same request twice.
    QVERIFY(ui_click_button(sw));
    QVERIFY(ui_click_button(sw));
    const QString one = line_of("EstMode", "1", "estimation method");
    QCOMPARE(told(), one + QLatin1Char('\n') + one);
    QCOMPARE(int(dev->sem.estmode), 0);
    // The model answers: a generalized model shows the switch checked.
    QCOMPARE(cmd_exec_builtin_string("_sedi estmode b 1"), 0);
    QTRY_VERIFY(sw->isChecked());
    QTRY_COMPARE(sw->toolTip(), SemBuilderFrame::Text("ui_core", "SEM_CHANGE_STANDARD_LINEAR_SEM"));
    QVERIFY(ui_click_button(sw));
    QCOMPARE(told(), line_of("EstMode", "0", "estimation method"));
    QCOMPARE(cmd_exec_builtin_string("_sedi estmode b 0"), 0);
    QTRY_VERIFY(!sw->isChecked());
}

// The model's word of the mode shows at once, before any repaint or
// activation: the switch's check and tip and the items bound to a mode.
void SemBarsXvfbTest::estimationModeFollowsAtOnce()
{
    QVERIFY(ready());
    QAction *sw = frame->action(SEM_CMD_ESTMODE);
    QAction *indices = frame->action(33269), *mean = frame->action(33400);
    QVERIFY(sw && indices && mean);
    for (int mode : {1, 0, 1, 0}) {
        QCOMPARE(cmd_exec_builtin_string(mode ? "_sedi estmode b 1" : "_sedi estmode b 0"), 0);
        QCOMPARE(sw->isChecked(), mode == 1);
        QCOMPARE(sw->toolTip(), SemBuilderFrame::Text("ui_core", mode ? "SEM_CHANGE_STANDARD_LINEAR_SEM"
                                                                       : "SEM_CHANGE_GENERALIZED_SEM"));
        QCOMPARE(indices->isEnabled(), mode == 0);
        QCOMPARE(mean->isEnabled(), mode == 1);
    }
}

void SemBarsXvfbTest::estimationMenuByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("enabled");
    const struct {
        const char *name;
        const char *submenu;
        int command;
        bool linear, generalized;
    } rows[] = {
        {"modification indices", "SEMBUILDER_ESTIMATION_TESTCIS_M", 33269, true, false},
        {"likelihood-ratio test", "SEMBUILDER_ESTIMATION_TESTCIS_M", 33320, true, true},
        {"overall goodness of fit", "SEMBUILDER_ESTIMATION_GOODNESSFIT_M", 33326, true, false},
        {"group goodness of fit", "SEMBUILDER_ESTIMATION_GROUPSTATISTICS_M", 33330, true, false},
        {"observed endogenous prediction", "SEMBUILDER_ESTIMATION_PRDICTIONS_M", 33332, true, false},
        {"generalized response mean", "SEMBUILDER_ESTIMATION_PRDICTIONS_M", 33400, false, true},
        {"empirical Bayes", "SEMBUILDER_ESTIMATION_PRDICTIONS_M", 33402, true, true},
        {"model in matrix form", "SEMBUILDER_ESTIMATION_OTHER_M", 33336, true, true},
        {"variance-covariance", "SEMBUILDER_ESTIMATION_OTHER_M", 33339, true, true},
        {"exponentiated coefficients", "SEMBUILDER_ESTIMATION_OTHER_M", 33403, false, true},
    };
    for (int mode : {0, 1})
        for (const auto &r : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(mode ? "generalized" : "linear", r.name)))
                << mode << QString::fromLatin1(r.submenu) << r.command << (mode ? r.generalized : r.linear);
}

// The Estimation menu opened with the mouse, then the pop-up holding the
// item: the item as the menu shows it.
void SemBarsXvfbTest::estimationMenuByMode()
{
    QFETCH(int, mode);
    QFETCH(QString, submenu);
    QFETCH(int, command);
    QFETCH(bool, enabled);
    QVERIFY(ready());
    QCOMPARE(cmd_exec_builtin_string(mode ? "_sedi estmode b 1" : "_sedi estmode b 0"), 0);
    QMenuBar *bar = frame->menuBar();
    QMenu *estimation = frame->findChild<QMenu *>(QStringLiteral("SEMBUILDER_ESTIMATION"));
    QVERIFY(estimation);
    QMenu *open = ui_click_bar(bar, estimation->menuAction());
    QVERIFY(open);
    QMenu *pop = frame->findChild<QMenu *>(submenu);
    QVERIFY(pop);
    QMenu *shown = ui_click_in_menu(open, pop->menuAction());
    QVERIFY(shown);
    QAction *item = frame->action(command);
    QVERIFY(shown->actions().contains(item));
    QVERIFY(shown->actionGeometry(item).isValid());
    const bool got = item->isEnabled();
    ui_close_menus();
    QCOMPARE(cmd_exec_builtin_string("_sedi estmode b 0"), 0);
    QCOMPARE(got, enabled);
}

// The model's groups fill the box; the third entry chosen with the mouse
// sends its index; a model without groups leaves the box greyed.
void SemBarsXvfbTest::groupBox()
{
    QVERIFY(ready());
    for (const char *c : {"_cls .__SEMG = .null.new", "_cls .__SEMG.Declare dbsettings = .null.new",
                          "_cls .__SEMG.dbsettings.Declare array groups = {\"g1\", \"g2\", \"g3\"}"})
        QVERIFY2(cmd_exec_expanded(c, 0, 0) == 0, c);
    QComboBox *box = frame->groupBox();
    QVERIFY(box);
    // The box follows the model's word at once, whether or not the bar
    // is repainted (as when the box lies in the bar's overflow).
    QCOMPARE(cmd_exec_builtin_string("_sedi group b -1"), 0);
    QVERIFY(!box->isEnabled());
    QCOMPARE(cmd_exec_builtin_string("_sedi group b 0"), 0);
    QCOMPARE(box->count(), 3);
    QVERIFY(box->isEnabled());
    QCOMPARE(cmd_exec_builtin_string("_sedi group b -1"), 0);
    QVERIFY(!box->isEnabled());
    QCOMPARE(cmd_exec_builtin_string("_sedi group b 0"), 0);
    sem_qt_ring();
    QVERIFY(ui_choose_in_combo(box, 2));
    QCOMPARE(told(), line_of("GroupID", "2", "group selected"));
}

// The details pane the model fills, used with the mouse: a category
// closed by a click on its branch sign stays closed when the model refills the
// pane and opens again after a reset; a click on an item shows its
// description below; the items are read-only (a double-click and typing
// on a value change nothing).
void SemBarsXvfbTest::detailsPaneByMouse()
{
    QVERIFY(ready());
    SemPropertyPane *pane = sem_property_pane_of(frame);
    QVERIFY(pane && pane->isVisible());
    const char *rows[] = {
        "_sedi propsheet_reset b",
        "_sedi propsheet_add b \"Variable\" \"Name\" \"x1\" \"The variable the box stands for\"",
        "_sedi propsheet_add b \"Estimates\" \"Mean\" \"2.5\" \"The estimated mean\"",
        "_sedi propsheet_add b \"Estimates\" \"Variance\" \"0.75\" \"\"",
    };
    for (const char *r : rows) QCOMPARE(cmd_exec_builtin_string(r), 0);
    QTreeWidget *grid = pane->grid();
    QTreeWidgetItem *estimates = grid->topLevelItem(1);
    QVERIFY(estimates && estimates->isExpanded());
    QCOMPARE(estimates->childCount(), 2);
    QCOMPARE(estimates->child(0)->text(0), QStringLiteral("Mean"));
    // The category's branch sign clicked.
    const QRect cat = grid->visualItemRect(estimates);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(grid->indentation() / 2, cat.center().y()));
    QTRY_VERIFY(!estimates->isExpanded());
    // A click on an item: its description below.
    QTreeWidgetItem *name = grid->topLevelItem(0)->child(0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualItemRect(name).center());
    QTRY_COMPARE(pane->helpArea()->text(), QStringLiteral("The variable the box stands for"));
    // Read-only: a double-click on the value and typing leave it.
    QRect value = grid->visualItemRect(name);
    value.setLeft(grid->header()->sectionPosition(1) + 4);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, value.center());
    QTest::keyClicks(grid->viewport(), QStringLiteral("zz"));
    QTest::keyClick(grid->viewport(), Qt::Key_Return);
    QCOMPARE(name->text(1), QStringLiteral("x1"));
    // The model refills the pane: still closed; a reset opens it again.
    QCOMPARE(cmd_exec_builtin_string("_sedi propsheet_clear b"), 0);
    for (size_t i = 1; i < std::size(rows); ++i) QCOMPARE(cmd_exec_builtin_string(rows[i]), 0);
    QVERIFY(!grid->topLevelItem(1)->isExpanded());
    QVERIFY(grid->topLevelItem(0)->isExpanded());
    for (const char *r : rows) QCOMPARE(cmd_exec_builtin_string(r), 0);
    QVERIFY(grid->topLevelItem(1)->isExpanded());
    QCOMPARE(cmd_exec_builtin_string("_sedi propsheet_reset b"), 0);
}

// The line a tool's button sends, run as the interpreter runs what it
// reads: echoed like a typed command from debug level 3 on, unseen below.
void SemBarsXvfbTest::debugLevelShowsTheSignals_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("echoed");
    QTest::newRow("level 2") << 2 << false;
    QTest::newRow("level 3") << 3 << true;
}

void SemBarsXvfbTest::debugLevelShowsTheSignals()
{
    QFETCH(int, level);
    QFETCH(bool, echoed);
    QVERIFY(ready());
    QTest::keyClick(frame->ActiveView(), Qt::Key_S);
    QCOMPARE(cmd_exec_builtin_string(("_sedi debug " + std::to_string(level)).c_str()), 0);
    sem_qt_ring();
    QVERIFY(kv_test_run("sg__global.calls = J(0, 1, \"\")").rc == 0);
    QVERIFY(ui_click_button(button_of(40102)));
    kmcl_capture cap;
    kmcl_capture_begin(&cap, 300);
    qt_run_queued_lines();
    std::string shown;
    for (const std::string &l : kmcl_capture_end(&cap)) shown += l + "\n";
    QCOMPARE(cmd_exec_builtin_string("_sedi debug 0"), 0);
    // The model heard it either way.
    const kv_outcome o = kv_test_run("sg__global.calls == \"b|ModeChange|LatentVariable|\"");
    QCOMPARE(QString::fromStdString(o.shown).trimmed(), QStringLiteral("1"));
    QVERIFY2((shown.find("sg__global.signal(\"b\", \"ModeChange\"") != std::string::npos) == echoed, shown.c_str());
}

QTEST_MAIN(SemBarsXvfbTest)
#include "sem_bars_xvfb_test.moc"
