// List boxes, trees and variable fields of a dialog on a real X server, as
// a user meets them: picks and keys that reach the command the dialog
// builds, text brought in from outside (pasted line ends and control
// bytes, macro and quote characters) reaching that command as itself or
// not at all, and the keys a user presses in each.
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "kernel/data/store/dsa_store.h"
#include "tests/qt/dialogs/dialog_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/dialogs/dialog_lists.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/varlist/var_dropdown.h"

namespace {

using F = dialog_fixture;

QWidget *shown(const char *name)
{
    QWidget *w = F::window(name);
    if (!ui_show(w))
        return nullptr;
    QTest::qWaitFor([w] { return w->isActiveWindow(); }, 20000);
    return w;
}

QString box_text;

// A message box the dialog shows: its text kept, its OK clicked.
void answer_box(QMessageBox *box)
{
    box_text = box->text() + QLatin1Char('|') + box->informativeText();
    if (!box->buttons().isEmpty())
        ui_press_shown(box->buttons().first());
}

}  // namespace

class DialogControlsListsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(F::start()); }
    void cleanupTestCase()
    {
        F::run("_dialog discard");
        F::finish();
    }
    void cleanup()
    {
        F::run("_dialog discard");
        F::runs.clear();
        F::cmdwin.clear();
    }

    // Text pasted into a variable field reaches the command the dialog
    // runs as the user sees it, or, holding a line end or another control
    // byte (which would end the command there and start a second one, or
    // act as a key), not at all: a box says why and the dialog stays.
    void pastedTextReachesTheCommandWholeOrNotAtAll()
    {
        F::write("vpaste", "VERSION 14.0\nPOSITION . . 330 120\nOK ok1, uaction(command) target(korva)\n"
                           "CANCEL can1\nDIALOG main, title(\"Paste\")\nBEGIN\n"
                           "  VARLIST v 10 10 300 ., label(Variables)\nEND\n"
                           "PROGRAM command\nBEGIN\n  put \"summarize \"\n  varlist main.v\nEND\n");
        gui_msgbox_hooks.run = answer_box;
        struct row {
            const char *what;
            QString pasted;
            const char *command;   // what the Command window gets; null: nothing
        } rows[] = {
            {"names", "mpg weight", "summarize mpg weight"},
            {"macro and quote characters, as typed", "`x' $y \"a\"' ", "summarize `x' $y \"a\"'"},
            {"a line feed", "mpg\nshell echo hi", nullptr},
            {"a carriage return", "mpg\rshell echo hi", nullptr},
            {"CR LF", "mpg\r\nshell echo hi", nullptr},
            {"a tab", "mpg\tweight", nullptr},
        };
        for (const row &r : rows) {
            QCOMPARE(F::run("_dialog show vpaste"), 0);
            QWidget *w = shown("vpaste_dlg");
            QVERIFY(w);
            auto *v = qobject_cast<QLineEdit *>(F::widget("vpaste_dlg.main.v"));
            QVERIFY(v);
            QTest::mouseClick(v, Qt::LeftButton, {}, v->rect().center());
            QTRY_VERIFY(v->hasFocus());
            // The pasted text in place of what the field kept from before.
            QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
            ui_paste_into(v, r.pasted);
            QCOMPARE(v->text(), r.pasted);
            F::cmdwin = "<nothing>";
            box_text.clear();
            QTest::mouseClick(F::widget("vpaste_dlg.ok1"), Qt::LeftButton);
            if (r.command) {
                QTRY_VERIFY2(!F::on_screen("vpaste_dlg"), r.what);
                QVERIFY2(F::cmdwin == r.command, (std::string(r.what) + ": " + F::cmdwin).c_str());
                QVERIFY2(box_text.isEmpty(), r.what);
            } else {
                QVERIFY2(F::cmdwin == "<nothing>", (std::string(r.what) + ": " + F::cmdwin).c_str());
                QVERIFY2(box_text.contains(QLatin1String("control character")), qPrintable(box_text));
                QVERIFY2(F::on_screen("vpaste_dlg"), r.what);
                F::run("_dialog discard");
            }
        }
        gui_msgbox_hooks.run = nullptr;
    }

    // A link whose action builds a command from a field and runs it with
    // the korva statement: the same rule, the dialog kept open either way.
    void linkRunsTheFieldsCommandWholeOrNotAtAll()
    {
        F::write("vlink", "VERSION 14.0\nPOSITION . . 330 120\nOK ok1\nCANCEL can1\n"
                          "DIALOG main, title(\"Link\")\nBEGIN\n"
                          "  VARNAME v 10 10 300 ., label(Variable)\n"
                          "  HLINK h 10 40 200 ., label(\"Describe it\") onpush(program go)\nEND\n"
                          "PROGRAM go\nBEGIN\n  put \"describe \"\n  varlist main.v\n  korva\nEND\n");
        gui_msgbox_hooks.run = answer_box;
        QCOMPARE(F::run("_dialog show vlink"), 0);
        QWidget *w = shown("vlink_dlg");
        QVERIFY(w);
        auto *v = qobject_cast<QLineEdit *>(F::widget("vlink_dlg.main.v"));
        QWidget *h = F::widget("vlink_dlg.main.h");
        QVERIFY(v && h);
        const struct {
            QString pasted;
            const char *command;
        } rows[] = {{"price", "describe price"}, {"price\nshell echo hi", nullptr}, {"mpg", "describe mpg"}};
        for (const auto &r : rows) {
            QTest::mouseClick(v, Qt::LeftButton, {}, v->rect().center());
            QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
            ui_paste_into(v, r.pasted);
            F::cmdwin = "<nothing>";
            box_text.clear();
            QTest::mouseClick(h, Qt::LeftButton, {}, QPoint(3, h->height() / 2));
            QVERIFY2(F::cmdwin == (r.command ? r.command : "<nothing>"), F::cmdwin.c_str());
            QCOMPARE(box_text.contains(QLatin1String("control character")), r.command == nullptr);
            QVERIFY(F::on_screen("vlink_dlg"));
        }
        gui_msgbox_hooks.run = nullptr;
    }
};

QTEST_MAIN(DialogControlsListsXvfbTest)
#include "dialog_controls_lists_xvfb_test.moc"
