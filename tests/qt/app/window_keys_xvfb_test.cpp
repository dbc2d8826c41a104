// One table of the desktop's keys: for each window (the main window, the
// Results, the Command window, the Data Editor, the Viewer, the do-file
// editor, the graph window and its editor, the Variables Manager and a
// dialog) and each key of its keyboard table, the key pressed in the widget
// a user presses it in, on a real X server with the program set up as
// korva-gui sets itself up, and what it did: a dialog or question that came
// up, a window that opened, a line typed for the session, the clipboard, the
// Command window's text, or what changed in the window itself (its text,
// selection, tool, tabs). A picture of each window is kept.
#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabWidget>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/winhost/window/gui_refresh.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/windows/data_view.h"
#include "ui/dataeditor/windows/grid_windows.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "ui/graph/gedit_tools.h"
#include "ui/graph/graph_command_ids.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_view.h"
#include "ui/panes/property_pane.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/viewer/viewer_frame.h"

namespace {

using SB = QsciScintillaBase;

// Both globals are filled in by initTestCase and are null or empty until then. The readying
// functions and the accessors' callers rely on frame being set, so nothing here can run before the
// desktop has started.
CMainFrame *frame = nullptr;
QString classes;

// Being the initialiser of a global, this call runs while the program's globals are set up, ahead
// of the application object that QTEST_MAIN creates in main.
const bool no_printer = qt_no_print_server();

// The file's place in the folder KORVA_QT_TEST_WORK names, or in the system's temporary folder
// when that variable is not set. initTestCase writes the Viewer's page under this path and
// ready_viewer builds the same path again to open it, so both must go through here.
QString work_file(const char *name)
{
    return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + QLatin1Char('/') + QLatin1String(name);
}

bool in_focus(QWidget *w)
{
    // The focus may sit on a child, such as the grid inside a pane, so an ancestor of the focus
    // widget counts as focused too. With no focus widget at all the answer is false.
    QWidget *f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

// The window made the active one; false when it did not become active.
bool activate(QWidget *w)
{
    // Activation on an X server is a request that the window manager grants later. The wait, up to
    // 20 seconds, keeps a key from being sent while another window is still active.
    w->raise();
    w->activateWindow();
    return QTest::qWaitFor([w] { return w->isActiveWindow(); }, 20000);
}

// ---- the windows, opened once and kept ----

CDataEditor *data_editor() { return desktop_shown<CDataEditor>(); }
// These accessors look the window up at each call and hold no pointer. A row may close a window or
// open a second one, so callers test the result for null and ask again after opening.
CDoEditor *do_editor() { return desktop_shown<CDoEditor>(); }
ViewerFrame *viewer() { return desktop_shown<ViewerFrame>(); }
CVariableEditor *var_manager() { return desktop_shown<CVariableEditor>(); }
GraphFrame *graph_window() { return desktop_shown<GraphFrame>(); }

// A graph that the editor can edit, of the test's own class, drawn in a
// tab of the graph window under the name.
gr_device *draw_live(const char *name)
{
    // The lines depend on their order: the drawing is begun, the pen set, the line drawn and the
    // drawing ended. The first one that fails ends the attempt, and ready_graph then gives up as
    // well.
    for (const char *l : {"gdi init 6 4 255 255 255", "gdi linergb = 255 0 0", "gdi penchange",
                          "gdi line 2000 2000 30000 30000", "gdi end"})
        if (qt_run(l) != 0)
            return nullptr;
    QApplication::processEvents();
    // The new drawing is looked up under the empty name, after pending events have run, since its
    // view must exist before the graph can be used.
    gr_device *dev = gr_device_find(GR_KIND_WINDOW, "");
    if (!dev || !dev->win_view)
        return nullptr;
    // The device and the class instance made on the next line get the same name, for example g1
    // and .g1. The class is the one initTestCase wrote as wkgraph.class, so its folder must be on
    // the path by now. A name longer than the field is cut to fit.
    std::snprintf(dev->name, sizeof dev->name, "%s", name);
    return qt_run(std::string(".") + name + " = .wkgraph.new") == 0 ? dev : nullptr;
}

// What a window shows of itself, as words that change when the window
// changes: compared before and after a key, the words that differ are
// what the key did there.
using probe_fn = std::function<std::map<QString, QString>()>;

// With no editor or no open document the map is empty. The index in the caret's value counts from
// 0, as the line does: the caret set by ready_doedit reads as 1:10.
std::map<QString, QString> doedit_probe()
{
    std::map<QString, QString> m;
    CDoEditor *d = do_editor();
    DoEditView *v = d ? d->ActiveView() : nullptr;
    if (!v)
        return m;
    int line = 0, index = 0;
    v->getCursorPosition(&line, &index);
    m["text"] = v->text();
    m["caret"] = QStringLiteral("%1:%2").arg(line).arg(index);
    m["selection"] = v->selectedText();
    m["zoom"] = QString::number(v->SendScintilla(SB::SCI_GETZOOM));
    m["bookmarks"] = QString::number(v->SendScintilla(SB::SCI_MARKERNEXT, 0L, ~0L));
    // Two switches in one value, white space first and line ends second. The rows for Ctrl+Shift+8
    // and Ctrl+Shift+9 expect "1 0" and "0 1", which holds only if both start switched off; that
    // is why keys() presses such a key a second time.
    m["view"] = QStringLiteral("%1 %2").arg(v->SendScintilla(SB::SCI_GETVIEWWS)).arg(v->SendScintilla(SB::SCI_GETVIEWEOL));
    m["documents"] = QString::number(d->findChildren<DoEditView *>().size());
    return m;
}

std::map<QString, QString> graph_probe()
{
    std::map<QString, QString> m;
    GraphFrame *g = graph_window();
    if (!g)
        return m;
    m["graphs"] = QString::number(g->graphArea()->subWindowList().size());
    // subWindowList() is in order of creation unless told otherwise, so this index moves when
    // another tab is activated. It is -1 when no tab is active.
    m["active"] = QString::number(g->graphArea()->subWindowList().indexOf(g->graphArea()->activeSubWindow()));
    m["editing"] = QString::number(g->m_bEditing);
    // The tool the Tools menu shows checked.
    QString tool;
    // Other actions may carry the same number as their data, so an action counts only if it is
    // checkable, checked and has a text. If several match, the last one found gives the name.
    for (QAction *a : g->findChildren<QAction *>())
        for (int id : {GTOOL_CMD_POINTER, GTOOL_CMD_ADDTEXT, GTOOL_CMD_ADDLINE, GTOOL_CMD_ADDMARKER, GTOOL_CMD_GRIDMODE})
            if (a->data().toInt() == id && a->isCheckable() && a->isChecked() && !a->text().isEmpty())
                tool = ui_caption(a);
    m["tool"] = tool;
    return m;
}

std::map<QString, QString> varmanage_probe()
{
    std::map<QString, QString> m;
    CVariableEditor *vm = var_manager();
    if (!vm)
        return m;
    auto *view = vm->findChild<CVariableEditorView *>();
    m["selected"] = view ? QString::number(view->selectionModel()->selectedRows().size()) : QString();
    QString clip = QApplication::clipboard()->text();
    // Tabs and line ends are spelled out and the whole is put in quotes so that rows can tell the
    // two copies apart. The name alone reads as clipboard="x", while a name followed by a tab
    // begins clipboard="x<tab> and does not contain the closed form.
    clip.replace(QLatin1Char('\t'), QLatin1String("<tab>")).replace(QLatin1Char('\n'), QLatin1String("<lf>"));
    m["clipboard"] = QLatin1Char('"') + clip + QLatin1Char('"');
    return m;
}

std::map<QString, QString> dialog_probe()
{
    std::map<QString, QString> m;
    QWidget *w = nullptr;
    // Top-level widgets include hidden ones, so the visibility is asked separately below. A dialog
    // that is gone altogether also reads as hidden, which lets the Return and Escape rows pass
    // whether the window was hidden or destroyed.
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->windowTitle() == QLatin1String("Keys dialog"))
            w = t;
    m["dialog"] = w && w->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden");
    if (auto *tabs = w ? w->findChild<QTabWidget *>() : nullptr)
        m["page"] = QString::number(tabs->currentIndex());
    return m;
}

std::map<QString, QString> data_editor_probe()
{
    std::map<QString, QString> m;
    // No editor, no grid or no selection object leaves the word out. If it first appears after the
    // key, changes() reports it as a change, which is enough for the Ctrl+A row since that names
    // no particular number.
    DataGrid *g = data_editor() ? gui_data_editor_grid(data_editor()) : nullptr;
    if (g && g->sel)
        m["grid selection"] = QString::number(g->sel->cb.kind(g->sel));
    return m;
}

// For windows whose rows are judged by what desktop_observe reports alone; changes() on two empty
// maps gives an empty string.
std::map<QString, QString> no_probe() { return {}; }

// The words that differ, "name=value" with the value after.
QString changes(const std::map<QString, QString> &before, const std::map<QString, QString> &after)
{
    QStringList out;
    // Only words present afterwards are compared, so one that has vanished is not reported. The
    // map is sorted by name, and rows may rely on that order: a caret moved to 1:12 together with
    // a new selection gives "caret=1:12 selection changed". Text and selection are reported
    // without their value, which may run over several lines.
    for (const auto &[k, v] : after) {
        auto it = before.find(k);
        if (it == before.end() || it->second != v)
            out << (k == QLatin1String("text") || k == QLatin1String("selection") ? k + QStringLiteral(" changed")
                                                                                    : k + QLatin1Char('=') + v);
    }
    return out.join(QLatin1Char(' '));
}

// ---- readying a window for a row: its state, and the widget the key goes to ----

void close_find_bars(QWidget *w)
{
    for (QLineEdit *field : w->findChildren<QLineEdit *>())
        if (field->isVisible() && field->parentWidget() && field->parentWidget()->objectName().contains(QLatin1String("ind")))
            QTest::keyClick(field, Qt::Key_Escape);
}

QWidget *ready_main(const QString &state)
{
    // The data are built anew for each row, so variables that an earlier row generated, such as
    // xylophone, do not carry over into this one.
    qt_run("clear");
    qt_run("set obs 3");
    qt_run("generate x = _n");
    // An earlier Ctrl+F row may have left the find bar open. It is closed with Escape in its own
    // field, because the row that expects the bar to be shown needs it hidden beforehand.
    TextWindow *t = results_text_window();
    if (QWidget *bar = t->findChild<QWidget *>(QStringLiteral("findBar")); bar && bar->isVisible())
        if (auto *field = bar->findChild<QLineEdit *>())
            QTest::keyClick(field, Qt::Key_Escape);
    if (!activate(frame))
        return nullptr;
    if (state == QLatin1String("properties")) {
        // The main window's Properties pane, locked as it starts, clicked.
        auto *p = frame->findChild<CDataPropertyPane *>(QStringLiteral("MainPropertyPane"));
        // The Escape row is about the locked pane, so an unlocked one makes the readying fail and
        // the key is not tried in the wrong state.
        if (!p || !p->Locked())
            return nullptr;
        QTest::mouseClick(p->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        // The click may give the focus to a child of the pane, so the widget that really has it is
        // returned as the key's target.
        return in_focus(p) ? QApplication::focusWidget() : nullptr;
    }
    CCmdEdit *cmd = gui_command_window();
    // The click brings the keyboard to the Command window, and Escape then empties its line. What
    // the states below type would otherwise be added to text left by an earlier row.
    QTest::mouseClick(cmd->viewport(), Qt::LeftButton);
    QTest::keyClick(cmd, Qt::Key_Escape);
    if (state == QLatin1String("typed"))
        QTest::keyClicks(cmd, QStringLiteral("display 41"));
    if (state == QLatin1String("earlier line")) {
        // The line has to be entered and run, not just typed, for PgUp and Ctrl+R to have an
        // earlier line to bring back. Running the queue here also keeps it from being counted as
        // the tested key's doing.
        QTest::keyClicks(cmd, QStringLiteral("display 7"));
        QTest::keyClick(cmd, Qt::Key_Return);
        qt_run_queued_lines();
    }
    if (state == QLatin1String("completion")) {
        // Of the two variables, x and xylophone, only the second begins with "xylo", so the
        // completion has a single candidate.
        qt_run("generate xylophone = 1");
        QTest::keyClicks(cmd, QStringLiteral("summarize xylo"));
    }
    return cmd;
}

QWidget *ready_results(const QString &state)
{
    // The main window is put in its plain state first: fresh data, the find bar closed and the
    // Command window empty. The rows for D and Ctrl+V compare the Command window's text and depend
    // on that.
    if (!ready_main(QString()))
        return nullptr;
    TextWindow *t = results_text_window();
    QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    if (!in_focus(t))
        return nullptr;
    // The selection is part of the readying, because Ctrl+C needs something selected to copy. The
    // Ctrl+A row itself uses the empty state, so that the selecting is left to the tested key.
    if (state == QLatin1String("selected"))
        QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
    if (state == QLatin1String("text to paste"))
        QApplication::clipboard()->setText(QStringLiteral("summarize x"));
    return t;
}

QWidget *ready_data_editor(const QString &state)
{
    qt_run("clear");
    qt_run("set obs 3");
    qt_run("generate x = _n");
    qt_run("generate y = 2*_n");
    // The editor is opened once and reused. The data beneath it have just been replaced, so the
    // refresh comes before the window is used and its column edges are read.
    if (!data_editor())
        qt_run("edit");
    gui_refresh_after_command();
    CDataEditor *d = data_editor();
    if (!d || !activate(d))
        return nullptr;
    if (QWidget *bar = d->findChild<QWidget *>(QStringLiteral("Search")); bar && bar->isVisible())
        for (QLineEdit *field : bar->findChildren<QLineEdit *>())
            if (field->isVisible()) {
                // Escape goes to the first visible field and the loop stops there, since closing
                // the bar hides its other fields as well.
                QTest::keyClick(field, Qt::Key_Escape);
                break;
            }
    DataGrid *g = gui_data_editor_grid(d);
    GridCellsWidget *cells = d->View()->gridWindow()->cells();
    // The point is halfway between the right edges of columns 0 and 1, so in the middle of column
    // 1, and one and a half row pitches below header_top. With edges at 40 and 100, header_top 20
    // and a pitch of 18 it is (70, 47), clear of the borders between cells.
    const int x = (g->col_right[0] + g->col_right[1]) / 2;
    const int y = g->header_top + g->row_pitch + g->row_pitch / 2;
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    // Two lines, each closed by a line end, so there is something on the clipboard for Paste
    // Special to offer.
    if (state == QLatin1String("cell to paste"))
        QApplication::clipboard()->setText(QStringLiteral("7\n8\n"));
    return cells;
}

QWidget *ready_viewer(const QString &state)
{
    (void)state;
    if (!viewer()) {
        // The quotes keep a path with spaces in one piece. The window may come up after the
        // command has returned, hence the wait below.
        qt_run("view \"" + work_file("page.kmcl").toStdString() + "\"");
        if (!QTest::qWaitFor([] { return viewer() != nullptr; }, 20000))
            return nullptr;
    }
    // Deleting a page's widget also takes it out of the tab widget, so the count falls by one each
    // time and the loop ends with the first tab left.
    ViewerFrame *v = viewer();
    // One tab, its find bar closed.
    while (v->tabs->count() > 1)
        delete v->tabs->widget(v->tabs->count() - 1);
    if (!activate(v))
        return nullptr;
    // Asked for after the extra tabs are gone, so that the view is one that still exists.
    ViewerView *view = v->active_view();
    if (!view)
        return nullptr;
    if (QWidget *bar = view->text->findChild<QWidget *>(QStringLiteral("findBar")); bar && bar->isVisible())
        if (auto *field = bar->findChild<QLineEdit *>())
            QTest::keyClick(field, Qt::Key_Escape);
    QTest::mouseClick(view->text, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    return view->text;
}

QWidget *ready_doedit(const QString &state)
{
    if (!do_editor()) {
        // The wait asks for a document as well as the frame, because everything below works on the
        // active view and not on the window alone.
        desktop_observe([] { ui_click_menu_path(frame->menuBar(), {"Window", "Do-file Editor", "#1"}); });
        if (!QTest::qWaitFor([] { return do_editor() && do_editor()->ActiveView(); }, 20000))
            return nullptr;
    }
    CDoEditor *d = do_editor();
    // One document, its text typed in anew.
    for (int n = 0; n < 20 && d->findChildren<DoEditView *>().size() > 1; ++n) {
        // The active document is closed each time until one is left. The limit of 20 rounds ends
        // the loop even if a document refuses to close.
        DoEditView *v = d->ActiveView();
        if (!v)
            break;
        // Setting the save point makes Scintilla regard the text as unmodified, so there are no
        // unsaved changes left for the closing to ask about.
        v->SendScintilla(SB::SCI_SETSAVEPOINT);
        d->CloseChild(v);
        // An object given to deleteLater() stays among its parent's children until its
        // DeferredDelete event is delivered, and processEvents() alone may not deliver it. Without
        // this line the loop could go on counting a view that was already closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    DoEditView *v = d->ActiveView();
    if (!v || !activate(d))
        return nullptr;
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    // The old text is selected and deleted by keys, and the new text is typed, so it all passes
    // through the editor as a user's input does.
    QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(v, Qt::Key_Delete);
    for (const char *line : {"summarize x", "    List (Y)", "regress y x"}) {
        QTest::keyClicks(v, QString::fromLatin1(line));
        QTest::keyClick(v, Qt::Key_Return);
    }
    // In "    List (Y)" index 10 lies between the opening bracket and the Y. The Ctrl+5 row
    // depends on it: with the bracketed part selected the caret ends at 1:12, after the closing
    // bracket. Changing the typed lines or this place changes that row's answer.
    v->setCursorPosition(1, 10);
    // Indexes 4 to 8 cover the word "List". It has both a capital and small letters, so turning it
    // to capitals or to small letters changes the text either way.
    if (state == QLatin1String("selected"))
        v->setSelection(1, 4, 1, 8);
    // Something must have been undone for Ctrl+Y to have anything to redo. The "typed" state below
    // does the like for Ctrl+Z, giving it fresh typing to take back.
    if (state == QLatin1String("undone"))
        QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
    if (state == QLatin1String("typed"))
        QTest::keyClicks(v, QStringLiteral("abc"));
    return v;
}

QWidget *ready_graph(const QString &state)
{
    // Two graphs, as tabs of the window.
    static int drawn = 0;
    // Graphs are drawn until there are two, because rows such as Ctrl+W close one. The counter
    // lives on between rows, so a graph drawn later gets a new name and never that of an earlier
    // one. Four attempts are the limit.
    for (int n = 0; n < 4 && (!graph_window() || graph_window()->graphArea()->subWindowList().size() < 2); ++n)
        if (!draw_live(qPrintable(QStringLiteral("g%1").arg(++drawn))))
            return nullptr;
    GraphFrame *g = graph_window();
    if (!g || !activate(g))
        return nullptr;
    const bool editing = state == QLatin1String("editing");
    // One menu item both starts and stops the editor, so it is clicked only when the present mode
    // differs from the one wanted; a click without this test would switch away from the right
    // mode.
    if ((g->m_bEditing != 0) != editing) {
        // File > Start Graph Editor (Stop Graph Editor while editing).
        QAction *item = nullptr;
        for (QAction *a : g->menuBar()->actions())
            if (a->menu())
                for (QAction *b : a->menu()->actions())
                    if (b->data().toInt() == GRAPH_CMD_START_EDITOR)
                        item = b;
        if (!item || !ui_click_menu_item(g->menuBar(), item))
            return nullptr;
        if (!QTest::qWaitFor([g, editing] { return (g->m_bEditing != 0) == editing; }, 20000))
            return nullptr;
        qt_keys_drained();
    }
    GraphView *view = g->GetActiveGraphView();
    if (!view)
        return nullptr;
    // The click puts the keyboard in the view. It is made near the corner, away from the line that
    // draw_live draws from 2000 2000 inwards.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    return view;
}

QWidget *ready_varmanage(const QString &state)
{
    (void)state;
    qt_run("clear");
    qt_run("set obs 2");
    qt_run("generate x = _n");
    qt_run("generate y = 1");
    if (!var_manager()) {
        // The hex escape ends at the v, which is not a hex digit, so this is one byte followed by
        // the word. A command beginning with a letter from a to f would be swallowed into the
        // escape and need the string split.
        kbd_push_text("\xffvarmanage\r");
        qt_run_queued_lines();
        if (!QTest::qWaitFor([] { return var_manager() != nullptr; }, 20000))
            return nullptr;
    }
    gui_refresh_after_command();
    CVariableEditor *vm = var_manager();
    if (!activate(vm))
        return nullptr;
    auto *view = vm->findChild<CVariableEditorView *>();
    // The list may fill after the window has appeared. Both variables must be in it, as the Ctrl+A
    // row expects two selected rows.
    if (!view || !QTest::qWaitFor([view] { return view->model()->rowCount() >= 2; }, 20000))
        return nullptr;
    // A known text unlike any the rows copy. Two rows running may copy the same name, and without
    // this the second copy would leave the clipboard as it was and show no change.
    QApplication::clipboard()->setText(QStringLiteral("-"));
    // The first row clicked.
    const QRect r = view->visualRect(view->model()->index(0, VM_COL_NAME));
    // Row 0 is where the copy rows expect x. The rectangle is in the viewport's coordinates, so
    // the click has to go to the viewport and not to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    return view;
}

QWidget *ready_dialog(const QString &state)
{
    // Earlier rows leave the dialog hidden or on its second page. It is discarded before being
    // shown again, so that the row does not inherit that state.
    qt_run("_dialog discard");
    if (qt_run("_dialog show wkkeys") != 0)
        return nullptr;
    QWidget *w = nullptr;
    if (!QTest::qWaitFor(
            [&w] {
                // A hidden window left over with the same title is passed over, as only a visible
                // one is taken.
                for (QWidget *t : QApplication::topLevelWidgets())
                    if (t->windowTitle() == QLatin1String("Keys dialog") && t->isVisible())
                        w = t;
                return w != nullptr;
            },
            20000))
        return nullptr;
    if (!activate(w))
        return nullptr;
    // The control clicked, the edit (or the check box), is the one a user
    // can click: the one the dialog window shows at the place clicked. The
    // first edit among the window's children may be the other page's,
    // which is hidden (showing a page raises it, moving it after the other
    // among the children).
    const bool box = state == QLatin1String("check box");
    QWidget *c = nullptr;
    // The click is 5 pixels from the control's left edge and at half its height: for an edit 24
    // pixels high that is (5, 12). The same point is used to choose the control and to click it,
    // so what was found uncovered is what gets the click.
    const QPoint at(5, 0);
    for (QWidget *k : w->findChildren<QWidget *>())
        if (!c && (box ? qobject_cast<QCheckBox *>(k) != nullptr : qobject_cast<QLineEdit *>(k) != nullptr) &&
            k->isVisible() && w->childAt(k->mapTo(w, at + QPoint(0, k->height() / 2))) == k)
            c = k;
    if (!c)
        return nullptr;
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, at + QPoint(0, c->height() / 2));
    // If the click did not bring the focus to the control, a Tab would start from somewhere else,
    // so the readying fails instead.
    return in_focus(c) ? c : nullptr;
}

// What keys() needs to know of a window. ready() brings it to the state named and returns the
// widget to press the key in, or null if that failed; probe() describes the window and is called
// before and after the key.
struct window_kind {
    std::function<QWidget *(const QString &)> ready;
    probe_fn probe;
};

const std::map<QString, window_kind> &kinds()
{
    // Built at the first call and kept. A window name used in a row must have an entry here,
    // because at() throws for one it does not find. "graph editor" has no states of its own: it
    // passes "editing" to ready_graph whatever the row says.
    static const std::map<QString, window_kind> k = {
        {"main", {ready_main, no_probe}},
        {"command", {ready_main, no_probe}},
        {"results", {ready_results, no_probe}},
        {"data editor", {ready_data_editor, data_editor_probe}},
        {"viewer", {ready_viewer, no_probe}},
        {"do-file editor", {ready_doedit, doedit_probe}},
        {"graph", {ready_graph, graph_probe}},
        {"graph editor", {[](const QString &) { return ready_graph(QStringLiteral("editing")); }, graph_probe}},
        {"variables manager", {ready_varmanage, varmanage_probe}},
        {"dialog", {ready_dialog, dialog_probe}},
    };
    return k;
}

// The key of a row: a key sequence's text ("Ctrl+Shift+S"), "Num+" for the
// numeric pad's plus.
QKeyCombination key_of(const QString &text)
{
    // This text is handled apart because the plus sign is also what separates the parts of a
    // sequence's text, and the numeric pad is a modifier in Qt.
    if (text == QLatin1String("Ctrl+Num+"))
        return QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus);
    const QKeySequence seq(text);
    // An empty sequence gives a default combination, whose key is Key_unknown; keys() refuses
    // that, so a misspelled row fails instead of pressing nothing.
    return seq.isEmpty() ? QKeyCombination() : seq[0];
}

}  // namespace

// The windows stay open from row to row and are shared between them. A row therefore relies on its
// ready function to undo what earlier rows did, and a row added here must not count on a fresh
// window.
class WindowKeysXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY((frame = desktop_start_shown()));
        // The session's temporary folder is made only if starting the desktop has not already done
        // so.
        if (tempfiles.dir.empty())
            QCOMPARE(temp_dir_make(), 0);
        classes = QString::fromStdString(tempfiles.dir) + QStringLiteral("/wkclasses");
        QVERIFY(QDir().mkpath(classes));
        // The stream is a temporary object, so the file is written out and closed at the end of
        // this statement, before a command can look for it. The same goes for the dialog file
        // below.
        std::ofstream((classes + QStringLiteral("/wkgraph.class")).toStdString())
            << "class wkgraph {\n  double dirty = 0\n  string _dialog = \"twoway\"\n  array recorder = {}\n}\n"
               "program OpenEditor\nend\n"
               "program BrowserOpen\nend\n"
               "program LeftClick\nend\n";
        // A dialog of two tabs, an edit field and a check box on the first,
        // and the usual buttons.
        std::ofstream((classes + QStringLiteral("/wkkeys.dlg")).toStdString())
            << "VERSION 14.0\nPOSITION . . 320 180\nOK ok1\nCANCEL can1\nSUBMIT sub1\n"
               "DIALOG main, title(\"Keys dialog\") tabtitle(\"Main\")\nBEGIN\n"
               "  EDIT e 10 10 200 .\n"
               "  CHECKBOX c 10 40 200 ., label(\"Tick\")\n"
               "END\n"
               "DIALOG opts, tabtitle(\"Options\")\nBEGIN\n"
               "  EDIT o 10 10 100 .\nEND\n"
               "PROGRAM command\nBEGIN\n  put \"display 5\"\nEND\n";
        // The test's folder is put in front and the existing path kept behind it, so wkgraph and
        // wkkeys are found and the program's own files still are.
        const std::string path = classes.toStdString() + ";" + mac_value("S_ADO");
        QCOMPARE(mac_store("S_ADO", path.c_str()), 0);
        QFile page(work_file("page.kmcl"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        for (int i = 0; i < 60; ++i)
            page.write(QByteArray("A line of the page ") + QByteArray::number(i) + "\n");
    }
    void keys_data();
    void keys();
    void mainVariablesPaneShowsInProperties();
    void cleanupTestCase()
    {
        // The pictures are taken first, while the windows still exist. Windows that were never
        // opened are null and skipped; the others are told apart by class name, as in
        // window_keys_CDoEditor.png.
        for (QWidget *w : {static_cast<QWidget *>(frame), static_cast<QWidget *>(data_editor()),
                           static_cast<QWidget *>(do_editor()), static_cast<QWidget *>(viewer()),
                           static_cast<QWidget *>(graph_window()), static_cast<QWidget *>(var_manager())})
            if (w)
                qt_keep_picture(w, QStringLiteral("window_keys_%1.png").arg(QString::fromLatin1(w->metaObject()->className())));
        // The rows leave typed text behind, so each document is marked as unmodified before the
        // windows go.
        if (CDoEditor *d = do_editor())
            for (DoEditView *v : d->findChildren<DoEditView *>())
                v->SendScintilla(SB::SCI_SETSAVEPOINT);
        for (GraphFrame *f : GraphFrame::frames())
            delete f;
        // The Viewers the rows opened go too, as the program's exit closes
        // them.
        viewer_close_all_frames();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void WindowKeysXvfbTest::keys_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // The expected words are looked for anywhere in the result, so an entry may stop short: "keys
    // do " accepts whatever file name follows, and a command text without its closing quote
    // accepts more after it. "nothing" is not looked for but handled apart in keys().
    const struct {
        const char *window, *state, *key, *expected;
    } rows[] = {
        // The main window: its menus' keys, pressed where the keyboard is at
        // the prompt; Escape in the locked Properties pane.
        {"main", "", "Ctrl+O", "modal QFileDialog: Open"},
        {"main", "", "Ctrl+S", "modal QFileDialog: Save As"},
        {"main", "", "Ctrl+P", "modal QPrintDialog"},
        {"main", "", "Ctrl+F", "shown findBar"},
        {"main", "", "Ctrl+Q", "modal QMessageBox: Korva"},
        {"main", "properties", "Escape", "focus commandWindow"},
        // The Results: letters go to the Command window, Ctrl+A selects,
        // Ctrl+C copies, Ctrl+V pastes into the Command window, Ctrl+F4
        // closes nothing.
        {"results", "", "D", "command \"d\""},
        {"results", "", "Ctrl+A", "results selected"},
        {"results", "selected", "Ctrl+C", "clipboard text/plain"},
        {"results", "text to paste", "Ctrl+V", "command \"summarize x\""},
        {"results", "", "Ctrl+F4", "nothing"},
        // The Command window.
        {"command", "typed", "Return", "keys display 41<cr>"},
        {"command", "typed", "Escape", "command \"\""},
        {"command", "earlier line", "PgUp", "command \"display 7\""},
        {"command", "earlier line", "Ctrl+R", "command \"display 7\""},
        {"command", "completion", "Tab", "command \"summarize xylophone"},
        // The Data Editor's table (its grid's copy and paste keys have their
        // own tests).
        {"data editor", "", "Ctrl+F", "shown Search"},
        {"data editor", "cell to paste", "Ctrl+Shift+V", "modal CPasteSpecialDlg: Paste Special"},
        {"data editor", "", "F3", "shown Search"},
        {"data editor", "", "Ctrl+A", "grid selection="},
        {"data editor", "", "Ctrl+O", "modal QFileDialog: Open"},
        {"data editor", "", "Ctrl+P", "modal QPrintDialog"},
        {"data editor", "", "Ctrl+S", "modal QFileDialog: Save As"},
        {"data editor", "", "Ctrl+Shift+S", "modal QFileDialog: Save As"},
        // The Viewer.
        {"viewer", "", "Ctrl+N", "window ViewerFrame"},
        {"viewer", "", "Ctrl+F", "shown findBar"},
        {"viewer", "", "Ctrl+O", "modal QDialog: Choose a File to View"},
        // The do-file editor's table.
        {"do-file editor", "", "Ctrl+N", "documents=2"},
        {"do-file editor", "", "Ctrl+O", "modal QFileDialog: Open"},
        {"do-file editor", "", "Ctrl+S", "modal QFileDialog: Save As"},
        {"do-file editor", "", "Ctrl+Shift+S", "modal QFileDialog: Save As"},
        {"do-file editor", "", "Ctrl+P", "modal QPrintDialog"},
        {"do-file editor", "", "Ctrl+F", "window CScintillaFindReplaceDlg"},
        {"do-file editor", "", "Ctrl+H", "window CScintillaFindReplaceDlg"},
        {"do-file editor", "", "Ctrl+G", "window CDoEditorGoToLineDlg"},
        {"do-file editor", "typed", "Ctrl+Z", "text changed"},
        {"do-file editor", "undone", "Ctrl+Y", "text changed"},
        {"do-file editor", "", "Ctrl+L", "selection changed"},
        {"do-file editor", "", "Ctrl+Shift+L", "text changed"},
        {"do-file editor", "", "Ctrl+I", "text changed"},
        {"do-file editor", "selected", "Ctrl+Shift+I", "text changed"},
        {"do-file editor", "", "Ctrl+/", "text changed"},
        {"do-file editor", "selected", "Ctrl+U", "text changed"},
        {"do-file editor", "selected", "Ctrl+Shift+U", "text changed"},
        {"do-file editor", "", "Ctrl+B", "selection changed"},
        {"do-file editor", "", "Ctrl+5", "caret=1:12 selection changed"},
        {"do-file editor", "", "Ctrl+F2", "bookmarks=1"},
        {"do-file editor", "", "Ctrl+Shift+8", "view=1 0"},
        {"do-file editor", "", "Ctrl+Shift+9", "view=0 1"},
        {"do-file editor", "", "Ctrl+Num+", "zoom=1"},
        {"do-file editor", "", "Ctrl+D", "keys do "},
        {"do-file editor", "", "Ctrl+Shift+D", "keys do "},
        {"do-file editor", "", "Ctrl+R", "keys run "},
        {"do-file editor", "", "Ctrl+Alt+D", "keys include "},
        {"do-file editor", "", "Ctrl+Shift+Z", "nothing"},
        // Keys of the table that no part answers: nothing, and no text typed.
        {"do-file editor", "", "Ctrl+K", "nothing"},
        {"do-file editor", "", "Ctrl+Q", "nothing"},
        {"do-file editor", "", "Ctrl+E", "nothing"},
        {"do-file editor", "", "F9", "nothing"},
        {"do-file editor", "", "Ctrl+Shift+G", "nothing"},
        {"do-file editor", "", "Ctrl+Shift+K", "nothing"},
        {"do-file editor", "", "Ctrl+Shift+W", "nothing"},
        {"do-file editor", "", "Ctrl+Shift+2", "nothing"},
        // The graph window, viewing.
        {"graph", "", "Ctrl+O", "modal QFileDialog: Open"},
        {"graph", "", "Ctrl+S", "modal QFileDialog: Save As"},
        {"graph", "", "Ctrl+Shift+S", "modal QFileDialog: Save As"},
        {"graph", "", "Ctrl+P", "modal QPrintDialog"},
        {"graph", "", "Ctrl+C", "clipboard image/png"},
        {"graph", "", "Ctrl+PgDown", "active="},
        {"graph", "", "Ctrl+PgUp", "active="},
        {"graph", "", "Ctrl+Tab", "active="},
        {"graph", "", "Ctrl+F4", "graphs=1"},
        {"graph", "", "Ctrl+W", "graphs=1"},
        // The graph editor.
        {"graph editor", "", "Ctrl+T", "tool=Add Text"},
        {"graph editor", "", "Ctrl+L", "tool=Add Line"},
        {"graph editor", "", "Ctrl+M", "tool=Add Marker"},
        {"graph editor", "", "Ctrl+G", "tool=Grid Edit"},
        {"graph editor", "", "Ctrl+Tab", "nothing"},
        {"graph editor", "", "Ctrl+PgDown", "nothing"},
        // The Variables Manager.
        {"variables manager", "", "Ctrl+A", "selected=2"},
        {"variables manager", "", "Ctrl+C", "clipboard=\"x\""},
        {"variables manager", "", "Ctrl+Shift+C", "clipboard=\"x<tab>"},
        {"variables manager", "", "Ctrl+P", "modal QPrintDialog"},
        // A dialog: Enter presses OK, Escape Cancel, Tab moves on (from the
        // edit to the check box after it, from the page's last control, the
        // check box, to the first button, OK), Shift+Tab back (from the
        // page's first control to the last button, Submit), Ctrl+Tab and
        // Ctrl+PageDown show the next page.
        {"dialog", "", "Return", "dialog=hidden"},
        {"dialog", "", "Escape", "dialog=hidden"},
        {"dialog", "", "Tab", "focus DialogCheckBox"},
        {"dialog", "check box", "Tab", "focus QPushButton"},
        {"dialog", "", "Shift+Tab", "focus QPushButton"},
        {"dialog", "", "Ctrl+Tab", "page=1"},
        {"dialog", "", "Ctrl+PgDown", "page=1"},
    };
    // The state is added to the name in brackets when there is one, as in "dialog: Tab (check
    // box)". It keeps that row apart from "dialog: Tab", so that either can be run by name.
    for (const auto &r : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1: %2%3").arg(QLatin1String(r.window), QLatin1String(r.key),
                                                                 *r.state ? QStringLiteral(" (") + r.state + ")" : QString())))
            << QString::fromLatin1(r.window) << QString::fromLatin1(r.state) << QString::fromLatin1(r.key)
            << QString::fromLatin1(r.expected);
}

