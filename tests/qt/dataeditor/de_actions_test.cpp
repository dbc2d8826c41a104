// The Data Editor's actions on the selection in an open editor: the
// argument texts its dialogs get, the commands keep and drop submit after
// their questions, and the enable tests, among them drop over the whole
// grid only while nothing is hidden.
#include <QtTest>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/gui_refresh.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_actions.h"
#include "ui/dataeditor/de_entry.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/windows/grid_menus.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

QStringList boxes;
bool answer_yes = true;

void answer(QMessageBox *box)
{
    boxes << box->text();
    for (QAbstractButton *b : box->buttons()) {
        const QMessageBox::ButtonRole r = box->buttonRole(b);
        const bool yes = r == QMessageBox::YesRole || r == QMessageBox::AcceptRole;
        const bool no = r == QMessageBox::NoRole || r == QMessageBox::RejectRole;
        if ((answer_yes && yes) || (!answer_yes && no)) {
            // The box shows and the button is clicked, as a user answers.
            if (ui_show(box))
                ui_click_button(b);
            if (box->isVisible())
                box->reject();
            return;
        }
    }
}

struct opened {
    std::string def, instance, args;
};
std::vector<opened> dialogs;

int record_dialog(const char *def, const char *instance, const char *args, QWidget *)
{
    dialogs.push_back({def, instance ? instance : "", args});
    return 0;
}

int run(const std::string &lines)
{
    kbd_push_text(lines.c_str());
    int rc = 0;
    qt_run_queued_lines([&rc] {
        rc = interp.last_rc;
        const gui_refresh_plan plan = gui_refresh_compare();
        if (plan.data_editor) gui_data_editor_refresh(plan.structure_changed, plan.values_changed);
    });
    return rc;
}

QStringList ring_lines()
{
    QStringList out = QString::fromStdString(qt_keys_drained()).split(QLatin1Char('\r'));
    if (!out.isEmpty() && out.back().isEmpty()) out.pop_back();
    return out;
}

DataGrid *grid() { return gui_data_editor_grid(de_find_frame()); }

void select(int32_t kind, int64_t c1, int64_t r1, int64_t c2, int64_t r2)
{
    DataGrid *g = grid();
    QVERIFY(g->sel->cb.set(g->sel, kind, c1, r1, c2, r2));
}

void cursor(int64_t row, int32_t col)
{
    DataGrid *g = grid();
    g->cur_row = row;
    g->cur_col = col;
    g->sel->cb.set_cell(g->sel, row, col);
}

}  // namespace

class DeActionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        static QTemporaryDir dir;
        setenv("KORVA_PREFS", (dir.path() + "/settings").toUtf8().constData(), 1);
        static char arg0[] = "de_actions_test", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        gui_msgbox_hooks.run = answer;
        data_editor_install();
        de_actions_open_dialog = record_dialog;
        QCOMPARE(run("clear\rset obs 25\rgenerate price = 6000 + _n\rgenerate str8 make = \"car\"\r"
                     "generate rep = mod(_n, 5)\rgenerate w = _n\redit\r"),
                 0);
        QVERIFY(grid());
    }
    void cleanupTestCase()
    {
        if (CDataEditor *f = de_find_frame()) f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        data_editor_remove();
    }
    void init()
    {
        boxes.clear();
        answer_yes = true;
        dialogs.clear();
        qt_keys_drained();
        dataed_set_obs_filter(grid(), "", "");
        cursor(1, 1);
    }
    void insertObservationArguments();
    void replaceArguments();
    void varlistDialogs();
    void keepAndDropCommands();
    void dropOverWholeGrid();
    void enableTests();
    void hooksReachTheActions();
};

