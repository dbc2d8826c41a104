// The Data Editor window on a real X server, driven by the kernel's browse
// and edit commands: what opens (title, status texts, bars and panes),
// typing into a cell, the modes and their questions, the status panes, the
// command's variables and filters on an open window, the reset after a new
// dataset, the one report of a failed command of its own, the date masks
// and dropped files.
#include <QListWidget>
#include <QApplication>
#include <QTimer>
#include <QMenuBar>
#include <QtTest>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <cstring>
#include <string>
#include <vector>

#include "include/korva/host/quote.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/gui_refresh.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/main_customize.h"
#include "ui/mainframe/main_menu.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_entry.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/grid_text.h"
#include "ui/dataeditor/snapshot_pane.h"
#include "ui/dataeditor/windows/data_view.h"
#include "ui/dataeditor/windows/grid_windows.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// The boxes asked, and how the next ones are answered (true: Yes).
QStringList boxes;
bool answer_yes = true;

// The box shows and the button is clicked, as a user answers.
void press_box_button(QMessageBox *box, QAbstractButton *b)
{
    if (ui_show(box))
        ui_click_button(b);
    if (box->isVisible())
        box->reject();
}

void answer(QMessageBox *box)
{
    boxes << box->text();
    for (QAbstractButton *b : box->buttons()) {
        const QMessageBox::ButtonRole r = box->buttonRole(b);
        const bool yes = r == QMessageBox::YesRole || r == QMessageBox::AcceptRole ||
                         b->text() == gui_text_ui_ex("BTN_YES");
        const bool no = r == QMessageBox::NoRole || r == QMessageBox::RejectRole || b->text() == gui_text_ui_ex("BTN_NO");
        if ((answer_yes && yes) || (!answer_yes && no)) {
            press_box_button(box, b);
            return;
        }
    }
    if (!box->buttons().isEmpty()) press_box_button(box, box->buttons().front());
}

// Runs the lines as typed ones, each followed by the refresh that the
// prompt would make; the return code of the last.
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
    const QString all = QString::fromStdString(qt_keys_drained());
    QStringList out = all.split(QLatin1Char('\r'));
    if (!out.isEmpty() && out.back().isEmpty()) out.pop_back();
    return out;
}

CDataEditor *frame() { return de_find_frame(); }
DataGrid *grid() { return gui_data_editor_grid(frame()); }

QString cell(int64_t c, int64_t r)
{
    grid_cell_look look;
    if (!dataed_screen_text(grid(), c, r, &look)) return QStringLiteral("<none>");
    return QString::fromStdString(look.text).trimmed();
}

void close_frame()
{
    if (CDataEditor *f = frame()) {
        f->close();
        QTest::qWait(20);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTemporaryDir *work = nullptr;

// The grid column that shows dataset variable v.
int32_t col_of(int32_t v)
{
    for (int32_t c = 1; c <= dataed_col_count(grid()); ++c)
        if (dataed_col_var(grid(), c) == v) return c;
    return 0;
}

}  // namespace

class DeFrameXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        work = new QTemporaryDir;
        setenv("KORVA_PREFS", (work->path() + "/settings").toUtf8().constData(), 1);
        static char arg0[] = "de_frame_xvfb_test", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        gui_msgbox_hooks.run = answer;
        data_editor_install();
        std::string lines = "clear\rset obs 25\rgenerate x = .\rgenerate str20 s = \"abc\"\r"
                            "generate price = 6000 + _n\rgenerate z = _n\rgenerate q = 100 + _n\rformat q %tq\r";
        for (int i = 1; i <= 20; ++i) lines += "generate v" + std::to_string(i) + " = " + std::to_string(i) + "\r";
        QCOMPARE(run(lines), 0);
        const std::string save = "save \"" + work->path().toStdString() + "/first.dta\", replace\r";
        QCOMPARE(run(save), 0);
        qt_keys_drained();
    }
    void cleanupTestCase()
    {
        close_frame();
        data_editor_remove();
        delete work;
    }
    void init()
    {
        boxes.clear();
        answer_yes = true;
    }
    void editOpensAndTyping();
    void valueBoxEntersWholeOrNotAtAll();
    void modesAskAsTheyShould();
    void statusPanes();
    void commandOnOpenEditor();
    void newDatasetResetsGrid();
    void failedOwnCommandReportedOnce();
    void dateMasks();
    void panesShownAgain();
    void menuItemsFollowTheSelection();
    void droppedFiles();
    void customizeSheet();
};

