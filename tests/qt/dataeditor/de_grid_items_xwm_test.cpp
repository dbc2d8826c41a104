// Things of the Data Editor a user meets in a running session under a
// window manager, by the user's clicks and keys through the X server. A column's width follows its variable's display format
// when the format changes by a command typed in the Command window, at the
// window's present width, without the window being resized. The Properties
// pane's Sorted by "..." says so when the sort dialog cannot be opened. The
// box for a word typed into a numeric column that holds numbers says what
// the column takes, and a value label is not among it. Rows dropped or
// kept while live filtering is off and the data changed since the filter
// was applied: the question counts every observation the command reaches.
// Rows dropped under a filter whose string holds a "$": the command reaches
// the rows the filter shows.
#include <functional>
#include <string>
#include <vector>

#include "include/korva/host/dataset.h"
#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/dataeditor/filter_dialog.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/panes/property_pane.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QStandardItem>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace de_session;

class DeGridItemsXwmTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        main_ = start();
        QVERIFY(main_);
    }
    void cleanupTestCase() { close_editor(); }
    void widthFollowsTheFormat_data();
    void widthFollowsTheFormat();
    void sortedByWithoutTheDialogSaysSo();
    void refusedWordSaysWhatTheColumnTakes_data();
    void refusedWordSaysWhatTheColumnTakes();
    void staleFilterRowsAreCountedBeforeTheyGo_data();
    void staleFilterRowsAreCountedBeforeTheyGo();
    void labelTextTakesNoKey_data();
    void labelTextTakesNoKey();
    void typedBelowFilteredRowsMovesOn_data();
    void typedBelowFilteredRowsMovesOn();
    void droppedRowsKeepTheFiltersDollar();
};

// The format given to a str200 variable by a typed `format` line, and the
// column's width in characters then: the format's width (at least 8) and
// two, no wider than the window leaves room for.
void DeGridItemsXwmTest::widthFollowsTheFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("chars");   // 0: as wide as the window allows
    QTest::newRow("%20s") << "%20s" << 22;
    QTest::newRow("%150s, wider than the window") << "%150s" << 0;
    QTest::newRow("%-9s") << "%-9s" << 11;
}

void DeGridItemsXwmTest::widthFollowsTheFormat()
{
    QFETCH(QString, format);
    QFETCH(int, chars);
    std::vector<step> s;
    const char *lines[] = {"clear", "set obs 2", "generate str200 s = \"word\"", "format s %9s", "generate y = _n",
                           "edit"};
    for (const char *l : lines) s.push_back({at_prompt, [this, l] { return command(main_, QString::fromUtf8(l)); }, l});
    s.push_back(editor_opened());
    int before = 0;
    s.push_back({at_prompt,
                 [&before] {
                     before = grid()->col_width[0];
                     return before == 11;
                 },
                 "the Data Editor shows s at 11 characters", SETTLE_LIMIT_MS});
    s.push_back({at_prompt, [this, format] { return command(main_, QStringLiteral("format s ") + format); },
                 "the format typed"});
    int room = 0, now = 0;
    s.push_back({at_prompt,
                 [&room, &now, chars] {
                     DataGrid *g = grid();
                     if (!g || g->cmd_pending) return false;
                     // What the window leaves for a column at its width now.
                     room = (g->client_width - 1 - 12 * g->char_width - g->rowhead_width) / g->char_width + 2;
                     now = g->col_width[0];
                     return now == (chars ? chars : room);
                 },
                 "the column as wide as the format says", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     // The header's right edge where the width puts it.
                     DataGrid *g = grid();
                     qt_keep_picture(editor(), QStringLiteral("de_width_%1.png").arg(g->col_width[0]));
                     return g->col_right[1] == g->rowhead_width + g->col_width[0] * g->char_width + 1;
                 },
                 "the column drawn that wide"});
    std::string failed;
    const bool ok = run(s, &failed);
    QVERIFY2(ok, qPrintable(QString::fromStdString(failed) + QStringLiteral(": before %1, now %2, room %3")
                                                                 .arg(before).arg(now).arg(room)));
    QVERIFY(room > 22);
}

