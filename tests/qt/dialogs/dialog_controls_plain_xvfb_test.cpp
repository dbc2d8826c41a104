// The dialog controls as a user meets them in a dialog window on a real X
// server: frames, group boxes, links, list boxes, radio buttons, spinners,
// labels, text boxes, trees and variable fields. Each row is a user's key,
// click or pointer move, or a dialog program's member, with what the window
// then shows or runs: Enter and Escape from each kind of control, Alt keys
// that reach the main window's menu, the keys of lists and trees, the
// common members on each kind, the state a control is made in, a link's
// hover, a text box that only copies, a spinner's typed values.
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>

#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/dialogs/dialog_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/dialogs/dialog_windows.h"
#include "ui/mainframe/main_frame.h"

namespace {

using F = dialog_fixture;
using runs_t = std::vector<std::string>;

// One page with a control of each kind; OK puts its command in the Command
// window, so that Enter (OK) and Escape (Cancel) tell apart.
const char *const KINDS_DLG =
    "VERSION 14.0\nPOSITION . . 420 330\nOK ok1, uaction(command) target(cmdwin)\nCANCEL can1\n"
    "DIALOG main, title(\"Kinds\")\nBEGIN\n"
    "  FRAME fr 5 5 410 280, label(Unseen)\n"
    "  GROUPBOX gb 220 10 190 60, label(\"Group\")\n"
    "  HLINK hl 230 80 150 ., label(\"Follow me\") onpush(program push)\n"
    "  LISTBOX lb 10 10 100 80, contents(stats) onselchangelist(acts)\n"
    "  RADIO r1 10 100 100 ., label(One) first\n"
    "  RADIO r2 10 120 100 ., label(Two) last\n"
    "  SPINNER sp 10 150 60 ., min(-5) max(20) default(3) onchange(program spun)\n"
    "  TEXT tx 120 150 200 ., label(\"A label\")\n"
    "  TEXTBOX tb 120 175 200 40, label(\"Read but not written\")\n"
    "  TREEVIEW tv 120 10 90 130, contents(marks) onselchangelist(acts)\n"
    "  VARLIST vl 10 230 300 ., label(Variables)\n"
    "END\n"
    "LIST stats\nBEGIN\n  a\n  b\n  c\n  d\n  e\n  f\nEND\n"
    "LIST marks\nBEGIN\n  [0]A\n  [0]B\n  [0]C\n  [0]D\n  [0]E\n  [0]F\nEND\n"
    "LIST acts\nBEGIN\n  program first\n  program second\nEND\n"
    "PROGRAM command\nBEGIN\n  put \"display 1\"\nEND\n"
    "PROGRAM first\nBEGIN\nEND\nPROGRAM second\nBEGIN\nEND\nPROGRAM push\nBEGIN\nEND\nPROGRAM spun\nBEGIN\nEND\n";

QWidget *shown(const char *name)
{
    QWidget *w = F::window(name);
    if (!ui_show(w))
        return nullptr;
    if (!QTest::qWaitFor([w] { return w->isActiveWindow(); }, 20000))
        return nullptr;
    return w;
}

QWidget *part(const char *control, const char *member = "cwnd")
{
    return F::widget(std::string("kinds_dlg.main.") + control, member);
}

// Gives the control the keyboard focus as a user does: a click on it (a
// list's or tree's first row, a field's text).
bool focus_by_click(QWidget *w)
{
    if (!w || !w->isVisible())
        return false;
    QWidget *target = w;
    QPoint at = w->rect().center();
    if (auto *l = qobject_cast<QListWidget *>(w)) {
        target = l->viewport();
        at = l->visualItemRect(l->currentItem() ? l->currentItem() : l->item(0)).center();
    } else if (auto *t = qobject_cast<QTreeWidget *>(w)) {
        target = t->viewport();
        at = t->visualItemRect(t->currentItem() ? t->currentItem() : t->topLevelItem(0)).center();
    } else if (auto *r = qobject_cast<QAbstractButton *>(w)) {
        at = ui_check_point(r);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
        target = p->viewport();
        at = QPoint(5, 5);
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    return QTest::qWaitFor([w] { return w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()); }, 20000);
}

int32_t pos_of(const char *control, int k)
{
    int32_t p[4];
    std::memcpy(p, cls_payload(F::obj(std::string("kinds_dlg.main.") + control + ".pos")), sizeof p);
    return p[k];
}

}  // namespace

class DialogControlsPlainXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The menus' captions (with their letters) from the program's texts.
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(F::start());
        F::write("kinds", KINDS_DLG);
    }
    void cleanupTestCase() { F::close_down(); }
    void cleanup() { F::between_tests(); }

    // Enter in a control presses OK, Escape presses Cancel, from each kind
    // that takes the keyboard.
    void enterAndEscapeFromEachKind()
    {
        const char *kinds[] = {"lb", "r1", "sp", "tv", "vl", "tb"};
        for (const char *kind : kinds)
            for (const bool enter : {true, false}) {
                QCOMPARE(F::run("_dialog show kinds"), 0);
                QVERIFY(shown("kinds_dlg"));
                QWidget *w = part(kind);
                QVERIFY2(focus_by_click(w), kind);
                F::cmdwin = "<nothing>";
                QTest::keyClick(QApplication::focusWidget(), enter ? Qt::Key_Return : Qt::Key_Escape);
                QTRY_VERIFY2(!F::on_screen("kinds_dlg"), kind);
                QVERIFY2(F::cmdwin == (enter ? "display 1" : "<nothing>"),
                         (std::string(kind) + (enter ? " Enter: " : " Escape: ") + F::cmdwin).c_str());
                F::run("_dialog discard");
            }
    }

    // An Alt key the dialog does not take opens the main window's menu of
    // that letter, from each kind that takes the keyboard.
    void altKeysReachTheMainMenu()
    {
        CMainFrame *frame = main_frame_create();
        QVERIFY(frame);
        gui_build_main_menu(frame);
        QVERIFY(ui_show(frame));
        for (const char *kind : {"lb", "r1", "sp", "tv", "vl"}) {
            QCOMPARE(F::run("_dialog show kinds"), 0);
            QVERIFY(shown("kinds_dlg"));
            QVERIFY2(focus_by_click(part(kind)), kind);
            frame->menuBar()->setActiveAction(nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
            QAction *open = frame->menuBar()->activeAction();
            QVERIFY2(open && open->text().remove('&') == QLatin1String("File"), kind);
            frame->menuBar()->setActiveAction(nullptr);
            ui_close_menus();
            F::run("_dialog discard");
        }
        main_frame_destroy();
    }

    // Up and Down in a list box and a tree move the selection; the entry's
    // action of the action list runs, the last one for entries past its end.
    void listAndTreeKeysRunTheEntrysAction()
    {
        QCOMPARE(F::run("_dialog show kinds"), 0);
        QVERIFY(shown("kinds_dlg"));
        auto *lb = qobject_cast<QListWidget *>(part("lb"));
        auto *tv = qobject_cast<QTreeWidget *>(part("tv"));
        QVERIFY(lb && tv);
        for (const char *kind : {"lb", "tv"}) {
            QWidget *w = part(kind);
            QVERIFY(focus_by_click(w));
            const std::string value = std::string("kinds_dlg.main.") + kind + ".value";
            QCOMPARE(F::str(value), std::string(std::string(kind) == "lb" ? "a" : "A"));
            struct row {
                Qt::Key key;
                const char *value;
                const char *ran;
            } rows[] = {
                {Qt::Key_Down, "b", "second"}, {Qt::Key_Up, "a", "first"},  {Qt::Key_End, "f", "second"},
                {Qt::Key_Up, "e", "second"},   {Qt::Key_Home, "a", "first"},
            };
            for (const row &r : rows) {
                F::runs.clear();
                QTest::keyClick(w, r.key);
                std::string want = r.value;
                if (std::string(kind) == "tv")
                    want[0] = (char)std::toupper((unsigned char)want[0]);
                QVERIFY2(F::str(value) == want, (std::string(kind) + " " + F::str(value)).c_str());
                QVERIFY2(!F::runs.empty() && F::runs.back() == r.ran, (std::string(kind) + " " + want).c_str());
            }
        }
        qt_keep_picture(F::window("kinds_dlg"), "dialog_controls_kinds.png");
    }

    // The common members on each kind: a move with "." keeping a value,
    // surplus arguments refused with the window left where it was, and
    // disable, hide, show and enable reaching the windows a user sees.
    void commonMembersOnEachKind()
    {
        QCOMPARE(F::run("_dialog show kinds"), 0);
        QVERIFY(shown("kinds_dlg"));
        for (const char *kind : {"fr", "gb", "hl", "lb", "r1", "sp", "tx", "tb", "tv", "vl"}) {
            const std::string at = std::string(".kinds_dlg.main.") + kind + ".";
            QWidget *w = part(kind);
            QVERIFY2(w, kind);
            const int y = pos_of(kind, 1);
            QVERIFY2(F::run(at + "setposition 12 .") == 0, kind);
            QCOMPARE(pos_of(kind, 0), 12);
            QCOMPARE(pos_of(kind, 1), y);
            const QRect before = w->geometry();
            QVERIFY2(F::run(at + "setposition 1 2 3 4 5") == 101, kind);
            QVERIFY2(w->geometry() == before, kind);
            QCOMPARE(pos_of(kind, 0), 12);
            QVERIFY2(F::run(at + "setposition 1 x") == 198, kind);
            QVERIFY2(w->geometry() == before, kind);
            // The spinner's arrows and a variable field's frame follow.
            QWidget *second = part(kind, "cwnd2");
            QVERIFY2(F::run(at + "disable") == 0, kind);
            QVERIFY2(!w->isEnabled() && (!second || !second->isEnabled()), kind);
            QCOMPARE(F::num(std::string("kinds_dlg.main.") + kind + ".disabled"), 1.0);
            QVERIFY2(F::run(at + "hide") == 0, kind);
            QVERIFY2(!w->isVisible() && (!second || !second->isVisible()), kind);
            QVERIFY2(F::run(at + "show") == 0 && F::run(at + "enable") == 0, kind);
            QVERIFY2(w->isVisible() && w->isEnabled() && (!second || (second->isVisible() && second->isEnabled())),
                     kind);
            QCOMPARE(F::num(std::string("kinds_dlg.main.") + kind + ".hidden"), 0.0);
        }
    }

    // A control whose disabled or hidden member is neither 0 nor 1 is made
    // enabled and shown, the member set to 0; 1 makes it greyed or hidden.
    void stateAtCreation()
    {
        QCOMPARE(F::run("_dialog create kinds"), 0);
        for (const char *kind : {"gb", "hl", "lb", "r1", "sp", "tx", "tb", "tv", "vl"}) {
            const std::string path = std::string("kinds_dlg.main.") + kind;
            QCOMPARE(dlg_set_number(F::obj(path), "disabled", 2), 0);
            QCOMPARE(dlg_set_number(F::obj(path), "hidden", 7), 0);
        }
        QCOMPARE(dlg_set_number(F::obj("kinds_dlg.main.fr"), "hidden", 1), 0);
        QCOMPARE(dlg_set_number(F::obj("kinds_dlg.main.r2"), "disabled", 1), 0);
        QCOMPARE(F::run("_dialog run kinds_dlg"), 0);
        QVERIFY(shown("kinds_dlg"));
        for (const char *kind : {"gb", "hl", "lb", "r1", "sp", "tx", "tb", "tv", "vl"}) {
            const std::string path = std::string("kinds_dlg.main.") + kind;
            QVERIFY2(part(kind)->isEnabled() && part(kind)->isVisible(), kind);
            QVERIFY2(F::num(path + ".disabled") == 0 && F::num(path + ".hidden") == 0, kind);
        }
        QVERIFY(!part("fr")->isVisible());
        QVERIFY(!part("r2")->isEnabled());
        // A greyed radio button is not turned on by a click.
        QTest::mouseClick(part("r2"), Qt::LeftButton, {}, ui_check_point(qobject_cast<QAbstractButton *>(part("r2"))));
        QCOMPARE(F::num("kinds_dlg.main.r2.value"), 0.0);
    }

    // The group box: its title greyed with it, hidden with it, renamed.
    void groupBoxTitle()
    {
        QCOMPARE(F::run("_dialog show kinds"), 0);
        QVERIFY(shown("kinds_dlg"));
        auto *gb = qobject_cast<QGroupBox *>(part("gb"));
        QVERIFY(gb);
        QCOMPARE(gb->title(), QStringLiteral("Group"));
        QVERIFY(!gb->focusPolicy() || !(gb->focusPolicy() & Qt::TabFocus));
        QCOMPARE(F::run(".kinds_dlg.main.gb.setlabel \"\""), 0);
        QCOMPARE(gb->title(), QString());
        QCOMPARE(F::run(".kinds_dlg.main.gb.setlabel \"New title\""), 0);
        QCOMPARE(gb->title(), QStringLiteral("New title"));
        QCOMPARE(F::run(".kinds_dlg.main.gb.disable"), 0);
        QTest::qWait(50);
        const QImage off = gb->grab().toImage();
        QCOMPARE(F::run(".kinds_dlg.main.gb.enable"), 0);
        QTest::qWait(50);
        const QImage on = gb->grab().toImage();
        // The title is drawn in another colour when greyed.
        QVERIFY(off != on);
    }

    // A link is underlined while the pointer is over it, as before once it
    // left; a click runs its action.
    void linkHoverAndClick()
    {
        QCOMPARE(F::run("_dialog show kinds"), 0);
        QWidget *w = shown("kinds_dlg");
        QVERIFY(w);
        auto *hl = qobject_cast<QLabel *>(part("hl"));
        QVERIFY(hl);
        const QFont before = hl->font();
        QVERIFY(!before.underline());
        QTest::mouseMove(part("tx"), QPoint(2, 2));
        QTest::mouseMove(hl, QPoint(3, hl->height() / 2));
        QTRY_VERIFY(hl->font().underline());
        QTest::qWait(50);
        qt_keep_picture(w, "dialog_link_hover.png");
        QTest::mouseMove(part("tx"), QPoint(2, 2));
        QTRY_VERIFY(!hl->font().underline());
        QCOMPARE(hl->font(), before);
        QVERIFY(!QWidget::mouseGrabber());
        F::runs.clear();
        QTest::mouseClick(hl, Qt::LeftButton, {}, QPoint(3, hl->height() / 2));
        QCOMPARE(F::runs, runs_t{"push"});
    }

    // A text box's text is selected and copied with the keys, never
    // changed by them; a label's text follows setlabel and formatlabel.
    void textBoxCopiesOnlyAndLabelsFormat()
    {
        QCOMPARE(F::run("_dialog show kinds"), 0);
        QVERIFY(shown("kinds_dlg"));
        auto *tb = qobject_cast<QPlainTextEdit *>(part("tb"));
        QVERIFY(tb);
        QVERIFY(focus_by_click(tb));
        QTest::keyClicks(QApplication::focusWidget(), "xyz");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(tb->toPlainText(), QStringLiteral("Read but not written"));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Read but not written"));
        ui_paste_into(QApplication::focusWidget(), "pasted");
        QCOMPARE(tb->toPlainText(), QStringLiteral("Read but not written"));
        // A long text wraps at the right edge: no sideways scrolling.
        QCOMPARE(F::run(".kinds_dlg.main.tb.setlabel \"" + std::string(30, 'w') + " " + std::string(30, 'v') + " " +
                        std::string(30, 'u') + "\""),
                 0);
        QCOMPARE(tb->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(!tb->horizontalScrollBar()->isVisible());
        QVERIFY(tb->document()->size().width() <= tb->viewport()->width());
        QVERIFY(tb->document()->firstBlock().layout()->lineCount() > 1);
        auto *tx = qobject_cast<QLabel *>(part("tx"));
        struct row {
            const char *line;
            const char *shown;
        } rows[] = {
            {".kinds_dlg.main.tx.setlabel several words here", "several words here"},
            {".kinds_dlg.main.tx.formatlabel \"{0} of {1}\" 3 10", "3 of 10"},
            {".kinds_dlg.main.tb.formatlabel \"{0} and {1}\" one two", "one and two"},
        };
        for (const row &r : rows) {
            QVERIFY2(F::run(r.line) == 0, r.line);
            const QString got = std::strstr(r.line, ".tb.") ? tb->toPlainText() : tx->text();
            QVERIFY2(got == QLatin1String(r.shown), qPrintable(got));
        }
    }

    // Typed into a spinner: digits and minus signs are read as a number
    // and kept within the range, anything else brings the stored value back.
    void spinnerTypedValues()
    {
        QCOMPARE(F::run("_dialog show kinds"), 0);
        QVERIFY(shown("kinds_dlg"));
        auto *sp = qobject_cast<QLineEdit *>(part("sp"));
        QVERIFY(sp && focus_by_click(sp));
        struct row {
            const char *typed;
            double value;
        } rows[] = {{"7", 7}, {"250", 20}, {"-", 0}, {"1-2", 1}, {"-9", -5}, {"12", 12}, {"4x", 4}, {"", 0}};
        for (const row &r : rows) {
            QTest::keyClick(sp, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(sp, Qt::Key_Delete);
            QTest::keyClicks(sp, r.typed);
            QVERIFY2(F::num("kinds_dlg.main.sp.value") == r.value,
                     qPrintable(QStringLiteral("%1: %2").arg(r.typed).arg(F::num("kinds_dlg.main.sp.value"))));
        }
    }

    // Ctrl+Page Down and Ctrl+Tab show the next page, Ctrl+Page Up and
    // Ctrl+Shift+Tab the one before, from each kind that takes the keyboard.
    void pageKeysFromEachKind()
    {
        F::write("pages", "VERSION 14.0\nPOSITION . . 330 200\nOK ok1\nCANCEL can1\n"
                          "DIALOG main, tabtitle(\"Main\")\nBEGIN\n"
                          "  LISTBOX lb 10 10 100 60, contents(items)\n"
                          "  SPINNER sp 120 10 60 .\n"
                          "  TREEVIEW tv 200 10 100 60, contents(marks)\n"
                          "  RADIO r1 10 80 100 ., label(One) first\n  RADIO r2 10 100 100 ., label(Two) last\n"
                          "  VARLIST vl 10 130 300 .\nEND\n"
                          "DIALOG opts, tabtitle(\"Options\")\nBEGIN\n  EDIT o 10 10 100 .\nEND\n"
                          "LIST items\nBEGIN\n  a\n  b\nEND\nLIST marks\nBEGIN\n  [0]A\n  [0]B\nEND\n");
        QCOMPARE(F::run("_dialog show pages"), 0);
        QVERIFY(shown("pages_dlg"));
        auto *tabs = qobject_cast<QTabWidget *>(F::widget("pages_dlg", "_dlg_thwnd"));
        QVERIFY(tabs);
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
        } forward[] = {{Qt::Key_PageDown, Qt::ControlModifier}, {Qt::Key_Tab, Qt::ControlModifier}},
          back[] = {{Qt::Key_PageUp, Qt::ControlModifier}, {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}};
        for (const char *kind : {"lb", "sp", "tv", "r1", "vl"})
            for (int k = 0; k < 2; ++k) {
                tabs->setCurrentIndex(0);
                QWidget *w = F::widget(std::string("pages_dlg.main.") + kind);
                QVERIFY2(focus_by_click(w), kind);
                QTest::keyClick(QApplication::focusWidget(), forward[k].key, forward[k].mods);
                QVERIFY2(tabs->currentIndex() == 1, kind);
                QVERIFY2(F::num("pages_dlg._dlg_activetab") == 1, kind);
                tabs->setCurrentIndex(0);
                QVERIFY2(focus_by_click(w), kind);
                QTest::keyClick(QApplication::focusWidget(), back[k].key, back[k].mods);
                // Back from the first page: round to the last.
                QVERIFY2(tabs->currentIndex() == 1, kind);
            }
    }

    // A click on a control of a dialog behind another brings its dialog to
    // the front, whichever kind it is.
    void clickRaisesTheDialog()
    {
        F::write("front", "VERSION 14.0\nPOSITION 600 400 200 100\nOK ok1\nCANCEL can1\n"
                          "DIALOG main, title(\"Front\")\nBEGIN\n  EDIT e 10 10 100 .\nEND\n");
        QCOMPARE(F::run("_dialog show kinds"), 0);
        QWidget *kinds = shown("kinds_dlg");
        QVERIFY(kinds);
        QCOMPARE(F::run("_dialog show front"), 0);
        QWidget *front = F::window("front_dlg");
        QVERIFY(ui_show(front));
        for (const char *kind : {"fr", "gb", "hl", "lb", "r1", "sp", "tx", "tb", "tv", "vl"}) {
            front->activateWindow();
            QTRY_VERIFY2(front->isActiveWindow(), kind);
            QWidget *w = part(kind);
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(3, 3));
            QTRY_VERIFY2(kinds->isActiveWindow(), kind);
        }
    }
};

QTEST_MAIN(DialogControlsPlainXvfbTest)
#include "dialog_controls_plain_xvfb_test.moc"
