// What dialogs ask of the desktop beyond their own windows, on the
// offscreen platform: the program's message box (its texts, its labels and
// the answer chosen), the main frame as the main window of dialogs, and the
// main frame disabled while a modal dialog is up.
#include <QAbstractButton>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QtTest>

#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/dialogs/dialog_fixture.h"
#include "ui/dialogs/dialog_windows.h"
#include "ui/mainframe/main_commands.h"
#include "ui/mainframe/main_frame.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/modal_windows.h"
#include "tests/qt/user_input.h"

namespace {

using F = dialog_fixture;

// Set by a test before it raises a box, while box_text and box_buttons are filled by answer_box
// for the test to read afterwards.
QString box_text;
QStringList box_buttons;
QString box_click;

// Plays the user while a box is up: it notes what the box shows, then presses the button whose
// text equals box_click. If no button matches, nothing is pressed, and the noted labels appear in
// the test's failure message.
void answer_box(QMessageBox *box)
{
    // Text and detail are joined by a bar so that one comparison covers both; a box without detail
    // leaves the bar at the end, as in "Go on?|".
    box_text = box->text() + QLatin1Char('|') + box->informativeText();
    box_buttons.clear();
    for (QAbstractButton *b : box->buttons())
        box_buttons << b->text();
    for (QAbstractButton *b : box->buttons())
        if (b->text() == box_click) {
            // The loop ends with the first match, so no more than one button is pressed for a box.
            ui_press_shown(b);
            return;
        }
}

}  // namespace

class DialogServicesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(F::start());
        gui_msgbox_hooks.run = answer_box;
    }
    void cleanupTestCase()
    {
        // The hook goes first, so that a box raised while the dialogs are discarded no longer
        // reaches answer_box.
        gui_msgbox_hooks.run = nullptr;
        F::run("_dialog discard");
        F::finish();
    }

    void messageBoxesAreTheProgramsOwn()
    {
        // No count is passed to dlg_msgbox, so the null pointer has to mark the end of the labels.
        const char *const labels[] = {"Keep", "Drop", nullptr};
        // The answer is the button's place counted from 0: "No" and "Drop" are both second, hence
        // 1. With null labels the buttons come from the box itself.
        struct row {
            int icon;
            const char *text, *detail;
            const char *const *labels;
            QString click;
            int answer;
            QString shown;
        } rows[] = {
            {DLG_ICON_ERROR, "Something failed", "Its reason", nullptr, "OK", 0, "Something failed|Its reason"},
            {DLG_ICON_QUESTION, "Go on?", nullptr, nullptr, "No", 1, "Go on?|"},
            {DLG_ICON_WARNING, "Which one?", "Pick", labels, "Drop", 1, "Which one?|Pick"},
        };
        for (const row &r : rows) {
            box_click = r.click;
            // Cleared so that a box that never appears fails here instead of passing on the
            // previous row's text.
            box_text.clear();
            const int got = dlg_msgbox(r.icon, nullptr, r.text, r.detail, r.labels);
            QVERIFY2(box_text == r.shown, qPrintable(box_text));
            QVERIFY2(got == r.answer, qPrintable(r.click + " " + box_buttons.join(',')));
        }
    }

    void theMainFrameIsTheMainWindowAndModalDialogsDisableIt()
    {
        // Holds just as long as no earlier test has left a main frame behind; the tests that
        // create one destroy it at their end.
        QVERIFY(!dlg_main_window());
        CMainFrame *frame = main_frame_create();
        QVERIFY(frame);
        const dlg_window main = dlg_main_window();
        QVERIFY(main);
        QCOMPARE(dialog_widget(main), static_cast<QWidget *>(frame));
        // Asking again gives the same handle, not a new one for the same widget.
        QCOMPARE(dlg_main_window(), main);
        F::write("mod", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\nDIALOG main\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show mod"), 0);
        const dlg_window w = dlg_member_window(F::obj("mod_dlg"), DLG_HWND);
        // The frame is disabled through its menu and bars, the dialog stays
        // usable.
        QVERIFY(frame->menuBar()->isEnabled());
        // The second argument is the switch: 1 disables the frame's menu, 0 enables it again.
        dlg_modal_windows(w, 1, 1);
        QVERIFY(!frame->menuBar()->isEnabled());
        QVERIFY(F::window("mod_dlg")->isEnabled());
        dlg_modal_windows(w, 0, 1);
        QVERIFY(frame->menuBar()->isEnabled());
        F::run("_dialog discard");
        main_frame_destroy();
        QVERIFY(!dlg_main_window());
    }

    void altKeysTheDialogLeavesOpenTheMainMenu()
    {
        CMainFrame *frame = main_frame_create();
        QVERIFY(frame);
        // Without a built menu there would be no Edit entry for Alt+E to open.
        gui_build_main_menu(frame);
        frame->show();
        F::write("alt", "VERSION 14.0\nPOSITION . . 250 100\nOK ok1\nDIALOG main\nBEGIN\n"
                        "  EDIT e 10 10 100 .\n  BUTTON b 10 40 . ., label(\"&Go\") onpush(program go)\nEND\n"
                        "PROGRAM go\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show alt"), 0);
        QWidget *w = F::window("alt_dlg");
        w->show();
        QApplication::setActiveWindow(w);
        QWidget *e = F::widget("alt_dlg.main.e");
        e->setFocus();
        // The dialog's own mnemonic stays the dialog's.
        F::runs.clear();
        QTest::keyClick(e, Qt::Key_G, Qt::AltModifier);
        // Compared with a wait, since the program may run after the key event has returned.
        QTRY_COMPARE(F::runs, std::vector<std::string>{"go"});
        QCOMPARE(frame->menuBar()->activeAction(), nullptr);
        // Another goes to the main frame's menu of that letter.
        QApplication::setActiveWindow(w);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_E, Qt::AltModifier);
        QAction *open = frame->menuBar()->activeAction();
        QVERIFY(open);
        // The action's text still carries the ampersand that marks its letter, so it is taken out
        // before comparing.
        QCOMPARE(open->text().remove('&'), QStringLiteral("Edit"));
        // Closes the menu that Alt+E opened before the frame under it is destroyed.
        frame->menuBar()->setActiveAction(nullptr);
        F::run("_dialog discard");
        main_frame_destroy();
    }

    void editMenuCopiesAndPastesInTheDialogsField()
    {
        CMainFrame *frame = main_frame_create();
        QVERIFY(frame);
        F::write("cp", "VERSION 14.0\nPOSITION . . 250 100\nOK ok1\nDIALOG main\nBEGIN\n"
                       "  EDIT a 10 10 100 ., default(\"mpg weight\")\n  EDIT b 10 40 100 .\n"
                       "  EDIT p 10 70 100 ., password default(secret)\nEND\n");
        QCOMPARE(F::run("_dialog show cp"), 0);
        QWidget *w = F::window("cp_dlg");
        w->show();
        QApplication::setActiveWindow(w);
        auto *a = qobject_cast<QLineEdit *>(F::widget("cp_dlg.main.a"));
        auto *b = qobject_cast<QLineEdit *>(F::widget("cp_dlg.main.b"));
        auto *p = qobject_cast<QLineEdit *>(F::widget("cp_dlg.main.p"));
        // A known other text, so that "mpg" can have come from nowhere but the copy.
        QApplication::clipboard()->setText("before");
        a->setFocus();
        a->setSelection(0, 3);
        // Command 147 copies the focused field's selection, here the first 3 characters of "mpg
        // weight"; 148 below pastes into the field focused then.
        main_window_command(nullptr, 147, 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("mpg"));
        b->setFocus();
        main_window_command(nullptr, 148, 0);
        QCOMPARE(b->text(), QStringLiteral("mpg"));
        // The paste has to reach the dialog's object too, not just the widget.
        QCOMPARE(F::str("cp_dlg.main.b.value"), "mpg");
        // A password is never copied.
        p->setFocus();
        // All of "secret" is selected, so a copy that went through would replace the "mpg" left on
        // the clipboard.
        p->selectAll();
        main_window_command(nullptr, 147, 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("mpg"));
        F::run("_dialog discard");
        main_frame_destroy();
    }
};

QTEST_MAIN(DialogServicesTest)
#include "dialog_services_test.moc"
