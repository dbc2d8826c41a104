// List boxes, trees and variable fields of a dialog on a real X server, as
// a user meets them: picks and keys that reach the command the dialog
// builds, text brought in from outside (pasted line ends and control
// bytes, macro and quote characters) reaching that command as itself or
// not at all, and the keys a user presses in each.
#include <QClipboard>
#include <QComboBox>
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
        F::write("vpaste", "VERSION 14.0\nPOSITION . . 330 160\nOK ok1, uaction(command) target(korva)\n"
                           "CANCEL can1\nDIALOG main, title(\"Paste\")\nBEGIN\n"
                           "  VARLIST v 10 10 300 ., label(Variables)\n"
                           "  EDIT e 10 40 300 ., label(Edit)\n"
                           "  COMBOBOX c 10 70 300 ., dropdown label(Combo)\nEND\n"
                           "PROGRAM command\nBEGIN\n  put \"summarize \"\n  varlist [main.v]\n"
                           "  put main.e\n  put main.c\nEND\n");
        gui_msgbox_hooks.run = answer_box;
        const QChar nul(0);
        struct row {
            const char *what;
            const char *field;     // the control pasted into
            QString pasted;
            const char *command;   // what the Command window gets; null: nothing
        } rows[] = {
            {"names", "v", "mpg weight", "summarize mpg weight"},
            {"macro and quote characters, as typed", "v", "`x' $y \"a\"' ", "summarize `x' $y \"a\"'"},
            {"a line feed", "v", "mpg\nshell echo hi", nullptr},
            {"a carriage return", "v", "mpg\rshell echo hi", nullptr},
            {"CR LF", "v", "mpg\r\nshell echo hi", nullptr},
            {"a tab", "v", "mpg\tweight", nullptr},
            // A NUL would end the kernel's copy of the text there: the
            // command would run with only what comes before it.
            {"a NUL in a variable list", "v", QString("mpg") + nul + QString(" weight"), nullptr},
            {"an edit field's text", "e", "mpg weight", "summarize mpg weight"},
            {"a NUL in an edit field", "e", QString("mpg") + nul + QString(" weight"), nullptr},
            {"a combo box's text", "c", "mpg weight", "summarize mpg weight"},
            {"a NUL in a combo box", "c", QString("mpg") + nul + QString(" weight"), nullptr},
        };
        for (const row &r : rows) {
            QCOMPARE(F::run("_dialog show vpaste"), 0);
            QWidget *w = shown("vpaste_dlg");
            QVERIFY(w);
            const std::string name = std::string("vpaste_dlg.main.") + r.field;
            QWidget *field = F::widget(name.c_str());
            if (auto *combo = qobject_cast<QComboBox *>(field))
                field = combo->lineEdit();
            auto *v = qobject_cast<QLineEdit *>(field);
            QVERIFY2(v, r.what);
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

    // The variables list of a field, as a user works it with the keys: it
    // opens on Down or F4 under the field, lists the variables of the
    // field's kind, moves with the keys, and Enter puts the current name into the field.
    void variableListKeys()
    {
        dsa_store *s = dsa_create(1, 0);
        QVERIFY(s && dsa_start(s) == 0 && dsa_add_obs(s, 3, 1) == 0);
        for (const char *line : {"generate price = 1", "generate mpg = 2", "generate str3 make = \"a\"",
                                 "generate weight = 3"})
            QCOMPARE(F::run(line), 0);
        F::write("vkeys", "VERSION 14.0\nPOSITION . . 330 120\nOK ok1\nCANCEL can1\n"
                          "DIALOG main, title(\"Keys\")\nBEGIN\n"
                          "  VARNAME one 10 10 300 ., label(One)\n"
                          "  VARNAME num 10 40 300 ., label(Numeric) numeric\n"
                          "  VARLIST many 10 70 300 ., label(Many)\nEND\n");
        QCOMPARE(F::run("_dialog show vkeys"), 0);
        QWidget *w = shown("vkeys_dlg");
        QVERIFY(w);
        VarDropdown *d = var_dropdown();
        auto names = [d] {
            QStringList out;
            for (int r = 0; r < d->model()->rowCount(); ++r)
                out << d->model()->index(r, 0).data().toString();
            return out;
        };
        auto *one = qobject_cast<QLineEdit *>(F::widget("vkeys_dlg.main.one"));
        auto *num = qobject_cast<QLineEdit *>(F::widget("vkeys_dlg.main.num"));
        auto *many = qobject_cast<QLineEdit *>(F::widget("vkeys_dlg.main.many"));
        QVERIFY(one && num && many);
        // Opened with Down, under the field's frame.
        QTest::mouseClick(one, Qt::LeftButton, {}, one->rect().center());
        QTRY_VERIFY(one->hasFocus());
        QTest::keyClick(one, Qt::Key_Down);
        QTRY_VERIFY(d->isVisible());
        QCOMPARE(names(), (QStringList{"price", "mpg", "make", "weight"}));
        QWidget *frame = F::widget("vkeys_dlg.main.one", "cwnd2");
        QCOMPARE(d->geometry().top(), frame->mapToGlobal(QPoint(0, frame->height())).y());
        QCOMPARE(d->geometry().left(), frame->mapToGlobal(QPoint(0, 0)).x());
        QTest::qWait(50);
        qt_keep_picture(d, "dialog_variable_list_open.png");
        struct row {
            Qt::Key key;
            int current;   // 1-based
        } rows[] = {{Qt::Key_Down, 2}, {Qt::Key_End, 4}, {Qt::Key_Down, 4}, {Qt::Key_Up, 3},
                    {Qt::Key_Home, 1}, {Qt::Key_Up, 1},  {Qt::Key_PageDown, 4}, {Qt::Key_PageUp, 1},
                    {Qt::Key_Down, 2}};
        for (const row &r : rows) {
            QTest::keyClick(QApplication::focusWidget(), r.key);
            QVERIFY2(d->current_row() == r.current, qPrintable(QStringLiteral("%1 -> %2").arg(r.key).arg(d->current_row())));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(one->text(), QStringLiteral("mpg"));
        QCOMPARE(F::str("vkeys_dlg.main.one.value"), std::string("mpg"));
        QVERIFY(F::on_screen("vkeys_dlg"));
        // Escape closes it without a pick, and leaves the dialog open.
        QTest::keyClick(one, Qt::Key_F4);
        QTRY_VERIFY(d->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(one->text(), QStringLiteral("mpg"));
        QVERIFY(F::on_screen("vkeys_dlg"));
        // Space picks as Enter does; Tab closes the list and goes on to the
        // next field.
        QTest::keyClick(one, Qt::Key_Down);
        QTRY_VERIFY(d->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(one->text(), QStringLiteral("price"));
        QTest::mouseClick(one, Qt::LeftButton, {}, one->rect().center());
        QTRY_VERIFY(one->hasFocus());
        QTest::keyClick(one, Qt::Key_Down);
        QTRY_VERIFY(d->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(one->text(), QStringLiteral("price"));
        QTRY_COMPARE(QApplication::focusWidget(), (QWidget *)num);
        // A numeric field lists no string variable.
        QTest::mouseClick(num, Qt::LeftButton, {}, num->rect().center());
        QTRY_VERIFY(num->hasFocus());
        QTest::keyClick(num, Qt::Key_Down);
        QTRY_VERIFY(d->isVisible());
        QCOMPARE(names(), (QStringList{"price", "mpg", "weight"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!d->isVisible());
        // A many-name field adds each name picked; the list stays open.
        QTest::mouseClick(many, Qt::LeftButton, {}, many->rect().center());
        QTRY_VERIFY(many->hasFocus());
        QTest::keyClick(many, Qt::Key_Down);
        QTRY_VERIFY(d->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(d->isVisible());
        QCOMPARE(many->text().simplified(), QStringLiteral("price weight"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(F::run("drop _all"), 0);
    }
};

QTEST_MAIN(DialogControlsListsXvfbTest)
#include "dialog_controls_lists_xvfb_test.moc"
