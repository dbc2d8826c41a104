// The graph window among the desktop's other windows, on a real X server
// with the program set up as korva-gui sets itself up: the graph editor
// started and stopped from the window's File menu leaves an open do-file
// editor as it was (its syntax colours, colours of text typed afterwards,
// its selection and its scroll position), and leaves the Results and a
// Viewer as they were (their selections, the lines they show, which of
// their controls are enabled), the Viewer usable meanwhile; Ctrl+W closes the active graph
// as File > Close does, and the graph left shows as a tab filling the
// window. Pictures of both windows are kept.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabBar>

#include <cstdio>
#include <fstream>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/interp/core/files/temp_names.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_view.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_record.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_view.h"

namespace {

using SB = QsciScintillaBase;

QString work_file(const char *name)
{
    return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + QLatin1Char('/') + QLatin1String(name);
}

// What a do-file editor shows of its text: each style's colour at a
// position of the text.
struct colours {
    long keyword = -1, function = -1;
};
colours colours_at(DoEditView *v, long keyword_pos, long function_pos)
{
    colours c;
    c.keyword = v->Send(SB::SCI_STYLEGETFORE, (unsigned long)v->Send(SB::SCI_GETSTYLEAT, (unsigned long)keyword_pos));
    c.function = v->Send(SB::SCI_STYLEGETFORE, (unsigned long)v->Send(SB::SCI_GETSTYLEAT, (unsigned long)function_pos));
    return c;
}

// The colour of a style as the default text has it (what "black" means
// here: the text's plain colour).
long plain_colour(DoEditView *v) { return v->Send(SB::SCI_STYLEGETFORE, SB::STYLE_DEFAULT); }

GraphFrame *graph_window() { return desktop_shown<GraphFrame>(); }

// What a text window shows: the first line shown and the selection.
struct text_state {
    int32_t top = -1, anchor_line = -1, anchor_col = -1, current_line = -1, current_col = -1;
    bool shown = false;
    bool operator==(const text_state &) const = default;
};
text_state text_state_of(TextWindow *t)
{
    const textwin *r = t->record();
    return {r->top, r->anchor_line, r->anchor_col, r->current_line, r->current_col, r->sel_shown != 0};
}
QString describe(const text_state &s)
{
    return QStringLiteral("top %1 selection %2:%3-%4:%5 shown %6")
        .arg(s.top).arg(s.anchor_line).arg(s.anchor_col).arg(s.current_line).arg(s.current_col).arg(s.shown);
}

// Scrolls a text window with a key, then drags across two of its rows
// with the mouse, as a user selects lines.
void scroll_and_select(TextWindow *t, Qt::Key key, int presses)
{
    QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(t, key);
    const textwin *r = t->record();
    const QPoint from(r->left_margin + 2, r->top_margin + r->cell_height + r->cell_height / 2);
    const QPoint to(r->left_margin + 6 * r->cell_width, r->top_margin + 3 * r->cell_height + r->cell_height / 2);
    QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(t, (from + to) / 2);
    QTest::mouseMove(t, to);
    QTest::mouseRelease(t, Qt::LeftButton, Qt::NoModifier, to);
}

// Which of a window's controls and commands are enabled, each by its
// place among the window's children.
QStringList enabled_states(QWidget *w)
{
    QStringList out;
    int i = 0;
    for (QWidget *c : w->findChildren<QWidget *>())
        if (!c->isWindow())
            out << QStringLiteral("%1 %2 %3").arg(i++).arg(QLatin1String(c->metaObject()->className())).arg(c->isEnabled());
    for (QAction *a : w->findChildren<QAction *>())
        out << QStringLiteral("%1 action %2 %3").arg(i++).arg(ui_caption(a)).arg(a->isEnabled());
    return out;
}
}  // namespace

class GraphWindowModesXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(desktop_start_shown(false));
        // The graph class: the editor's requests answered with nothing;
        // looked for on the ado-path first.
        QVERIFY(graph_classes_first(
            "gwmclasses",
            {{"gwmgraph.class",
              "class gwmgraph {\n  double dirty = 0\n  string _dialog = \"twoway\"\n  array recorder = {}\n}\n"
              "program OpenEditor\nend\n"
              "program BrowserOpen\nend\n"}}));
    }
    void editorLeavesTheDoFileEditorAsItWas();
    void modalSheetLeavesTheDoFileEditorAsItWas();
    void editorLeavesTheResultsAndViewerAsTheyWere();
    void ctrlWClosesTheActiveGraph();
    void cleanupTestCase() { graph_close_windows(); }
};

void GraphWindowModesXvfbTest::editorLeavesTheDoFileEditorAsItWas()
{
    // A do-file whose words are coloured, opened in the do-file editor,
    // with more lines than the window shows.
    const QString path = work_file("lex.do");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("generate z = abs(x) + max(x,1)\n");
        for (int i = 0; i < 80; ++i)
            f.write(QByteArray("display ") + QByteArray::number(i) + "\n");
    }
    QCOMPARE(qt_run(("doedit \"" + path.toStdString() + "\"").c_str()), 0);
    QTRY_VERIFY(desktop_shown<CDoEditor>());
    CDoEditor *ed = desktop_shown<CDoEditor>();
    QTRY_VERIFY(ed->ActiveView());
    DoEditView *v = ed->ActiveView();
    QVERIFY(QTest::qWaitForWindowExposed(ed));
    const long fn = 13;   // "abs"
    const colours before = colours_at(v, 0, fn);
    QVERIFY2(before.keyword != plain_colour(v) && before.function != plain_colour(v),
             "the keyword and the function are coloured");
    // A selection and a scroll position, as the user left them.
    v->Send(SB::SCI_SETSEL, 13, 16);
    v->Send(SB::SCI_SETFIRSTVISIBLELINE, 20);
    QTRY_COMPARE(v->Send(SB::SCI_GETFIRSTVISIBLELINE), 20L);

    // A graph the editor can edit; File > Start Graph Editor, then File >
    // Stop Graph Editor, with the mouse.
    QVERIFY(graph_draw_object("gwm", "gwmgraph"));
    QTRY_VERIFY(graph_window());
    GraphFrame *g = graph_window();
    QVERIFY(QTest::qWaitForWindowExposed(g));
    g->activateWindow();
    QTRY_VERIFY(g->isActiveWindow());
    QVERIFY(graph_choose_item(g, QStringLiteral("File"), QStringLiteral("Start Graph Editor")));
    QTRY_COMPARE(g->m_bEditing, 1);
    qt_keys_drained();
    QVERIFY(graph_choose_item(g, QStringLiteral("File"), QStringLiteral("St")));
    QTRY_COMPARE(g->m_bEditing, 0);
    qt_keys_drained();

    // The do-file editor as it was: enabled, coloured, same selection and
    // first line shown.
    QTRY_VERIFY(ed->isEnabled());
    const colours after = colours_at(v, 0, fn);
    QCOMPARE(after.keyword, before.keyword);
    QCOMPARE(after.function, before.function);
    QCOMPARE(v->Send(SB::SCI_GETSELECTIONSTART), 13L);
    QCOMPARE(v->Send(SB::SCI_GETSELECTIONEND), 16L);
    QCOMPARE(v->Send(SB::SCI_GETFIRSTVISIBLELINE), 20L);
    // Text typed afterwards is coloured too.
    ed->activateWindow();
    QTRY_VERIFY(ed->isActiveWindow());
    v->Send(SB::SCI_SETFIRSTVISIBLELINE, 0);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(v->viewport()->width() - 5, 3));
    QTest::keyClick(v, Qt::Key_End);
    QTest::keyClick(v, Qt::Key_Return);
    QTest::keyClicks(v, QStringLiteral("replace z = abs(z)"));
    const long line_start = v->Send(SB::SCI_POSITIONFROMLINE, 1);
    QTRY_VERIFY(v->Send(SB::SCI_GETENDSTYLED) > line_start + 16);
    const colours typed = colours_at(v, line_start, line_start + 12);
    QCOMPARE(typed.keyword, before.keyword);
    QCOMPARE(typed.function, before.function);
    qt_keep_picture(v, QStringLiteral("graph_modes_doedit.png"));
    // Closed without keeping the change.
    v->Send(SB::SCI_SETSAVEPOINT);
    ed->close();
}