void DeFrameXvfbTest::editOpensAndTyping()
{
    QCOMPARE(run("edit\r"), 0);
    CDataEditor *f = frame();
    QVERIFY(f);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCOMPARE(gui_find_data_editor(), static_cast<QWidget *>(f));
    QVERIFY(gui_is_data_editor(f));
    QVERIFY(!gui_is_data_editor(f->View()));
    QVERIFY(f->windowTitle().startsWith(gui_text_ui_core("DATA_EDITOR_LBL_WINDOW_EDIT")));
    QVERIFY(f->windowTitle().endsWith("first.dta"));
    // The bars and the panes, under their ids.
    QCOMPARE(f->findChild<QToolBar *>("Standard"), f->StandardBar());
    QCOMPARE(f->findChild<QToolBar *>("View"), f->ViewBar());
    QCOMPARE(f->findChild<QToolBar *>("Data"), f->DataBar());
    QCOMPARE(f->Dock(60041)->widget(), static_cast<QWidget *>(f->Variables()));
    QCOMPARE(f->Dock(60040)->widget(), static_cast<QWidget *>(f->Snapshots()));
    QCOMPARE(f->Dock(60042)->widget(), static_cast<QWidget *>(f->Properties()));
    QCOMPARE(f->Dock(60041)->windowTitle(), gui_text_ui_core("LBL_WINDOW_VARIABLES"));
    // The Snapshots pane shares the Variables pane's tabs; Variables in front.
    QVERIFY(f->tabifiedDockWidgets(f->Dock(60041)).contains(f->Dock(60040)));
    QVERIFY(!f->tabifiedDockWidgets(f->Dock(60041)).contains(f->Dock(60042)));
    QVERIFY(f->Dock(60042)->geometry().top() > f->Dock(60041)->geometry().top());
    QCOMPARE(f->LocationBox()->maxLength(), 149);
    QCOMPARE(f->ValueBox()->maxLength(), 2500);
    // The status bar: ready, numeric cell (no length), 25 variables in
    // dataset order, 25 observations, no filter, edit mode.
    f->UpdateStatusPanes();
    QCOMPARE(f->StatusPane(0)->text(), gui_text_ui_core("STATUS_READY"));
    QVERIFY(f->StatusPane(DE_STATUS_LENGTH)->isHidden());
    QCOMPARE(f->StatusPane(DE_STATUS_VARS)->text(), gui_format_ui_core("STATUS_VARS_FMT", "%d", 25) + "  " +
                                                        gui_text_ui_core("DATA_EDITOR_STATUS_ORDER_DATASET"));
    QCOMPARE(f->StatusPane(DE_STATUS_OBS)->text(), gui_format_ui_core("DATA_EDITOR_STATUS_OBS_FMT", "%llu", 25ull));
    QCOMPARE(f->StatusPane(DE_STATUS_FILTER)->text(), gui_text_ui_core("DATA_EDITOR_STATUS_FILTER_OFF"));
    QCOMPARE(f->StatusPane(DE_STATUS_MODE)->text(), gui_text_ui_core("DATA_EDITOR_STATUS_MODE_EDIT"));
    // The bar's panes in the order message, length, variables,
    // observations, filter, mode.
    QList<QLabel *> order = f->statusBar()->findChildren<QLabel *>(QRegularExpression("^pane\\d+$"),
                                                                    Qt::FindDirectChildrenOnly);
    QVERIFY(order.size() >= 6);
    QCOMPARE(f->LocationBox()->text(), QString("x[1]"));
    GridFrameWidget *w = f->View()->gridWindow();
    QVERIFY(w);
    f->activateWindow();
    (void)QTest::qWaitForWindowActive(f);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_5);
    QTRY_VERIFY(w->editor()->isVisible());
    QTest::keyClick(w->editor(), Qt::Key_Return);
    const QStringList lines = ring_lines();
    QCOMPARE(lines, QStringList{"replace x = 5 in 1"});
    QCOMPARE(run(lines[0].toStdString() + "\r"), 0);
    QCOMPARE(cell(1, 1), QString("5"));
    QTest::qWait(150);
    qt_keep_picture(f, QStringLiteral("de_frame_edit.png"));
}

