// Links and history of the Viewer: the marker part and the Viewer it
// names, the manual links, unknown kinds, the busy rule and the command
// links at the Kavu prompt, the 20 pages of history, help falling back to
// search, Refresh keeping the position, and what a failing link leaves.
#include "kernel/interp/settings/l10n_texts.h"

#include <QtTest>

#include <cstring>

#include "tests/qt/viewer/viewer_fixture.h"

class ViewerLinksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(viewer_test_start()); }
    void init()
    {
        viewer_box_log = {};
        interp.busy = interp.main_busy = 0;
        kavu_drv.mode = 0;
        qt_keys_drained();
        ViewerPrefManager::Instance().WriteIntRaw("NewWindowAsTab", 1);
    }
    void cleanup() { viewer_close_everything(); }

    void theMarkerPartSplitsOff()
    {
        struct {
            const char *text, *link, *marker, *name;
        } cases[] = {
            {"help regress##syntax|v2", "help regress", "syntax", "v2"},
            {"help regress|v2", "help regress|v2", "", ""},   // no "##": no Viewer named
            {"help a##b##m, more", "help a##b", "m", ""},
            {"help a##|_new", "help a", "", "_new"},
            {"help a##m|#2 rest", "help a", "m", "#2"},
        };
        for (const auto &c : cases) {
            const viewer_link_parts p = viewer_link_split(c.text);
            QCOMPARE(p.text, std::string(c.link));
            QCOMPARE(p.marker, std::string(c.marker));
            QCOMPARE(p.name, std::string(c.name));
        }
        // A 300-byte text is cut to 255 bytes, a UTF-8 character kept whole.
        QCOMPARE(viewer_link_split(std::string(300, 'x')).text.size(), size_t(255));
        const std::string utf = std::string(254, 'x') + "\xc3\xa9" + "yy";
        QCOMPARE(viewer_link_split(utf).text, std::string(254, 'x'));
    }

    void aNamedViewerIsMadeAndScrolledToTheMarker()
    {
        viewer_tw *w = textwin_new_viewer();
        QVERIFY(viewer_open_topic(w, "help t1", -1));
        QCOMPARE(w->name, std::string());
        viewer_tw *v2 = nullptr;
        QVERIFY(viewer_open_topic(w, "help regress##syntax|v2", -1));
        viewer_for_each([&](viewer_tw *o) {
            if (o->name == "v2") v2 = o;
        });
        QVERIFY(v2 && v2 != w);
        QCOMPARE(viewer_top_text(v2), std::string("Syntax of regress"));
        QCOMPARE(v2->title, std::string("(v2) help regress"));
        QCOMPARE(v2->command_text, std::string("help regress##syntax"));
        // Top (the page without its marker) and a group line come first.
        QCOMPARE(v2->menus.jumpto.size(), size_t(4));
        QCOMPARE(v2->menus.jumpto[0].label, std::string("Top"));
        QCOMPARE(v2->menus.jumpto[0].command, std::string("help regress"));
        QCOMPARE(v2->menus.jumpto[1].command, std::string("--"));
        QCOMPARE(v2->menus.jumpto[2].label, std::string("Syntax"));
        QCOMPARE(v2->menus.alsosee.size(), size_t(3));
        // The same name again reaches the same Viewer; the first keeps its page.
        QVERIFY(viewer_open_topic(w, "help anova##|v2", -1));
        QCOMPARE(v2->title, std::string("(v2) help anova"));
        QCOMPARE(w->title, std::string("help t1"));
    }

    void newNonewAndNumberedViewers()
    {
        viewer_tw *first = textwin_new_viewer();
        QVERIFY(viewer_open_topic(first, "help t1", -1));
        int count = 0;
        viewer_for_each([&](viewer_tw *) { ++count; });
        QCOMPARE(count, 1);
        // |_new: always a new unnamed Viewer.
        QVERIFY(viewer_open_topic(first, "help t2##|_new", -1));
        viewer_tw *second = nullptr;
        count = 0;
        viewer_for_each([&](viewer_tw *o) {
            ++count;
            if (o != first) second = o;
        });
        QCOMPARE(count, 2);
        QVERIFY(second);
        QCOMPARE(second->name, std::string());
        QCOMPARE(second->number, first->number + 1);
        QCOMPARE(second->title, std::string("help t2"));
        // |#n reaches the unnamed Viewer of that number.
        const std::string to_first = "t3##|#" + std::to_string(first->number);
        QVERIFY(viewer_open_topic(second, to_first.c_str(), 12));
        QCOMPARE(first->title, std::string("help t3"));
        QCOMPARE(second->title, std::string("help t2"));
        // |_nonew: the active Viewer.
        viewer_tw *active = viewer_active_record();
        QVERIFY(active);
        QVERIFY(viewer_open_topic(first, "help t4##|_nonew", -1));
        QCOMPARE(active->title, std::string("help t4"));
    }

    void helpMenuTopicsOpenInANewViewer()
    {
        viewer_write("advice.krhlp", "{kmcl}\nThe advice page.\n");
        viewer_write("resources.krhlp", "{kmcl}\nThe resources page.\n");
        auto viewers = [] {
            std::vector<viewer_tw *> all;
            viewer_for_each([&](viewer_tw *w) { all.push_back(w); });
            return all;
        };
        struct {
            int id;
            const char *title;
        } cases[] = {{119, "help advice"}, {345, "help resources"}, {35599, "help advice"}};
        for (const auto &c : cases) {
            const size_t before = viewers().size();
            QVERIFY(viewer_special_topic(c.id));
            const auto after = viewers();
            QCOMPARE(after.size(), before + 1);
            QCOMPARE(viewer_active_record()->title, std::string(c.title));
        }
        // An id without a topic is not taken; while a link runs a topic is
        // taken and nothing opens.
        const size_t before = viewers().size();
        QVERIFY(!viewer_special_topic(999));
        viewer_links.link_running = true;
        QVERIFY(viewer_special_topic(120));
        viewer_links.link_running = false;
        QCOMPARE(viewers().size(), before);
    }

    void manualsUnknownKindsAndDialogs()
    {
        viewer_tw *w = textwin_new_viewer();
        QVERIFY(viewer_open_topic(w, "help t1", -1));
        struct {
            const char *text;
            int kind;
            const char *box;
        } cases[] = {
            {"x 1", 28, "Invalid manual name."},
            {"whatever", 13, "Unknown link type: 13"},
            {"whatever", 30, "Unknown link type: 30"},
        };
        for (const auto &c : cases) {
            viewer_box_log = {};
            QVERIFY(!viewer_open_topic(w, c.text, c.kind));
            QCOMPARE(viewer_box_log.texts.size(), size_t(1));
            QCOMPARE(viewer_box_log.texts[0], std::string(c.box));
            QCOMPARE(w->title, std::string("help t1"));
            QVERIFY(!viewer_links.link_running);
            QVERIFY(w->refresh_enabled);
        }
        // A dialog option without its parentheses ends the link silently.
        viewer_box_log = {};
        QVERIFY(!viewer_open_topic(w, "regress, message", 25));
        QVERIFY(viewer_box_log.texts.empty());
    }

    void theBusyRuleAndTheKavuPrompt()
    {
        viewer_tw *w = textwin_new_viewer();
        QVERIFY(viewer_open_topic(w, "help t1", -1));
        interp.busy = 1;
        // While a command runs, help and search still work; a view link or
        // a command shows the busy box.
        QVERIFY(viewer_open_topic(w, "help t2", -1));
        QVERIFY(viewer_box_log.texts.empty());
        QVERIFY(!viewer_open_topic(w, "display 1", 21));
        QVERIFY(!viewer_open_topic(w, "notes.txt", 19));
        QCOMPARE(viewer_box_log.texts.size(), size_t(2));
        char busy[512];
        l10n_text("ui_ex", "VIEWER_MSGBOX_KORVA_BUSY_1", busy, sizeof busy);
        QCOMPARE(viewer_box_log.texts[0].substr(0, std::strlen(busy)), std::string(busy));
        QCOMPARE(viewer_box_log.texts[1], viewer_box_log.texts[0]);
        QCOMPARE(qt_keys_drained(), std::string());
        // At the interactive Kavu prompt a command link goes through Kavu.
        kavu_drv.mode = 2;
        QVERIFY(!viewer_open_topic(w, "display 1", 21));
        QCOMPARE(qt_keys_drained(), std::string("kavu korva display 1\r"));
        QVERIFY(!viewer_open_topic(w, "x = 1", 23));
        QCOMPARE(qt_keys_drained(), std::string("x = 1\r"));
        // A statement after a colon reads no further lines: while it runs a
        // command link shows the busy box, as under one typed statement.
        for (const int mode : {3, 1}) {
            viewer_box_log = {};
            kavu_drv.mode = mode;
            QVERIFY(!viewer_open_topic(w, "display 1", 21));
            QCOMPARE(viewer_box_log.texts.size(), size_t(1));
            QCOMPARE(qt_keys_drained(), std::string());
        }
        kavu_drv.mode = 4;
        QVERIFY(!viewer_open_topic(w, "display 1", 21));
        QCOMPARE(qt_keys_drained(), std::string("kavu korva display 1\r"));
        interp.busy = 0;
        kavu_drv.mode = 0;
        QVERIFY(!viewer_open_topic(w, "x = 1", 23));
        QCOMPARE(qt_keys_drained(), std::string("kavu x = 1\r"));
        QVERIFY(!viewer_open_topic(w, "korva summarize", -1));
        QCOMPARE(qt_keys_drained(), std::string("summarize\r"));
    }

    void viewAndHelpCommandsReachTheViewer()
    {
        // As the view command calls it: the command's own line is running
        // (the main loop busy), the kernel's busy flag taken down for it.
        viewer_write("shown.log", "a log line\n");
        interp.main_busy = 1;
        const std::string path = viewer_test_folder() + "/shown.log";
        QVERIFY(viewer_open_topic(path.c_str(), -2));
        viewer_tw *w = viewer_active_record();
        QVERIFY(w);
        QCOMPARE(w->title, "view " + path);
        QVERIFY(viewer_box_log.texts.empty());
        QVERIFY(viewer_open_topic("regress", -1));
        QCOMPARE(w->title, std::string("help regress"));
        interp.main_busy = 0;
    }

    void aCommandHoldingALineEndIsRefused()
    {
        viewer_tw *w = textwin_new_viewer();
        QVERIFY(viewer_open_topic(w, "help t1", -1));
        const std::string ok = gui_msgbox_text("BTN_OK");
        struct {
            int kind;
            const char *text;
        } cases[] = {{21, "display 1\nerase all"}, {21, "display 1\r"}, {22, "display 1\nerase all"},
                     {24, "x = 1\ny = 2"}};
        for (const auto &c : cases) {
            viewer_box_log = {};
            viewer_box_log.click = ok;   // the question of 22 and 24 is confirmed
            QVERIFY(!viewer_open_topic(w, c.text, c.kind));
            QCOMPARE(qt_keys_drained(), std::string());
            QVERIFY(!viewer_box_log.texts.empty());
        }
        // Confirmed without a line end, it is typed; cancelled, nothing.
        viewer_box_log.click = ok;
        QVERIFY(!viewer_open_topic(w, "display 2", 22));
        QCOMPARE(qt_keys_drained(), std::string("display 2\r"));
        viewer_box_log.click = gui_msgbox_text("BTN_CANCEL");
        QVERIFY(!viewer_open_topic(w, "display 3", 22));
        QCOMPARE(qt_keys_drained(), std::string());
    }

    void twentyPagesOfHistory()
    {
        viewer_tw *w = textwin_new_viewer();
        for (int i = 0; i < 21; ++i) {
            const std::string t = "t" + std::to_string(i);
            QVERIFY(viewer_open_topic(w, t.c_str(), 12));
        }
        viewer_history *h = w->history;
        QCOMPARE(h->current, 19);
        QCOMPARE(h->last, 19);
        // The 21st page dropped the second entry; the first stays.
        QCOMPARE(h->entries[0].text, std::string("t0"));
        QCOMPARE(h->entries[1].text, std::string("t2"));
        QCOMPARE(h->entries[19].text, std::string("t20"));
        for (int i = 0; i < 19; ++i) QCOMPARE(viewer_history_back(w), 0);
        QCOMPARE(h->current, 0);
        QCOMPARE(w->title, std::string("help t0"));
        QVERIFY(!w->back_enabled);
        QVERIFY(w->forward_enabled);
        QCOMPARE(viewer_page_lines(w).back(), std::string("Topic t0"));
        // Forward to the last entry disables Forward.
        for (int i = 0; i < 19; ++i) viewer_history_forward(w);
        QCOMPARE(w->title, std::string("help t20"));
        QVERIFY(!w->forward_enabled);
        QVERIFY(w->back_enabled);
    }

    void afterBackANewLinkReplacesForward()
    {
        viewer_tw *w = textwin_new_viewer();
        for (const char *t : {"t1", "t2", "t3"}) QVERIFY(viewer_open_topic(w, t, 12));
        viewer_history_back(w);
        viewer_history_back(w);
        QCOMPARE(w->title, std::string("help t1"));
        // A link that finds nothing leaves the entry Forward shows alone.
        QVERIFY(!viewer_open_topic(w, "zzqq_nothing", 14));
        QCOMPARE(w->history->entries[1].text, std::string("t2"));
        QCOMPARE(int(w->history->entries[1].kind), 12);
        QCOMPARE(w->history->last, 2);
        QCOMPARE(w->title, std::string("help t1"));
        viewer_history_forward(w);
        QCOMPARE(w->title, std::string("help t2"));
        QCOMPARE(viewer_page_lines(w).back(), std::string("Topic t2"));
        viewer_history_back(w);
        // A link that shows a page replaces it, and the rest is cut off.
        QVERIFY(viewer_open_topic(w, "t5", 12));
        QCOMPARE(w->history->current, 1);
        QCOMPARE(w->history->last, 1);
        QVERIFY(!w->forward_enabled);
        QCOMPARE(w->history->entries[2].store, nullptr);
    }

    void helpWithoutAFileSaysSo()
    {
        viewer_tw *w = textwin_new_viewer();
        QVERIFY(viewer_open_topic(w, "help t1", -1));
        // No file holds the topic: its page says so and lists what the
        // local index knows of the words.
        QVERIFY(viewer_open_topic(w, "regression", 12));
        QCOMPARE(int(w->history->entries[w->history->current].kind), 12);
        QCOMPARE(w->title, std::string("help regression"));
        bool said = false, entry = false;
        for (const std::string &l : viewer_page_lines(w)) {
            said = said || l == "help for regression not found";
            entry = entry || l.find("Linear regression") != std::string::npos;
        }
        QVERIFY(said);
        QVERIFY(entry);
        // A search that finds nothing: the box, and the previous page again.
        viewer_box_log = {};
        QVERIFY(!viewer_open_topic(w, "zzqq_nothing", 14));
        QCOMPARE(viewer_box_log.texts.size(), size_t(1));
        QCOMPARE(w->title, std::string("help regression"));
    }

    void refreshKeepsThePosition()
    {
        viewer_tw *w = textwin_new_viewer();
        QVERIFY(viewer_open_topic(w, "help t1", -1));
        QVERIFY(viewer_open_topic(w, "help regress", -1));
        auto *v = static_cast<ViewerView *>(w->view);
        QVERIFY(v);
        v->scroll_to(30);
        const std::string top = viewer_top_text(w);
        QVERIFY(top.find("filler line") == 0);
        QCOMPARE(viewer_refresh(w), 0);
        QCOMPARE(w->history->current, 1);
        QCOMPARE(w->history->last, 1);
        QCOMPARE(w->top_line, 30);
        QCOMPARE(viewer_top_text(w), top);
        QVERIFY(w->back_enabled);
        QVERIFY(!w->reload);
    }
};

QTEST_MAIN(ViewerLinksTest)
#include "viewer_links_test.moc"