void GraphWindowModesXvfbTest::modalSheetLeavesTheDoFileEditorAsItWas()
{
    // The same do-file in the editor; the main window's General Preferences
    // (a modal sheet, which disables the other windows while it is up)
    // opened from its menu and cancelled.
    const QString path = work_file("lex2.do");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("generate z = abs(x) + max(x,1)\n");
    }
    QCOMPARE(qt_run(("doedit \"" + path.toStdString() + "\"").c_str()), 0);
    QTRY_VERIFY(desktop_shown<CDoEditor>() && desktop_shown<CDoEditor>()->ActiveView());
    CDoEditor *ed = desktop_shown<CDoEditor>();
    DoEditView *v = ed->ActiveView();
    QVERIFY(QTest::qWaitForWindowExposed(ed));
    QTRY_VERIFY(v->Send(SB::SCI_GETENDSTYLED) > 16);
    const colours before = colours_at(v, 0, 13);
    QVERIFY(before.keyword != plain_colour(v) && before.function != plain_colour(v));
    CMainFrame *main = qobject_cast<CMainFrame *>(gui_main_frame());
    QVERIFY(main);
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    bool disabled_meanwhile = false;
    const desktop_effect e = desktop_observe(
        [&] { QVERIFY(ui_click_menu_path(main->menuBar(), {"Edit", "Preferences", "General Preferences..."})); },
        [&](QWidget *w) {
            disabled_meanwhile = !ed->isEnabled();
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
        });
    QVERIFY2(e.text().contains(QLatin1String("modal GuiGeneralPrefsDialog")), qPrintable(e.text()));
    QVERIFY(disabled_meanwhile);
    QTRY_VERIFY(ed->isEnabled());
    const colours after = colours_at(v, 0, 13);
    QCOMPARE(after.keyword, before.keyword);
    QCOMPARE(after.function, before.function);
    qt_keep_picture(v, QStringLiteral("graph_modes_doedit_after_sheet.png"));
    ed->close();
}

