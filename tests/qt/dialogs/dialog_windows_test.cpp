// Dialog windows on the offscreen platform: the layout of pages, tab
// control, bar buttons and controls; the Tab cycle and the keys of the
// bar; the routing of clicks and changes to the controls' actions; the
// member programs with the dialog on the screen and closed; the close box.
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <cstring>

#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/life/dlg_startup.h"
#include "kernel/dialogs/program/dlg_buttons.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/dialogs/windows/dlg_windows.h"
#include "tests/qt/dialogs/dialog_fixture.h"

namespace {

using F = dialog_fixture;

// Shared by the four tests of keys and tabs. The main page holds b1, e1, c1, b2 and e2 in that
// order, the bar three buttons, and the second page gives the tab keys somewhere to go. Submit
// runs sb, whose text "display 42" is sent to the Command window.
const char *const KEYS_DLG =
    "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nCANCEL can1\nSUBMIT sub1, uaction(sb) target(cmdwin)\n"
    "DIALOG main, tabtitle(\"Main\")\nBEGIN\n"
    "  BUTTON b1 10 10 . ., label(One)\n"
    "  EDIT e1 10 40 100 .\n"
    "  CHECKBOX c1 10 70 100 ., label(Off)\n"
    "  BUTTON b2 10 100 . ., label(Two)\n"
    "  EDIT e2 120 40 100 .\n"
    "END\n"
    "DIALOG opts, tabtitle(\"Options\")\nBEGIN\n"
    "  CHECKBOX c2 10 10 100 ., label(More)\n"
    "END\n"
    "PROGRAM sb\nBEGIN\n  put \"display 42\"\nEND\n";

}  // namespace

