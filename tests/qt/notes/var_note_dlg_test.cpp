// The notes dialog against the kernel: the list read from the owner's
// characteristics (gaps, the dataset's notes), the buttons' states, the
// commands it submits (add, replace, drop, renumber) run by the shipped
// notes program, a typed line break that must not start a second command,
// one dialog per opener, the reload after a command, and the kernel's
// notes_dlg reaching the main window's dialog.
#include <QtTest>

#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/gui_refresh.h"
#include "tests/qt/varmanage/vm_fixture.h"
#include "ui/notes/var_note_dlg.h"
#include "ui/panes/prop_commands.h"
#include "ui/panes/property_pane.h"
#include "ui/services/gui_services.h"

using namespace vm_test;

namespace {

// The list as "number:text" rows, a new-note row marked with "+".
QStringList rows(CVarNoteDlg *d)
{
    QStringList out;
    for (int i = 0; i < d->List()->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = d->List()->topLevelItem(i);
        const bool fresh = it->data(0, Qt::UserRole).toInt() == -1;
        out << (fresh ? QStringLiteral("+") : QString()) + it->text(0) + QStringLiteral(":") + it->text(1);
    }
    return out;
}

void select_rows(CVarNoteDlg *d, std::initializer_list<int> list)
{
    d->List()->clearSelection();
    for (int r : list)
        d->List()->topLevelItem(r)->setSelected(true);
}

std::string note(const char *owner, int i)
{
    char buf[256];
    char_get_copy(owner, ("note" + std::to_string(i)).c_str(), buf, sizeof buf);
    return buf;
}

}  // namespace

class VarNoteDlgTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> opener;

    CVarNoteDlg *open(const char *owner, int row = 0)
    {
        CVarNoteDlg *d = gui_open_notes_dialog(opener.get(), owner, row);
        drain();
        return d;
    }
    void close_all()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<CVarNoteDlg *>(w))
                d->reject();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(start("var_note_dlg_test"));
        install_answers();
        gui_notes_install();
    }
    void init()
    {
        close_all();
        opener = std::make_unique<QWidget>();
        boxes.clear();
        press_key.clear();
        QCOMPARE(run("clear\rset obs 3\rgenerate x = _n\rgenerate y = 1\r"
                     "notes x: first\rnotes x: second\rnotes x: third\rnotes _dta: about the data\r"),
                 0);
    }
    void cleanup()
    {
        close_all();
        opener.reset();
    }

    void listAndTitle_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("renumber");
        QTest::newRow("variable") << "" << "x" << gui_format_ui_ex("NOTES_TITLE_NOTES_FOR_FMT", "%s", "x")
                                  << QStringList{"1:first", "2:second", "3:third"} << false;
        QTest::newRow("blanks give the dataset")
            << "" << "   " << text("NOTES_TITLE_NOTES_FOR_DATA") << QStringList{"1:about the data"} << false;
        QTest::newRow("no notes") << "" << "y" << gui_format_ui_ex("NOTES_TITLE_NOTES_FOR_FMT", "%s", "y")
                                  << QStringList{} << false;
        // note0 says 5 but notes 3 and 4 are missing: a gap to renumber.
        QTest::newRow("gap") << "char y[note0] 5\rchar y[note1] a\rchar y[note2] b\rchar y[note5] e\r"
                             << " y " << gui_format_ui_ex("NOTES_TITLE_NOTES_FOR_FMT", "%s", "y")
                             << QStringList{"1:a", "2:b", "5:e"} << true;
        QTest::newRow("dropped note") << "notes drop x in 2\r" << "x"
                                      << gui_format_ui_ex("NOTES_TITLE_NOTES_FOR_FMT", "%s", "x")
                                      << QStringList{"1:first", "3:third"} << true;
        // note0 is a plain characteristic that can say 2000000000: the list
        // is read no further than the highest note number, 9999.
        QTest::newRow("count past the last note number")
            << "char y[note0] 20000\rchar y[note1] a\rchar y[note12000] b\r" << "y"
            << gui_format_ui_ex("NOTES_TITLE_NOTES_FOR_FMT", "%s", "y") << QStringList{"1:a"} << true;
    }
    void listAndTitle()
    {
        QFETCH(QString, setup);
        QFETCH(QString, owner);
        QFETCH(QString, title);
        QFETCH(QStringList, rows);
        QFETCH(bool, renumber);
        if (!setup.isEmpty())
            QCOMPARE(run(setup.toStdString()), 0);
        CVarNoteDlg *d = open(owner.toUtf8().constData());
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), title);
        QCOMPARE(::rows(d), rows);
        QCOMPARE(d->RenumberButton()->isEnabled(), renumber);
        QCOMPARE(d->EmptyText()->isHidden(), !rows.isEmpty());
        QCOMPARE(d->EmptyText()->text(), gui_text_ui_core("LBL_REPORT_EMPTY"));
    }

    // Each submitted text, the line it becomes and what the notes program
    // made of it.
    void submitAddAndReplace_data()
    {
        QTest::addColumn<int>("row");   // -1: a new note
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("stored");
        QTest::newRow("add") << -1 << "fourth" << "notes x: fourth\r" << 4 << "fourth";
        QTest::newRow("replace") << 1 << "changed" << "notes replace x in 2: changed\r" << 2 << "changed";
        // A line break typed into the box would end the line and run the
        // rest as a command of its own; it goes in as the reference that
        // gives it back, and the note keeps it.
        QTest::newRow("line break") << -1 << "x\ndrop _all" << "notes x: x`=char(10)'drop _all\r" << 4
                                    << "x\ndrop _all";
        // A pasted CR LF is one line break in the box.
        QTest::newRow("carriage return")
            << 0 << "one\r\nclear" << "notes replace x in 1: one`=char(10)'clear\r" << 1 << "one\nclear";
        // Macro characters reach the note as typed.
        QTest::newRow("macro characters")
            << -1 << "cost $100 `a'" << "notes x: cost \\$100 \\`a'\r" << 4 << "cost $100 `a'";
    }
    void submitAddAndReplace()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(int, number);
        QFETCH(QString, stored);
        CVarNoteDlg *d = open("x", row);
        if (row >= 0)
            select_rows(d, {row});
        QVERIFY(d->TextBox()->isEnabled());
        d->TextBox()->setPlainText(typed);
        QVERIFY(d->SubmitButton()->isEnabled());
        QVERIFY(ui_press_shown(d->SubmitButton()));
        const std::string queued = drain();
        QCOMPARE(QString::fromStdString(queued), line);
        QCOMPARE(std::count(queued.begin(), queued.end(), '\r'), 1);
        QCOMPARE(run(queued), 0);
        QCOMPARE(QString::fromStdString(note("x", number)), stored);
        // Nothing but the note changed: the data are all there.
        QCOMPARE((int)dsa_sys.mirror.K, 2);
        QCOMPARE((int)dsa_sys.mirror.N, 3);
        gui_notes_refresh_all();
        // The list shows a note's line ends as blanks.
        QVERIFY(::rows(d).contains(QString::number(number) + ":" + QString(stored).replace('\n', ' ')));
        QVERIFY(!::rows(d).join(' ').contains('+'));
    }

    // One line of a note, whichever window makes it: a text typed into the
    // dialog's box and submitted with the mouse queues the line that the
    // Properties pane makes of the same edit, and the note keeps the text.
    void sameLineAsProperties_data()
    {
        QTest::addColumn<int>("row");   // -1: a new note
        QTest::addColumn<QString>("typed");
        QTest::newRow("new note") << -1 << "fourth";
        QTest::newRow("changed note") << 1 << "changed";
        QTest::newRow("new note, macro characters") << -1 << "cost $1 `a' \\`b' \\$c";
        QTest::newRow("changed note, quotes") << 0 << "`\"both\"' and \"one\" 'x'";
    }
    void sameLineAsProperties()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        CVarNoteDlg *d = open("x", row);
        QTreeWidget *list = d->List();
        if (row >= 0) {
            QTreeWidgetItem *it = list->topLevelItem(row);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(it).center());
            QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem *>{it});
        }
        QTest::keyClick(d->TextBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->TextBox(), typed);
        QCOMPARE(d->TextBox()->toPlainText(), typed);
        QTest::mouseClick(d->SubmitButton(), Qt::LeftButton);
        const std::string queued = drain();
        std::string pane;
        QCOMPARE(prop_cmd_note(nullptr, "x", row < 0 ? 0 : row + 1, typed.toStdString(), &pane), 0);
        QCOMPARE(QString::fromStdString(queued), QString::fromStdString(pane + "\r"));
        QCOMPARE(run(queued), 0);
        QCOMPARE(QString::fromStdString(note("x", row < 0 ? 4 : row + 1)), typed);
    }

    void submitEnabled_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("blanks only on a new note") << -1 << "   " << false;
        QTest::newRow("empty on a new note") << -1 << "" << false;
        QTest::newRow("text on a new note") << -1 << " a " << true;
        QTest::newRow("stored text unchanged") << 0 << "first" << false;
        QTest::newRow("stored text with blanks around") << 0 << "  first " << false;
        QTest::newRow("stored text changed") << 0 << "first!" << true;
    }
    void submitEnabled()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        CVarNoteDlg *d = open("x", row);
        if (row >= 0) {
            select_rows(d, {row});
            QCOMPARE(d->TextBox()->toPlainText(), QStringLiteral("first"));
        }
        d->TextBox()->setPlainText(typed);
        QCOMPARE(d->SubmitButton()->isEnabled(), enabled);
        // A greyed Submit takes no click.
        QCOMPARE(ui_press_shown(d->SubmitButton()), enabled);
        QCOMPARE(drain().empty(), !enabled);
    }

    void addMakesOneNewRow()
    {
        CVarNoteDlg *d = open("x");
        QVERIFY(ui_press_shown(d->AddButton()));
        // A second Add while the new row waits makes no second row (the
        // button greyed, or its click adding nothing).
        ui_press_shown(d->AddButton());
        QCOMPARE(::rows(d), (QStringList{"1:first", "2:second", "3:third", "+4:" + text("NOTES_LBL_ENTER_NEW_NOTE")}));
        QCOMPARE(d->List()->selectedItems().size(), 1);
        QCOMPARE(d->List()->indexOfTopLevelItem(d->List()->selectedItems()[0]), 3);
        QVERIFY(!d->AddButton()->isEnabled());
        QVERIFY(d->TextBox()->isEnabled());
        QVERIFY(d->TextBox()->toPlainText().isEmpty());
        // With no notes the new one is number 1.
        close_all();
        CVarNoteDlg *e = gui_open_notes_dialog(opener.get(), "y", -1);
        QCOMPARE(::rows(e), (QStringList{"+1:" + text("NOTES_LBL_ENTER_NEW_NOTE")}));
        QVERIFY(e->EmptyText()->isHidden());
    }

    // The rows selected, whether Delete is enabled, the question asked and
    // the line submitted on Yes.
    void deleteNotes_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("one") << QList<int>{1} << true
                             << gui_format_ui_ex("NOTES_MSGBOX_CONFIRM_DROP_NOTE_MSGFMT", "%d", 2)
                             << "notes drop x in 2\r" << QStringList{"1:first", "3:third"};
        QTest::newRow("a run") << QList<int>{0, 1, 2} << true
                               << gui_format_ui_ex("NOTES_MSGBOX_CONFIRM_DROP_NOTES_MSGFMT", "%d", 3)
                               << "notes drop x in 1/3\r" << QStringList{};
        QTest::newRow("a run of two") << QList<int>{1, 2} << true
                                      << gui_format_ui_ex("NOTES_MSGBOX_CONFIRM_DROP_NOTES_MSGFMT", "%d", 2)
                                      << "notes drop x in 2/3\r" << QStringList{"1:first"};
        QTest::newRow("not consecutive") << QList<int>{0, 2} << false << QString() << QString()
                                         << QStringList{"1:first", "2:second", "3:third"};
        // Rows picked from the bottom up (a click, then a Ctrl+click above).
        QTest::newRow("a run picked upwards") << QList<int>{2, 1} << true
                                              << gui_format_ui_ex("NOTES_MSGBOX_CONFIRM_DROP_NOTES_MSGFMT", "%d", 2)
                                              << "notes drop x in 2/3\r" << QStringList{"1:first"};
        QTest::newRow("not consecutive, picked upwards")
            << QList<int>{2, 0} << false << QString() << QString() << QStringList{"1:first", "2:second", "3:third"};
    }
    void deleteNotes()
    {
        QFETCH(QList<int>, selected);
        QFETCH(bool, enabled);
        QFETCH(QString, question);
        QFETCH(QString, line);
        QFETCH(QStringList, after);
        CVarNoteDlg *d = open("x");
        d->List()->clearSelection();
        for (int r : selected)
            d->List()->topLevelItem(r)->setSelected(true);
        QCOMPARE(d->DeleteButton()->isEnabled(), enabled);
        if (!enabled)
            return;
        QVERIFY(!d->TextBox()->isEnabled() || selected.size() == 1);
        // No: nothing is submitted.
        press_key = "BTN_NO";
        QVERIFY(ui_press_shown(d->DeleteButton()));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(question));
        QVERIFY(drain().empty());
        press_key = "BTN_YES";
        QVERIFY(ui_press_shown(d->DeleteButton()));
        const std::string queued = drain();
        QCOMPARE(QString::fromStdString(queued), line);
        QCOMPARE(run(queued), 0);
        gui_notes_refresh_all();
        QCOMPARE(::rows(d), after);
    }

    void deleteOnlyNewRowSubmitsNothing()
    {
        CVarNoteDlg *d = open("x", -1);
        QCOMPARE(::rows(d).size(), 4);
        QVERIFY(ui_press_shown(d->DeleteButton()));
        QVERIFY(boxes.isEmpty());
        QVERIFY(drain().empty());
        QCOMPARE(::rows(d), (QStringList{"1:first", "2:second", "3:third"}));
    }

    void renumberClosesGaps()
    {
        QCOMPARE(run("notes drop x in 1\r"), 0);
        CVarNoteDlg *d = open("x");
        QCOMPARE(::rows(d), (QStringList{"2:second", "3:third"}));
        QVERIFY(d->RenumberButton()->isEnabled());
        QVERIFY(ui_press_shown(d->RenumberButton()));
        const std::string queued = drain();
        QCOMPARE(QString::fromStdString(queued), QStringLiteral("notes renumber x\r"));
        QCOMPARE(run(queued), 0);
        gui_notes_refresh_all();
        QCOMPARE(::rows(d), (QStringList{"1:second", "2:third"}));
        QVERIFY(!d->RenumberButton()->isEnabled());
    }

    void oneDialogPerOpener()
    {
        CVarNoteDlg *d = open("x");
        QCOMPARE(gui_open_notes_dialog(opener.get(), "y", 0), d);
        QCOMPARE(d->Owner(), std::string("x"));
        QWidget other;
        CVarNoteDlg *e = gui_open_notes_dialog(&other, "y", 0);
        QVERIFY(e && e != d);
        QCOMPARE(gui_notes_dialog_of(&other), e);
        e->reject();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gui_notes_dialog_of(&other));
        QCOMPARE(gui_notes_dialog_of(opener.get()), d);
    }

    // A note typed as a command shows in the open dialog after the
    // interface's refresh that follows the command.
    void reloadAfterCommand()
    {
        CVarNoteDlg *d = open("x");
        QMainWindow frame;
        app_link.main_frame = &frame;
        QCOMPARE(run("notes x: typed\r"), 0);
        gui_refresh_plan plan;
        plan.notes_dialog = true;
        gui_refresh_apply(&plan);
        app_link.main_frame = nullptr;
        QCOMPARE(::rows(d).last(), QStringLiteral("4:typed"));
    }

    // The Properties pane's note rows open its own dialog: the Notes item on
    // the first note, the add row with a new note, the dataset's rows on
    // _dta; the pane's reload refreshes the open dialog.
    void propertiesPaneOpens_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("added");   // the row of the note typed later
        QTest::newRow("notes item") << (int)PROP_VAR_NOTES << "x" << 3 << 0 << "4:later";
        QTest::newRow("second note") << PROP_VAR_NOTE_BASE + 2 << "x" << 3 << 1 << "4:later";
        QTest::newRow("add row") << PROP_VAR_NOTE_ADD << "x" << 4 << 3 << "4:later";
        QTest::newRow("dataset notes") << (int)PROP_DATA_NOTES << "_dta" << 1 << 0 << "2:later";
        QTest::newRow("dataset add row") << PROP_DATA_NOTE_ADD << "_dta" << 2 << 1 << "2:later";
    }
    void propertiesPaneOpens()
    {
        QFETCH(int, id);
        QFETCH(QString, owner);
        QFETCH(int, rows);
        QFETCH(int, selected);
        QFETCH(QString, added);
        CDataPropertyPane pane(nullptr);
        const int32_t first = 1;
        pane.FillVariables(nullptr, &first, 1);
        pane.Refresh();
        // The pane's notes button as the property grid reports its click
        // (the grid's own button cell, drawn by the grid).
        pane.OnButton(id);
        CVarNoteDlg *d = gui_notes_dialog_of(&pane);
        QVERIFY(d);
        QCOMPARE(QString::fromStdString(d->Owner()), owner);
        QCOMPARE(d->List()->topLevelItemCount(), rows);
        QCOMPARE(d->List()->indexOfTopLevelItem(d->List()->currentItem()), selected);
        QCOMPARE(run(("notes " + owner.toStdString() + ": later\r")), 0);
        pane.Reload(false);
        QCOMPARE(::rows(d).last(), added);
        d->reject();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // notes_dlg opens the main window's dialog on the variable named.
    void kernelOpensMainWindowsDialog()
    {
        QMainWindow frame;
        app_link.main_frame = &frame;
        QCOMPARE(run("notes_dlg x\r"), 0);
        CVarNoteDlg *d = gui_notes_dialog_of(&frame);
        QVERIFY(d);
        QCOMPARE(d->Owner(), std::string("x"));
        QCOMPARE(::rows(d).size(), 3);
        d->reject();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app_link.main_frame = nullptr;
        QVERIFY(!gui_notes_dialog_of(&frame));
    }
};

QTEST_MAIN(VarNoteDlgTest)
#include "var_note_dlg_test.moc"