// A text pasted into the bar's value box and entered with Return reaches
// the cell whole, or, holding a NUL (which the grid's copy of the text
// would end at), not at all: the quoting rule's box says why and nothing
// is submitted.
void DeFrameXvfbTest::valueBoxEntersWholeOrNotAtAll()
{
    CDataEditor *f = frame();
    QVERIFY(f && grid());
    QCOMPARE((int)grid()->edit_mode, 1);
    const struct {
        const char *what;
        QString pasted;
        const char *line;   // what the grid submits; null: refused
    } rows[] = {
        {"a NUL after a number", QString("7") + QChar(0) + QString("+1"), nullptr},
        {"a number", "7", "replace x = 7 in 1"},
    };
    DeControlEdit *v = f->ValueBox();
    for (const auto &r : rows) {
        f->activateWindow();
        (void)QTest::qWaitForWindowActive(f);
        // To the cell x[1] by the location box.
        QTRY_VERIFY(f->LocationBox()->isVisible() && f->LocationBox()->isEnabled());
        QVERIFY(ui_type_into(f->LocationBox(), "x 1"));
        QTest::keyClick(f->LocationBox(), Qt::Key_Return);
        QTRY_VERIFY(grid()->cur_col == col_of(1) && grid()->cur_row == 1);
        qt_keys_drained();
        boxes.clear();
        const QString before = cell(1, 1);
        QTest::mouseClick(v, Qt::LeftButton, {}, v->rect().center());
        QTRY_VERIFY(v->hasFocus());
        QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
        ui_paste_into(v, r.pasted);
        QCOMPARE(v->text(), r.pasted);
        QTest::keyClick(v, Qt::Key_Return);
        const QStringList lines = ring_lines();
        if (r.line) {
            QVERIFY2(lines == QStringList{r.line}, r.what);
            QVERIFY2(boxes.isEmpty(), r.what);
            QCOMPARE(run(lines[0].toStdString() + "\r"), 0);
            QCOMPARE(cell(1, 1), QString("7"));
        } else {
            QVERIFY2(lines.isEmpty(), (std::string(r.what) + ": " + lines.join('|').toStdString()).c_str());
            QVERIFY2(boxes == QStringList{QString::fromUtf8(host_quote_refusal())}, qPrintable(boxes.join('|')));
            QCOMPARE(cell(1, 1), before);
        }
    }
}

void DeFrameXvfbTest::modesAskAsTheyShould()
{
    CDataEditor *f = frame();
    QVERIFY(f && grid());
    CDePrefManager::Instance().WriteIntRaw("EditModeNoWarn", 0);
    // Edit to browse: no question.
    f->ToggleMode();
    QCOMPARE(boxes.size(), 0);
    QCOMPARE(f->Mode(), 0);
    QCOMPARE((int)grid()->edit_mode, 0);
    QVERIFY(f->windowTitle().startsWith(gui_text_ui_core("DATA_EDITOR_LBL_WINDOW_BROWSE")));
    // Back to edit: asked; No keeps browse mode.
    answer_yes = false;
    f->ToggleMode();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(f->Mode(), 0);
    answer_yes = true;
    f->ToggleMode();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(f->Mode(), 1);
    QCOMPARE((int)grid()->edit_mode, 1);
    // With the question ticked off, no box.
    f->ToggleMode();
    CDePrefManager::Instance().WriteIntRaw("EditModeNoWarn", 1);
    f->ToggleMode();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(f->Mode(), 1);
    // A requested mode equal to the current one asks nothing.
    gui_data_editor_change_mode(1);
    QCOMPARE(boxes.size(), 2);
    CDePrefManager::Instance().WriteIntRaw("EditModeNoWarn", 0);
}

