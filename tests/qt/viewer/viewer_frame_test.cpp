// The Viewer frame: file drops, the command and search fields with the
// search scope, tabs or frames by "NewWindowAsTab" (the cascade), finding
// a document by its title, untitled numbering, the view's keys, and closing
// all Viewers past one that refuses.
#include "kernel/interp/settings/l10n_texts.h"

#include <algorithm>

#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include "tests/qt/viewer/viewer_fixture.h"
#include "kernel/winhost/viewer/viewer_pages.h"
#include "kernel/winhost/viewer/viewer_windows.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_schemes.h"
#include "tests/qt/textwin/textwin_helpers.h"
#include "tests/qt/user_input.h"

namespace {

// A fixed screen of 1600 by 1000 replaces the machine's own, so the frame positions checked below
// do not depend on where the test runs.
const gui_monitor one_screen[] = {{{0, 0, 1600, 1000}, {0, 0, 1600, 1000}}};

// Hidden frames are left out, so a closed frame that still waits for its deferred deletion is not
// counted. The order is that of topLevelWidgets, which is why the tests compare the count, or an
// element only when a single frame is left.
std::vector<ViewerFrame *> all_frames()
{
    std::vector<ViewerFrame *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<ViewerFrame *>(w); f && f->isVisible()) out.push_back(f);
    return out;
}

// Gives the frame the topic landed in, which need not be a new one: while "NewWindowAsTab" is 1 a
// second call returns the first call's frame with one more tab, and with 0 it returns another
// frame. Null when the topic does not open.
ViewerFrame *open_help(const char *topic)
{
    viewer_tw *w = textwin_new_viewer();
    if (!viewer_open_topic(w, topic, 12)) return nullptr;
    return static_cast<ViewerFrame *>(w->frame);
}

// The localized base of an untitled document's title, without its number. The text is copied out
// of buf before the function returns.
QString untitled()
{
    char buf[256];
    return QString::fromUtf8(l10n_text("ui_core", "FN_UNTITLED", buf, sizeof buf));
}

}  // namespace