// The grid's context menu opened on flag (0, "no"), Data, Value labels,
// Assign: a label that holds an ampersand is shown as written, so the key
// after the ampersand, pressed while the submenu is open, chooses nothing
// and the cell keeps its value.
void DeGridItemsXwmTest::labelTextTakesNoKey_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("key");
    QTest::newRow("Tom&Jerry") << "Tom&Jerry" << "j";
    QTest::newRow("R&D (x)") << "R&D (x)" << "d";
}

void DeGridItemsXwmTest::labelTextTakesNoKey()
{
    QFETCH(QString, label);
    QFETCH(QString, key);
    std::vector<step> s = fresh_data(main_);
    s.push_back({at_prompt,
                 [this, label] { return command(main_, QStringLiteral("label define yn 5 \"%1\", add").arg(label)); },
                 "the label added to yn"});
    s.push_back({at_prompt,
                 [] {
                     DataGrid *g = grid();
                     if (!g || g->cmd_pending) return false;
                     QWidget *cells = grid_window(g)->cells();
                     const QPoint at = cell_centre(g, 3, 1);
                     later([cells, at] { QTest::mousePress(cells, Qt::RightButton, {}, at); });
                     return true;
                 },
                 "the context menu opened on flag[1]"});
    s.push_back({any, [] { return pick(menu_caption("DATA")); }, "Data"});
    s.push_back({any, [] { return pick(menu_caption("TOOLS_VALUE_LABELS_M")); }, "Value labels"});
    s.push_back({any, [] { return pick(menu_caption("TOOLS_ASSIGN_VALUE_FROM_VALUE_LABEL").section(QLatin1Char(' '), 0, 1)); },
                 "Assign value from value label"});
    s.push_back({any,
                 [key] {
                     auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                     if (!m || m->actions().size() != 3 || !m->isVisible()) return false;
                     qt_keep_picture(m, QStringLiteral("de_assign_menu_%1.png").arg(key));
                     QTest::keyClick(m, key.at(0).toLatin1());
                     return true;
                 },
                 "the key pressed in the open submenu"});
    s.push_back({any,
                 [] {
                     // Out of whatever menus are still open, as a user leaves them.
                     if (QWidget *p = QApplication::activePopupWidget()) {
                         QTest::keyClick(p, Qt::Key_Escape);
                         return false;
                     }
                     return true;
                 },
                 "the menus closed"});
    s.push_back({at_prompt, [this] { return command(main_, QStringLiteral("display 1")); }, "display 1"});
    double value = -1;
    s.push_back({at_prompt,
                 [&value] {
                     value = host_data_num_cell(3, 1);
                     return true;
                 },
                 "flag[1] read"});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
    QCOMPARE(value, 0.0);
}

// `edit if x>5` on x = 1..10 shows observations 6 to 10 in rows 1 to 5; a
// number typed into row 5 + k below them and entered makes observation
// 10 + k: while the filter is not evaluated again (live filtering off) it
// shows in the row it was typed into, and the cursor goes on to
// the row below it, which stands for the observation after the last.
void DeGridItemsXwmTest::typedBelowFilteredRowsMovesOn_data()
{
    QTest::addColumn<int>("below");   // k
    QTest::newRow("the first row below") << 1;
    QTest::newRow("the second row below") << 2;
}

