// A programmed dialog on a real X server: controls made from the wdctl
// list and set from their macros, clicks and typing written back into the
// macros, a button command that closes the dialog with its code, and the
// keys of the escape and default buttons; checked in the widget tree and in
// a picture of the window.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/winhost/window/wdlg_dialog.h"
#include "tests/qt/qt_test_util.h"
#include "ui/mainframe/gui_exit.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/progdlg/prog_dialog.h"

#include <QMessageBox>

namespace {

// Gives the macro's text as a std::string, ready for QCOMPARE. A null from mac_value becomes an
// empty string, because building a std::string from null is undefined; a macro without a value and
// an empty one therefore compare alike.
std::string macro(const char *name)
{
    const char *v = mac_value(name);
    return v ? v : "";
}

// Returns the command's own return code, so a test can expect a failure as exactly as a success,
// such as 3050 or 651 below.
int run(const char *line) { return cmd_exec_builtin_string(line); }

// Runs act once the programmed dialog is on screen and exposed.
void when_dialog(std::function<void(ProgDialog *)> act)
{
    // Call this before the wdlg line, which comes back only once the dialog has closed; the checks
    // have to run from inside its event loop. The timer is on the heap and the lambda holds act by
    // value because both outlive this function.
    auto *timer = new QTimer;
    timer->setInterval(30);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        ProgDialog *d = prog_dialog_current();
        if (d && d->isVisible()) {
            // Stopped before act runs: the waits inside act process events, and a timer still
            // ticking would start act again on the same dialog.
            timer->stop();
            timer->deleteLater();
            QVERIFY(QTest::qWaitForWindowExposed(d));
            act(d);
            // A failed check leaves act early: the dialog closes all the same.
            if (ProgDialog *still = prog_dialog_current())
                still->close();
        }
    });
    timer->start();
}

// A point on a check box's or radio button's box.
QPoint on_box(QWidget *w) { return QPoint(6, w->height() / 2); }

// Index is the control's place in the order of the wdctl lines, from 0. A control of another class
// gives null, and the callers use the result unchecked, so T must match the line that made the
// control.
template <class T> T *ctl(ProgDialog *d, int index) { return qobject_cast<T *>(d->control(index)); }

}  // namespace