void DeFrameXvfbTest::statusPanes()
{
    CDataEditor *f = frame();
    DataGrid *g = grid();
    QVERIFY(f && g);
    // 10 of 25 variables in an order of their own.
    std::vector<char> name_slots(10 * 129, '\0');
    const char *names[] = {"v5", "v1", "v2", "v3", "v4", "v6", "v7", "v8", "v9", "v10"};
    for (int i = 0; i < 10; ++i) std::strcpy(name_slots.data() + i * 129, names[i]);
    g->ep.set_var_filter(g, name_slots.data(), 10);
    f->UpdateVarsPane();
    QCOMPARE(f->StatusPane(DE_STATUS_VARS)->text(),
             gui_format_ui_core("DATA_EDITOR_STATUS_FILTERED_VARS_FMT", "%d %d", 10, 25) + "  " +
                 gui_text_ui_core("DATA_EDITOR_STATUS_ORDER_MODIFIED"));
    g->ep.clear_filters(g, nullptr);
    f->UpdateVarsPane();
    // All shown again: the plain count (the pane model keeps the order).
    QVERIFY(f->StatusPane(DE_STATUS_VARS)->text().startsWith(gui_format_ui_core("STATUS_VARS_FMT", "%d", 25) + "  "));
    // The length pane: hidden on a number, 20 on the str20 column, the
    // binary text for a binary value.
    g->cur_col = col_of(1);
    dataed_cursor_moved(g, 0);
    f->UpdateLengthPane();
    QVERIFY(f->StatusPane(DE_STATUS_LENGTH)->isHidden());
    g->cur_col = col_of(2);
    dataed_cursor_moved(g, 0);
    f->UpdateLengthPane();
    QVERIFY(!f->StatusPane(DE_STATUS_LENGTH)->isHidden());
    QCOMPARE(f->StatusPane(DE_STATUS_LENGTH)->text(), gui_format_ui_core("DATA_EDITOR_STATUS_LENGTH_FMT", "%d", 20));
    f->SetCell(QString(), DATAED_FMT_STRING, 1, 1);
    f->UpdateLengthPane();
    QCOMPARE(f->StatusPane(DE_STATUS_LENGTH)->text(), gui_text_ui_core("DATA_EDITOR_STATUS_BINARY_NOEDIT"));
    f->SetCell(QString(), DATAED_FMT_STRING, 1, 0);
    f->UpdateLengthPane();
    QCOMPARE(f->StatusPane(DE_STATUS_LENGTH)->text(),
             gui_format_ui_core("DATA_EDITOR_STATUS_LENGTH_NOEDIT_FMT", "%d", 20));
    g->cur_col = 1;
    dataed_cursor_moved(g, 0);
    // The filter pane: red on an error, black with the on text, "*" while
    // a filter without live filtering is out of date.
    dataed_set_obs_filter(g, "if price>", "");
    f->UpdateFilterPane();
    QCOMPARE(f->StatusPane(DE_STATUS_FILTER)->text(), gui_text_ui_core("DATA_EDITOR_STATUS_FILTER_ERROR"));
    QCOMPARE(de_filter_error_highlight, 1);
    QVERIFY(f->StatusPane(DE_STATUS_FILTER)->styleSheet().contains("255, 0, 0"));
    dataed_set_obs_filter(g, "if price>6010", "");
    f->UpdateFilterPane();
    QCOMPARE(f->StatusPane(DE_STATUS_FILTER)->text(), gui_text_ui_core("DATA_EDITOR_STATUS_FILTER_ON"));
    QCOMPARE(de_filter_error_highlight, 0);
    QVERIFY(f->StatusPane(DE_STATUS_FILTER)->styleSheet().contains("0, 0, 0"));
    f->UpdateObsPane();
    QCOMPARE(f->StatusPane(DE_STATUS_OBS)->text(),
             gui_format_ui_core("DATA_EDITOR_STATUS_FILTERED_OBS_FMT", "%llu %llu", 15ull, 25ull));
    g->live_filter = 0;
    g->filter_stale = 1;
    f->UpdateFilterPane();
    QCOMPARE(f->StatusPane(DE_STATUS_FILTER)->text(), gui_text_ui_core("DATA_EDITOR_STATUS_FILTER_ON") + "*");
    g->live_filter = 1;
    g->filter_stale = 0;
    dataed_set_obs_filter(g, "", "");
    f->UpdateFilterPane();
    QCOMPARE(f->StatusPane(DE_STATUS_FILTER)->text(), gui_text_ui_core("DATA_EDITOR_STATUS_FILTER_OFF"));
    // Busy: the text, the 16-pixel animation pane, the window disabled;
    // a second busy call makes no second animation; ready undoes it all.
    gui_data_editor_set_busy(1);
    gui_data_editor_set_busy(1);
    QCOMPARE(f->StatusPane(0)->text(), gui_text_ui_core("DATA_EDITOR_STATUS_BUSY_NOT_ACCESSIBLE"));
    QVERIFY(f->BusyAnimationRunning());
    QCOMPARE(f->statusBar()->findChildren<QLabel *>("pane33174").size(), 1);
    QCOMPARE(f->StatusPane(DE_STATUS_BUSY)->width(), 16);
    QVERIFY(!f->isEnabled());
    QCOMPARE(f->cursor().shape(), Qt::WaitCursor);
    gui_data_editor_set_busy(0);
    QCOMPARE(f->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(f->StatusPane(0)->text(), gui_text_ui_core("STATUS_READY"));
    QVERIFY(!f->BusyAnimationRunning());
    QVERIFY(f->isEnabled());
}

void DeFrameXvfbTest::commandOnOpenEditor()
{
    // A browser open; edit with variables and an if asks for the mode, and
    // a No keeps browse mode while the variables and the if still apply.
    close_frame();
    QVERIFY(!frame());
    // The Browse menu item without an editor: the kernel types the command.
    QCOMPARE(app_link.data_editor_menu(0), 0);
    QCOMPARE(run("browse\r"), 0);
    // With one: raised and asked for the mode, nothing typed.
    qt_keys_drained();
    QCOMPARE(app_link.data_editor_menu(1), 1);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(frame()->Mode(), 1);
    QCOMPARE(ring_lines(), QStringList());
    frame()->ToggleMode();
    boxes.clear();
    QVERIFY(frame());
    QCOMPARE(frame()->Mode(), 0);
    answer_yes = false;
    QCOMPARE(run("edit v1 v2 if z > 20\r"), 0);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0], gui_text_ui_ex("DATA_EDITOR_MSGBOX_CONFIRM_CHANGE_MODE_REQUEST_1"));
    QCOMPARE(frame()->Mode(), 0);
    QCOMPARE(gcm_count(grid()->colmap), 2);
    QCOMPARE(grid()->n_rows, (int64_t)5);
    QVERIFY(grid()->vars_filtered);
    // A variable the dataset lacks: the command's code, the window stays.
    QCOMPARE(run("browse nosuchvar\r"), 111);
    QVERIFY(frame());
}