// The tests write a dialog definition, open it with the _dialog command and then compare two
// sides: the Qt widgets on the screen and the members of the dialog's object. A change made on one
// side has to show on the other.
class DialogWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(F::start()); }
    void cleanupTestCase() { F::finish(); }
    // QtTest calls this after every test function and every data row, failed ones included, so the
    // next one starts without dialogs, runs or beeps. F::cmdwin is not emptied here; a test that
    // reads it clears it itself.
    void cleanup()
    {
        F::run("_dialog discard");
        F::runs.clear();
        F::beeps = 0;
    }

    void onePageLayout()
    {
        F::write("lay", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main, title(\"Layout\")\nBEGIN\n"
                        "  BUTTON b 10 10 . ., label(Go) tooltip(\"Press it\")\n  EDIT e 10 40 100 .\nEND\n");
        QCOMPARE(F::run("_dialog show lay"), 0);
        QWidget *w = F::window("lay_dlg");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Layout"));
        // The second argument picks which window of the object is meant: _dlg_dwnd is a page's,
        // _dlg_thwnd the tab control's.
        QWidget *page = F::widget("lay_dlg.main", "_dlg_dwnd");
        QVERIFY(page);
        QCOMPARE(page->pos(), QPoint(8, 11));
        // The 300 by 200 of POSITION is the size of the page; the window around it is larger by
        // the margins and the bar row.
        QCOMPARE(page->size(), QSize(300, 200));
        auto *tabs = qobject_cast<QTabWidget *>(F::widget("lay_dlg", "_dlg_thwnd"));
        QVERIFY(tabs);
        QVERIFY(tabs->tabBar()->isHidden());
        // One page: the bar row is 3 pixels higher, the tab control 3
        // shorter, than with several pages.
        const int B = 30;
        QCOMPARE(tabs->geometry(), QRect(5, 8, w->width() - 9, w->height() - (B + 3) - 8));
        QWidget *ok = F::widget("lay_dlg.ok1");
        QVERIFY(ok);
        // The left edge is 84 from the window's right, so a button 80 wide leaves 4 pixels. The
        // top is 4 below the start of the bar row.
        QCOMPARE(ok->geometry(), QRect(w->width() - 85 + 1, w->height() - (B + 3) + 4, 80, 22));
        // A button without a size is 80 x 22, an edit 22 high, and the
        // defaults are kept in pos.
        QCOMPARE(F::widget("lay_dlg.main.b")->geometry(), QRect(10, 10, 80, 22));
        QCOMPARE(F::widget("lay_dlg.main.e")->geometry(), QRect(10, 40, 100, 22));
        // The tooltip wakes after half a second and stays 30 seconds; the
        // dialog speaks in the message-box font.
        QWidget *b = F::widget("lay_dlg.main.b");
        QCOMPARE(b->toolTip(), QStringLiteral("Press it"));
        // The wake-up delay is no property of the widget but an answer of its style, so the
        // button's own style is asked, with the button as the widget.
        QCOMPARE(b->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, b), 500);
        QCOMPARE(b->toolTipDuration(), 30000);
        QCOMPARE(w->font(), QApplication::font("QMessageBox"));
        QVERIFY(F::widget("lay_dlg.main.e")->toolTip().isEmpty());
    }

    void barPositions_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QStringList>("names");
        // The sign carries two things for the checks below: which edge the distance is measured
        // from, and whether the button is a large or a small one.
        QTest::addColumn<QList<int>>("xs");   // from the left (small) or the right edge (large), < 0
        QTest::newRow("OK alone") << "OK ok1\n" << QStringList{"ok1"} << QList<int>{-84};
        QTest::newRow("Submit alone") << "SUBMIT sub1\n" << QStringList{"sub1"} << QList<int>{-84};
        // Large buttons end at the right edge and step by 85, which is 80 of width and 5 of gap:
        // -84, then -169, then -254. The last one keeps its place whatever stands before it.
        QTest::newRow("OK Cancel Submit") << "OK ok1\nCANCEL can1\nSUBMIT sub1\n"
                                          << QStringList{"ok1", "can1", "sub1"} << QList<int>{-254, -169, -84};
        // Small buttons start at 5 and step by 27, their 22 of width and a gap of 5.
        QTest::newRow("Help Reset Copy") << "HELP h1\nRESET r1\nCOPY c1\n" << QStringList{"h1", "r1", "c1"}
                                         << QList<int>{5, 32, 59};
        // Without Help no gap is left for it: Reset moves up to 5 and Copy to 32.
        QTest::newRow("Reset Copy") << "RESET r1\nCOPY c1\n" << QStringList{"r1", "c1"} << QList<int>{5, 32};
    }
    void barPositions()
    {
        QFETCH(QString, bar);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, xs);
        // Two pages are declared so that the bar row has its plain height of 30, not the 33 of a
        // dialog with one page.
        F::write("bar", "VERSION 14.0\nPOSITION . . 300 200\n" + bar.toStdString() +
                            "DIALOG main\nBEGIN\nEND\nDIALOG two\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show bar"), 0);
        QWidget *w = F::window("bar_dlg");
        QVERIFY(w);
        for (int i = 0; i < names.size(); ++i) {
            QWidget *b = F::widget("bar_dlg." + names[i].toStdString());
            QVERIFY2(b, qPrintable(names[i]));
            // In a window 320 wide, for example, -84 becomes x 236, while 32 is taken as it
            // stands.
            const int want = xs[i] < 0 ? w->width() + xs[i] : xs[i];
            QCOMPARE(b->x(), want);
            QCOMPARE(b->y(), w->height() - 30 + 4);
            QCOMPARE(b->width(), xs[i] < 0 ? 80 : 22);
        }
        // Several pages: the tabs show, the page lies below them.
        auto *tabs = qobject_cast<QTabWidget *>(F::widget("bar_dlg", "_dlg_thwnd"));
        QCOMPARE(tabs->count(), 2);
        QVERIFY(!tabs->tabBar()->isHidden());
        // The page starts 23 below the tab control's top at 8, which is the room the visible tabs
        // need; with a single page the offset is 3.
        QCOMPARE(F::widget("bar_dlg.two", "_dlg_dwnd")->pos(), QPoint(8, 8 + 23));
        // Pages are numbered from 0, so the second one has index 1.
        QCOMPARE(F::num("bar_dlg.two.tabindex"), 1.0);
    }

    void noButtonsNoBar()
    {
        F::write("nob", "VERSION 14.0\nPOSITION . . 300 200\nDIALOG main\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show nob"), 0);
        QWidget *w = F::window("nob_dlg");
        auto *tabs = F::widget("nob_dlg", "_dlg_thwnd");
        QVERIFY(w && tabs);
        // With no bar row to leave room for, the tab control reaches down to 3 pixels above the
        // window's bottom edge.
        QCOMPARE(tabs->height(), w->height() - 3 - 8);
    }

    void scaleAdjustmentDoublesDialogUnits()
    {
        F::write("sc", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                       "  BUTTON b 10 10 40 20, label(Go)\nEND\n");
        // Created but not yet shown, because the factor has to be in place before the windows are
        // laid out.
        QCOMPARE(F::run("_dialog create sc"), 0);
        QCOMPARE(dlg_set_number(F::obj("sc_dlg"), "scale_adj_x", 2), 0);
        QCOMPARE(F::run("_dialog show sc"), 0);
        // The factor of 2 is for x alone: 10 and 40 become 20 and 80, while y 10 and height 20
        // stay as declared.
        QCOMPARE(F::widget("sc_dlg.main.b")->geometry(), QRect(20, 10, 80, 20));
        // A move in dialog units keeps the dialog's factors.
        QCOMPARE(F::run(".sc_dlg.main.b.setposition 15 ."), 0);
        // 15 units become 30 pixels. The dot keeps y at 10, and the width and height left out keep
        // their 80 and 20, so they are not scaled a second time.
        QCOMPARE(F::widget("sc_dlg.main.b")->geometry(), QRect(30, 10, 80, 20));
    }

    void tabCycleSkipsWhatCannotTakeTheFocus()
    {
        F::write("keys", KEYS_DLG);
        // Disabling and hiding happen before there are windows; the later show has to carry both
        // states over to the widgets.
        QCOMPARE(F::run("_dialog create keys"), 0);
        QCOMPARE(F::run(".keys_dlg.main.c1.disable"), 0);
        QCOMPARE(F::run(".keys_dlg.main.b2.hide"), 0);
        QCOMPARE(F::run("_dialog show keys"), 0);
        QWidget *w = F::window("keys_dlg");
        w->show();
        // Qt gives the keyboard focus to a widget in the active window, so without this the
        // focusWidget() checks below would have nothing to go by.
        QApplication::setActiveWindow(w);
        QVERIFY(!F::widget("keys_dlg.main.c1")->isEnabled());
        QVERIFY(F::widget("keys_dlg.main.b2")->isHidden());
        // e2 is no Tab stop.
        cls_item *e2 = F::obj("keys_dlg.main.e2");
        // Set with the dialog already on the screen, so the flag must be read when Tab is pressed,
        // not when the windows are made.
        QCOMPARE(dlg_set_number(e2, "_dlg_tabstop", 0), 0);
        // From b1 the cycle goes to e1, passes over c1 (disabled), b2 (hidden) and e2 (no Tab
        // stop), takes the bar in its order and comes round to b1 again.
        const std::vector<std::string> forward = {"main.e1", "ok1", "can1", "sub1", "main.b1", "main.e1"};
        F::widget("keys_dlg.main.b1")->setFocus();
        for (const std::string &next : forward) {
            // The key goes to whatever has the focus now, so a wrong stop is caught at the step
            // where it happens.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), F::widget("keys_dlg." + next));
        }
        // Starts at e1, where the forward round ended. Going back from b1 wraps to the last bar
        // button, and from ok1 it enters the page at its last usable control, e1 again.
        const std::vector<std::string> backward = {"main.b1", "sub1", "can1", "ok1", "main.e1"};
        for (const std::string &next : backward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), F::widget("keys_dlg." + next));
        }
        // The page remembers the control that had the focus last.
        QCOMPARE(dlg_member_window(F::obj("keys_dlg.main"), "_dlg_lastfocused"),
                 dlg_member_window(F::obj("keys_dlg.main.e1"), "cwnd"));
    }

    void ctrlTabWrapsAroundTheTabs()
    {
        F::write("keys", KEYS_DLG);
        QCOMPARE(F::run("_dialog show keys"), 0);
        auto *tabs = qobject_cast<QTabWidget *>(F::widget("keys_dlg", "_dlg_thwnd"));
        QWidget *e1 = F::widget("keys_dlg.main.e1");
        // With two tabs every second step in one direction wraps. Starting from tab 0, the rows go
        // to 1, round to 0, backwards round to 1, on round to 0 and back round to 1.
        struct step {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            double tab;
        } steps[] = {
            {Qt::Key_Tab, Qt::ControlModifier, 1},
            {Qt::Key_Tab, Qt::ControlModifier, 0},
            {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 1},
            {Qt::Key_PageDown, Qt::ControlModifier, 0},
            {Qt::Key_PageUp, Qt::ControlModifier, 1},
        };
        for (const step &s : steps) {
            // The keys are sent to e1 throughout, also while its page is the one behind.
            QTest::keyClick(e1, s.key, s.mods);
            QCOMPARE(F::num("keys_dlg._dlg_activetab"), s.tab);
            QCOMPARE(tabs->currentIndex(), (int)s.tab);
        }
        // The user's pick of a tab is the dialog's too.
        tabs->setCurrentIndex(0);
        // The steps above leave tab 1 in front, so choosing index 0 is a real change that the
        // object has to hear of.
        QCOMPARE(F::num("keys_dlg._dlg_activetab"), 0.0);
    }

    void setactiveBringsThePageToTheFront()
    {
        F::write("keys", KEYS_DLG);
        QCOMPARE(F::run("_dialog show keys"), 0);
        auto *tabs = qobject_cast<QTabWidget *>(F::widget("keys_dlg", "_dlg_thwnd"));
        QWidget *main = F::widget("keys_dlg.main", "_dlg_dwnd");
        QWidget *opts = F::widget("keys_dlg.opts", "_dlg_dwnd");
        QVERIFY(tabs && main && opts);
        // The page named, whichever was in front: its tab selected and its
        // controls the ones on the screen.
        const struct {
            // "main" is named twice in a row: activating the page already in front must leave it
            // there.
            const char *page;
            int tab;
        } steps[] = {{"opts", 1}, {"main", 0}, {"main", 0}, {"opts", 1}};
        for (const auto &s : steps) {
            QCOMPARE(F::run(std::string(".keys_dlg.") + s.page + ".setactive"), 0);
            QCOMPARE(tabs->currentIndex(), s.tab);
            QCOMPARE(F::num("keys_dlg._dlg_activetab"), (double)s.tab);
            QWidget *front = s.tab == 0 ? main : opts;
            QVERIFY2(front->isVisible(), s.page);
            // Looks up which widget lies at the middle of the page. The page in front must be hit,
            // or one of its descendants; isVisible() alone would not reveal another page lying on
            // top.
            const QPoint at = front->mapTo(front->window(), QPoint(front->width() / 2, front->height() / 2));
            QWidget *hit = front->window()->childAt(at);
            QVERIFY2(hit && (hit == front || front->isAncestorOf(hit)), s.page);
        }
    }

    void enterAndShiftEnter()
    {
        F::write("keys", KEYS_DLG);
        F::write("nook", "VERSION 14.0\nPOSITION . . 300 200\nCANCEL can1\nDIALOG main\nBEGIN\n"
                         "  EDIT e 10 10 100 ., onreturnkey(program ret)\nEND\nPROGRAM ret\nBEGIN\nEND\n");
        // This dialog stays open until the Escape at the end of the test, beside the others that
        // come and go.
        QCOMPARE(F::run("_dialog show nook"), 0);
        // Without OK, Enter is the field's: its onreturnkey runs, the
        // dialog stays.
        QTest::keyClick(F::widget("nook_dlg.main.e"), Qt::Key_Return);
        QVERIFY(F::on_screen("nook_dlg"));
        QCOMPARE(F::runs, std::vector<std::string>{"ret"});
        // Asked directly, the bar's key handling answers false for Enter when there is no OK
        // button, which leaves the key to the field.
        QVERIFY(!dlg_ctl_default_keys(nullptr, dlg_member_window(F::obj("nook_dlg"), DLG_HWND), DLG_KEY_RETURN, 0));
        // Shift+Enter presses Submit (the dialog stays), Enter presses OK.
        QCOMPARE(F::run("_dialog show keys"), 0);
        // The per-test cleanup does not empty this, so text from earlier would otherwise be mixed
        // in with what Submit sends.
        F::cmdwin.clear();
        QTest::keyClick(F::widget("keys_dlg.main.e1"), Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(F::on_screen("keys_dlg"));
        QCOMPARE(F::cmdwin, std::string("display 42"));
        // The focus is on a push button here, and Enter still presses OK: the dialog closes.
        QTest::keyClick(F::widget("keys_dlg.main.b1"), Qt::Key_Return);
        QVERIFY(!F::on_screen("keys_dlg"));
        // A field's own Enter action runs, and the Enter still presses OK.
        F::write("retok", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                         "  EDIT e 10 10 100 ., onreturnkey(program ret)\nEND\nPROGRAM ret\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show retok"), 0);
        // Empties the "ret" left by the first dialog, whose program has the same name, so that the
        // one found below is from this dialog.
        F::runs.clear();
        QTest::keyClick(F::widget("retok_dlg.main.e"), Qt::Key_Return);
        QCOMPARE(F::runs, std::vector<std::string>{"ret"});
        QVERIFY(!F::on_screen("retok_dlg"));
        // Escape presses Cancel.
        QTest::keyClick(F::widget("nook_dlg.main.e"), Qt::Key_Escape);
        QVERIFY(!F::on_screen("nook_dlg"));
    }

    void editChangesRunOnchangeOnlyForTheUserAndSetvalue()
    {
        F::write("ed", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n"
                       "  EDIT e 10 10 100 ., default(start) onchange(program changed)\n"
                       "  EDIT m 10 40 100 60, multiline onchange(program mchanged)\nEND\n"
                       "PROGRAM changed\nBEGIN\nEND\nPROGRAM mchanged\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show ed"), 0);
        auto *e = qobject_cast<QLineEdit *>(F::widget("ed_dlg.main.e"));
        QVERIFY(e);
        QCOMPARE(e->text(), QStringLiteral("start"));
        // Filling the field with its default is not a change: onchange has not run.
        QCOMPARE(F::runs, std::vector<std::string>{});
        // Programs change the text without the action...
        for (const char *line : {".ed_dlg.main.e.append more", ".ed_dlg.main.e.prepend pre",
                                 ".ed_dlg.main.m.append many"}) {
            QCOMPARE(F::run(line), 0);
            QCOMPARE(F::runs, std::vector<std::string>{});
        }
        // The words are joined to "start" as they are, with no blank between: "pre", "start",
        // "more".
        QCOMPARE(e->text(), QStringLiteral("prestartmore"));
        QCOMPARE(F::str("ed_dlg.main.e.value"), "prestartmore");
        // ... setvalue runs it once; the user's typing once per change.
        QCOMPARE(F::run(".ed_dlg.main.e.setvalue same"), 0);
        QCOMPARE(F::runs, std::vector<std::string>{"changed"});
        QCOMPARE(F::run(".ed_dlg.main.e.setvalue same"), 0);
        // The second setvalue gives the text already there and still counts: the action runs per
        // call, not per difference.
        QCOMPARE(F::runs, (std::vector<std::string>{"changed", "changed"}));
        F::runs.clear();
        e->setFocus();
        // Moves the caret to the end and selects nothing, so the x is added to "same" and does not
        // replace it.
        e->end(false);
        QTest::keyClick(e, Qt::Key_X);
        QCOMPARE(F::runs, std::vector<std::string>{"changed"});
        QCOMPARE(F::str("ed_dlg.main.e.value"), "samex");
    }

    void editLimitsCountCharacters()
    {
        // Field u starts with seven letters of two bytes each, 14 bytes in all. The limit of 5 has
        // to leave five whole letters, 10 bytes; counted in bytes it would cut the third letter in
        // half.
        F::write("lim", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                        "  EDIT a 10 10 100 ., default(abcdefgh) max(5)\n"
                        "  EDIT u 10 40 100 ., default(\"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\") max(5)\n"
                        "  EDIT n 10 70 100 ., numonly\nEND\n");
        QCOMPARE(F::run("_dialog show lim"), 0);
        auto *a = qobject_cast<QLineEdit *>(F::widget("lim_dlg.main.a"));
        auto *u = qobject_cast<QLineEdit *>(F::widget("lim_dlg.main.u"));
        QCOMPARE(a->text(), QStringLiteral("abcde"));
        QCOMPARE(F::str("lim_dlg.main.a.value"), "abcde");
        QCOMPARE(u->text(), QString::fromUtf8("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"));
        QCOMPARE(F::str("lim_dlg.main.u.value"), "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
        a->setFocus();
        a->end(false);
        // The field already holds its five characters, so both keys are dropped and the value
        // stays as it was.
        QTest::keyClicks(a, "xy");
        QCOMPARE(F::str("lim_dlg.main.a.value"), "abcde");
        // The full field of two-byte letters takes no more either.
        u->setFocus();
        u->end(false);
        QTest::keyClicks(u, "z");
        QCOMPARE(u->text(), QString::fromUtf8("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"));
        // Numbers only: the e is refused with a beep; a minus passes.
        auto *n = qobject_cast<QLineEdit *>(F::widget("lim_dlg.main.n"));
        n->setFocus();
        // Five keys, four accepted: 1, the point, 5 and 3 go in, the e is dropped with the single
        // beep.
        QTest::keyClicks(n, "1.5e3");
        QCOMPARE(n->text(), QStringLiteral("1.53"));
        QCOMPARE(F::beeps, 1);
        // The minus is accepted even behind the digits. The filter judges the character typed, not
        // whether "1.53-" is a number.
        QTest::keyClicks(n, "-");
        QCOMPARE(F::str("lim_dlg.main.n.value"), "1.53-");
        QCOMPARE(F::beeps, 1);
        // Keys that type no character edit the field as in any other:
        // Delete removes the character after the caret, without a beep
        // (its key event carries the DEL code as its text, as the X
        // keyboard gives it).
        n->home(false);
        QTest::sendKeyEvent(QTest::Click, n, Qt::Key_Delete, QString(QChar(0x7f)), Qt::NoModifier);
        // With the caret at the start it is the 1 that goes, leaving ".53-".
        QCOMPARE(n->text(), QStringLiteral(".53-"));
        QCOMPARE(F::str("lim_dlg.main.n.value"), ".53-");
        QCOMPARE(F::beeps, 1);
    }

    void checkBoxClicksAndItsActionAtCreation()
    {
        F::write("chk", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n"
                        "  CHECKBOX c 10 10 100 ., label(Plain) onclickon(program on) onclickoff(program off)\n"
                        "  CHECKBOX d 10 40 100 ., label(Set) default(1) onclickon(program don)\n"
                        "  CHECKBOX g 10 70 150 60, label(Group) groupbox onclickoff(program goff)\n"
                        "  CHECKBOX n 10 140 40 ., label(\"A label much wider than its box\")\nEND\n"
                        "PROGRAM on\nBEGIN\nEND\nPROGRAM off\nBEGIN\nEND\nPROGRAM don\nBEGIN\nEND\n"
                        "PROGRAM goff\nBEGIN\nEND\n");
        // The actions run in the order of the statements and by the starting state: c starts off
        // and runs off, d has default(1) and runs don, g starts off and runs goff.
        QCOMPARE(F::run("_dialog show chk"), 0);
        // Every box ran its action once as it was made.
        QCOMPARE(F::runs, (std::vector<std::string>{"off", "don", "goff"}));   // n has no action
        QCOMPARE(F::num("chk_dlg.main.c.value"), 0.0);
        auto *c = qobject_cast<QCheckBox *>(F::widget("chk_dlg.main.c"));
        auto *d = qobject_cast<QCheckBox *>(F::widget("chk_dlg.main.d"));
        QCOMPARE(c->checkState(), Qt::Unchecked);
        QCOMPARE(d->checkState(), Qt::Checked);
        // A plain box is as wide as its label needs, never wider than
        // declared.
        QCOMPARE(F::widget("chk_dlg.main.n")->width(), 40);
        const QFontMetrics fm(QApplication::font("QMessageBox"));
        QStyle *st = QApplication::style();
        // The declared 100 is just the upper limit. The width is the label in the message-box font
        // plus 4, the style's indicator and label spacing, and 3 more; asking the style keeps the
        // check right under whichever style is in use.
        QCOMPARE(c->width(), fm.horizontalAdvance("Plain") + 4 + st->pixelMetric(QStyle::PM_IndicatorWidth) +
                                 st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 3);
        QCOMPARE(c->height(), 20);
        // The group form: the box on the group's top edge, 10 in.
        QWidget *group = F::widget("chk_dlg.main.g", "cwnd2");
        QWidget *g = F::widget("chk_dlg.main.g");
        QVERIFY(group);
        // 10 to the right of the group's corner and 3 above it, so that the box sits across the
        // frame line.
        QCOMPARE(g->pos(), group->pos() + QPoint(10, -3));
        F::runs.clear();
        // The third row is a box in its middle state: a click on it runs no action and leaves the
        // state alone.
        struct click {
            Qt::CheckState before;
            std::vector<std::string> runs;
            Qt::CheckState after;
        } clicks[] = {
            {Qt::Unchecked, {"on"}, Qt::Checked},
            {Qt::Checked, {"off"}, Qt::Unchecked},
            {Qt::PartiallyChecked, {}, Qt::PartiallyChecked},
        };
        for (const click &k : clicks) {
            // Emptied before the state is set, not after, so an action run by setCheckState()
            // would fail the row as well.
            F::runs.clear();
            c->setCheckState(k.before);
            // 5 pixels from the left edge, on the square itself and not on the label.
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
            QCOMPARE(F::runs, k.runs);
            QCOMPARE(c->checkState(), k.after);
        }
        // Still the 0 of the second row's click: neither the middle state set on the widget nor
        // the click on it has reached the object.
        QCOMPARE(F::num("chk_dlg.main.c.value"), 0.0);
        // Space is a click too.
        F::runs.clear();
        // The last row left the box in its middle state, in which a click does nothing, so it is
        // put back first.
        c->setCheckState(Qt::Unchecked);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Space);
        QCOMPARE(F::runs, std::vector<std::string>{"on"});
        QCOMPARE(F::num("chk_dlg.main.c.value"), 1.0);
        // hide takes the group box along; disable leaves it enabled.
        QCOMPARE(F::run(".chk_dlg.main.g.hide"), 0);
        QVERIFY(group->isHidden() && g->isHidden());
        QCOMPARE(F::run(".chk_dlg.main.g.show"), 0);
        QCOMPARE(F::run(".chk_dlg.main.g.disable"), 0);
        QVERIFY(!g->isEnabled() && group->isEnabled());
    }

    void membersOnAClosedDialogChangeOnlyTheObject()
    {
        F::write("mem", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n"
                        "  CHECKBOX c 10 10 100 ., label(Plain) onclickon(program on)\n"
                        "  BUTTON b 10 40 . ., label(Go)\n"
                        "  EDIT e 10 70 100 ., onchange(program changed)\nEND\n"
                        "PROGRAM on\nBEGIN\nEND\nPROGRAM changed\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog create mem"), 0);
        // The member programs report errors without a window too: 101 for a fifth number, 198 for
        // a position that is no number.
        struct row {
            const char *line;
            int rc;
        } rows[] = {
            {".mem_dlg.main.c.seton", 0},
            {".mem_dlg.main.b.disable", 0},
            {".mem_dlg.main.b.setlabel Later", 0},
            {".mem_dlg.main.e.setvalue typed", 0},
            {".mem_dlg.main.b.setposition 30 .", 0},
            {".mem_dlg.main.b.setposition 1 2 3 4 5", 101},
            {".mem_dlg.main.b.setposition 10 x", 198},
        };
        for (const row &r : rows)
            QVERIFY2(F::run(r.line) == r.rc, r.line);
        // Neither seton nor setvalue runs its action while the dialog is closed; the values are
        // stored and nothing more.
        QCOMPARE(F::runs, std::vector<std::string>{});
        QCOMPARE(F::num("mem_dlg.main.c.value"), 1.0);
        QCOMPARE(F::num("mem_dlg.main.b.disabled"), 1.0);
        QCOMPARE(F::str("mem_dlg.main.b.label"), "Later");
        int32_t pos[4];
        cls_item *p = F::obj("mem_dlg.main.b.pos");
        // The kind and the length are checked first because the copy below reads exactly four
        // 32-bit numbers from the payload.
        QVERIFY(cls_kind_of(p) == CLS_BLOB && cls_length_of(p) == sizeof pos);
        std::memcpy(pos, cls_payload(p), sizeof pos);
        // 30 is from the one move that succeeded. The refused "10 x" has not stored even its valid
        // 10, and the dot kept y at 40.
        QCOMPARE(pos[0], 30);
        QCOMPARE(pos[1], 40);
        QCOMPARE(F::str("mem_dlg.main.e.value"), "typed");
        // The showing shows them, and the box's action runs then.
        QCOMPARE(F::run("_dialog show mem"), 0);
        // The check box's action catches up on showing, the field's does not: "changed" is missing
        // although the value was set while closed.
        QCOMPARE(F::runs, std::vector<std::string>{"on"});
        QCOMPARE(qobject_cast<QCheckBox *>(F::widget("mem_dlg.main.c"))->checkState(), Qt::Checked);
        auto *b = qobject_cast<QPushButton *>(F::widget("mem_dlg.main.b"));
        QVERIFY(!b->isEnabled());
        QCOMPARE(qobject_cast<QLineEdit *>(F::widget("mem_dlg.main.e"))->text(), QStringLiteral("typed"));
        // Once it is closed again, its windows are gone and the members
        // reach none of them.
        QPointer<QWidget> old = F::widget("mem_dlg.main.c");
        QTest::mouseClick(F::widget("mem_dlg.ok1"), Qt::LeftButton);
        QVERIFY(!F::on_screen("mem_dlg"));
        // Closing leaves the deletion to a posted event, and the test does not return to an event
        // loop in between, so those events are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
        F::runs.clear();
        QCOMPARE(F::run(".mem_dlg.main.c.setoff"), 0);
        QCOMPARE(F::run(".mem_dlg.main.c.seton"), 0);
        QCOMPARE(F::runs, std::vector<std::string>{});
        QCOMPARE(F::num("mem_dlg.main.c.value"), 1.0);
    }

    void closeBoxWithOkOnlyActsAsOk()
    {
        F::write("okonly", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                           "  EDIT e 10 10 100 ., default(first)\nEND\n");
        F::write("both", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n"
                         "  EDIT e 10 10 100 ., default(first)\nEND\n");
        // With OK alone the close box keeps what was typed; where there is a Cancel it acts as
        // Cancel and the field goes back to "first".
        struct row {
            const char *name;
            const char *kept;
        } rows[] = {{"okonly", "typed"}, {"both", "first"}};
        for (const row &r : rows) {
            const std::string d = std::string(r.name) + "_dlg";
            QCOMPARE(F::run(std::string("_dialog show ") + r.name), 0);
            auto *e = qobject_cast<QLineEdit *>(F::widget(d + ".main.e"));
            e->setText("typed");
            QCOMPARE(F::str(d + ".main.e.value"), "typed");
            // close() answers false although the dialog goes away: the close event is refused, and
            // the dialog takes its window off the screen itself.
            QVERIFY(F::window(d)->close() == false);
            QVERIFY2(!F::on_screen(d), r.name);
            QCOMPARE(F::str(d + ".main.e.value"), std::string(r.kept));
        }
        // While a child dialog needs attention the close box only says so:
        // the dialog stays open.
        F::write("kid", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\nDIALOG main\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show okonly"), 0);
        QCOMPARE(F::run("_dialog show kid"), 0);
        static int boxes = 0;
        boxes = 0;
        const dlg_bar_hooks saved_bar = dlg_bar_hook;
        const auto saved_box = dlg_host.msgbox;
        dlg_bar_hook.find_open_child = [](cls_item *d) { return d == F::obj("okonly_dlg") ? F::obj("kid_dlg") : nullptr; };
        dlg_host.msgbox = [](int, dlg_window, const char *, const char *, const char *const *) { return ++boxes, 0; };
        F::window("okonly_dlg")->close();
        dlg_bar_hook = saved_bar;
        dlg_host.msgbox = saved_box;
        QVERIFY(F::on_screen("okonly_dlg"));
        QCOMPARE(boxes, 1);
        // With the hooks back in place no child is reported, and the same close now goes through.
        F::window("okonly_dlg")->close();
        QVERIFY(!F::on_screen("okonly_dlg"));
    }

    void movesAreRemembered()
    {
        F::write("mv", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show mv"), 0);
        QWidget *w = F::window("mv_dlg");
        w->show();
        w->move(140, 120);
        // Lets the move event reach the dialog before its object is read.
        QCoreApplication::processEvents();
        const dlg_window id = dlg_member_window(F::obj("mv_dlg"), DLG_HWND);
        dlg_rect r;
        // The position is compared with what the window itself reports, not with 140 and 120, as
        // the dialog layer may count from another corner than move() does.
        QVERIFY(dlg_window_rect(id, &r));
        QCOMPARE(F::num("mv_dlg._dlg_POSITION.xloc"), (double)r.left);
        QCOMPARE(F::num("mv_dlg._dlg_POSITION.yloc"), (double)r.top);
        // Here the last position follows the dialog as well; new dialogs are cascaded from it.
        QCOMPARE(dlg_startup.last_pos.x, r.left);
        QCOMPARE(dlg_startup.last_pos.y, r.top);
        // A child dialog's move is its own: the cascade stays.
        QCOMPARE(dlg_set_number(F::obj("mv_dlg"), DLG_IS_CHILD, 1), 0);
        w->move(300, 260);
        QCoreApplication::processEvents();
        QVERIFY(dlg_window_rect(id, &r));
        QCOMPARE(F::num("mv_dlg._dlg_POSITION.xloc"), (double)r.left);
        // The window has moved well to the right, so an unequal x shows that last_pos still holds
        // the earlier place.
        QVERIFY(dlg_startup.last_pos.x != r.left);
    }

    void passiveControls()
    {
        F::write("pas", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                        "  TEXT t 10 20 120 40, label(\"A label\") right\n"
                        "  TEXT u 10 50 120 ., label(Plain)\n"
                        "  TEXTBOX x 10 80 200 ., label(\"A longer text\")\n"
                        "  FRAME f 5 5 280 150, label(Hidden)\n"
                        "  GROUPBOX g 150 20 120 50, label(Group)\nEND\n");
        QCOMPARE(F::run("_dialog show pas"), 0);
        // A label is 17 high whatever its statement says, 3 below its y.
        auto *t = qobject_cast<QLabel *>(F::widget("pas_dlg.main.t"));
        QVERIFY(t);
        // Declared as y 20 and height 40, the label stands at 23 and is 17 high.
        QCOMPARE(t->geometry(), QRect(10, 23, 120, 17));
        QVERIFY(t->alignment() & Qt::AlignRight);
        QVERIFY(qobject_cast<QLabel *>(F::widget("pas_dlg.main.u"))->alignment() & Qt::AlignLeft);
        QCOMPARE(F::widget("pas_dlg.main.u")->height(), 17);
        // A text box is 30 high by default, read-only.
        auto *x = qobject_cast<QPlainTextEdit *>(F::widget("pas_dlg.main.x"));
        QVERIFY(x && x->isReadOnly());
        QCOMPARE(x->geometry(), QRect(10, 80, 200, 30));
        QCOMPARE(x->toPlainText(), QStringLiteral("A longer text"));
        // A frame shows no text; a group box its label.
        QVERIFY(qobject_cast<QFrame *>(F::widget("pas_dlg.main.f")));
        QCOMPARE(qobject_cast<QGroupBox *>(F::widget("pas_dlg.main.g"))->title(), QStringLiteral("Group"));
        // None of them takes the focus by Tab.
        QApplication::setActiveWindow(F::window("pas_dlg"));
        F::widget("pas_dlg.ok1")->setFocus();
        QTest::keyClick(F::widget("pas_dlg.ok1"), Qt::Key_Tab);
        // ok1 is the one Tab stop of this dialog, so Tab comes straight back to it, passing even
        // the text box.
        QCOMPARE(QApplication::focusWidget(), F::widget("pas_dlg.ok1"));
        // The rows build on one another, and the checks after the loop read the state they leave
        // behind. The rows that are refused, with 198 and 101, must leave no trace in it.
        struct row {
            const char *line;
            int rc;
        } rows[] = {
            {".pas_dlg.main.t.setlabel several words here", 0},
            {".pas_dlg.main.t.setposition 10 20 100 30", 0},
            {".pas_dlg.main.t.setposition 10 x", 198},
            {".pas_dlg.main.x.setlabel \"quoted text\"", 0},
            {".pas_dlg.main.x.setposition 20 90", 0},
            {".pas_dlg.main.g.setlabel Renamed", 0},
            {".pas_dlg.main.g.setposition 20 30", 0},
            {".pas_dlg.main.f.setposition 6 6 100 100", 0},
            {".pas_dlg.main.f.setposition 1 2 3 4 5", 101},
            {".pas_dlg.main.g.hide", 0},
        };
        for (const row &r : rows)
            QVERIFY2(F::run(r.line) == r.rc, r.line);
        QCOMPARE(t->text(), QStringLiteral("several words here"));
        QCOMPARE(F::str("pas_dlg.main.t.label"), "several words here");
        // The shift of 3 applies to a move too, 20 giving 23, but the height of 30 is taken as
        // given this time.
        QCOMPARE(t->geometry(), QRect(10, 23, 100, 30));
        cls_item *tp = F::obj("pas_dlg.main.t.pos");
        int32_t p[4];
        std::memcpy(p, cls_payload(tp), sizeof p);
        // The object's own position still has the label height of 17, though the window is now 30
        // high.
        QCOMPARE(p[3], 17);
        QCOMPARE(x->toPlainText(), QStringLiteral("quoted text"));
        // Moved with two numbers, the text box keeps its width of 200 and its default height of
        // 30.
        QCOMPARE(x->geometry(), QRect(20, 90, 200, 30));
        auto *g = qobject_cast<QGroupBox *>(F::widget("pas_dlg.main.g"));
        QCOMPARE(g->title(), QStringLiteral("Renamed"));
        QCOMPARE(F::str("pas_dlg.main.g.label"), "Renamed");
        QCOMPARE(g->pos(), QPoint(20, 30));
        QVERIFY(g->isHidden());
        QCOMPARE(F::widget("pas_dlg.main.f")->geometry(), QRect(6, 6, 100, 100));
        // Closed, a group box's new title is kept in its label.
        F::run("_dialog discard");
        // Created without being shown, so there is no group box to hold the title and the object's
        // label is the place it can go.
        QCOMPARE(F::run("_dialog create pas"), 0);
        QCOMPARE(F::run(".pas_dlg.main.g.setlabel Later"), 0);
        QCOMPARE(F::str("pas_dlg.main.g.label"), "Later");
    }

    void staleIdsAnswerAsNoWindow()
    {
        F::write("st", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n"
                       "  BUTTON b 10 10 . ., label(Go)\nEND\n");
        QCOMPARE(F::run("_dialog show st"), 0);
        // The id is a value of its own and not a pointer, so it can still be asked about once its
        // window is gone.
        const dlg_window first = dlg_member_window(F::obj("st_dlg.main.b"), "cwnd");
        QVERIFY(dlg_window_alive(first));
        F::run("_dialog discard");
        QVERIFY(!dlg_window_alive(first));
        // The lookup from window to object answers null for a dead id, where a leftover entry
        // would lead to the discarded control.
        QCOMPARE(dlg_window_object(first), nullptr);
        QCOMPARE(F::run("_dialog show st"), 0);
        const dlg_window second = dlg_member_window(F::obj("st_dlg.main.b"), "cwnd");
        // The same control shown again gets a new id. Were ids reused, one kept from the first
        // showing would silently mean the new window.
        QVERIFY(second != first);
        QVERIFY(dlg_window_alive(second));
        QVERIFY(!dlg_window_alive(first));
    }
};

// Makes a main() with a QApplication, which widgets need. The .moc include must follow because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(DialogWindowsTest)
#include "dialog_windows_test.moc"