void WindowKeysXvfbTest::keys()
{
    QFETCH(QString, window);
    QFETCH(QString, state);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const window_kind &k = kinds().at(window);
    QWidget *target = k.ready(state);
    QVERIFY2(target, qPrintable(window + QStringLiteral(" could not be readied")));
    // Pending idle work is given up to 20 rounds and the queued keys are drained before the first
    // probe. Otherwise something left over from readying the window could be taken for an effect
    // of the key.
    for (int count = 0; count < 20 && app_idle(count); ++count) {
    }
    qt_keys_drained();
    const QKeyCombination combo = key_of(key);
    QVERIFY2(combo.key() != Qt::Key_unknown && combo.key() != 0, qPrintable(key));
    const std::map<QString, QString> before = k.probe();
    // The second function dismisses what comes up, a dialog by rejecting it and another window by
    // closing it, so that a modal one does not hold up the test. The third tells when the expected
    // effect has been seen, in the report or in the probe; "nothing" has no such moment, so it is
    // left empty.
    desktop_effect e = desktop_observe(
        [&] { QTest::keyClick(target, combo.key(), combo.keyboardModifiers()); },
        [](QWidget *w) {
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        },
        expected == QLatin1String("nothing") ? std::function<bool(const desktop_effect &)>()
                                              : [&](const desktop_effect &now) {
                                                    return now.text().contains(expected) ||
                                                           changes(before, k.probe()).contains(expected);
                                                });
    QString got = e.text();
    // The window is probed before the opened windows and menus are closed below, so that the
    // closing is not counted as the key's effect. Both kinds of result go into one string, joined
    // by " | ", which is also what a failure prints.
    const QString changed = changes(before, k.probe());
    if (!changed.isEmpty())
        got += (got.isEmpty() ? QString() : QStringLiteral(" | ")) + changed;
    desktop_close_opened(e);
    ui_close_menus();
    // A view switch flipped back for the rows after.
    if (key == QLatin1String("Ctrl+Shift+8") || key == QLatin1String("Ctrl+Shift+9"))
        QTest::keyClick(target, combo.key(), combo.keyboardModifiers());
    if (expected == QLatin1String("nothing")) {
        // Nothing came up, opened, was typed or changed (the focus may stay
        // where it was).
        QVERIFY2(e.modals.isEmpty() && e.windows.isEmpty() && e.keys.empty() && changed.isEmpty() &&
                     e.command.isEmpty(),
                 qPrintable(QStringLiteral("got: ") + got));
        return;
    }
    QVERIFY2(got.contains(expected), qPrintable(QStringLiteral("got: ") + got));
}