void DeGridItemsXwmTest::typedBelowFilteredRowsMovesOn()
{
    QFETCH(int, below);
    std::vector<step> s;
    const char *lines[] = {"clear", "set obs 10", "generate x = _n", "edit if x>5"};
    for (const char *l : lines) s.push_back({at_prompt, [this, l] { return command(main_, QString::fromUtf8(l)); }, l});
    s.push_back(editor_opened());
    // Live filtering off in the Filter Observations dialog (whatever an
    // earlier case left), clicked once the window manager has given the
    // dialog the focus.
    s.push_back({at_prompt,
                 [] {
                     editor()->activateWindow();
                     if (!editor()->isActiveWindow()) return false;
                     later([] { ui_x_click_menu_path(editor()->MenuBar(), {"Tools", "Filter Observations..."}); });
                     return true;
                 },
                 "Tools > Filter Observations...", SETTLE_LIMIT_MS});
    QElapsedTimer clicked;
    s.push_back({any,
                 [&clicked] {
                     CDataEditorFilterDlg *d = editor()->FilterDialog();
                     QCheckBox *live = d ? d->findChild<QCheckBox *>() : nullptr;
                     if (!live || !live->isVisible() || !d->isActiveWindow()) return false;
                     if (!live->isChecked()) return grid()->live_filter == 0;
                     if (!clicked.isValid() || clicked.elapsed() > 3000) {
                         clicked.start();
                         ui_x_click(live, QPoint(8, live->height() / 2));
                     }
                     return false;
                 },
                 "\"Use live filtering\" clicked off", SETTLE_LIMIT_MS});
    // The dialog closed by its close box, so that it covers no cell.
    QElapsedTimer closed;
    s.push_back({any,
                 [&closed] {
                     CDataEditorFilterDlg *d = editor()->FilterDialog();
                     if (!d || !d->isVisible()) {
                         editor()->activateWindow();
                         return editor()->isActiveWindow();
                     }
                     if (!closed.isValid() || closed.elapsed() > 3000) {
                         closed.start();
                         ui_x_click_close_box(d);
                     }
                     return false;
                 },
                 "the dialog closed and the Data Editor active again", SETTLE_LIMIT_MS});
    const int64_t row = 5 + below, obs = 10 + below;
    s.push_back({at_prompt,
                 [row] {
                     DataGrid *g = grid();
                     if (!g || g->cmd_pending || !g->obs_filtered || g->n_rows != 5) return false;
                     QTest::mouseClick(grid_window(g)->cells(), Qt::LeftButton, {}, cell_centre(g, 1, row));
                     type(QStringLiteral("99"));
                     key(Qt::Key_Return);
                     return true;
                 },
                 "99 typed below the filtered rows and entered"});
    int64_t cur = 0, at = 0;
    s.push_back({at_prompt,
                 [&cur, &at, obs, row] {
                     DataGrid *g = grid();
                     if (!g || g->cmd_pending || host_data_shown_nobs() != (uint64_t)obs ||
                         host_data_num_cell(1, obs) != 99.0 || g->pending_top >= 0)
                         return false;
                     // The screen shows 99 (in x's %9.0g) where it was typed.
                     if (!cell_shows(g, 1, row, QStringLiteral("       99"))) return false;
                     cur = g->cur_row;
                     at = dataed_row_obs(g, g->cur_row);
                     qt_keep_picture(editor(), QStringLiteral("de_typed_below_%1.png").arg(obs));
                     return true;
                 },
                 "the new observation made", SETTLE_LIMIT_MS});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
    QCOMPARE(cur, row + 1);
    QCOMPARE(at, obs + 1);
}

// The Properties pane's Sorted by row clicked, then its "..." button: the
// sort dialog's definition is not installed, and a box says that the
// dialog could not be opened.
void DeGridItemsXwmTest::sortedByWithoutTheDialogSaysSo()
{
    std::vector<step> s = fresh_data(main_);
    s.push_back({at_prompt,
                 [] {
                     CDataPropertyPane *p = editor()->Properties();
                     const QModelIndex i = p->value_item(PROP_DATA_SORTEDBY)->index();
                     // Scrolled to, as a user scrolls the pane down to it.
                     p->grid()->scrollTo(i);
                     const QRect r = p->grid()->visualRect(i);
                     return r.isValid() && p->grid()->viewport()->rect().contains(r.center()) &&
                            ui_x_click(p->grid()->viewport(), r.center());
                 },
                 "a click on the Sorted by row", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     QToolButton *b = property_dots(editor()->Properties());
                     if (b) later([b] { ui_x_click(b, b->rect().center()); });
                     return b != nullptr;
                 },
                 "its \"...\" button clicked", SETTLE_LIMIT_MS});
    QString said;
    s.push_back({any,
                 [&said] {
                     auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                     if (!box || !box->isVisible()) return false;
                     said = box->text();
                     qt_keep_picture(box, QStringLiteral("de_sortedby_box.png"));
                     return click_button(QStringLiteral("OK")) || click_button(gui_text_ui_ex("BTN_OK"));
                 },
                 "the box that says so", SETTLE_LIMIT_MS});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
    QVERIFY2(said.contains(QLatin1String("sort")), qPrintable(said));
}