void DeFrameXvfbTest::newDatasetResetsGrid()
{
    QVERIFY(frame());
    QCOMPARE(run("browse x s if z > 2\r"), 0);
    QCOMPARE(gcm_count(grid()->colmap), 2);
    QCOMPARE(grid()->n_rows, (int64_t)23);
    grid()->cur_row = 4;
    grid()->cur_col = 2;
    const std::string use = "use \"" + work->path().toStdString() + "/first.dta\", clear\r";
    QCOMPARE(run(use), 0);
    DataGrid *g = grid();
    QCOMPARE(gcm_count(g->colmap), 25);
    QCOMPARE(g->n_rows, (int64_t)25);
    QVERIFY(!g->obs_filtered && !g->vars_filtered);
    QCOMPARE(QString(g->if_text), QString());
    QCOMPARE(g->cur_row, (int64_t)1);
    QCOMPARE(g->cur_col, 1);
    QCOMPARE(g->top_row, (int64_t)1);
}

void DeFrameXvfbTest::failedOwnCommandReportedOnce()
{
    DataGrid *g = grid();
    QVERIFY(g);
    // Submitted by the grid: one box, then no more.
    QVERIFY(g->ep.submit(g, "replace nosuch = 1 in 1"));
    qt_run_queued_lines([] {
        const gui_refresh_plan plan = gui_refresh_compare();
        if (plan.data_editor) gui_data_editor_refresh(plan.structure_changed, plan.values_changed);
    });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0], gui_text_ui_ex("DATA_EDITOR_MSGBOX_ERROR_PROCESS_COMMAND_1"));
    QCOMPARE((int)g->cmd_pending, 0);
    gui_data_editor_refresh(false, false);
    QCOMPARE(boxes.size(), 1);
    // The same command typed elsewhere: no box.
    QVERIFY(run("replace nosuch = 1 in 1\r") != 0);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(cell(1, 1), QString("."));
}