void DeActionsTest::insertObservationArguments()
{
    DataGrid *g = grid();
    cursor(g->n_rows + 3, 1);
    QCOMPARE(de_action_insobs_args(g, 1), std::string("0 3 \"\""));
    cursor(17, 1);
    QCOMPARE(de_action_insobs_args(g, 1), std::string("1 \"\" 17"));
    QCOMPARE(de_action_insobs_args(g, 0), std::string("add"));
    // Filtered: the row's observation number.
    dataed_set_obs_filter(g, "if price>6010", "");
    cursor(2, 1);
    QCOMPARE(de_action_insobs_args(g, 1), std::string("1 \"\" 12"));
    gui_data_editor_insert_obs(1);
    QCOMPARE((int)dialogs.size(), 1);
    QCOMPARE(dialogs[0].def, std::string("insobs"));
    QCOMPARE(dialogs[0].instance, std::string("insert_obs"));
    QCOMPARE(dialogs[0].args, std::string("1 \"\" 12"));
}

void DeActionsTest::replaceArguments()
{
    DataGrid *g = grid();
    const struct {
        const char *filter;
        int64_t r1, r2;
        const char *want;
    } cases[] = {
        {"if price>5000", 3, 9, "\"price\" \"price>5000\" 3 9"},
        {"", 3, 9, "\"price\" \"\" 3 9"},
        // Rows of a filtered grid are its observations 12 and 13.
        {"if price>6010", 2, 3, "\"price\" \"price>6010\" 12 13"},
        // Quotes and macro characters in the filter stay one item.
        {"if make==\"car\"", 1, 1, "\"price\" `\"make==\"car\"\"' 1 1"},
        {"if price>`x'", 1, 1, "\"price\" \"price>\\`x'\" 1 1"},
        {"if price>\\`x'", 1, 1, "\"price\" \"price>`=char(92)'\\`x'\" 1 1"},
    };
    for (const auto &c : cases) {
        dataed_set_obs_filter(g, c.filter, "");
        std::strncpy(g->if_text, c.filter, sizeof g->if_text - 1);   // an expression the grid may refuse
        g->obs_filtered = c.filter[0] != '\0';
        select(GSEL_BLOCK, 1, c.r1, 1, c.r2);
        std::string a;
        QVERIFY(de_action_replace_args(g, &a));
        QCOMPARE(QString::fromStdString(a), QString(c.want));
    }
    // Whole columns: the name alone.
    dataed_set_obs_filter(g, "", "");
    select(GSEL_COLUMNS, 1, 1, 1, g->n_rows);
    std::string a;
    QVERIFY(de_action_replace_args(g, &a));
    QCOMPARE(a, std::string("\"price\""));
    gui_data_editor_replace();
    QCOMPARE(dialogs.back().def, std::string("replace_dta"));
    QCOMPARE(dialogs.back().instance, std::string());
}

void DeActionsTest::varlistDialogs()
{
    DataGrid *g = grid();
    // Sort over a block: the names and the observations.
    select(GSEL_BLOCK, 1, 4, 2, 6);
    gui_data_editor_sort();
    QCOMPARE(dialogs.back().def, std::string("sort"));
    QCOMPARE(dialogs.back().instance, std::string("sort_dta"));
    QCOMPARE(dialogs.back().args, std::string("\"price make\" 4 6"));
    // Whole columns: no observations; four in a row compacted.
    select(GSEL_COLUMNS, 1, 1, 4, g->n_rows);
    gui_data_editor_tostring();
    QCOMPARE(dialogs.back().args, std::string("\"price-w\""));
    // Whole rows: nothing.
    const size_t before = dialogs.size();
    select(GSEL_ROWS, 1, 2, 4, 3);
    gui_data_editor_sort();
    QCOMPARE(dialogs.size(), before);
    // Encode on a single cell: the name and its observation.
    cursor(5, 2);
    gui_data_editor_encode();
    QCOMPARE(dialogs.back().def, std::string("encode"));
    QCOMPARE(dialogs.back().args, std::string("\"make\" 5 5"));
    // Generate: the current name with insert, nothing without.
    gui_data_editor_generate(1);
    QCOMPARE(dialogs.back().args, std::string("\"make\""));
    QCOMPARE(dialogs.back().instance, std::string("generate_dta"));
    gui_data_editor_generate(0);
    QCOMPARE(dialogs.back().args, std::string());
}