// The tests share one kernel, its macros and the pending control list. Each one stores macros,
// adds controls with wdctl, arms when_dialog and then runs wdlg, which blocks until the dialog is
// closed and returns its code.
class ProgDialogXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // When this check fails Qt Test runs none of the test functions, so they can rely on a
        // started kernel.
        QVERIFY(qt_kernel_start());
        prog_dialog_install();
    }

    void controlsMacrosAndAClosingButton()
    {
        // The control lines below name macros, not values, so the values are stored first. Some
        // are chosen as awkward starts: "yes" is no number, 7 is beyond the three radio buttons,
        // and "price" is not among the items of vars.
        mac_store("title", "Choose what to run");
        mac_store("agree", "yes");
        mac_store("level", "7");
        mac_store("who", "");
        mac_store("secret", "");
        mac_store("vars", "mpg weight length");
        mac_store("picked", "price");
        mac_store("okcmd", "global clicked \"pressed\"");
        mac_store("closecmd", "error 3050");
        const char *lines[] = {
            "wdctl static title 5 5 150 10",                            // 0
            "wdctl check \"&Agree\" 5 18 100 10 agree",                  // 1
            "wdctl radbegin \"Low\" 5 32 60 10 level",                   // 2
            "wdctl radio \"Middle\" 5 44 60 10 level",                   // 3
            "wdctl radend \"High\" 5 56 60 10 level",                    // 4
            "wdctl edit 80 32 80 12 who maxlen 20",                      // 5
            "wdctl edit 80 48 80 12 secret password",                    // 6
            "wdctl mcombo vars 5 72 155 60 picked",                      // 7
            "wdctl button \"OK\" 5 92 50 14 okcmd default",              // 8
            "wdctl button \"Close\" 60 92 50 14 closecmd escape",        // 9
            "wdctl radio \"Save && Quit\" 120 92 50 14 other",           // 10
        };
        // A refused line ends the test here, since a missing control would shift the index of
        // those after it.
        for (const char *l : lines)
            QCOMPARE(run(l), 0);
        // Set inside the callback and checked after wdlg, so a dialog that never came up cannot
        // pass unnoticed. Capturing it by reference works because wdlg returns while this function
        // is still active.
        bool acted = false;
        when_dialog([&acted](ProgDialog *d) {
            acted = true;
            QCOMPARE(d->windowTitle(), QStringLiteral("Programmed"));
            QVERIFY(d->parentWidget() == nullptr || d->isWindow());
            QCOMPARE(ctl<QLabel>(d, 0)->text(), QStringLiteral("Choose what to run"));
            QCOMPARE(ctl<QCheckBox>(d, 1)->text(), QStringLiteral("Agree"));
            // "&&" is a plain "&", which Qt shows when it is doubled.
            QCOMPARE(ctl<QRadioButton>(d, 10)->text(), QStringLiteral("Save && Quit"));
            QVERIFY(ctl<QCheckBox>(d, 1)->isChecked());
            // Opening the dialog has already rewritten the macro, with no click: the stored "yes"
            // now reads "1".
            QCOMPARE(macro("agree"), std::string("1"));
            QVERIFY(!ctl<QRadioButton>(d, 2)->isChecked());
            QVERIFY(ctl<QRadioButton>(d, 4)->isChecked());
            // The stored 7 selects the last button of the group and is written back as its
            // position, 3.
            QCOMPARE(macro("level"), std::string("3"));
            QCOMPARE(ctl<QLineEdit>(d, 5)->maxLength(), 20);
            QCOMPARE(ctl<QLineEdit>(d, 6)->echoMode(), QLineEdit::Password);
            auto *combo = ctl<QComboBox>(d, 7);
            QCOMPARE(combo->count(), 3);
            QCOMPARE(combo->currentText(), QStringLiteral("price"));
            // Layout units: x * base width / 5 and y * base height / 8.
            QCOMPARE(d->control(5)->geometry().left(), 80 * wdlg_st.base_width / 5);
            // With y = 32 this is four base heights. Multiplying before dividing keeps the integer
            // result from being cut short for coordinates that are not multiples of 8.
            QCOMPARE(d->control(5)->geometry().top(), 32 * wdlg_st.base_height / 8);

            // The user acts.
            QTest::mouseClick(ctl<QCheckBox>(d, 1), Qt::LeftButton, {}, on_box(d->control(1)));
            QCOMPARE(macro("agree"), std::string("0"));
            QTest::mouseClick(ctl<QRadioButton>(d, 3), Qt::LeftButton, {}, on_box(d->control(3)));
            QCOMPARE(macro("level"), std::string("2"));
            QVERIFY(!ctl<QRadioButton>(d, 4)->isChecked());
            QVERIFY(ctl<QRadioButton>(d, 3)->isChecked());
            QTest::keyClicks(ctl<QLineEdit>(d, 5), "Ann");
            QCOMPARE(macro("who"), std::string("Ann"));
            QTest::keyClicks(ctl<QLineEdit>(d, 6), "pw1");
            QCOMPARE(macro("secret"), std::string("pw1"));
            // Emitted directly, as setting the index from code would not raise activated. Item 1
            // of "mpg weight length" is weight, and it is added to the "price" already there
            // instead of replacing it.
            emit combo->activated(1);
            QCOMPARE(macro("picked"), std::string("price weight"));
            QCOMPARE(combo->currentText(), QStringLiteral("price weight"));
            QTest::mouseClick(ctl<QPushButton>(d, 8), Qt::LeftButton);
            QCOMPARE(macro("clicked"), std::string("pressed"));
            // A button whose command succeeds leaves the dialog open; the Close button further
            // down ends it through its error code.
            QVERIFY(d->isVisible());
            QTest::qWait(50);
            qt_keep_picture(d, "prog_dialog.png");
            const QImage shot = d->grab().toImage();
            QVERIFY(!shot.isNull());
            // The edit's black frame sits one pixel outside it.
            const QRect e = d->control(5)->geometry();
            // geometry() is relative to the control's parent, so these coordinates fit the picture
            // for a control placed directly in the dialog, at a device pixel ratio of 1.
            QCOMPARE(qGray(shot.pixel(e.left() + e.width() / 2, e.top() - 1)), 0);
            QTest::mouseClick(ctl<QPushButton>(d, 9), Qt::LeftButton);
        });
        // The 3050 is the code raised by closecmd, carried out of the dialog as the result of
        // wdlg.
        QCOMPARE(run("wdlg \"Programmed\" 40 30 170 112"), 3050);
        QVERIFY(acted);
        QVERIFY(prog_dialog_current() == nullptr);
        // The control list is used up by the dialog, which lets the next test count its controls
        // from 0 again.
        QCOMPARE(wdlg_st.count, 0);
        QCOMPARE(run("wdupdate"), 651);
    }

    void openListsAndFrames()
    {
        // An always-open list: its edit part above its items; separators
        // given by parse(), two in a row an empty item.
        mac_store("fruit", "apple;;pear");
        mac_store("one", "");
        // "fig" is not an item of fruit, yet it has to survive when another item is picked.
        mac_store("several", "fig");
        QCOMPARE(run("wdctl ssimple fruit 5 5 60 50 one parse(;)"), 0);
        QCOMPARE(run("wdctl msimple fruit 70 5 60 50 several parse(;)"), 0);
        QCOMPARE(run("wdctl static fruit 5 60 125 20 blackframe"), 0);
        bool acted = false;
        when_dialog([&acted](ProgDialog *d) {
            acted = true;
            const QList<QListWidget *> lists = d->findChildren<QListWidget *>();
            QCOMPARE(lists.size(), qsizetype(2));
            // Told apart by which control contains them, so the order of findChildren does not
            // matter. If both lay in the same control, one pointer would stay null and the next
            // check would fail.
            QListWidget *first = nullptr, *second = nullptr;
            for (QListWidget *l : lists)
                (d->control(0)->isAncestorOf(l) ? first : second) = l;
            QVERIFY(first && second);
            QCOMPARE(first->count(), 3);
            QCOMPARE(first->item(1)->text(), QString());
            QVERIFY(first->isVisible());
            // Picks pear, then apple: the single-choice list keeps just the last pick, while the
            // multiple one below appends to its text.
            emit first->itemClicked(first->item(2));
            emit first->itemClicked(first->item(0));
            QCOMPARE(macro("one"), std::string("apple"));
            emit second->itemClicked(second->item(2));
            QCOMPARE(macro("several"), std::string("fig pear"));
            auto *edit = d->control(1)->findChild<QLineEdit *>();
            QCOMPARE(edit->text(), QStringLiteral("fig pear"));
            QVERIFY(qobject_cast<QFrame *>(d->control(2)));
            // QLabel derives from QFrame, so the cast above would accept a label too; this check
            // rules that out.
            QVERIFY2(!qobject_cast<QLabel *>(d->control(2)), "a frame shows no text");
            QTest::qWait(50);
            qt_keep_picture(d, "prog_dialog_lists.png");
            d->close();
        });
        // Closed without a button's command, the dialog gives 0.
        QCOMPARE(run("wdlg \"Lists\" . . 140 90"), 0);
        QVERIFY(acted);
    }

    void keysAndTheCloseBox()
    {
        // The three commands write different words to the same global, so its value tells which
        // button a key pressed.
        mac_store("defcmd", "global via \"default\"");
        mac_store("esccmd", "global via \"escape\"");
        mac_store("helpcmd", "global via \"help\"");
        mac_store("field", "");
        QCOMPARE(run("wdctl edit 5 5 80 12 field"), 0);
        QCOMPARE(run("wdctl button \"Go\" 5 20 40 14 defcmd default"), 0);
        QCOMPARE(run("wdctl button \"Back\" 50 20 40 14 esccmd escape"), 0);
        QCOMPARE(run("wdctl button \"Help\" 95 20 40 14 helpcmd help"), 0);
        bool acted = false;
        when_dialog([&acted](ProgDialog *d) {
            acted = true;
            QCOMPARE(d->windowTitle(), QStringLiteral("NoQuote"));
            auto *e = ctl<QLineEdit>(d, 0);
            e->setFocus();
            // The keys go to the edit field, not to a button, so this also shows that they reach
            // the dialog's buttons from there.
            QTest::keyClick(e, Qt::Key_Return);
            QCOMPARE(macro("via"), std::string("default"));
            QTest::keyClick(e, Qt::Key_Escape);
            QCOMPARE(macro("via"), std::string("escape"));
            QVERIFY2(d->isVisible(), "Escape presses the escape button, it does not close");
            QTest::keyClick(e, Qt::Key_F1);
            QCOMPARE(macro("via"), std::string("help"));
            // Leaving the program waits until the dialog is closed.
            static QString told;
            // The hook takes the place of showing the box and records its text; told is static so
            // that the lambda needs no capture. It is cleared right after gui_exit, so later boxes
            // are not diverted.
            gui_msgbox_hooks.run = [](QMessageBox *box) { told = box->text() + box->informativeText(); };
            QCOMPARE(gui_exit(), 0);
            gui_msgbox_hooks.run = nullptr;
            QVERIFY2(told.contains(QStringLiteral("exit the dialog box first")), qPrintable(told));
            QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
            // Tab walks the controls in their order.
            QTest::keyClick(e, Qt::Key_Tab);
            // Control 1 is the "Go" button, the next wdctl line after the edit field.
            QCOMPARE(QApplication::focusWidget(), d->control(1));
            d->close();
        });
        QCOMPARE(run("wdlg NoQuote . . 100 40"), 0);
        QVERIFY(acted);
    }
};

QTEST_MAIN(ProgDialogXvfbTest)
#include "prog_dialog_xvfb_test.moc"
