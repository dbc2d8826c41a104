// The Log button, the log items and the translate dialog on the offscreen
// platform, answered by stand-ins: the Save dialog of a new log, the
// question about an existing file, the choices while a log is open or
// suspended, the messages where there is nothing to do, and the translate
// dialog's checks of its names and line width. Then the submitted lines
// are run by the kernel.
#include <QtTest>

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <string>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/log/log_records.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/filedlg/log_dialogs.h"
#include "ui/services/command_ids.h"
#include "ui/mainframe/main_commands.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_menu.h"
#include "ui/mainframe/main_toolbar.h"
#include "ui/msgbox/gui_msgbox.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

QStringList boxes;   // the text of each box shown
void answer_box(QMessageBox *box)
{
    boxes << box->text();
    box->accept();
}

int dialogs = 0;
file_dialog_request asked;
file_dialog_answer reply;
void choose(const file_dialog_request &r, file_dialog_answer *a)
{
    ++dialogs;
    asked = r;
    *a = reply;
}

// What the stand-in does with each dialog built for the log actions.
QStringList shown;   // object names of the dialogs, in order
std::function<void(QDialog *)> act;
// The dialog is put on screen, so that the stand-in's clicks and keys go
// where a user's go, and taken off it when the stand-in leaves it open.
void run_dialog(QDialog *d)
{
    shown << d->objectName();
    d->show();
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    if (act)
        act(d);
    d->hide();
}

// Clicks the dialog's button of that number (1 OK, 2 Cancel).
void press(QDialog *d, int button)
{
    QVERIFY(ui_click_button(d->findChild<QPushButton *>(QString::number(button))));
}

// Types the text into the dialog's field of that number.
void type(QDialog *d, const char *field, const QString &text)
{
    QVERIFY(ui_type_into(d->findChild<QLineEdit *>(field), text));
}

// Clicks the radio button of that number (when the dialog has it) and
// presses OK (1) or Cancel (2).
std::function<void(QDialog *)> pick(int radio, int button = 1)
{
    return [radio, button](QDialog *d) {
        if (auto *r = d->findChild<QRadioButton *>(QString::number(radio))) {
            QTest::mouseClick(r, Qt::LeftButton, Qt::NoModifier, QPoint(6, r->height() / 2));
            QVERIFY(r->isChecked());
        }
        press(d, button);
    };
}

void answer(const std::string &path, int filter = 1, bool accepted = true)
{
    reply = file_dialog_answer{};
    reply.accepted = accepted;
    reply.path = path;
    reply.filter_index = filter;
}

// A log as the log command keeps it, without a file behind it.
struct fake_log {
    fake_log(bool on, const char *file)
    {
        logs.unnamed.fd = 1000;
        logs.unnamed.on = on ? 1 : 0;
        std::snprintf(logs.unnamed.filename, sizeof logs.unnamed.filename, "%s", file);
    }
    ~fake_log()
    {
        logs.unnamed.fd = 0;
        logs.unnamed.on = 0;
        logs.unnamed.filename[0] = 0;
    }
};

QString text_of(const char *key) { return QString::fromStdString(gui_msgbox_text(key)); }

}  // namespace

class LogDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        QVERIFY(kbd_ring_setup(8192) == 0);
        gui_msgbox_hooks.run = answer_box;
        file_dialog_hooks.choose = choose;
        log_dialog_hooks.run = run_dialog;
    }
    void init()
    {
        qt_keys_drained();
        boxes.clear();
        shown.clear();
        act = nullptr;
        dialogs = 0;
        reply = file_dialog_answer{};
        perm_settings.logtype = 2;
    }

    void noLogGoesToTheSaveDialog()
    {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        struct row {
            uint8_t text;
            std::string chosen;
            int filter;
            bool accepted;
            std::string keys;
        };
        const row rows[] = {
            // The preferred kind is added to a name without an extension
            // when its entry was in use, the other kind otherwise.
            {0, folder + "/run", 1, true, "log using \"" + folder + "/run.kmcl\"\r"},
            {0, folder + "/run", 2, true, "log using \"" + folder + "/run.log\"\r"},
            {1, folder + "/run", 1, true, "log using \"" + folder + "/run.log\"\r"},
            {1, folder + "/run", 2, true, "log using \"" + folder + "/run.kmcl\"\r"},
            {0, folder + "/run.txt", 3, true, "log using \"" + folder + "/run.txt\"\r"},
            // The path rule: no macro reference in the name survives.
            {0, folder + "/a$b.log", 1, true, "log using \"" + folder + "/a\\$b.log\"\r"},
            {0, folder + "/run", 1, false, ""},
        };
        for (const row &r : rows) {
            init();
            perm_settings.logtype = r.text ? 1 : 2;
            answer(r.chosen, r.filter, r.accepted);
            QCOMPARE(log_menu_action('O'), 0);
            QCOMPARE(dialogs, 1);
            QVERIFY(shown.isEmpty());   // a new file: no question
            QCOMPARE(qt_keys_drained(), r.keys);
        }
        // What the dialog was asked, by the logtype.
        QVERIFY(asked.save);
        QVERIFY(!asked.confirm_overwrite);
        QCOMPARE(asked.title, gui_msgbox_text("DLG_TITLE_SAVE"));
        QCOMPARE(asked.initial_name, std::string("Untitled.kmcl"));
        QCOMPARE(asked.default_ext, std::string("kmcl"));
        QCOMPARE(asked.filters.size(), size_t(3));
        QCOMPARE(asked.filters[0], gui_msgbox_text("FILE_TYPE_KMCL") + " (*.kmcl)");
        QCOMPARE(asked.filters[1], gui_msgbox_text("FILE_TYPE_LOG") + " (*.log)");
        perm_settings.logtype = 1;
        answer("", 1, false);
        log_menu_action('\\');
        QCOMPARE(asked.initial_name, std::string("Untitled.log"));
        QCOMPARE(asked.filters[0], gui_msgbox_text("FILE_TYPE_LOG") + " (*.log)");
    }

    void existingFileIsAskedAbout()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("old.log");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an earlier log\n");
        f.close();
        const std::string q = "\"" + file.toStdString() + "\"";
        struct row {
            int radio;
            int button;
            std::string keys;
        };
        const row rows[] = {
            {1104, 1, "log using " + q + ", append\r"},
            {1105, 1, "log using " + q + ", replace\r"},
            {1104, 2, ""},   // Cancel
            {1103, 1, ""},   // View: the file goes to a Viewer, nothing is submitted
        };
        for (const row &r : rows) {
            init();
            answer(file.toStdString());
            act = pick(r.radio, r.button);
            log_menu_action('O');
            QCOMPARE(shown, QStringList{"Logapnd"});
            QCOMPARE(qt_keys_drained(), r.keys);
        }
        // The question's choices, the first one checked at the start.
        act = [](QDialog *d) {
            QCOMPARE(d->windowTitle(), text_of("LOG_OPTIONS_TITLE"));
            const char *keys[] = {"LOG_RAD_VIEW_EXISTING", "LOG_RAD_APPEND_EXISTING", "LOG_RAD_OVERWRITE"};
            for (int i = 0; i < 3; ++i) {
                auto *r = d->findChild<QRadioButton *>(QString::number(1103 + i));
                QVERIFY(r);
                QCOMPARE(r->text(), text_of(keys[i]));
                QCOMPARE(r->isChecked(), i == 0);
            }
            press(d, 2);
        };
        QCOMPARE(log_choice_dialog("Logapnd"), -1);
        QCOMPARE(log_choice_dialog("Nonesuch"), -1);
    }

    void openLogChoices()
    {
        struct row {
            bool on;
            int radio;
            int button;
            const char *dialog;
            std::string keys;
        };
        const row rows[] = {
            {true, 1104, 1, "Logup1", "log close\r"},
            {true, 1105, 1, "Logup1", "log off\r"},
            {true, 1105, 2, "Logup1", ""},
            {false, 1104, 1, "Logup2", "log close\r"},
            {false, 1106, 1, "Logup2", "log on\r"},
            {false, 1106, 2, "Logup2", ""},
        };
        for (const row &r : rows) {
            init();
            fake_log log(r.on, "/d/session.kmcl");
            act = pick(r.radio, r.button);
            QCOMPARE(log_menu_action('O'), 0);
            QCOMPARE(shown, QStringList{r.dialog});
            QCOMPARE(qt_keys_drained(), r.keys);
            QCOMPARE(dialogs, 0);
            QVERIFY(boxes.isEmpty());
        }
        // A suspended log offers resume in place of suspend.
        fake_log log(false, "/d/session.kmcl");
        act = [](QDialog *d) {
            QVERIFY(!d->findChild<QRadioButton *>("1105"));
            QVERIFY(d->findChild<QRadioButton *>("1106"));
            press(d, 1);   // the first choice, as checked at the start
        };
        QCOMPARE(log_choice_dialog("Logup2"), 1);
    }

    void actionsWithNothingToDo()
    {
        struct row {
            char action;
            int state;   // 0 no log, 1 on, 2 suspended
            const char *box;
            std::string keys;
        };
        const row rows[] = {
            {'\\', 1, "LOG_MSGBOX_LOGGING_ALREADY_ON", ""},
            {'\\', 2, "LOG_MSGBOX_LOGGING_ALREADY_ON", ""},
            {']', 0, "LOG_MSGBOX_NO_LOG_TO_CLOSE", ""},
            {']', 2, nullptr, "log close\r"},
            {'^', 0, "LOG_MSGBOX_NO_LOG_TO_SUSPEND", ""},
            {'^', 2, "LOG_MSGBOX_ALREADY_SUSPENDED", ""},
            {'^', 1, nullptr, "log off\r"},
            {'_', 0, "LOG_MSGBOX_NO_LOG_TO_RESUME", ""},
            {'_', 1, "LOG_MSGBOX_LOGGING_NOT_SUSPENDED", ""},
            {'_', 2, nullptr, "log on\r"},
        };
        for (const row &r : rows) {
            init();
            std::unique_ptr<fake_log> log;
            if (r.state)
                log = std::make_unique<fake_log>(r.state == 1, "/d/s.log");
            log_menu_action(r.action);
            QCOMPARE(boxes, r.box ? QStringList{text_of(r.box)} : QStringList{});
            QCOMPARE(qt_keys_drained(), r.keys);
            QCOMPARE(dialogs, 0);
        }
    }

    void translateChecksItsBoxes()
    {
        translate_line_width = 79;
        // Each step fills the boxes and presses Translate; the dialog
        // stays open while a check fails.
        struct step {
            QString in, out, width;
            const char *box;      // the message of a refusal
            QString width_after;  // what the width box shows then
        };
        const std::vector<step> steps = {
            {"/d/in.kmcl", "", "80", "ALERT_INPUT_OUTPUT_FILENAMES_MUST_NOT_BE_BLANK", "80"},
            {"", "/d/out.log", "80", "ALERT_INPUT_OUTPUT_FILENAMES_MUST_NOT_BE_BLANK", "80"},
            {"/d/in.kmcl", "/d/out.log", "39", "TRANSLATE_MSGBOX_LINE_WIDTH_RANGE_FMT", "79"},
            {"/d/in.kmcl", "/d/out.log", "256", "TRANSLATE_MSGBOX_LINE_WIDTH_RANGE_FMT", "79"},
            {"/d/in.kmcl", "/d/out.log", "", "TRANSLATE_MSGBOX_LINE_WIDTH_RANGE_FMT", "79"},
            {"/d/a$b.kmcl", "/d/say \"hi\".log", "255", nullptr, "255"},
        };
        QString initial_width;
        act = [&](QDialog *d) {
            initial_width = d->findChild<QLineEdit *>("1003")->text();
            for (const step &s : steps) {
                boxes.clear();
                type(d, "1001", s.in);
                type(d, "1002", s.out);
                type(d, "1003", s.width);
                press(d, 1);
                if (s.box) {
                    QCOMPARE(boxes.size(), 1);
                    if (std::strcmp(s.box, "TRANSLATE_MSGBOX_LINE_WIDTH_RANGE_FMT") == 0)
                        QCOMPARE(boxes[0], QStringLiteral("The line width must be between 40 and 255."));
                    else
                        QCOMPARE(boxes[0], text_of(s.box));
                    QVERIFY(d->result() != QDialog::Accepted);
                    QCOMPARE(translate_line_width, 79);
                } else {
                    QVERIFY(boxes.isEmpty());
                    QCOMPARE(d->result(), (int)QDialog::Accepted);
                }
                QCOMPARE(d->findChild<QLineEdit *>("1003")->text(), s.width_after);
            }
        };
        QCOMPARE(log_menu_action('a'), 0);
        QCOMPARE(shown, QStringList{"Translate"});
        QCOMPARE(initial_width, QStringLiteral("79"));
        QCOMPARE(translate_line_width, 255);
        QCOMPARE(qt_keys_drained(),
                 std::string("translate \"/d/a\\$b.kmcl\" `\"/d/say \"hi\".log\"', replace linesize(255) "
                             "translator(kmcl2log)\r"));

        // The kept width is shown next time; Cancel submits nothing.
        act = [&](QDialog *d) {
            initial_width = d->findChild<QLineEdit *>("1003")->text();
            press(d, 2);
        };
        translate_dialog();
        QCOMPARE(initial_width, QStringLiteral("255"));
        QCOMPARE(qt_keys_drained(), std::string());
        translate_line_width = 79;
    }

    // Both names go through the quoting rule: a backslash before a dollar
    // sign or a backquote stays a backslash, and a name that no string
    // token holds is refused with a box and nothing submitted.
    void translateQuotesBothNames()
    {
        translate_line_width = 79;
        struct row {
            QString in, out;
            std::string keys;
            int boxes;
        };
        const row rows[] = {
            {"/d/c\\$x.kmcl", "/d/o\\`y'.log",
             "translate \"/d/c`=char(92)'\\$x.kmcl\" \"/d/o`=char(92)'\\`y'.log\", replace linesize(79) "
             "translator(kmcl2log)\r",
             0},
            {"/d/in.kmcl", "/d/x\"' , replace.log", "", 1},
            {"/d/`\" open.kmcl", "/d/out.log", "", 1},
        };
        for (const row &r : rows) {
            boxes.clear();
            act = [&](QDialog *d) {
                type(d, "1001", r.in);
                type(d, "1002", r.out);
                press(d, 1);
            };
            translate_dialog();
            QCOMPARE(qt_keys_drained(), r.keys);
            QCOMPARE(boxes.size(), r.boxes);
        }
        translate_line_width = 79;
    }

    void translateBrowses()
    {
        struct row {
            int button;
            const char *edit;
            bool save;
            std::string ext;
        };
        const row rows[] = {{87, "1001", false, "kmcl"}, {86, "1002", true, "log"}};
        for (const row &r : rows) {
            init();
            answer("/d/chosen." + r.ext);
            act = [&](QDialog *d) {
                press(d, r.button);
                QCOMPARE(d->findChild<QLineEdit *>(r.edit)->text(), QString::fromStdString("/d/chosen." + r.ext));
                press(d, 2);
            };
            translate_dialog();
            QCOMPARE(dialogs, 1);
            QCOMPARE(asked.save, r.save);
            QCOMPARE(asked.default_ext, r.ext);
            QCOMPARE(asked.title, gui_msgbox_text(r.save ? "DLG_TITLE_SAVE" : "DLG_TITLE_OPEN"));
            QCOMPARE(asked.filters.size(), size_t(2));
        }
    }

    void menuItemsAndButtonRouteHere()
    {
        // The main window's Log button and File > Log items reach the
        // actions through the window layer's command handler.
        CMainFrame *f = main_frame_create();
        const int32_t progress = ksettings.kernel_progress;
        ksettings.kernel_progress = 19;
        struct row {
            int id;
            int state;   // 0 no log, 1 on, 2 suspended
            std::string keys;
            QStringList dialogs;
        };
        const row rows[] = {
            {CMD_LOG_CLOSE, 1, "log close\r", {}},
            {CMD_LOG_SUSPEND, 1, "log off\r", {}},
            {CMD_LOG_RESUME, 2, "log on\r", {}},
            {CMD_TB_LOG, 1, "", {"Logup1"}},
            {CMD_LOG_TRANSLATE, 0, "", {"Translate"}},
        };
        // Chosen as a user chooses them: the item clicked in File > Log,
        // the button clicked on the bar, once the window has updated them
        // for the log's state.
        gui_build_main_menu(f);
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        auto choose = [f](int id) {
            main_update_commands(f);
            if (id == CMD_TB_LOG) {
                for (QAction *a : f->StandardToolBar()->actions())
                    if (a->data().toInt() == id)
                        return ui_click_tool(f->StandardToolBar(), a);
                return false;
            }
            return ui_click_menu_item(f->menuBar(), main_menu_find(id));
        };
        for (const row &r : rows) {
            init();
            act = [](QDialog *d) { press(d, 2); };
            std::unique_ptr<fake_log> log;
            if (r.state)
                log = std::make_unique<fake_log>(r.state == 1, "/d/s.log");
            QVERIFY2(choose(r.id), qPrintable(QString::number(r.id)));
            QCOMPARE(qt_keys_drained(), r.keys);
            QCOMPARE(shown, r.dialogs);
        }
        init();
        answer("", 1, false);
        QVERIFY(choose(CMD_LOG_BEGIN));
        QCOMPARE(dialogs, 1);
        ksettings.kernel_progress = progress;
        (void)f;
        main_frame_destroy();
    }

    void submittedLinesRun()
    {
        // A log opened by the Log button's line on a name holding a dollar
        // sign, closed by the close item's line, then translated by the
        // translate dialog's line: each runs in korva as submitted.
        QTemporaryDir dir;
        answer(dir.filePath("a$b.kmcl").toStdString());
        log_menu_action('O');
        std::string keys = qt_keys_drained();
        {
            fake_log log(true, "x");
            log_menu_action(']');
            keys += qt_keys_drained();
        }
        act = [&](QDialog *d) {
            type(d, "1001", dir.filePath("a$b.kmcl"));
            type(d, "1002", dir.filePath("out$b.log"));
            type(d, "1003", "60");
            press(d, 1);
        };
        translate_dialog();
        keys += qt_keys_drained();
        translate_line_width = 79;
        QString text = QString::fromStdString(keys);
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QFile f(dir.filePath("job.do"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("global b zzz\n" + text + "di \"all done\"\n").toUtf8());
        f.close();
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // Typed at the prompt: a batch job's own log would be the log here.
        p.setStandardInputFile(dir.filePath("job.do"));
        p.start(KORVA_BUILD_DIR "/korva", {"-q"});
        QVERIFY(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.contains("all done") && !out.contains(QRegularExpression("^r\\(\\d+\\);$", QRegularExpression::MultilineOption)),
                 qPrintable(out));
        QVERIFY(QFile::exists(dir.filePath("a$b.kmcl")));
        QVERIFY(QFile::exists(dir.filePath("out$b.log")));
        QVERIFY(!QFile::exists(dir.filePath("azzz.kmcl")));
        QVERIFY(!QFile::exists(dir.filePath("outzzz.log")));
    }
};

QTEST_MAIN(LogDialogsTest)

#include "log_dialogs_test.moc"
