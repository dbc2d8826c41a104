// The interface's services for the kernel: lines handed to the kernel with
// and without the hidden marker, the refresh of the views in the order the
// comparison asks, the main window's title, status text and busy
// indicator, the saved layouts the layout menu lists, and the small window
// routines (moving, wheel scrolling, the virtual screen).
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>

#include <string>
#include <vector>

#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/gui_refresh.h"
#include "kernel/winhost/window/gui_status.h"
#include "platform/settings_store.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_services.h"
#include "ui/services/window_layouts.h"
#include "tests/qt/qt_test_util.h"

namespace {

// The stubs below append to this log in the order they are called, so comparing it checks both
// which views ran and their sequence. It is global and must be cleared before each refresh under
// test.
std::vector<std::string> calls;
void reread() { calls.push_back("reread"); }
void pane(bool rebuild) { calls.push_back(rebuild ? "pane:rebuild" : "pane:refresh"); }
void dialogs() { calls.push_back("dialogs"); }
// Both flags are spelled out, with a dash for false, so a call with (true, false) logs "editor:S-"
// and swapped arguments would show.
void editor(bool s, bool v) { calls.push_back(std::string("editor:") + (s ? "S" : "-") + (v ? "V" : "-")); }
void properties() { calls.push_back("properties"); }
void manager() { calls.push_back("manager"); }
void labels() { calls.push_back("labels"); }
void notes() { calls.push_back("notes"); }

}  // namespace