void DeFrameXvfbTest::dateMasks()
{
    CDataEditor *f = frame();
    DataGrid *g = grid();
    QVERIFY(f && g);
    g->cur_col = col_of(5);   // q, %tq
    dataed_cursor_moved(g, 0);
    QCOMPARE(f->GetDateMask(), QString("YQ"));
    int shown = 0;
    for (int i = 0; i < DE_MASK_COUNT; ++i)
        shown += f->MaskShown(i);
    QCOMPARE(shown, 1);
    QVERIFY(f->MaskShown(DE_MASK_QUARTERLY));
    QCOMPARE(QString(dataed_date_mask(g)), QString("YQ"));
    g->cur_col = col_of(2);   // s, a string
    dataed_cursor_moved(g, 0);
    QCOMPARE(f->GetDateMask(), QString());
    for (int i = 0; i < DE_MASK_COUNT; ++i) QVERIFY(!f->MaskShown(i));
    // Each kind its box.
    const struct {
        int kind, box;
        const char *first;
    } cases[] = {{DATAED_FMT_TC, DE_MASK_DATETIME, "DMYhms"}, {DATAED_FMT_TC_LEAP, DE_MASK_DATETIME, "DMYhms"},
                 {DATAED_FMT_TD, DE_MASK_DAILY, "DMY"},       {DATAED_FMT_TB, DE_MASK_DAILY, "DMY"},
                 {DATAED_FMT_TW, DE_MASK_WEEKLY, "YW"},       {DATAED_FMT_TM, DE_MASK_MONTHLY, "YM"},
                 {DATAED_FMT_TH, DE_MASK_HALFYEARLY, "YH"},   {DATAED_FMT_TY, DE_MASK_YEARLY, "Y"}};
    for (const auto &c : cases) {
        f->ShowDateMaskCombo(c.kind);
        QVERIFY(f->MaskShown(c.box));
        QCOMPARE(f->GetDateMask(), QString(c.first));
    }
    f->ShowDateMaskCombo(DATAED_FMT_GENERAL);
    QCOMPARE(f->GetDateMask(), QString());
}

void DeFrameXvfbTest::panesShownAgain()
{
    CDataEditor *f = frame();
    QVERIFY(f);
    // Closed by the user, the Snapshots pane comes back docked at the left.
    f->Dock(60040)->close();
    QVERIFY(f->Dock(60040)->isHidden());
    f->Command(60040);
    QVERIFY(!f->Dock(60040)->isHidden());
    QCOMPARE(f->dockWidgetArea(f->Dock(60040)), Qt::LeftDockWidgetArea);
    // The View toolbar's buttons carry the pane ids.
    QStringList ids;
    for (QAction *a : f->ViewBar()->actions()) ids << a->data().toString();
    QCOMPARE(ids, (QStringList{"60041", "60042", "60040"}));
    QCOMPARE(f->ViewBar()->iconSize().width(), (int)(16 * f->logicalDpiX() / 96.0));
    // With "dockable" off the panes dock nowhere else.
    const uint8_t dockable = gui_prefs.dockable;
    gui_prefs.dockable = 0;
    f->ApplyDockingSettings();
    QCOMPARE(f->Dock(60041)->allowedAreas(), Qt::NoDockWidgetArea);
    gui_prefs.dockable = dockable;
    f->ApplyDockingSettings();
    QCOMPARE(f->Dock(60041)->allowedAreas(), Qt::AllDockWidgetAreas);
}

void DeFrameXvfbTest::menuItemsFollowTheSelection()
{
    CDataEditor *f = frame();
    DataGrid *g = grid();
    QVERIFY(f && g);
    QMenu tools;
    auto item = [&tools](int id) {
        QAction *a = tools.addAction(QString::number(id));
        a->setData(id);
        return a;
    };
    QAction *drop = item(33218), *replace = item(33176), *destring = item(38001), *mode = item(33202);
    // Browse mode: nothing that changes the data.
    if (f->Mode() == 1) f->ToggleMode();
    g->sel->cb.set(g->sel, GSEL_COLUMNS, col_of(2), 1, col_of(2), g->n_rows);
    f->UpdateMenu(&tools);
    QVERIFY(!drop->isEnabled());
    QVERIFY(!replace->isEnabled());
    QVERIFY(!mode->isChecked());
    CDePrefManager::Instance().WriteIntRaw("EditModeNoWarn", 1);
    f->ToggleMode();
    CDePrefManager::Instance().WriteIntRaw("EditModeNoWarn", 0);
    QCOMPARE(f->Mode(), 1);
    const int32_t cols = dataed_col_count(g);
    g->sel->cb.set(g->sel, GSEL_BLOCK, 1, 1, cols, g->n_rows);
    f->UpdateMenu(&tools);
    QVERIFY(drop->isEnabled());
    QVERIFY(!replace->isEnabled());
    QVERIFY(!destring->isEnabled());
    QVERIFY(mode->isChecked() == (f->Mode() == 1));
    // While a filter hides observations the whole grid cannot be dropped.
    dataed_set_obs_filter(g, "if price>6010", "");
    g->sel->cb.set(g->sel, GSEL_BLOCK, 1, 1, cols, g->n_rows);
    f->UpdateMenu(&tools);
    QVERIFY(!drop->isEnabled());
    dataed_set_obs_filter(g, "", "");
    g->sel->cb.set(g->sel, GSEL_COLUMNS, col_of(2), 1, col_of(2), g->n_rows);
    f->UpdateMenu(&tools);
    QVERIFY(destring->isEnabled());
    QVERIFY(replace->isEnabled());
    g->sel->cb.set_cell(g->sel, 1, 1);
}

