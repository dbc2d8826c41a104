// Closing the desktop program: the questions by the state of the data and
// of the kernel, the commands pushed into the keyboard ring ("exit",
// "exit, clear", the save command before "exit"), and every way of
// cancelling.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <string>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/commands.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/mainframe/gui_exit.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

// Shared between the hooks below and the tests: box() and choose() count and record here. init()
// clears all of it except button, so a test that expects a question sets button itself.
int boxes = 0;
int button = 0;   // the button the next box gets, -1: closed without one
QStringList texts, defaults;
// Runs in place of the modal message box, so gui_exit() gets its answer without a user. An index
// into buttons() picks the answer: 0, 1, 2 are Save, Don't Save, Cancel for changed data, and 0, 1
// are yes, no for a busy kernel. A box without a default button records an empty string, which
// keeps defaults in step with texts.
void box(QMessageBox *b)
{
    ++boxes;
    texts << b->text();
    defaults << (b->defaultButton() ? b->defaultButton()->text() : QString());
    if (button >= 0)
        ui_press_shown(b->buttons()[button]);
    else
        b->reject();
}

bool dialog_accepts = true;
int dialogs = 0;
// Fills in the path even when the dialog is not accepted, so the cancelled row also shows that
// gui_exit() goes by accepted and not by a path being there.
void choose(const file_dialog_request &, file_dialog_answer *a)
{
    ++dialogs;
    a->accepted = dialog_accepts;
    a->path = "/data/kept.dta";
    a->filter_index = 1;
}

int refuse() { return 0; }

QString t(const char *key) { return QString::fromStdString(gui_msgbox_text(key)); }

}  // namespace

class GuiExitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(kbd_ring_setup(4096) == 0);
        gui_msgbox_hooks.run = box;
        file_dialog_hooks.choose = choose;
    }
    // QtTest calls this before each test function. byStateOfDataAndKernel() calls it again for
    // each row, because QtTest sees that whole table as one test.
    void init()
    {
        qt_keys_drained();
        boxes = dialogs = 0;
        texts.clear();
        defaults.clear();
        dialog_accepts = true;
        interp.break_flag = 0;
        data_changed_count() = 0;
        kbd_ring.waiting = 1;
    }

    void byStateOfDataAndKernel()
    {
        // Saved data leaves with a plain "exit", dropped or unchanged data with "exit, clear". Row
        // two: 5 changes, button 0 (Save), the dialog gives /data/kept.dta, so the save command
        // comes first and "exit" second, after one box.
        const struct {
            const char *what;
            int changed;
            bool waiting;
            int button;
            bool dialog_accepts;
            int result;
            int boxes;
            const char *pushed;
        } cases[] = {
            {"idle, unchanged", 0, true, 0, true, 1, 0, "exit, clear\r"},
            {"changed, Save", 5, true, 0, true, 1, 1, "save `\"/data/kept.dta\"', replace\rexit\r"},
            {"changed, Save, dialog cancelled", 5, true, 0, false, 0, 1, ""},
            {"changed, Don't Save", 5, true, 1, true, 1, 1, "exit, clear\r"},
            {"changed, Cancel", 5, true, 2, true, 0, 1, ""},
            {"changed, closed", 5, true, -1, true, 0, 1, ""},
            {"busy, stop it", 0, false, 0, true, 1, 1, "exit, clear\r"},
            {"busy, keep it", 0, false, 1, true, 0, 1, ""},
        };
        for (const auto &c : cases) {
            init();
            data_changed_count() = c.changed;
            kbd_ring.waiting = c.waiting ? 1 : 0;
            button = c.button;
            dialog_accepts = c.dialog_accepts;
            // Bytes queued before the close are not run.
            kbd_push_text("display 1\r");
            QCOMPARE(gui_exit(), c.result);
            QCOMPARE(boxes, c.boxes);
            const std::string pushed = qt_keys_drained();
            // With the dialog cancelled the expected text is empty, so the "display 1" queued
            // above must be gone as well, although the program stays open.
            if (c.result == 1 || c.dialog_accepts == false)
                QCOMPARE(QString::fromStdString(pushed), QString(c.pushed));
            if (c.result == 1)
                QCOMPARE(interp.break_flag, (uint8_t)1);
            // The row with the cancelled dialog pressed button 0 and returned 0, so it falls under
            // neither check of the break flag.
            if (c.button == 2 || c.button == -1 || (!c.waiting && c.button == 1))
                QCOMPARE(interp.break_flag, (uint8_t)0);   // cancelled before anything stopped
            QVERIFY2(true, c.what);
        }
    }

    void questionTextsAndDefaults()
    {
        data_changed_count() = 1;
        button = 2;
        gui_exit();
        QCOMPARE(texts.last(), t("MSGBOX_DATA_HAVE_CHANGED_CONFIRM_EXIT_1"));
        data_changed_count() = 0;
        kbd_ring.waiting = 0;
        // Button 1 answers No, which keeps the program running; No must also be the default button
        // of this question.
        button = 1;
        gui_exit();
        QCOMPARE(texts.last(), t("ALERT_BUSY_EXIT_CONFIRM"));
        QCOMPARE(defaults.last(), t("BTN_NO"));
    }

    void kavuModeIsLeftFirst()
    {
        // The depth stays 1 through both calls, so "end" is expected in front of each command
        // sequence. init() does not touch it, hence the reset at the end.
        kavu_mode.depth = 1;
        QCOMPARE(gui_exit(), 1);
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("end\rexit, clear\r"));
        data_changed_count() = 2;
        button = 0;
        QCOMPARE(gui_exit(), 1);
        QCOMPARE(QString::fromStdString(qt_keys_drained()),
                 QString("end\rsave `\"/data/kept.dta\"', replace\rexit\r"));
        kavu_mode.depth = 0;
    }

    void projectsAndDiagramsMayRefuse()
    {
        // One hook is set at a time and cleared before the next, so each refusal is shown to be
        // enough by itself. The last call, with both hooks null, must go through: an unset hook
        // counts as consent.
        app_link.projects_query_save = refuse;
        QCOMPARE(gui_exit(), 0);
        app_link.projects_query_save = nullptr;
        app_link.sem_query_close_all = refuse;
        QCOMPARE(gui_exit(), 0);
        app_link.sem_query_close_all = nullptr;
        QCOMPARE(boxes, 0);
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
        QCOMPARE(gui_exit(), 1);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(GuiExitTest)
#include "gui_exit_test.moc"