// Qt Test runs the slots in the order they are declared, in one process, so app_link and the view
// table carry over from one to the next. A slot that points app_link.main_frame at a window on its
// own stack sets it back to null at the end; titleStatusAndBusy starts by relying on that null.
class ServicesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kbd_ring_setup(4096) == 0);
        gui_services_install();
        // Filled in after the install call, so that the recording stubs are what a refresh finds
        // in the table.
        gui_refresh_views = {reread, pane, dialogs, editor, properties, manager, labels, notes};
    }

    void submittedLines()
    {
        gui_submit_command("describe", false);
        // The marker byte 0xff leads the line when the second argument is false. The literal is
        // split because a hex escape takes every hex digit that follows, and "de" would be read as
        // part of it. Latin-1 is used because 0xff is not valid UTF-8.
        QCOMPARE(QString::fromLatin1(qt_keys_drained().c_str()), QString::fromLatin1("\xff" "describe\r"));
        gui_submit_command("summarize", true);
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("summarize\r"));
        gui_submit_command_text("projmanager");
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("projmanager\r"));
    }

    void refreshFollowsThePlan()
    {
        // Flags left out of a plan are false. The empty plan therefore shows what runs regardless:
        // the reread, a plain pane refresh and the dialogs.
        const struct {
            gui_refresh_plan plan;
            std::vector<std::string> calls;
        } cases[] = {
            {{}, {"reread", "pane:refresh", "dialogs"}},
            {{true, true, false, false}, {"reread", "pane:refresh", "dialogs", "editor:--", "properties"}},
            {{true, true, true, false, true, false, false, false},
             {"reread", "pane:rebuild", "dialogs", "editor:S-", "properties"}},
            {{true, true, false, true, false, true, true, true},
             {"reread", "pane:refresh", "dialogs", "editor:-V", "properties", "manager", "labels", "notes"}},
        };
        QMainWindow w;
        app_link.main_frame = &w;
        for (const auto &c : cases) {
            calls.clear();
            app_link.refresh_after_command(&c.plan);
            QCOMPARE(calls, c.calls);
        }
        // Without the list model neither pane is touched.
        gui_refresh_views.variables_reread = nullptr;
        calls.clear();
        gui_refresh_plan none;
        gui_refresh_apply(&none);
        QCOMPARE(calls, (std::vector<std::string>{"dialogs"}));
        // The table is shared, so the entry is put back; the empty log below then comes from the
        // missing main window alone, which stops even the dialogs.
        gui_refresh_views.variables_reread = reread;
        app_link.main_frame = nullptr;
        calls.clear();
        gui_refresh_apply(&none);
        QVERIFY(calls.empty());
    }

    void idleDeletesWhatWaitsForIt()
    {
        // deleteLater() only queues the deletion, so the guarded pointer is still set before the
        // idle call. It turns null once the object is really destroyed, which shows that the idle
        // step handled the queued deletion.
        QPointer<QObject> later = new QObject;
        later->deleteLater();
        QVERIFY(!later.isNull());
        QCOMPARE(app_link.idle(0), 0);
        QVERIFY(later.isNull());
    }

    void titleStatusAndBusy()
    {
        // Without a main window nothing happens.
        gui_set_main_title("auto.dta");
        // The name given without a window is dropped, not kept for later, so it has to be set
        // again once the window exists.
        QCOMPARE(QString::fromStdString(gui_main_title_name()), QString());
        QVERIFY(!main_frame_exists());
        QMainWindow w;
        app_link.main_frame = &w;
        QVERIFY(main_frame_exists());
        gui_set_main_title("auto.dta");
        QCOMPARE(w.windowTitle(), QString("Korva - auto.dta"));
        gui_set_main_title(nullptr);
        QCOMPARE(w.windowTitle(), QString("Korva"));
        QCOMPARE(QString::fromStdString(gui_main_title_name()), QString());
        gui_status_set_text("/home/user/work");
        QLabel *pane = gui_status_message_pane(&w);
        QCOMPARE(pane->text(), QString("/home/user/work"));
        // A menu's tip shows over the pane for a while and leaves it standing.
        w.show();
        // A temporary message makes QStatusBar hide its ordinary widgets until it is cleared. The
        // window has to be shown first, since isVisible() is false for a child of a hidden window.
        w.statusBar()->showMessage(QStringLiteral("a menu item's tip"));
        QVERIFY(pane->isHidden());
        w.statusBar()->clearMessage();
        QVERIFY(pane->isVisible());
        QCOMPARE(pane->text(), QString("/home/user/work"));
        w.hide();
        gui_main_set_busy(true);
        // Setting busy twice must reuse the one progress bar, and a single false ends it: the
        // calls are not counted as nested.
        gui_main_set_busy(true);
        QCOMPARE((int)w.statusBar()->findChildren<QProgressBar *>().size(), 1);
        QVERIFY(gui_main_busy_shown());
        gui_main_set_busy(false);
        QVERIFY(!gui_main_busy_shown());
        app_link.main_frame = nullptr;
    }

    void userLayoutsOnly()
    {
        for (const char *k : {"DefaultLayout", "NormalLayout", "CompactLayout", "_GraphEditorLayouts", "__Viewer",
                              "__DataEditor_dflt", "Work", "Presentation", "_single"})
            settings_set((std::string("DockingPaneLayouts\\") + k).c_str(), "State", "00");
        // A key nested below a layout must not add an entry or make "Work" appear twice.
        settings_set("DockingPaneLayouts\\Work\\__Viewer", "State", "01");
        const std::string long_name(140, 'L');
        settings_set(("DockingPaneLayouts\\" + long_name).c_str(), "State", "00");
        // With no buffer the call just returns the count. Of the ten top-level keys, the three
        // standard layouts, _GraphEditorLayouts and the two names starting with a double
        // underscore are left out; "_single" stays, as one leading underscore does not exclude a
        // name.
        QCOMPARE(layout_list(nullptr, 0), 4);
        char names[8][LAYOUT_NAME_SLOT];
        QCOMPARE(layout_list(names, 8), 4);
        QCOMPARE(QString(names[0]), QString("Work"));
        QCOMPARE(QString(names[1]), QString("Presentation"));
        QCOMPARE(QString(names[2]), QString("_single"));
        // The 140-character name is cut to 128 characters rather than skipped.
        QCOMPARE(QString(names[3]), QString(std::string(128, 'L').c_str()));
    }

    void wheelScrollsByLines()
    {
        QPlainTextEdit edit;
        QString text;
        for (int i = 0; i < 200; ++i)
            text += QString("line %1\n").arg(i);
        edit.setPlainText(text);
        edit.resize(300, 200);
        QScrollBar *bar = edit.verticalScrollBar();
        bar->setSingleStep(1);
        // Three lines go with each 120 units, so one line per 40, and the remainder is dropped
        // toward zero: 39 gives 0, -79 gives 1 and 80 gives -2.
        const struct {
            int distance;
            int moved;   // positive: down
        } cases[] = {{-240, 6}, {-120, 3}, {120, -3}, {39, 0}, {-79, 1}, {80, -2}};
        for (const auto &c : cases) {
            // Starting away from the top leaves room to move both ways, so the ends of the bar do
            // not cut a move short.
            bar->setValue(50);
            // The distance travels in the high 16 bits. Going through uint16_t keeps a negative
            // value inside them: -120 becomes 0xFF88, giving 0xFF880000, with no sign bits
            // spilling higher.
            const unsigned long wparam = (unsigned long)(uint16_t)(int16_t)c.distance << 16;
            QCOMPARE(win_wheel_scroll(&edit, wparam), 0);
            QCOMPARE(bar->value() - 50, c.moved);
        }
    }

    void virtualScreenAndMoves()
    {
        const gui_monitor two[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, -200, 3200, 824}, {1920, -200, 3200, 824}}};
        gui_monitors_override(two, 2);
        gui_rect r;
        QCOMPARE(win_virtual_screen(&r), 0);
        // The result is the union of the monitors' first rectangles: the top of -200 comes from
        // the second monitor, and the bottom is 1080, not the 1040 of the first one's smaller
        // rectangle.
        QVERIFY(r == (gui_rect{0, -200, 3200, 1080}));
        const gui_monitor none[] = {{{0, 0, 0, 0}, {0, 0, 0, 0}}};
        gui_monitors_override(none, 1);
        QCOMPARE(win_virtual_screen(&r), 1);
        // A null list ends the override, so the next call measures the screen Qt reports.
        gui_monitors_override(nullptr, 0);
        QCOMPARE(win_virtual_screen(&r), 0);   // the offscreen screen
        QVERIFY(r.width() > 0);

        QWidget frame;
        QLabel child("x", &frame);
        child.setGeometry(10, 20, 100, 50);
        // A pair of -1 keeps what the widget has: here the position stays at 10,20, and in the
        // next call the size stays at 200 by 80.
        win_move(&child, -1, -1, 200, 80);
        QCOMPARE(child.geometry(), QRect(10, 20, 200, 80));
        win_move(&child, 5, 6, -1, -1);
        QCOMPARE(child.geometry(), QRect(5, 6, 200, 80));
        // The top child hands the top and the focus to the one below it;
        // a child that is not on top changes nothing.
        QMainWindow main;
        app_link.main_frame = &main;
        QWidget stack;
        QLineEdit *a = new QLineEdit(&stack), *b = new QLineEdit(&stack), *c = new QLineEdit(&stack);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        win_activate_next(b);
        // Qt keeps sibling widgets in stacking order, the last child being the topmost, so the
        // list shows which one is on top.
        QCOMPARE(stack.children().last(), (QObject *)c);
        win_activate_next(c);
        QCOMPARE(stack.children().last(), (QObject *)b);
        QVERIFY(b->hasFocus() || QApplication::focusWidget() == b);
        (void)a;
        app_link.main_frame = nullptr;
        child.setProperty("dialog", 1);
        // The callback removes the property it is called for, so the lookup afterwards finds no
        // valid value.
        QCOMPARE(propenum_proc(&child, "dialog", nullptr), 1);
        QVERIFY(!child.property("dialog").isValid());
    }
};

QTEST_MAIN(ServicesTest)
#include "services_test.moc"