// Every test runs between init, which sets the box log, the screen, the tab preference and the
// placement to known values, and cleanup, which closes the Viewers. A test may therefore change
// the preference or leave frames open, but state outside these, such as the Insert toggle or the
// main frame pointer, it has to put back itself.
class ViewerFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(viewer_test_start()); }
    void init()
    {
        viewer_box_log = {};
        gui_monitors_override(one_screen, 1);
        ViewerPrefManager &m = ViewerPrefManager::Instance();
        // Tabs are the starting state; tests that need separate frames write 0, and this line
        // undoes that for the next one.
        m.WriteIntRaw("NewWindowAsTab", 1);
        m.placement = gui_placement{};
        // The four numbers are left, top, right and bottom, not a size: 700 - 100 and 620 - 120
        // give the 600 by 500 frame that the cascade test expects at (100, 120).
        m.placement.normal = {100, 120, 700, 620};
    }
    void cleanup()
    {
        // The Viewers go first, while the fixed screen is still in force.
        viewer_close_everything();
        gui_monitors_override(nullptr, 0);
    }

    void dropsOpenTheirFilesInTabs()
    {
        ViewerFrame *f = open_help("t1");
        QVERIFY(f);
        const std::string dir = viewer_test_folder();
        for (const char *n : {"a.log", "b.csv", "c.KMCL"}) viewer_write(n, std::string("text of ") + n + "\n");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir + "/a.log")),
                      QUrl::fromLocalFile(QString::fromStdString(dir + "/b.csv")),
                      QUrl::fromLocalFile(QString::fromStdString(dir + "/c.KMCL"))});
        // The drop goes to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f, &drop);
        // The help tab plus two of the three dropped files: b.csv has no accepted ending and is
        // passed over, so c.KMCL follows a.log directly at index 2.
        QCOMPARE(f->tabs->count(), 3);
        auto *a = qobject_cast<ViewerView *>(f->tabs->widget(1));
        auto *c = qobject_cast<ViewerView *>(f->tabs->widget(2));
        QCOMPARE(a->record->title, "view \"" + dir + "/a.log\"");
        QCOMPARE(c->record->title, "view \"" + dir + "/c.KMCL\"");
        // A dropped name is the file's whatever it holds: blanks, quotes, a
        // comma, a dollar or a backquote do not make it options or words.
        struct {
            const char *name;
        } odd[] = {{"with blank.log"}, {"q\"uote.log"}, {"comma, asis.txt"}, {"dollar $x `y`.do"}};
        for (const auto &k : odd) {
            viewer_write(k.name, std::string("text of ") + k.name + "\n");
            // New tabs go to the end, so the count before the drop is also the index of the tab
            // the drop makes: with 3 tabs open the new one is widget(3).
            const int before = f->tabs->count();
            QVERIFY(ui_drop_files(f, {QString::fromStdString(dir + "/" + k.name)}));
            QCOMPARE(f->tabs->count(), before + 1);
            auto *v = qobject_cast<ViewerView *>(f->tabs->widget(before));
            QVERIFY(v && v->record);
            const std::vector<std::string> lines = viewer_page_lines(v->record);
            // The tab count alone would not show that the right file was read, so the page must
            // hold the line written into this very file.
            QVERIFY2(std::find(lines.begin(), lines.end(), std::string("text of ") + k.name) != lines.end(),
                     k.name);
        }
        // The endings are compared without regard to case, a closing quote allowed.
        struct {
            const char *name;
            bool accepted;
        } cases[] = {{"x.KAVU", true}, {"x.krbcal\"", true}, {"x.ihlp", true}, {"x.csv", false},
                     {"x.do.bak", false}, {"log", false}};
        // Only the last ending counts, so "x.do.bak" is refused, and a bare "log" without a dot is
        // no ending at all.
        for (const auto &k : cases) QCOMPARE(viewer_drop_accepts(k.name), k.accepted);
    }

    void theCommandFieldAndTheSearchScope()
    {
        ViewerFrame *f = open_help("t1");
        QVERIFY(f);
        QCOMPARE(f->command_field->text(), QString("help t1"));
        f->command_field->setText("search regression");
        QTest::keyClick(f->command_field, Qt::Key_Return);
        viewer_tw *w = f->active_record();
        QCOMPARE(w->title, std::string("search regression"));
        QCOMPARE(f->command_field->text(), QString("search regression"));
        // A single word that is no command is taken as a help topic, so the title becomes "help
        // anova".
        f->command_field->setText("anova");
        QTest::keyClick(f->command_field, Qt::Key_Return);
        QCOMPARE(w->title, std::string("help anova"));
        // Each scope with the text its search leaves in the history: the narrower one adds the
        // "local" option, the other sends the words as typed.
        struct {
            int scope;
            const char *sent;
        } cases[] = {{VIEWER_SCOPE_DOCS, "anova, local"}, {VIEWER_SCOPE_ALL, "anova"}};
        for (const auto &c : cases) {
            f->search_scope = c.scope;
            f->search_field->setText("anova");
            QTest::keyClick(f->search_field, Qt::Key_Return);
            // The search just made is the current entry, so the text and the kind are read there.
            // Kind 14 is a search, as the status texts further down also show.
            const viewer_history_entry &e = w->history->entries[w->history->current];
            QCOMPARE(e.text, std::string(c.sent));
            QCOMPARE(int(e.kind), 14);
            QCOMPARE(w->last_search_scope, c.scope);
        }
    }

    void newWindowAsTabOrACascadedFrame()
    {
        ViewerFrame *f = open_help("t1");
        QVERIFY(f);
        QCOMPARE(f->geometry(), QRect(100, 120, 600, 500));
        QVERIFY(open_help("t2") == f);
        QCOMPARE(f->tabs->count(), 2);
        QCOMPARE(all_frames().size(), size_t(1));
        ViewerPrefManager::Instance().WriteIntRaw("NewWindowAsTab", 0);
        ViewerFrame *g = open_help("t3");
        QVERIFY(g && g != f);
        // Each new frame is set 25 pixels right of and below the one before, at the same size: 100
        // + 25 and 120 + 25 here, then 150 and 170 for the next.
        QCOMPARE(g->geometry(), QRect(125, 145, 600, 500));
        ViewerFrame *h = open_help("t4");
        QCOMPARE(h->geometry(), QRect(150, 170, 600, 500));
        // The force-new-tab flag of a link opens a tab all the same.
        viewer_tw *w = textwin_new_viewer();
        // The preference is still 0 here, so without the flag this topic would open a fourth
        // frame; the count below stays at 3.
        w->force_new_tab = 1;
        QVERIFY(viewer_open_topic(w, "t5", 12));
        QCOMPARE(all_frames().size(), size_t(3));
        QCOMPARE(w->frame, static_cast<QWidget *>(viewer_find_frame()));
    }

    void linksOfTheResultsWindow()
    {
        // With no Viewer open a help link opens one; then it shows in it.
        QVERIFY(viewer_results_link(12, "t1", TextWindow::OpenHere));
        QCOMPARE(all_frames().size(), size_t(1));
        ViewerFrame *f = viewer_find_frame();
        QVERIFY(viewer_results_link(12, "t2", TextWindow::OpenHere));
        // OpenHere replaces the page in the current tab, so the count stays at 1 and only the
        // title changes.
        QCOMPARE(f->tabs->count(), 1);
        QCOMPARE(f->active_record()->title, std::string("help t2"));
        QVERIFY(viewer_results_link(12, "t3", TextWindow::OpenNewTab));
        QCOMPARE(f->tabs->count(), 2);
        QVERIFY(viewer_results_link(12, "t4", TextWindow::OpenNewWindow));
        // The link's own choice goes over the preference, which init set to tabs.
        QCOMPARE(all_frames().size(), size_t(2));
        // A command link is typed, whichever window it came from.
        qt_keys_drained();
        // False is the expected answer for a command: no page is shown, and the text waits among
        // the typed keys instead. The keys are drained beforehand so that the next check sees this
        // command alone, ended by a carriage return.
        QVERIFY(!viewer_results_link(21, "display 1", TextWindow::OpenHere));
        QCOMPARE(qt_keys_drained(), std::string("display 1\r"));
    }

    void theContextMenusItems()
    {
        viewer_tw *w = textwin_new_viewer();
        QVERIFY(viewer_open_topic(w, "t1", 12));
        using items = std::vector<std::string>;
        // The items that close every menu checked here; the other cases only put more in front of
        // them.
        const items always = {"EDIT_SELECT_ALL", "", "EDIT_PREFERENCES", "POPUP_FONT", "", "FILE_PRINT"};
        // The two flags say whether the pointer is on a link and whether there is a selection. The
        // record has a single history entry so far, so neither Back nor Forward is offered.
        QCOMPARE(viewer_context_items(w, false, false), always);
        // On a link with a selection: the link's items, the four copies, then the rest.
        items want = {"POPUP_OPEN_LINK_IN_NEW_WIN", "POPUP_OPEN_LINK_IN_NEW_TAB", "",  "EDIT_COPY",
                      "EDIT_COPY_TABLE", "EDIT_COPY_HTML", "EDIT_COPY_PICTURE", ""};
        want.insert(want.end(), always.begin(), always.end());
        QCOMPARE(viewer_context_items(w, true, true), want);
        // A second topic in the same record makes two history entries. After stepping back the
        // first is current and only Forward applies; after stepping forward again only Back does.
        QVERIFY(viewer_open_topic(w, "t2", 12));
        viewer_history_back(w);
        want = {"VIEWER_HISTORY_FORWARD", ""};
        want.insert(want.end(), always.begin(), always.end());
        QCOMPARE(viewer_context_items(w, false, false), want);
        viewer_history_forward(w);
        want = {"VIEWER_HISTORY_BACK", ""};
        want.insert(want.end(), always.begin(), always.end());
        QCOMPARE(viewer_context_items(w, false, false), want);
    }

    void documentsByTitleAndUntitledNumbers()
    {
        ViewerFrame *f = open_help("t1");
        QVERIFY(f);
        auto *v = f->add_tab();
        auto *next = f->add_tab();
        const QString base = untitled();
        QVERIFY(v->doc_title.startsWith(base));
        // The number the first tab gets is read rather than assumed, since earlier untitled
        // documents may have used some up. toInt gives 0 for text that is no number, which the
        // next check catches.
        const int n = v->doc_title.mid(base.size()).toInt();
        QVERIFY(n >= 1);
        QCOMPARE(next->doc_title, base + QString::number(n + 1));
        // The title is set by hand to show that the search ignores case but needs the whole title:
        // "(v3)" finds nothing.
        v->doc_title = "Viewer (v2)";
        QCOMPARE(viewer_find_doc("viewer (V2)"), v);
        QCOMPARE(viewer_find_doc("viewer (v3)"), nullptr);
        QCOMPARE(viewer_find_doc("HELP T1"), qobject_cast<ViewerView *>(f->tabs->widget(0)));
    }

    void theViewsKeys()
    {
        ViewerFrame *f = open_help("t1");
        QVERIFY(f);
        f->resize(700, 400);
        f->show();
        viewer_tw *w = f->active_record();
        // The topic opens in the same record, so "help t1" is history entry 0 and this page entry
        // 1. With well over a hundred lines it is longer than the 400 pixel frame can show, which
        // the scrolling keys need.
        QVERIFY(viewer_open_topic(w, "regress", 12));
        auto *v = static_cast<ViewerView *>(w->view);
        TextWindow *t = v->text;
        QTest::keyClick(t, Qt::Key_End);
        // End puts the last full screen in view, not the last line at the top: 130 lines with 20
        // rows would give a top line of 110. The max covers a page shorter than the view.
        QCOMPARE(w->top_line, std::max(0, w->line_count - t->record()->rows));
        QVERIFY(w->top_line > 0);
        QTest::keyClick(t, Qt::Key_Home);
        QCOMPARE(w->top_line, 0);
        QTest::keyClick(t, Qt::Key_Space);
        QCOMPARE(w->top_line, t->record()->rows);
        // F5 refreshes at the same position.
        QTest::keyClick(t, Qt::Key_F5);
        QCOMPARE(w->top_line, t->record()->rows);
        // A refresh adds no history entry, so the position is still that of the second page.
        QCOMPARE(w->history->current, 1);
        // Backspace steps back; with no history before, it does nothing.
        QTest::keyClick(t, Qt::Key_Backspace);
        QCOMPARE(w->title, std::string("help t1"));
        QTest::keyClick(t, Qt::Key_Backspace);
        QCOMPARE(w->title, std::string("help t1"));
        QCOMPARE(w->history->current, 0);
        // At entry 0 there is nothing to go back to, while the page left by Backspace is still
        // ahead.
        QVERIFY(!f->back->isEnabled());
        QVERIFY(f->forward->isEnabled());
    }

    void theFindBarFollowsFromTabToTab()
    {
        ViewerFrame *f = open_help("t1");
        QVERIFY(f);
        QVERIFY(open_help("t2") == f);
        // The first tab is brought to the front because the Find button works on the active view.
        f->tabs->setCurrentIndex(0);
        auto *first = qobject_cast<ViewerView *>(f->tabs->widget(0));
        auto *second = qobject_cast<ViewerView *>(f->tabs->widget(1));
        f->resize(1000, 700);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QVERIFY(ui_click_button_of(f->find));
        QVERIFY(first->text->record()->find_visible);
        first->text->setFindState("Topic", true);
        // Nothing is shared while the other tab is hidden; the find state is handed over when the
        // current tab changes.
        QVERIFY(!second->text->record()->find_visible);
        f->tabs->setCurrentIndex(1);
        QVERIFY(second->text->record()->find_visible);
        QCOMPARE(QString::fromUtf8(second->text->record()->find_text), QString("Topic"));
        // A closed bar is handed over as well, so the first tab loses the bar it had open.
        second->text->showFind(false);
        f->tabs->setCurrentIndex(0);
        QVERIFY(!first->text->record()->find_visible);
    }

    void aHelpPageIsMadeAgainForANewWidth()
    {
        ViewerFrame *f = open_help("regress");
        QVERIFY(f);
        f->resize(700, 400);
        f->show();
        viewer_tw *w = f->active_record();
        // The page is laid out again some time after the resize, so the widths are waited for; the
        // value taken next must be the settled one.
        QTRY_COMPARE(w->page->columns, static_cast<ViewerView *>(w->view)->text->record()->columns);
        const int before = w->page->columns;
        f->resize(1100, 400);
        QTRY_VERIFY(w->page->columns > before);
        QCOMPARE(w->page->columns, static_cast<ViewerView *>(w->view)->text->record()->columns);
        // The history stays where it was.
        QCOMPARE(w->history->current, 0);
        // Making the page again replaces it in place: a new entry would have moved both numbers to
        // 1.
        QCOMPARE(w->history->last, 0);
        // The width is also kept as a preference; the fallback of 0 makes a missing value fail the
        // comparison.
        QCOMPARE(ViewerPrefManager::Instance().GetIntRaw("linewidth", 0), w->line_width);
    }

    void aPageIsOneColumnNarrowerThanItsViewer()
    {
        // A page is laid out one column narrower than the Viewer shows: the
        // rule under a search page's header is that wide, for every window
        // width, the narrow and wide limits included.
        ViewerFrame *f = open_help("t1");
        QVERIFY(f);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        viewer_tw *w = f->active_record();
        // The record is read through this pointer again after each resize, so columns is the
        // current width and not a copy.
        const textwin *t = static_cast<ViewerView *>(w->view)->text->record();
        for (int width : {700, 1100, 250}) {
            f->resize(width, 400);
            QTRY_COMPARE(w->line_width, t->columns);
            f->command_field->setText("search regression");
            QTest::keyClick(f->command_field, Qt::Key_Return);
            QTRY_COMPARE(QString::fromStdString(w->title), QString("search regression"));
            const std::vector<std::string> lines = viewer_page_lines(w);
            QVERIFY(!lines.empty());
            // The limits hold after the one column is taken off: 80 columns give 79, 30 give 40
            // and 300 give 255.
            const int expected = std::clamp(t->columns - 1, 40, 255);
            QCOMPARE(static_cast<int>(lines[0].size()), expected);
            // Going back to the help page changes the title, so the next turn's wait for "search
            // regression" cannot be met by the page of the turn before.
            f->command_field->setText("help t1");
            QTest::keyClick(f->command_field, Qt::Key_Return);
            QTRY_COMPARE(QString::fromStdString(w->title), QString("help t1"));
        }
    }

    // The status bar: the message pane, then CAP, NUM and OVR; OVR follows
    // the Insert key's toggle in every frame.
    void theStatusBarsIndicators()
    {
        ViewerFrame *f = open_help("t1");
        QVERIFY(f);
        ViewerPrefManager::Instance().WriteIntRaw("NewWindowAsTab", 0);
        viewer_tw *w2 = textwin_new_viewer();
        // The flag asks for a window of its own, giving a second frame on which to see the Insert
        // toggle arrive.
        w2->force_new_window = 1;
        QVERIFY(viewer_open_topic(w2, "t2", 12));
        auto *g = static_cast<ViewerFrame *>(w2->frame);
        QVERIFY(g && g != f);
        QList<QLabel *> panes = f->statusBar()->findChildren<QLabel *>(QRegularExpression("^indicator"));
        // findChildren gives no left-to-right order, so the panes are sorted by position before
        // their texts are compared.
        std::sort(panes.begin(), panes.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QStringList texts;
        for (QLabel *l : panes) texts << l->text();
        QCOMPARE(texts, QStringList({"CAP", "NUM", "OVR"}));
        // The toggle's state is not reset between tests, so the expected values are relative to
        // it, and the second key press puts it back. The key goes to the first frame only, yet
        // both must follow.
        const bool before = viewer_insert_toggled();
        for (bool expect : {!before, before}) {
            QTest::keyClick(f, Qt::Key_Insert);
            QCOMPARE(f->ovr_pane->isEnabled(), expect);
            QCOMPARE(g->ovr_pane->isEnabled(), expect);
        }
        QVERIFY(!f->caps_pane->isEnabled() && !f->num_pane->isEnabled());
    }

    // A link's status text is its command, by the link's kind: from the
    // pointer over a link on a page, and for each kind as the table gives.
    void aLinksStatusTextByItsKind()
    {
        viewer_write("linked.krhlp", "{kmcl}\n{help anova:The anova page}\n");
        ViewerFrame *f = open_help("linked");
        QVERIFY(f);
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        TextWindow *t = f->active_view()->text;
        // The record's margins and cell sizes turn a row and column into a point. One and a half
        // cell heights below the top margin is the middle of the second row, and three cells plus
        // a pixel lies in the fourth column, inside the link's 14 characters.
        const textwin *r = t->record();
        // The page's second line is the link.
        const QPoint on_link(r->left_margin + 3 * r->cell_width + 1, r->top_margin + r->cell_height * 3 / 2);
        QCOMPARE(tw_line(t, 2), std::string("The anova page"));
        QTest::mouseMove(t, on_link);
        QTRY_COMPARE(f->statusBar()->currentMessage(), QString("help anova"));
        // Column 60 of the sixth row is clear of the link, so the text has to go away.
        QTest::mouseMove(t, QPoint(r->left_margin + 60 * r->cell_width, r->top_margin + 5 * r->cell_height));
        QTRY_COMPARE(f->statusBar()->currentMessage(), QString());

        viewer_tw *w = f->active_record();
        // Kinds 12, 19 and 14 put their command word in front of the text, 23 shows the text as it
        // is, 8 shows a fixed phrase whatever the text, and -1 clears the bar. The clearing case
        // comes last, which leaves the bar empty for the check after the loop.
        struct {
            int kind;
            const char *text, *shown;
        } cases[] = {{12, "regress", "help regress"}, {19, "a.log", "view a.log"}, {14, "ols", "search ols"},
                     {23, "display 1", "display 1"},  {8, "", "clear --more-- condition"}, {-1, "x", ""}};
        for (const auto &c : cases) {
            viewer_history_command(w, c.text, c.kind, 0);
            QCOMPARE(f->statusBar()->currentMessage(), QString(c.shown));
        }
        // Panes 1 and 2 are not the Viewer's; its pane 0 keeps its text.
        viewer_history_command(w, "log on (text)", -1, 1);
        QCOMPARE(f->statusBar()->currentMessage(), QString());
        // The Results window's link texts show in the main window's status
        // bar, over its own text, which comes back once the link is left.
        QMainWindow main;
        // QMainWindow makes its status bar on the first call, so this gives the stand-alone window
        // one before any link text is sent.
        main.statusBar();
        // The pointer is shared by the whole program while the window here is a local one, so the
        // old value is kept and put back at the end; later tests would otherwise reach a destroyed
        // window.
        void *const kept = app_link.main_frame;
        app_link.main_frame = &main;
        // With no Viewer record the text goes to the main window's status bar.
        viewer_history_command(nullptr, "regress", 12, 0);
        QCOMPARE(main.statusBar()->currentMessage(), QString("help regress"));
        viewer_history_command(nullptr, "x", -1, 0);
        QCOMPARE(main.statusBar()->currentMessage(), QString());
        app_link.main_frame = kept;
    }

    // The template's colours and line gap reach the open Viewers, which
    // measure their rows again; resetting the window preferences takes the
    // template and the Viewers back to scheme 0 and line gap 0 (1 for the
    // Results).
    void theTemplateGoesToOpenViewersAndResetsToScheme0()
    {
        ViewerFrame *f = open_help("t1");
        QVERIFY(f);
        TextWindow *t = f->active_view()->text;
        textwin *tpl = viewer_template_text();
        // A row's height includes the line gap, so the gap is taken off to get the bare cell: a
        // height of 18 with a gap of 2 gives 16, and a gap of 4 must then give 20.
        const int cell = t->record()->cell_height - t->record()->line_gap;
        tpl->scheme = 2;   // "Classic": a black background
        tpl->line_gap = 4;
        // The pens and brushes follow from the scheme, so they are made again after the scheme
        // changes and before the template is applied to the open Viewers.
        textwin_make_brushes(tpl);
        viewer_for_each(viewer_apply_template);
        QCOMPARE(t->record()->scheme, 2);
        QCOMPARE(t->record()->line_gap, 4);
        QCOMPARE(t->record()->cell_height, cell + 4);
        QCOMPARE(t->record()->pens[0].color, textwin_rgb(0, 0, 0));
        QCOMPARE(tpl->scheme, 2);

        viewer_reset_all_schemes();
        // Template and open Viewer must both be back, so one loop checks them; the casts give the
        // two pointers the single type a braced list needs.
        for (const textwin *r : {static_cast<const textwin *>(tpl), static_cast<const textwin *>(t->record())}) {
            QCOMPARE(r->scheme, 0);
            QCOMPARE(r->line_gap, 0);
            QCOMPARE(r->pens[0].color, textwin_rgb(255, 255, 255));
        }
        QCOMPARE(t->record()->cell_height, cell);
        // This window belongs to no Viewer frame, so the reset of all schemes does not stand in
        // for it and its record is passed directly. Its kind decides the gap it returns to, 1
        // instead of 0.
        TextWindow results(TEXTWIN_RESULTS);
        results.record()->scheme = 3;
        results.record()->line_gap = 5;
        viewer_reset_scheme(results.record());
        QCOMPARE(results.record()->scheme, 0);
        QCOMPARE(results.record()->line_gap, 1);
    }

    void closingAllSkipsAFrameThatRefuses()
    {
        // Separate frames are needed here, since closing works frame by frame.
        ViewerPrefManager::Instance().WriteIntRaw("NewWindowAsTab", 0);
        ViewerFrame *f = open_help("t1");
        ViewerFrame *g = open_help("t2");
        ViewerFrame *h = open_help("t3");
        QVERIFY(f && g && h);
        // A frame whose page is being reloaded refuses to close.
        g->active_record()->reload = 1;
        viewer_close_all();
        // Deferred deletions are not run by plain event processing outside an event loop, so they
        // are sent explicitly before the frames are looked at.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const std::vector<ViewerFrame *> left = all_frames();
        QCOMPARE(left.size(), size_t(1));
        QCOMPARE(left[0], g);
        // The flag has to be cleared before the second round, or the frame would refuse again and
        // stay open.
        g->active_record()->reload = 0;
        viewer_close_all();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(all_frames().empty());
        // Closing saved the placement.
        QByteArray saved;
        QVERIFY(ViewerPrefManager::Instance().GetBinary("WinPlacement", &saved));
        // The placement is stored as a block of fixed size, so a partly written one would show in
        // the length.
        QCOMPARE(saved.size(), GUI_PLACEMENT_BYTES);
    }
};

QTEST_MAIN(ViewerFrameTest)
#include "viewer_frame_test.moc"