void DeFrameXvfbTest::droppedFiles()
{
    CDataEditor *f = frame();
    QVERIFY(f);
    const QString d = work->path();
    QVERIFY(QDir(d).mkpath("folder.dta"));
    QVERIFY(QFile::copy(d + "/first.dta", d + "/X.DTA"));
    QVERIFY(QFile::copy(d + "/first.dta", d + "/a$b.dta"));
    QVERIFY(QFile::copy(d + "/first.dta", d + "/c\\`=filewrite(\"ran\",\"x\")'.dta"));
    qt_keys_drained();
    boxes.clear();
    f->DropFiles({d + "/X.DTA", d + "/notes.txt", d + "/folder.dta", d + "/first.dta", d + "/bad\nname.dta",
                  d + "/a$b.dta", d + "/x\"' , clear.dta", d + "/c\\`=filewrite(\"ran\",\"x\")'.dta"});
    const QStringList lines = ring_lines();
    // A line end in a name is written as the reference that gives it back,
    // a backslash before a backquote as its own reference; the closing
    // compound quote, which no string token holds, is refused with a box.
    QCOMPARE(lines, (QStringList{"use \"" + d + "/X.DTA\"", "use \"" + d + "/first.dta\"",
                                 "use \"" + d + "/bad`=char(10)'name.dta\"", "use \"" + d + "/a\\$b.dta\"",
                                 "use `\"" + d + "/c`=char(92)'\\`=filewrite(\"ran\",\"x\")'.dta\"'"}));
    QCOMPARE(boxes.size(), 1);
    // The quoted names reach the command whole: the files open, and the
    // backquote's expression does not run.
    QCOMPARE(run(lines[3].toStdString() + ", clear\r"), 0);
    QCOMPARE(QString(mac_value("S_FN")), d + "/a$b.dta");
    QCOMPARE(run(lines[4].toStdString() + ", clear\r"), 0);
    QCOMPARE(QString(mac_value("S_FN")), d + "/c\\`=filewrite(\"ran\",\"x\")'.dta");
    QVERIFY(!QFile::exists(QStringLiteral("ran")) && !QFile::exists(d + "/ran"));
}

void DeFrameXvfbTest::customizeSheet()
{
    CDataEditor *f = frame();
    QVERIFY(f);
    // The sheet lists this window's menus by caption without "&", then
    // "All Commands" and "New Menu"; closed, the bar is loaded again. (With
    // no main window here the bar is given the Data Editor's menus first.)
    gui_build_data_editor_menu(f->menuBar());
    QStringList tops;
    for (QAction *a : f->menuBar()->actions())
        if (a->menu()) tops << a->text().remove(QLatin1Char('&'));
    QVERIFY(!tops.isEmpty());
    QStringList seen;
    int commands = 0;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *sheet = qobject_cast<CCustomizeSheet *>(w); sheet && sheet->isVisible()) {
                for (int i = 0; i < sheet->Categories()->count(); ++i) seen << sheet->Categories()->item(i)->text();
                sheet->Categories()->setCurrentRow(0);
                commands = sheet->Commands()->count();
                sheet->reject();
            }
    });
    QMenuBar *before = f->menuBar();
    f->Command(35001);
    QCOMPARE(seen, tops + QStringList({"All Commands", "New Menu"}));
    QVERIFY(commands > 0);
    QVERIFY(f->menuBar() != before);
}

QTEST_MAIN(DeFrameXvfbTest)
#include "de_frame_xvfb_test.moc"