void DeActionsTest::keepAndDropCommands()
{
    DataGrid *g = grid();
    const struct {
        int keep;
        int32_t kind;
        int64_t c1, r1, c2, r2;
        const char *filter;
        QStringList want;
    } cases[] = {
        {1, GSEL_BLOCK, 1, 2, 2, 4, "", {"keep in 2/4", "keep price make"}},
        {0, GSEL_COLUMNS, 2, 1, 2, 25, "", {"drop make"}},
        {1, GSEL_COLUMNS, 1, 1, 2, 25, "", {"keep price make"}},
        {0, GSEL_ROWS, 1, 3, 4, 3, "", {"drop in 3"}},
        // Rows 1 to 3 of the grid filtered on price>6010: observations 11 to 13.
        {0, GSEL_ROWS, 1, 1, 4, 3, "if price>6010", {"drop in 11/13 if price>6010"}},
        {1, GSEL_BLOCK, 3, 1, 3, 2, "if price>6010", {"keep in 11/12 if price>6010", "keep rep"}},
    };
    for (const auto &c : cases) {
        dataed_set_obs_filter(g, c.filter, "");
        boxes.clear();
        select(c.kind, c.c1, c.r1, c.c2, c.r2);
        gui_data_editor_keep_drop(c.keep);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(ring_lines(), c.want);
        // The selection is back to the current cell.
        QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_CELL);
    }
    // A No submits nothing and keeps the selection.
    dataed_set_obs_filter(g, "", "");
    answer_yes = false;
    select(GSEL_COLUMNS, 2, 1, 2, 25);
    gui_data_editor_keep_drop(0);
    QCOMPARE(ring_lines(), QStringList());
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_COLUMNS);
    // The questions' texts: one variable by name, several by count.
    answer_yes = true;
    boxes.clear();
    gui_data_editor_keep_drop(0);
    select(GSEL_COLUMNS, 1, 1, 3, 25);
    gui_data_editor_keep_drop(1);
    QCOMPARE(boxes, (QStringList{gui_format_ui_ex("DATA_EDITOR_MSGBOX_CONFIRM_DROP_VAR_FMT", "%s", "make"),
                                 gui_format_ui_ex("DATA_EDITOR_MSGBOX_CONFIRM_KEEP_VARS_FMT", "%d", 3)}));
    qt_keys_drained();
}

void DeActionsTest::dropOverWholeGrid()
{
    DataGrid *g = grid();
    // Every displayed cell: drop _all.
    select(GSEL_BLOCK, 1, 1, 4, g->n_rows);
    QVERIFY(gui_data_editor_can_drop());
    gui_data_editor_keep_drop(0);
    QCOMPARE(ring_lines(), QStringList{"drop _all"});
    QCOMPARE(boxes, QStringList{gui_text_ui_ex("DATA_EDITOR_MSGBOX_CONFIRM_DROP_ALL_1")});
    // One row or one column short: no drop.
    select(GSEL_BLOCK, 1, 1, 4, g->n_rows - 1);
    QVERIFY(!gui_data_editor_can_drop());
    select(GSEL_BLOCK, 1, 1, 3, g->n_rows);
    QVERIFY(!gui_data_editor_can_drop());
    // The whole grid while a filter hides observations: no drop, and
    // nothing submitted (the hidden observations would go too).
    dataed_set_obs_filter(g, "if price>6010", "");
    select(GSEL_BLOCK, 1, 1, 4, g->n_rows);
    QVERIFY(!gui_data_editor_can_drop());
    boxes.clear();
    gui_data_editor_keep_drop(0);
    QCOMPARE(ring_lines(), QStringList());
    QCOMPARE(boxes.size(), 0);
    // The same with a variable hidden.
    dataed_set_obs_filter(g, "", "");
    char names[3 * 129] = {};
    std::strcpy(names, "price");
    std::strcpy(names + 129, "make");
    std::strcpy(names + 258, "rep");
    g->ep.set_var_filter(g, names, 3);
    select(GSEL_BLOCK, 1, 1, 3, g->n_rows);
    QVERIFY(!gui_data_editor_can_drop());
    gui_data_editor_keep_drop(0);
    QCOMPARE(ring_lines(), QStringList());
    g->ep.clear_filters(g, nullptr);
    // Delete in the grid with that selection beeps: the test fails.
    dataed_set_obs_filter(g, "if price>6010", "");
    select(GSEL_BLOCK, 1, 1, 4, g->n_rows);
    QVERIFY(!dataed_actions.can_drop_selected(g));
}