// A word typed into a numeric column that holds numbers is refused: the
// box's sentence names what the column takes (a number or a missing value),
// and a value label of the column (flag's "yes") is refused like any word.
void DeGridItemsXwmTest::refusedWordSaysWhatTheColumnTakes_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::newRow("a word into price") << 1 << "many";
    QTest::newRow("a value label into flag") << 3 << "yes";
}

void DeGridItemsXwmTest::refusedWordSaysWhatTheColumnTakes()
{
    QFETCH(int, col);
    QFETCH(QString, typed);
    std::vector<step> s = fresh_data(main_);
    s.push_back({at_prompt,
                 [col] {
                     DataGrid *g = grid();
                     return ui_x_click(grid_window(g)->cells(), cell_centre(g, col, 2));
                 },
                 "a click on the cell"});
    s.push_back({at_prompt,
                 [col, typed] {
                     DataGrid *g = grid();
                     if (g->cur_col != col || g->cur_row != 2) return false;
                     type(typed);
                     later([] { key(Qt::Key_Return); });
                     return true;
                 },
                 "the word typed and entered"});
    QString said;
    s.push_back({any,
                 [&said] {
                     auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                     if (!box || !box->isVisible()) return false;
                     said = box->text() + QLatin1Char('|') + box->informativeText();
                     qt_keep_picture(box, QStringLiteral("de_refused_word_box.png"));
                     return click_button(QStringLiteral("OK")) || click_button(gui_text_ui_ex("BTN_OK"));
                 },
                 "the box about the word", SETTLE_LIMIT_MS});
    double kept = 0;
    s.push_back({at_prompt,
                 [col, &kept] {
                     DataGrid *g = grid();
                     if (g->cmd_pending) return false;
                     kept = host_data_num_cell(dataed_col_var(g, col), 2);
                     return true;
                 },
                 "the cell read"});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
    QVERIFY2(said.contains(QLatin1String("number")) && said.contains(QLatin1String("missing value")), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("label")), qPrintable(said));
    QCOMPARE(kept, col == 1 ? 5000.0 : 0.0);
}

// y = 1..6 shown through the filter "if f==1" (rows 1 3 5), live filtering
// switched off in the Filter Observations dialog, then f of observation 2
// set to 1 by a typed command: the grid still shows 1 3 5. The first two
// rows' headers selected (observations 1 and 3) and Delete pressed: the
// command limits itself by the filter's expression, which now also takes
// observation 2, so the question must count 3 observations, and the grid
// show the rows it counts. No drops nothing; Yes leaves 4 5 6.
void DeGridItemsXwmTest::staleFilterRowsAreCountedBeforeTheyGo_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("Yes") << "Yes";
    QTest::newRow("No") << "No";
}