void WindowKeysXvfbTest::mainVariablesPaneShowsInProperties()
{
    // The main window's Variables pane and its Properties pane: a click on
    // a variable's row shows it there, Ctrl+click adds a second one. The
    // graph editor, which disables the other windows, is stopped first.
    if (graph_window())
        QVERIFY(ready_graph(QString()));
    // This comes after the graph editor is stopped, since the main window must be enabled to
    // become active. It leaves x as the only variable; y is added below with a different label,
    // which the last comparisons need.
    QVERIFY(ready_main(QString()));
    qt_run("label variable x \"the x label\"");
    qt_run("generate y = 2");
    qt_run("label variable y \"the y label\"");
    gui_refresh_after_command();
    auto *props = frame->findChild<CDataPropertyPane *>(QStringLiteral("MainPropertyPane"));
    auto *list = frame->findChild<QAbstractItemView *>(QStringLiteral("VariablesReport"));
    QVERIFY(props && list);
    QTRY_VERIFY(list->model()->rowCount() >= 2);
    // All columns are searched, so the place of the name column does not matter. The whole cell
    // must match: "the x label" is not taken for x. An invalid index means the name is not listed.
    auto row = [list](const char *name) {
        for (int r = 0; r < list->model()->rowCount(); ++r)
            for (int c = 0; c < list->model()->columnCount(); ++c)
                if (list->model()->index(r, c).data().toString() == QLatin1String(name))
                    return list->model()->index(r, c);
        return QModelIndex();
    };
    const QModelIndex y = row("y"), x = row("x");
    QVERIFY(x.isValid() && y.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(y).center());
    // The pane may follow the click with a delay, so the name is waited for; once it shows y, the
    // label is read without waiting.
    QTRY_COMPARE(props->DisplayText(PROP_VAR_NAME), QStringLiteral("y"));
    QCOMPARE(props->DisplayText(PROP_VAR_LABEL), QStringLiteral("the y label"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualRect(x).center());
    // The two labels differ, so the pane shows its text for differing values. The name then holds
    // a 2, which comes from neither x nor y but tells how many variables are selected.
    QTRY_COMPARE(props->DisplayText(PROP_VAR_LABEL), QString::fromLatin1(PROP_DIFFERENT));
    QVERIFY(props->DisplayText(PROP_VAR_NAME).contains(QLatin1Char('2')));
    qt_keep_picture(frame, QStringLiteral("window_keys_main_panes.png"));
}

// The class is declared in a source file and not in a header, so the moc output has to be included
// here, after the class, for its slots to be known.
QTEST_MAIN(WindowKeysXvfbTest)
#include "window_keys_xvfb_test.moc"