void GraphWindowModesXvfbTest::editorLeavesTheResultsAndViewerAsTheyWere()
{
    // The Results with more lines than it shows, and a Viewer with a long
    // page.
    for (int i = 0; i < 300; ++i)
        QCOMPARE(qt_run("display " + std::to_string(i)), 0);
    const QString page = work_file("long_page.kmcl");
    {
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{kmcl}\n");
        for (int i = 0; i < 200; ++i)
            f.write(QByteArray("page line ") + QByteArray::number(i) + "\n");
    }
    QCOMPARE(qt_run(("view \"" + page.toStdString() + "\"").c_str()), 0);
    QTRY_VERIFY(desktop_shown<ViewerFrame>() && desktop_shown<ViewerFrame>()->active_view());
    ViewerFrame *viewer = desktop_shown<ViewerFrame>();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QVERIFY(graph_draw_object("gwv", "gwmgraph"));
    QTRY_VERIFY(graph_window());
    GraphFrame *g = graph_window();
    QVERIFY(QTest::qWaitForWindowExposed(g));
    qt_keys_drained();

    // Each scrolled and a few lines selected with the mouse.
    CMainFrame *main = qobject_cast<CMainFrame *>(gui_main_frame());
    QVERIFY(main);
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    TextWindow *results = results_text_window();
    QVERIFY(results);
    scroll_and_select(results, Qt::Key_PageUp, 3);
    const text_state results_before = text_state_of(results);
    QVERIFY2(results_before.shown && results_before.top > 0 && results_before.anchor_line != results_before.current_line,
             qPrintable(describe(results_before)));
    viewer->activateWindow();
    QTRY_VERIFY(viewer->isActiveWindow());
    TextWindow *page_text = viewer->active_view()->text;
    scroll_and_select(page_text, Qt::Key_PageDown, 2);
    const text_state viewer_before = text_state_of(page_text);
    QVERIFY2(viewer_before.shown && viewer_before.top > 0, qPrintable(describe(viewer_before)));
    const QStringList main_enabled = enabled_states(main), viewer_enabled = enabled_states(viewer);

    // File > Start Graph Editor: the other windows are out of reach while
    // the graph is edited, except the Viewers.
    g->activateWindow();
    QTRY_VERIFY(g->isActiveWindow());
    QVERIFY(graph_choose_item(g, QStringLiteral("File"), QStringLiteral("Start Graph Editor")));
    QTRY_COMPARE(g->m_bEditing, 1);
    QVERIFY(!results->isEnabled());
    QVERIFY2(viewer->isEnabled() && page_text->isEnabled(), "the Viewer is usable while a graph is edited");
    qt_keep_picture(viewer, QStringLiteral("graph_modes_viewer_editing.png"));
    QVERIFY(graph_choose_item(g, QStringLiteral("File"), QStringLiteral("St")));
    QTRY_COMPARE(g->m_bEditing, 0);
    qt_keys_drained();

    // Both as they were.
    QTRY_VERIFY(results->isEnabled());
    QCOMPARE(describe(text_state_of(results)), describe(results_before));
    QCOMPARE(describe(text_state_of(page_text)), describe(viewer_before));
    QCOMPARE(enabled_states(main), main_enabled);
    QCOMPARE(enabled_states(viewer), viewer_enabled);
    qt_keep_picture(main, QStringLiteral("graph_modes_results.png"));
    qt_keep_picture(viewer, QStringLiteral("graph_modes_viewer.png"));
    viewer->close();
    graph_close_windows();
}

void GraphWindowModesXvfbTest::ctrlWClosesTheActiveGraph()
{
    // Two graphs as tabs of the graph window.
    graph_close_windows();
    QVERIFY(graph_draw_object("one", "gwmgraph"));
    QVERIFY(graph_draw_object("two", "gwmgraph"));
    QTRY_VERIFY(graph_window());
    GraphFrame *g = graph_window();
    QTRY_COMPARE(g->graphArea()->subWindowList().size(), 2);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    g->activateWindow();
    QTRY_VERIFY(g->isActiveWindow());
    // Ctrl+W in the graph a user looks at.
    GraphView *view = g->GetActiveGraphView();
    QVERIFY(view);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->rect().center());
    QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier);
    QTRY_COMPARE(g->graphArea()->subWindowList().size(), 1);
    // The graph left fills the window as its tab.
    QMdiSubWindow *left = g->graphArea()->subWindowList().front();
    QTRY_VERIFY(left->isMaximized());
    QTRY_VERIFY(left->height() > g->graphArea()->viewport()->height() / 2);
    QCOMPARE(g->graphArea()->viewMode(), QMdiArea::TabbedView);
    QTabBar *tabs = g->graphArea()->findChild<QTabBar *>();
    QVERIFY(tabs && tabs->isVisible());
    QCOMPARE(tabs->count(), 1);
    qt_keep_picture(g, QStringLiteral("graph_modes_ctrl_w.png"));
    // File > Close, the same command, closes the last one.
    QVERIFY(graph_choose_item(g, QStringLiteral("File"), QStringLiteral("Close")));
    QTRY_COMPARE(g->graphArea()->subWindowList().size(), 0);
}

QTEST_MAIN(GraphWindowModesXvfbTest)
#include "graph_window_modes_xvfb_test.moc"