void DeGridItemsXwmTest::staleFilterRowsAreCountedBeforeTheyGo()
{
    QFETCH(QString, answer);
    std::vector<step> s;
    const char *lines[] = {"clear", "set obs 6", "generate y = _n", "generate f = mod(_n, 2)", "edit y f if f==1"};
    for (const char *l : lines) s.push_back({at_prompt, [this, l] { return command(main_, QString::fromUtf8(l)); }, l});
    s.push_back({any,
                 [] {
                     // An open Data Editor in browse mode asks first: Yes.
                     auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                     if (box && box->isVisible()) click_button(gui_text_ui_ex("BTN_YES"));
                     DataGrid *g = grid();
                     return kernel_at_prompt() && g && g->obs_filtered && g->n_rows == 3 && editor()->Mode() == 1;
                 },
                 "the Data Editor shows rows 1 3 5", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     editor()->activateWindow();
                     if (!editor()->isActiveWindow()) return false;
                     later([] { ui_x_click_menu_path(editor()->MenuBar(), {"Tools", "Filter Observations..."}); });
                     return true;
                 },
                 "Tools > Filter Observations...", SETTLE_LIMIT_MS});
    // The box clicked once the window manager has placed the dialog and
    // given it the focus; clicked again only when a click long past did
    // not reach it (off already when an earlier case left it so).
    QElapsedTimer clicked;
    s.push_back({any,
                 [&clicked] {
                     CDataEditorFilterDlg *d = editor()->FilterDialog();
                     QCheckBox *live = d ? d->findChild<QCheckBox *>() : nullptr;
                     if (!live || !live->isVisible() || !d->isActiveWindow()) return false;
                     if (!live->isChecked()) return grid()->live_filter == 0;
                     if (!clicked.isValid() || clicked.elapsed() > 3000) {
                         clicked.start();
                         ui_x_click(live, QPoint(8, live->height() / 2));
                     }
                     return false;
                 },
                 "\"Use live filtering\" clicked off", SETTLE_LIMIT_MS});
    s.push_back({at_prompt, [this] { return command(main_, QStringLiteral("replace f = 1 in 2")); }, "f of obs 2 set"});
    s.push_back({at_prompt,
                 [] {
                     DataGrid *g = grid();
                     return !g->cmd_pending && g->filter_stale && g->n_rows == 3 && dataed_row_obs(g, 2) == 3;
                 },
                 "the grid still shows 1 3 5, its filter out of date", SETTLE_LIMIT_MS});
    // The number column of rows 1 and 2, clicked and extended by Shift+Down.
    s.push_back({at_prompt,
                 [] {
                     DataGrid *g = grid();
                     editor()->activateWindow();
                     if (!editor()->isActiveWindow()) return false;
                     return ui_x_click(grid_window(g)->cells(), QPoint(g->rowhead_width / 2, cell_centre(g, 1, 1).y()));
                 },
                 "a click on row 1's number", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     GridSelection *sel = grid()->sel;
                     if (sel->kind != GSEL_ROWS || sel->first_row != 1) return false;
                     return ui_x_keys({QStringLiteral("shift+Down")});
                 },
                 "Shift+Down", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     GridSelection *sel = grid()->sel;
                     if (sel->kind != GSEL_ROWS || sel->first_row != 1 || sel->last_row != 2) return false;
                     later([] { ui_x_keys({QStringLiteral("Delete")}); });
                     return true;
                 },
                 "Delete on rows 1 and 2", SETTLE_LIMIT_MS});
    QString said;
    int64_t shown_rows = 0, selected = 0;
    s.push_back({any,
                 [&said, &shown_rows, &selected, answer] {
                     auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                     if (!box || !box->isVisible()) return false;
                     said = box->text();
                     DataGrid *g = grid();
                     shown_rows = g->n_rows;
                     selected = g->sel->kind == GSEL_ROWS ? g->sel->last_row - g->sel->first_row + 1 : 0;
                     qt_keep_picture(box, QStringLiteral("de_stale_filter_drop_box.png"));
                     return click_button(gui_text_ui_ex(answer == QLatin1String("Yes") ? "BTN_YES" : "BTN_NO"));
                 },
                 "the question about the rows", SETTLE_LIMIT_MS});
    std::vector<double> left;
    s.push_back({at_prompt,
                 [&left, answer] {
                     DataGrid *g = grid();
                     if (g->cmd_pending) return false;
                     // Yes submits the drop, which may not have started
                     // yet on a loaded machine: wait for its result.
                     if (answer == QLatin1String("Yes") && host_data_shown_nobs() != 3) return false;
                     left.clear();
                     for (int64_t o = 1; o <= (int64_t)host_data_shown_nobs(); ++o)
                         left.push_back(host_data_num_cell(dataed_col_var(g, 1), o));
                     return true;
                 },
                 "the data read", SETTLE_LIMIT_MS});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
    QVERIFY2(said.contains(QLatin1String("3")), qPrintable(said));
    QCOMPARE(shown_rows, (int64_t)4);
    QCOMPARE(selected, (int64_t)3);
    const std::vector<double> want =
        answer == QLatin1String("Yes") ? std::vector<double>{4, 5, 6} : std::vector<double>{1, 2, 3, 4, 5, 6};
    QCOMPARE(left, want);
}