void DeActionsTest::enableTests()
{
    DataGrid *g = grid();
    // Destring: whole string columns only.
    select(GSEL_COLUMNS, 2, 1, 2, 25);
    QVERIFY(gui_data_editor_can_destring());
    QVERIFY(!gui_data_editor_can_tostring());
    QVERIFY(gui_data_editor_can_encode());
    select(GSEL_COLUMNS, 1, 1, 2, 25);
    QVERIFY(!gui_data_editor_can_destring());
    select(GSEL_BLOCK, 2, 1, 2, 5);
    QVERIFY(!gui_data_editor_can_destring());
    select(GSEL_COLUMNS, 3, 1, 4, 25);
    QVERIFY(gui_data_editor_can_tostring());
    // Decode: a numeric column with a value label attached.
    cursor(1, 3);
    select(GSEL_COLUMNS, 3, 1, 3, 25);
    QVERIFY(!gui_data_editor_can_decode());
    QCOMPARE(run("label define r 1 \"one\"\rlabel values rep r\r"), 0);
    cursor(1, 3);
    select(GSEL_COLUMNS, 3, 1, 3, 25);
    QVERIFY(gui_data_editor_can_decode());
    // Replace: edit mode, not whole rows, at most one column.
    cursor(1, 1);
    QVERIFY(gui_data_editor_can_replace());
    select(GSEL_COLUMNS, 1, 1, 2, 25);
    QVERIFY(!gui_data_editor_can_replace());
    select(GSEL_ROWS, 1, 1, 4, 2);
    QVERIFY(!gui_data_editor_can_replace());
    QVERIFY(gui_data_editor_can_keep());
    // Sort while a filter hides observations: whole columns only.
    dataed_set_obs_filter(g, "if price>6010", "");
    select(GSEL_BLOCK, 1, 1, 2, 3);
    QVERIFY(!gui_data_editor_can_sort());
    select(GSEL_COLUMNS, 1, 1, 2, g->n_rows);
    QVERIFY(gui_data_editor_can_sort());
    dataed_set_obs_filter(g, "", "");
    // Browse mode: no replace, keep or drop.
    g->edit_mode = 0;
    cursor(1, 1);
    QVERIFY(!gui_data_editor_can_replace());
    select(GSEL_COLUMNS, 1, 1, 1, 25);
    QVERIFY(!gui_data_editor_can_drop());
    QVERIFY(!gui_data_editor_can_keep());
    g->edit_mode = 1;
}

void DeActionsTest::hooksReachTheActions()
{
    DataGrid *g = grid();
    QVERIFY(dataed_actions.frame_has_grid(g));
    cursor(17, 1);
    dataed_actions.launch_insobs(g, 1);
    QCOMPARE(dialogs.back().args, std::string("1 \"\" 17"));
    select(GSEL_COLUMNS, 2, 1, 2, 25);
    dataed_actions.keep_drop_selected(g, 1);
    QCOMPARE(ring_lines(), QStringList{"drop make"});
}

QTEST_MAIN(DeActionsTest)
#include "de_actions_test.moc"
