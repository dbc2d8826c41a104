// The text window as an output device: whole and partial lines, the "more"
// pause, the Results stream's width and page length from the window's
// size, the Viewer menus a page fills, cls, and a record the ring cannot
// take.
#include <QApplication>
#include <QtTest>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_terminal.h"
#include "kernel/output/output_state.h"
#include "kernel/output/results_window.h"
#include "kernel/output/text/linelist.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/textwin/textwin_helpers.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/textwin/results_device.h"

// Sends output events to text windows, directly through feed or by way of streams and commands,
// and checks what the window's record then holds: the number of lines, their text, the menus and
// the cell sizes. For the stream and command tests of the Results window, kmcl_terminal_init comes
// first, then results_device_attach, which ties the window to the results stream and fills the
// hooks in results_window; results_device_detach ends that tie. The keyboard ring, ksettings and
// app_link are shared state that the tests about pausing set and put back.
class TextwinDeviceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(qt_kernel_start()); }

    // A partial line counts in total like a whole one, but it stays open: the next partial or
    // whole line takes its place instead of adding to the count.
    void flushThenLineLeavesOneLine()
    {
        for (int kind : {TEXTWIN_RESULTS, TEXTWIN_VIEWER}) {
            TextWindow w(kind);
            const auto recs = tw_records("partial\nwhole\nnext\n");
            w.feed(recs[0].data(), KMCL_EV_PARTIAL);
            QCOMPARE(w.record()->total, 1);
            w.feed(recs[1].data(), KMCL_EV_LINE);   // replaces the partial line
            QCOMPARE(w.record()->total, 1);
            QCOMPARE(tw_line(&w, 1), std::string("whole"));
            // Two flushes in a row leave one line too.
            w.feed(recs[0].data(), KMCL_EV_PARTIAL);
            w.feed(recs[2].data(), KMCL_EV_PARTIAL);
            QCOMPARE(w.record()->total, 2);
            QCOMPARE(tw_line(&w, 2), std::string("next"));
            w.feed(recs[1].data(), KMCL_EV_LINE);
            QCOMPARE(w.record()->total, 2);
            QCOMPARE(tw_line(&w, 2), std::string("whole"));
        }
    }

    void moreAnswersASpaceWithoutWaiting()
    {
        const auto recs = tw_records("--more--\n");
        // A Viewer never pauses.
        TextWindow viewer(TEXTWIN_VIEWER);
        // The window is shown because a hidden one is a reason of its own to answer at once, and
        // would hide the reason tested here.
        viewer.show();
        QCOMPARE(viewer.feed(recs[0].data(), KMCL_EV_MORE), int32_t(' '));
        // Nor does the Results window in batch mode.
        TextWindow results(TEXTWIN_RESULTS);
        results.show();
        ksettings.batch_mode = 1;
        QCOMPARE(results.feed(recs[0].data(), KMCL_EV_MORE), int32_t(' '));
        ksettings.batch_mode = 0;
        // The prompt is a partial line: the next line replaces it.
        const auto next = tw_records("after\n");
        results.feed(next[0].data(), KMCL_EV_LINE);
        QCOMPARE(results.record()->total, 1);
        QCOMPARE(tw_line(&results, 1), std::string("after"));
        // Interactive, a key waiting in the keyboard ring answers at once.
        static char ring[64];
        kbd_ring_attach(ring, sizeof ring);
        kbd_push_char('x');
        // The answer is a space although the waiting key is "x": the key ends the pause but is not
        // what feed returns.
        QCOMPARE(results.feed(recs[0].data(), KMCL_EV_MORE), int32_t(' '));
        kbd_ring_detach(ring);
    }

    // Each reason the Results window's pause has for answering at once, on
    // its own; with none the pause waits for a key.
    void moreAnswersAtOnceForEachReason()
    {
        // The pause looks at the main window's state through app_link, so a plain widget takes
        // that part here. It lives only as long as this function, as does the command edit below.
        QWidget main;
        main.setObjectName(QStringLiteral("mainFrame"));
        app_link.main_frame = &main;
        main.show();
        TextWindow w(TEXTWIN_RESULTS, &main);
        w.show();
        CCmdEdit cmd;
        gui_command_window_attach(&cmd);
        static char ring[64];
        kbd_ring_attach(ring, sizeof ring);
        // A Data Editor window, as the pause looks for it.
        CDataEditor editor(1, 0);

        struct reason {
            // Each entry brings about one state and takes it back. The "none" entry shows that the
            // starting state gives no reason by itself; without it the true results would prove
            // nothing.
            const char *name;
            bool at_once;
            std::function<void()> set, reset;
        };
        const std::vector<reason> reasons = {
            {"none", false, [] {}, [] {}},
            {"starting up", true, [] { ksettings.starting_up = 1; }, [] { ksettings.starting_up = 0; }},
            {"batch", true, [] { ksettings.batch_mode = 1; }, [] { ksettings.batch_mode = 0; }},
            {"hidden", true, [&] { w.hide(); }, [&] { w.show(); }},
            {"main minimised", true, [&] { main.showMinimized(); }, [&] { main.showNormal(); }},
            {"key waiting", true, [] { kbd_push_char('x'); }, [] { kbd_ring.read_pos = kbd_ring.write_pos; }},
            {"command typed", true, [&] { cmd.setText(QStringLiteral("regress y x")); }, [&] { cmd.setText(QString()); }},
            {"command below the first line", false, [&] { cmd.setText(QStringLiteral("\nlater")); },
             [&] { cmd.setText(QString()); }},
            {"data editor active", true,
             [&] {
                 // Activation is up to the window system and comes later than the call, so the
                 // check must wait until the editor really is the active window.
                 editor.show();
                 editor.activateWindow();
                 QVERIFY(QTest::qWaitForWindowActive(&editor));
             },
             [&] { editor.hide(); }},
            {"data editor behind the main window", false,
             [&] {
                 // The editor is visible here but not active: being open is not enough to skip the
                 // pause.
                 editor.show();
                 main.activateWindow();
                 QVERIFY(QTest::qWaitForWindowActive(&main));
             },
             [&] { editor.hide(); }},
        };
        for (const reason &r : reasons) {
            r.set();
            // The question is asked directly and no KMCL_EV_MORE is fed, because in the cases that
            // expect false the window would sit waiting for a key.
            QVERIFY2(w.moreAnswersAtOnce() == r.at_once, r.name);
            r.reset();
        }
        // A Viewer never pauses, whatever the state.
        TextWindow viewer(TEXTWIN_VIEWER, &main);
        viewer.show();
        QVERIFY(viewer.moreAnswersAtOnce());

        // The ring, the command edit and the main frame are unhooked before the function returns,
        // since the globals would otherwise point at objects that no longer exist.
        kbd_ring_detach(ring);
        gui_command_window_attach(nullptr);
        app_link.main_frame = nullptr;
    }

    void resultsWidthAndPageFollowTheWindow()
    {
        QVERIFY(kmcl_terminal_init() == 0);
        TextWindow w(TEXTWIN_RESULTS);
        QVERIFY(results_device_attach(&w));
        w.show();
        const int cw = w.record()->cell_width, ch = w.record()->cell_height;
        // What the window is wider than its text area, which has to be added when a size is worked
        // out from a number of columns.
        const int bar = w.width() - w.textArea().width();
        struct size_case {
            // The stream's width is held within limits while the window's own column count is not:
            // 20 columns give a width of 40, 120 stay 120, and 300 give 252.
            int columns, want_width;
        } cases[] = {{20, 40}, {120, 120}, {300, 252}};
        for (const size_case &c : cases) {
            // Three pixels more than the columns and the bar take are allowed for. The height of
            // 30 cells leads to a page of 28 lines, two fewer than the rows.
            w.resize(3 + c.columns * cw + bar, 30 * ch);
            QCOMPARE(w.record()->columns, c.columns);
            QCOMPARE(out_state.results_stream->line_width, c.want_width);
            QCOMPARE(out_state.linesize, c.want_width);
            QCOMPARE(out_state.results_stream->page_length, 28);
        }
        // A window under three rows still pages by one line.
        w.resize(400, 2 * ch);
        QVERIFY(w.record()->rows >= 1);
        // Two rows less two would make a page of 0 lines; the length is kept at 1 or more.
        QCOMPARE(out_state.results_stream->page_length, 1);
        QCOMPARE(out_state.pagesize, 1);
        // set linegap rebuilds the cells: three pixels more per row from 1 to 4.
        const int cell = w.record()->cell_height;
        QCOMPARE(w.record()->line_gap, 1);
        // The hook is tested before the call because it is set only while a window is attached;
        // after the detach below it is null again.
        QVERIFY(results_window.line_gap);
        results_window.line_gap(4);
        QCOMPARE(w.record()->line_gap, 4);
        QCOMPARE(w.record()->cell_height, cell + 3);
        results_device_detach();
        QVERIFY(results_window.clear == nullptr);
        QVERIFY(results_window.line_gap == nullptr);
    }

    void viewerMenusKeepTopSeparatorAnd28Targets()
    {
        TextWindow w(TEXTWIN_VIEWER);
        for (int k = 1; k <= 29; ++k) {
            // An event for a menu carries two strings, the label and the target, each closed by a
            // zero byte. push_back is used because a zero inside a literal would end the text when
            // it is appended.
            std::string ev = "Target " + std::to_string(k);
            ev.push_back(0);
            ev += "help regress##jump" + std::to_string(k);
            ev.push_back(0);
            w.feed(ev.data(), KMCL_EV_VIEWER_JUMPTO);
        }
        const textwin_menu &m = w.record()->jumpto;
        // The first target also brings "Top" and a separator, so 28 of the 29 targets fit into 30
        // entries and the last is dropped. Target k stands at index k + 1. The target of "Top" is
        // the command in front of "##".
        QCOMPARE(m.count, 30);
        QCOMPARE(QString(m.label[0]), QString("Top"));
        QCOMPARE(QString(m.target[0]), QString("help regress"));
        QCOMPARE(QString(m.label[1]), QString(""));
        QCOMPARE(QString(m.target[1]), QString("--"));
        QCOMPARE(QString(m.label[2]), QString("Target 1"));
        QCOMPARE(QString(m.label[29]), QString("Target 28"));
        // The Results window keeps no menus.
        TextWindow r(TEXTWIN_RESULTS);
        // The array holds "x", a zero, "y" and the zero that closes the literal, which makes a
        // complete label and target.
        const char ev[] = "x\0y";
        r.feed(ev, KMCL_EV_VIEWER_DIALOG);
        QCOMPARE(r.record()->dialogs.count, 0);
    }

    void longLabelsAndTargetsAreCutOnACharacterBoundary()
    {
        TextWindow w(TEXTWIN_VIEWER);
        // 83 ASCII bytes then "é" (2 bytes): 85 bytes, one more than the
        // slot takes; the cut drops the whole "é". The target: 253 bytes
        // and a 3-byte "€".
        std::string label(83, 'a');
        label += "\xC3\xA9";
        std::string target(253, 't');
        target += "\xE2\x82\xAC";
        // With 253 + 3 + 44 bytes the target is well past the 254 that fit. A cut at exactly 254
        // would leave the first byte of the three-byte character, so the text has to end at 253.
        target += std::string(44, 'z');   // 300 bytes in all
        std::string ev = label;
        ev.push_back(0);
        ev += target;
        ev.push_back(0);
        w.feed(ev.data(), KMCL_EV_VIEWER_ALSOSEE);
        const textwin_menu &m = w.record()->alsosee;
        QCOMPARE(m.count, 1);
        QCOMPARE(std::strlen(m.label[0]), size_t(83));
        QCOMPARE(std::strlen(m.target[0]), size_t(253));
        // Exactly fitting texts stay whole.
        TextWindow v(TEXTWIN_VIEWER);
        std::string fit(84, 'b');
        fit.push_back(0);
        fit += std::string(254, 'c');
        fit.push_back(0);
        v.feed(fit.data(), KMCL_EV_VIEWER_DIALOG);
        QCOMPARE(std::strlen(v.record()->dialogs.label[0]), size_t(84));
        QCOMPARE(std::strlen(v.record()->dialogs.target[0]), size_t(254));
    }

    void clsEmptiesTheRingAndTheNextLineIsAtTheTop()
    {
        QVERIFY(kmcl_terminal_init() == 0);
        TextWindow w(TEXTWIN_RESULTS);
        w.resize(600, 200);
        w.show();
        QVERIFY(results_device_attach(&w));
        for (int k = 0; k < 50; ++k) tw_feed(&w, "line " + std::to_string(k) + "\n");
        QCOMPARE(w.record()->total, 50);
        // The 50 lines do not fit into a window 200 pixels high, so the view has scrolled. That
        // makes the check for top row 0 after clearing meaningful.
        QVERIFY(w.record()->top > 0);
        results_window.clear();
        QCOMPARE(tw_line(&w, 1), std::string("<none>"));
        QCOMPARE(tw_line(&w, 50), std::string("<none>"));
        // The new ring numbers from 1 again, and the line is on the top row.
        tw_feed(&w, "fresh\n");
        QCOMPARE(w.record()->total, 1);
        QCOMPARE(w.record()->top, 0);
        QCOMPARE(tw_line(&w, 1), std::string("fresh"));
        results_device_detach();
    }

    void commandsWriteToTheResultsWindowAndClsClearsIt()
    {
        QVERIFY(kmcl_terminal_init() == 0);
        TextWindow w(TEXTWIN_RESULTS);
        w.resize(600, 300);
        w.show();
        QVERIFY(results_device_attach(&w));
        QCOMPARE(cmd_exec_builtin_string("display as error \"oops\""), 0);
        QCOMPARE(cmd_exec_builtin_string("display \"plain\""), 0);
        // The flush hands over what the stream still holds; the total is read only afterwards, so
        // that it covers both lines.
        kmcl_flush(out_state.results_stream);
        // The lines are addressed from the end, as the test requires at least two lines but not
        // exactly two.
        const int32_t n = w.record()->total;
        QVERIFY(n >= 2);
        QCOMPARE(tw_line(&w, n - 1), std::string("oops"));
        QCOMPARE(tw_line(&w, n), std::string("plain"));
        // The error line carries the error style.
        uint16_t style = 0;
        // Looks up the style at byte 0 of the error line. The mask leaves only the class bits, so
        // other style bits do not disturb the comparison.
        xlit_lookup(kmcl_line_runs(textwin_line(w.record(), n - 1)), 0, &style);
        QCOMPARE(style & KMCL_ST_CLASS, 4);
        // cls empties the window and answers 0.
        QCOMPARE(cmd_exec_builtin_string("cls"), 0);
        // The numbering starts again after cls, so n no longer names a line, and the check after
        // the next command asks for the new total.
        QCOMPARE(tw_line(&w, n), std::string("<none>"));
        QCOMPARE(cmd_exec_builtin_string("display \"again\""), 0);
        QCOMPARE(tw_line(&w, w.record()->total), std::string("again"));
        results_device_detach();
    }

    void aRecordTheRingCannotTakeKeepsTheLines()
    {
        TextWindow w(TEXTWIN_RESULTS);
        linelist_free(w.record()->ring);
        w.record()->ring = scrollback_new(1000);
        tw_feed(&w, "one\ntwo\n");
        QCOMPARE(w.record()->total, 2);
        // A record of 1,200 bytes (its size in the first two bytes).
        std::vector<uint8_t> big(1200, 0);
        // The size is stored low byte first: 1200 is 4 * 256 + 176, so the bytes are 176 and 4.
        // The record is larger than the ring made with 1000 and has to be refused whole.
        big[0] = 1200 & 0xFF;
        big[1] = 1200 >> 8;
        w.feed(big.data(), KMCL_EV_LINE);
        QCOMPARE(w.record()->total, 2);
        QCOMPARE(tw_line(&w, 2), std::string("two"));
        // The refusal must use up no line number and leave the ring fit for use: the next line is
        // number 3.
        tw_feed(&w, "three\n");
        QCOMPARE(w.record()->total, 3);
        QCOMPARE(tw_line(&w, 3), std::string("three"));
    }

    void streamOutputLandsInTheWindow()
    {
        TextWindow w(TEXTWIN_VIEWER);
        kmcl_stream *s = kmcl_stream_new(0);
        // One function serves both lines and events. It is given no object of its own, so
        // device_data tells it which window to write to.
        s->line_callback = s->event_callback = TextWindow::device;
        s->device_data = &w;
        s->line_width = 40;
        uint8_t cr = 0;
        const std::string text = "{txt}first{res}second\n{err}third\n";
        kmcl_write_lines(&cr, s, text.data(), (int32_t)text.size());
        // Flushed before the stream is freed, so that nothing held back is lost. The text ends
        // with a newline, and the flush must not add a third, empty line.
        kmcl_flush(s);
        kmcl_stream_free(s);
        QCOMPARE(w.record()->total, 2);
        // A change of style within a line does not split it: both parts form one line, and the
        // directives leave no text behind.
        QCOMPARE(tw_line(&w, 1), std::string("firstsecond"));
        QCOMPARE(tw_line(&w, 2), std::string("third"));
    }
};

QTEST_MAIN(TextwinDeviceTest)
#include "textwin_device_test.moc"