// A filter typed in the Filter Observations dialog, make=="a$G", is
// evaluated as typed: it shows observations 1 and 3 (make "a$G"), not 2
// (make "a1", which the global G would make of it). Their rows selected
// and Delete answered Yes: the command reaches the same two observations,
// so observation 2 is left.
void DeGridItemsXwmTest::droppedRowsKeepTheFiltersDollar()
{
    std::vector<step> s;
    const char *lines[] = {"clear", "set obs 3", "generate y = _n", "generate str4 make = \"a\" + char(36) + \"G\"",
                           "replace make = \"a1\" in 2", "global G 1", "edit"};
    for (const char *l : lines) s.push_back({at_prompt, [this, l] { return command(main_, QString::fromUtf8(l)); }, l});
    s.push_back(editor_opened());
    s.push_back({at_prompt,
                 [] {
                     editor()->activateWindow();
                     if (!editor()->isActiveWindow()) return false;
                     later([] { ui_x_click_menu_path(editor()->MenuBar(), {"Tools", "Filter Observations..."}); });
                     return true;
                 },
                 "Tools > Filter Observations...", SETTLE_LIMIT_MS});
    s.push_back({any,
                 [] {
                     CDataEditorFilterDlg *d = editor()->FilterDialog();
                     if (!d || !d->isVisible() || !d->isActiveWindow() || !d->expression->hasFocus()) return false;
                     later([] {
                         ui_x_keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
                         ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                                     QStringLiteral("make==\"a$G\"")});
                         ui_x_keys({QStringLiteral("Return")});
                     });
                     return true;
                 },
                 "the expression typed and Enter", SETTLE_LIMIT_MS});
    s.push_back({any,
                 [] {
                     DataGrid *g = grid();
                     return g->obs_filtered && g->n_rows == 2 && dataed_row_obs(g, 2) == 3 &&
                            QString(g->if_text) == "if make==\"a$G\"";
                 },
                 "the grid shows observations 1 and 3", SETTLE_LIMIT_MS});
    QElapsedTimer closed;
    s.push_back({any,
                 [&closed] {
                     CDataEditorFilterDlg *d = editor()->FilterDialog();
                     if (!d || !d->isVisible()) {
                         editor()->activateWindow();
                         return editor()->isActiveWindow();
                     }
                     if (!closed.isValid() || closed.elapsed() > 3000) {
                         closed.start();
                         ui_x_click_close_box(d);
                     }
                     return false;
                 },
                 "the dialog closed and the Data Editor active again", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     DataGrid *g = grid();
                     return ui_x_click(grid_window(g)->cells(), QPoint(g->rowhead_width / 2, cell_centre(g, 1, 1).y()));
                 },
                 "a click on row 1's number", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     GridSelection *sel = grid()->sel;
                     if (sel->kind != GSEL_ROWS || sel->first_row != 1) return false;
                     return ui_x_keys({QStringLiteral("shift+Down")});
                 },
                 "Shift+Down", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     GridSelection *sel = grid()->sel;
                     if (sel->kind != GSEL_ROWS || sel->first_row != 1 || sel->last_row != 2) return false;
                     later([] { ui_x_keys({QStringLiteral("Delete")}); });
                     return true;
                 },
                 "Delete on rows 1 and 2", SETTLE_LIMIT_MS});
    s.push_back({any,
                 [] {
                     auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                     if (!box || !box->isVisible()) return false;
                     qt_keep_screen(box, QStringLiteral("de_filter_dollar_drop_box.png"));
                     return click_button(gui_text_ui_ex("BTN_YES"));
                 },
                 "Yes to the question", SETTLE_LIMIT_MS});
    std::vector<double> left;
    s.push_back({at_prompt,
                 [&left] {
                     DataGrid *g = grid();
                     if (g->cmd_pending || host_data_shown_nobs() == 3) return false;
                     left.clear();
                     for (int64_t o = 1; o <= (int64_t)host_data_shown_nobs(); ++o)
                         left.push_back(host_data_num_cell(1, o));
                     return true;
                 },
                 "the data read after the drop", SETTLE_LIMIT_MS});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
    QCOMPARE(left, std::vector<double>{2});
    // The grid's filter is left for the cases after this one.
    dataed_set_obs_filter(grid(), "", "");
}

QTEST_MAIN(DeGridItemsXwmTest)
#include "de_grid_items_xwm_test.moc"
