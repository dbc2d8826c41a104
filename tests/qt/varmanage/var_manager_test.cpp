// The Variables Manager window and its list: opening through varmanage and
// bringing the open window to the front, the filter timer, the hidden
// "(e)", the busy state, closing with unapplied edits, the list's sort,
// notes mark, refresh and commands, the preferences' first placement, and
// printing to a PDF file read back as text.
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/ui_busy.h"
#include "tests/qt/varmanage/vm_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_print.h"
#include "ui/varmanage/var_prop_dlg.h"
#include "ui/varmanage/ve_prefs.h"

using namespace vm_test;

namespace {

// Names shown in the list, top to bottom.
QStringList shown_names(CVariableEditorView *v)
{
    QStringList out;
    for (int r = 0; r < v->Model()->Shown(); ++r)
        out << QString::fromStdString(v->Model()->Text(r, VM_COL_NAME));
    return out;
}

// Runs pdftotext with "-" as the output file, so the text comes back on standard output. A program
// that cannot start or takes longer than 20 seconds gives an empty string, which then fails the
// caller's checks on the content. The -layout switch keeps the printed columns side by side.
QString pdf_text(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// Each test starts from the small dataset and the closed window that init() leaves, opens the
// window through open(), and acts on the list, the panel or the filter directly. Commands the
// window submits are not run by themselves here: they wait in the keyboard queue, where drain()
// picks them up as text to compare.
class VarManagerTest : public QObject {
    Q_OBJECT
    CVariableEditor *open()
    {
        // QCOMPARE leaves the enclosing function with a plain return, which does not compile in a
        // function that returns a pointer, so it sits in a void lambda. After a failure the test
        // is marked failed but open() still goes on, and may return null.
        if (!gui_find_varmgr())
            [&] { QCOMPARE(run("varmanage\r"), 0); }();
        return gui_find_varmgr();
    }
    void close_window()
    {
        // Closing with edits in the panel raises a question, so the answer is set beforehand and
        // cleared afterwards, lest it answer a box in the next test.
        if (CVariableEditor *w = gui_find_varmgr()) {
            press_key = "BTN_DONT_APPLY";
            w->close();
            press_key.clear();
            // Delivers the pending deferred deletions at once instead of waiting for the event
            // loop, so the old window object is gone before the next one is opened.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void commandRefusalsOpenNothing_data();
    void commandRefusalsOpenNothing();
    void secondOpenOnlyRaises();
    void filterTimer_data();
    void filterTimer();
    void filterNamesAndLabels();
    void estimationSampleHidden();
    void busyState();
    void closingWithUnappliedEdits_data();
    void closingWithUnappliedEdits();
    void sortByTypeAndDatasetOrder();
    void notesMark();
    void refreshKeepsRowPositions();
    void keepAndDrop_data();
    void keepAndDrop();
    void copyAndSendNames();
    void contextItemsFollowBusyAndSelection();
    void panelFillAndButtons();
    void firstPlacement();
    void printToPdf();
    void printFitText_data();
    void printFitText();
};

void VarManagerTest::initTestCase()
{
    QVERIFY(start("var_manager_test"));
    install_answers();
    varmgr_install();
}

void VarManagerTest::cleanupTestCase()
{
    // The window goes first, while the message box hook can still answer a question about
    // unapplied edits; without the hook a box would wait for a user.
    close_window();
    gui_msgbox_hooks.run = nullptr;
}

// QtTest calls this before each test function and again before each data row, so no row sees the
// window, data or answers of the one before.
void VarManagerTest::init()
{
    close_window();
    set_shared.compactvarlist = 0;
    // The tests address rows by number and rely on this order: a is row 0, b row 1, c row 2 and s
    // row 3. Only b has a label, and s is the only string variable.
    QCOMPARE(run("clear\rset obs 2\rgenerate a = 1\rgenerate b = 2\rgenerate c = 3\r"
                 "generate str4 s = \"x\"\rlabel variable b \"weight in kg\"\r"),
             0);
    // Emptied last, so that boxes and keystrokes left by closing the old window or by the setup
    // commands are not taken for the test's own.
    boxes.clear();
    press_key.clear();
    drain();
}

void VarManagerTest::commandRefusalsOpenNothing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("varlist") << "varmanage a" << "varlist not allowed";
    QTest::newRow("option") << "varmanage, detail" << "options not allowed";
    QTest::newRow("if") << "varmanage if 1" << "if not allowed";
    QTest::newRow("in") << "varmanage in 1" << "in range not allowed";
    QTest::newRow("using") << "varmanage using f" << "using not allowed";
}

void VarManagerTest::commandRefusalsOpenNothing()
{
    QFETCH(QString, line);
    // Each form is turned down with return code 101 before any window is made.
    QCOMPARE(run(line.toStdString() + "\r"), 101);
    QVERIFY(!gui_find_varmgr());
    // The refused command left the four variables of init() alone.
    QCOMPARE((int)dsa_sys.mirror.K, 4);
    // The shortest abbreviation opens it.
    QCOMPARE(run("varm\r"), 0);
    QVERIFY(gui_find_varmgr());
}

void VarManagerTest::secondOpenOnlyRaises()
{
    CVariableEditor *w = open();
    QVERIFY(w);
    // Size, filter and selection are all moved away from what a new window would have, so a window
    // that was rebuilt or refilled by the second command would show up in the comparisons below.
    w->resize(640, 420);
    w->FilterEdit()->setText("b");
    w->ApplyFilter();
    // Rows count what the filter lets through: with only b shown, row 0 is b, although it is row 1
    // in the unfiltered list.
    w->View()->SelectRows({0});
    const QSize size = w->size();
    QCOMPARE(run("varmanage\r"), 0);
    QCOMPARE(gui_find_varmgr(), w);
    QCOMPARE(w->size(), size);
    QCOMPARE(w->FilterEdit()->text(), QStringLiteral("b"));
    QCOMPARE(shown_names(w->View()), QStringList{"b"});
    QCOMPARE(w->View()->SelectedRows(), std::vector<int>{0});
    // The parts: the list, pane 60005 on the right, the filter tool bar.
    QCOMPARE(w->PropertiesPane()->objectName(), QStringLiteral("pane60005"));
    QCOMPARE(w->dockWidgetArea(w->PropertiesPane()), Qt::RightDockWidgetArea);
    QCOMPARE(w->FilterEdit()->placeholderText(), gui_text_ui_core("LBL_VARIABLES_FILTER_VARIABLES"));
}

// The delay is in milliseconds and depends on the number of variables: a small dataset filters as
// soon as the event loop runs, a large one waits until typing pauses.
void VarManagerTest::filterTimer_data()
{
    QTest::addColumn<int>("variables");
    QTest::addColumn<int>("delay");
    QTest::newRow("99") << 99 << 0;
    QTest::newRow("20,000") << 20000 << 200;
}

void VarManagerTest::filterTimer()
{
    QFETCH(int, variables);
    QFETCH(int, delay);
    QCOMPARE(run("clear\rset maxvar 32767\rset obs 1\r"), 0);
    // Variables made in one command: a loop of generate would take long.
    QCOMPARE(run("forvalues i = 1/" + std::to_string(variables) + " {\rgenerate byte v`i' = 0\r}\r"), 0);
    QCOMPARE((int)dsa_sys.mirror.K, variables);
    CVariableEditor *w = open();
    // Setting the text only starts the timer. Even with an interval of 0 it cannot fire until the
    // event loop runs, so the next checks still find it active and the list whole; QTRY_VERIFY is
    // what lets it fire.
    w->FilterEdit()->setText("v9");
    QVERIFY(w->FilterTimer()->isActive());
    QCOMPARE(w->FilterTimer()->interval(), delay);
    // The list changes when the timer fires, not before.
    QCOMPARE(w->View()->Model()->Shown(), variables);
    QTRY_VERIFY(!w->FilterTimer()->isActive());
    // With 99 variables the filter leaves v9 and v90 to v99, 11 rows, and v9 comes first because
    // the list is in dataset order.
    QVERIFY(w->View()->Model()->Shown() < variables);
    QCOMPARE(shown_names(w->View()).first(), QStringLiteral("v9"));
    // Puts the limit back and drops the many variables, so the tests that follow do not carry them
    // along.
    QCOMPARE(run("clear\rset maxvar 5000\r"), 0);
}

void VarManagerTest::filterNamesAndLabels()
{
    CVariableEditor *w = open();
    const struct {
        const char *text;
        QStringList names;
    } cases[] = {
        {"", {"a", "b", "c", "s"}},
        {"KG", {"b"}},          // a label, letters folded
        {"c", {"c"}},
        {"a kg", {"a", "b"}},   // any word
        {"zz", {}},
    };
    for (const auto &c : cases) {
        // ApplyFilter filters at once, without waiting for the timer. The cases share one window,
        // so each filter must fully replace the one before: after "KG" has left only b, "c" has to
        // bring c back.
        w->FilterEdit()->setText(c.text);
        w->ApplyFilter();
        QCOMPARE(shown_names(w->View()), c.names);
    }
}

void VarManagerTest::estimationSampleHidden()
{
    QCOMPARE(run("generate byte touse = 1\rmatrix eb = (1)\rmatrix colnames eb = a\rereturn post eb, esample(touse)\r"
                 "generate d = 4\r"),
             0);
    // Posting the estimates turned touse into the variable "(e)". The dataset then holds a, b, c,
    // s, (e) and d, six in all, of which the list may show five.
    QVERIFY(varname_find_exact("(e)") > 0);
    QCOMPARE((int)dsa_sys.mirror.K, 6);
    CVariableEditor *w = open();
    QCOMPARE(shown_names(w->View()), (QStringList{"a", "b", "c", "s", "d"}));
    // The count in the status bar leaves out the hidden variable too: 5, not 6.
    QCOMPARE(w->CountText()->text(), gui_format_ui_core("STATUS_VARS_FMT", "%d", 5));
    // The row number stays consecutive past the hidden variable.
    QCOMPARE(w->View()->Model()->Record(4), 5);
    // Row 4 is d. Its number in the list is 5, but its position in the dataset is 6, because "(e)"
    // stands at 5. Code that needs the variable itself must use the position, not the number
    // shown.
    QCOMPARE(w->View()->Model()->Position(4), 6);
    // The text "e" occurs in the name "(e)", so this shows that the variable is hidden before the
    // filter is considered, and not merely by an empty filter.
    w->FilterEdit()->setText("e");
    w->ApplyFilter();
    QVERIFY(!shown_names(w->View()).contains("(e)"));
}

void VarManagerTest::busyState()
{
    CVariableEditor *w = open();
    // One selected variable is what makes the panel's fields editable; without it the checks for
    // disabled fields would hold even if busy did nothing.
    w->View()->SelectRows({1});
    QVERIFY(w->Panel()->LabelEdit()->isEnabled());
    const QString count = w->CountText()->text();
    gui_varmgr_set_busy(1);
    QCOMPARE(w->StateText()->text(), gui_text_ui_core("VARMANAGE_STATUS_BUSY_BROWSE"));
    for (QWidget *c : std::initializer_list<QWidget *>{w->Panel()->NameEdit(), w->Panel()->LabelEdit(),
                                                       w->Panel()->TypeCombo(), w->Panel()->FormatEdit(),
                                                       w->Panel()->PrevButton(), w->Panel()->NextButton()})
        QVERIFY(!c->isEnabled());
    // A command's refresh while busy keeps the count and the panel off.
    QCOMPARE(run("generate e2 = 1\r"), 0);
    w->Refresh();
    QCOMPARE(w->CountText()->text(), count);
    QVERIFY(!w->Panel()->LabelEdit()->isEnabled());
    // Leaving the busy state catches up with what was held back: the count goes from 4 to 5 for
    // e2, and the panel is enabled again with b, still selected, filled in.
    gui_varmgr_set_busy(0);
    QCOMPARE(w->StateText()->text(), gui_text_ui_core("STATUS_READY"));
    QCOMPARE(w->CountText()->text(), gui_format_ui_core("STATUS_VARS_FMT", "%d", 5));
    QVERIFY(w->Panel()->LabelEdit()->isEnabled());
    QCOMPARE(w->Panel()->LabelEdit()->text(), QStringLiteral("weight in kg"));
    // The kernel's busy notice reaches the window: it is one of its
    // subscribers.
    ui_busy_notify(1);
    QCOMPARE(w->StateText()->text(), gui_text_ui_core("VARMANAGE_STATUS_BUSY_BROWSE"));
    ui_busy_notify(0);
    QCOMPARE(w->StateText()->text(), gui_text_ui_core("STATUS_READY"));
}

// The last row types "b b", which is not a valid variable name: applying fails, nothing is
// submitted, and the window must stay open as if Cancel had been pressed.
void VarManagerTest::closingWithUnappliedEdits_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");      // typed into the panel
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("submitted");
    QTest::newRow("cancel") << "BTN_CANCEL" << "bb" << false << "";
    QTest::newRow("don't apply") << "BTN_DONT_APPLY" << "bb" << true << "";
    QTest::newRow("apply") << "BTN_APPLY" << "bb" << true << "rename b bb\r";
    QTest::newRow("failed apply") << "BTN_APPLY" << "b b" << false << "";
}

void VarManagerTest::closingWithUnappliedEdits()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(bool, closed);
    QFETCH(QString, submitted);
    CVariableEditor *w = open();
    w->View()->SelectRows({1});
    w->Panel()->NameEdit()->setText(name);
    QVERIFY(w->Panel()->IsChanged());
    // The hook presses this button in the box that close() raises. close() returns false when the
    // window refuses to close, which is how cancel and a failed apply are told from the others.
    press_key = button;
    const bool accepted = w->close();
    press_key.clear();
    QCOMPARE(accepted, closed);
    QVERIFY(boxes.first().startsWith(text("VARMANAGER_MSGBOX_ONE_OR_MORE_VARS_MODIFIED") + "|" +
                                     text("VARMANAGER_MSGBOX_CONFIRM_APPLY_CHANGES")));
    // The rename is only queued as a command line, not carried out, when the window closes.
    QCOMPARE(QString::fromStdString(drain()), submitted);
    if (!closed) {
        // The same window survives with the typed text untouched, so the user can correct it or
        // carry on. The next init() discards it with Don't Apply.
        QCOMPARE(gui_find_varmgr(), w);
        QCOMPARE(w->Panel()->NameEdit()->text(), name);
    } else {
        QVERIFY(!gui_find_varmgr());
    }
}

void VarManagerTest::sortByTypeAndDatasetOrder()
{
    QCOMPARE(run("clear\rset obs 1\rgenerate str10 t10 = \"a\"\rgenerate strL tl = \"a\"\r"
                 "generate str2 t2 = \"a\"\rgenerate str2045 tmax = \"a\"\rgenerate str1 t1 = \"a\"\r"),
             0);
    CVariableEditor *w = open();
    CVariableEditorView *v = w->View();
    // String types sort by their length and not as text, where str10 would come before str2; strL
    // comes after the longest of them, str2045.
    v->Model()->sort(VM_COL_TYPE, Qt::AscendingOrder);
    QCOMPARE(shown_names(v), (QStringList{"t1", "t2", "t10", "tmax", "tl"}));
    QVERIFY(v->Model()->Sorted());
    // Names sort as plain text, so t2 stands above t10 in descending order.
    v->Model()->sort(VM_COL_NAME, Qt::DescendingOrder);
    QCOMPARE(shown_names(v), (QStringList{"tmax", "tl", "t2", "t10", "t1"}));
    // The "#" header, and the header menu's first command, give dataset order.
    emit v->header()->sectionClicked(VM_COL_MARK);
    QCOMPARE(shown_names(v), (QStringList{"t10", "tl", "t2", "tmax", "t1"}));
    QVERIFY(!v->Model()->Sorted());
    // Sorted once more, so that the header command has an order to undo.
    v->Model()->sort(VM_COL_NAME, Qt::AscendingOrder);
    v->HeaderCommand(1);
    QCOMPARE(shown_names(v), (QStringList{"t10", "tl", "t2", "tmax", "t1"}));
}

void VarManagerTest::notesMark()
{
    // Dropping the second of three notes leaves notes 1 and 3. The count must be 2, the notes that
    // exist, and not 3, the highest number.
    QCOMPARE(run("notes a: first\rnotes a: second\rnotes a: third\rnotes drop a in 2\r"), 0);
    CVariableEditor *w = open();
    CVarListModel *m = w->View()->Model();
    QCOMPARE(QString::fromStdString(m->Text(0, VM_COL_NOTES)), gui_text_ui_core("LBL_YES"));
    // The cell shows only a yes or nothing; the number of notes travels in the same cell under
    // Qt::UserRole.
    QCOMPARE(m->data(m->index(0, VM_COL_NOTES), Qt::UserRole).toInt(), 2);
    QCOMPARE(m->Text(1, VM_COL_NOTES), std::string());
    QCOMPARE(m->data(m->index(1, VM_COL_NOTES), Qt::UserRole).toInt(), 0);
    w->View()->SelectRows({0});
    QCOMPARE(w->Panel()->NotesEdit()->text(), gui_format_ui_core("VARMANAGER_LBL_NUMBER_NOTES_FMT", "%d", 2));
    QCOMPARE(run("notes drop a\r"), 0);
    // The model and the panel read the notes again only on a refresh, and both must lose the mark.
    w->Refresh();
    QCOMPARE(m->Text(0, VM_COL_NOTES), std::string());
    QCOMPARE(w->Panel()->NotesEdit()->text(), gui_text_ui_core("VARMANAGER_LBL_NO_NOTES"));
    // A count in note0 past the highest note number (it could say
    // 2000000000) is read no further than note 9999.
    QCOMPARE(run("char b[note0] 20000\rchar b[note1] x\rchar b[note12000] y\r"), 0);
    w->Refresh();
    // Of the two notes set on b, note1 lies within the limit and note12000 beyond it, so one is
    // counted although note0 says 20000.
    QCOMPARE(m->data(m->index(1, VM_COL_NOTES), Qt::UserRole).toInt(), 1);
}

void VarManagerTest::refreshKeepsRowPositions()
{
    CVariableEditor *w = open();
    CVariableEditorView *v = w->View();
    v->SelectRows({0, 1, 2});
    QCOMPARE(run("drop b\r"), 0);
    w->Refresh();
    QCOMPARE(shown_names(v), (QStringList{"a", "c", "s"}));
    // The selection is kept by row number, not by variable. Rows 0 to 2 were a, b and c; with b
    // dropped the same rows are a, c and s, so s is now selected without having been picked.
    QCOMPARE(v->SelectedRows(), (std::vector<int>{0, 1, 2}));
    // A rename keeps the row, selected, under its new name.
    v->SelectRows({1});
    QCOMPARE(run("rename c cc\r"), 0);
    w->Refresh();
    QCOMPARE(shown_names(v), (QStringList{"a", "cc", "s"}));
    QCOMPARE(v->SelectedRows(), std::vector<int>{1});
    QCOMPARE(w->Panel()->NameEdit()->text(), QStringLiteral("cc"));
    // A variable added at the end gets a new row; a cleared dataset none.
    QCOMPARE(run("generate z = 0\r"), 0);
    w->Refresh();
    QCOMPARE(v->Model()->Shown(), 4);
    QCOMPARE(run("clear\r"), 0);
    w->Refresh();
    QCOMPARE(v->Model()->Shown(), 0);
    QCOMPARE(w->Panel()->NameEdit()->text(), QString());
    // With no variable left to describe, the panel is emptied and its fields and stepping buttons
    // go off.
    QVERIFY(!w->Panel()->NameEdit()->isEnabled());
    QVERIFY(!w->Panel()->PrevButton()->isEnabled());
}

// The question is the box's text and its informative text joined by "|", so a drop, which has no
// second text, ends in the bar. An empty answer means the default button. With several names the
// submitted command has a space after each, hence the one before the carriage return.
void VarManagerTest::keepAndDrop_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("submitted");
    QTest::newRow("drop one") << false << QList<int>{1} << "" << gui_format_ui_ex("VARIABLES_MSGBOX_CONFIRM_DROP_VAR_MSGFMT", "%s", "b") + "|" << "drop b\r";
    QTest::newRow("drop three") << false << QList<int>{0, 1, 2} << "" << gui_format_ui_ex("VARIABLES_MSGBOX_CONFIRM_DROP_VARS_MSGFMT", "%d", 3) + "|" << "drop a b c \r";
    QTest::newRow("keep one") << true << QList<int>{3} << "" << gui_format_ui_ex("VARIABLES_MSGBOX_CONFIRM_KEEP_VAR_MSGFMT", "%s", "s") + "|" + text("VARIABLES_MSGBOX_OTHER_VARS_DROPPED") << "keep s\r";
    QTest::newRow("keep answered no") << true << QList<int>{0, 3} << "No" << gui_format_ui_ex("VARIABLES_MSGBOX_CONFIRM_KEEP_VARS_MSGFMT", "%d", 2) + "|" + text("VARIABLES_MSGBOX_OTHER_VARS_DROPPED") << "";
}

void VarManagerTest::keepAndDrop()
{
    QFETCH(bool, keep);
    QFETCH(QList<int>, rows);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(QString, submitted);
    CVariableEditor *w = open();
    CVariableEditorView *v = w->View();
    v->SelectRows(std::vector<int>(rows.begin(), rows.end()));
    // This hook replaces the usual one for a single question, because the buttons are told apart
    // by which is the default and not by a text key.
    gui_msgbox_hooks.run = [](QMessageBox *box) {
        boxes << box->text() + "|" + box->informativeText();
        // Yes is the default button, No the other one.
        for (QAbstractButton *b : box->buttons())
            if ((b == box->defaultButton()) == (press_key != "No")) {
                // With an empty answer the first match is the default button; with "No" it is the
                // first button that is not the default. Returning at once keeps the loop from
                // pressing a second button on a box that is already closing.
                ui_press_shown(b);
                return;
            }
    };
    press_key = answer;
    v->RunCommand(keep ? VM_CMD_KEEP : VM_CMD_DROP);
    const QStringList asked = boxes;
    // Put back before the comparisons, since a failing QCOMPARE returns from the test and would
    // leave this hook in place for the tests after it.
    install_answers();
    QCOMPARE(asked, QStringList{question});
    // Taken out as text first and run by the test further down, so that the refresh sees the data
    // the command leaves. After a No there is nothing to run, and a generate changes the data
    // instead.
    const std::string keys = drain();
    QCOMPARE(QString::fromStdString(keys), submitted);
    // Set even when the answer was No and nothing was submitted. The next refresh uses it up,
    // dropping the selection that would otherwise stay on the same row numbers.
    QCOMPARE(v->RestoreSelection(), 1);
    // The next refresh, after whatever command, selects nothing.
    QCOMPARE(run(keys.empty() ? std::string("generate q = 1\r") : keys), 0);
    w->Refresh();
    QVERIFY(v->SelectedRows().empty());
    QCOMPARE(v->RestoreSelection(), 0);
}

void VarManagerTest::copyAndSendNames()
{
    CVariableEditor *w = open();
    CVariableEditorView *v = w->View();
    v->SelectRows({0, 2});
    v->RunCommand(VM_CMD_COPY);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a c"));
    // Without a main window the names wait in the keyboard ring, untrimmed.
    v->RunCommand(VM_CMD_SEND);
    // Sending puts a space before each name, while copying joins the names with single spaces and
    // has none in front.
    QCOMPARE(drain(), std::string(" a c"));
    v->SelectRows({});
    v->RunCommand(VM_CMD_COPY);
    // Copying with nothing selected empties the clipboard; the earlier "a c" does not stay behind.
    QCOMPARE(QApplication::clipboard()->text(), QString());
    v->RunCommand(VM_CMD_SELECT_ALL);
    QCOMPARE(v->SelectedRows().size(), (size_t)4);
    QCOMPARE(w->Panel()->SelectedCount(), 4);
}

void VarManagerTest::contextItemsFollowBusyAndSelection()
{
    CVariableEditor *w = open();
    CVariableEditorView *v = w->View();
    // Collects the ids of the enabled menu items in menu order, so the comparisons check the order
    // as well as the state.
    auto enabled = [v] {
        QList<int> on;
        for (const auto &[id, e] : v->ContextItems())
            if (e)
                on << id;
        return on;
    };
    v->SelectRows({1});
    QCOMPARE(enabled(), (QList<int>{VM_CMD_PROPERTIES, VM_CMD_KEEP, VM_CMD_DROP, VM_CMD_NOTES_VAR, VM_CMD_NOTES_DATA,
                                    VM_CMD_COPY, VM_CMD_SELECT_ALL, VM_CMD_SEND, VM_CMD_PRINT, VM_CMD_PAGE_SETUP}));
    v->SelectRows({1, 2});
    QVERIFY(!enabled().contains(VM_CMD_NOTES_VAR));
    gui_varmgr_set_busy(1);
    // Two rows are still selected here. Busy takes away the items that open properties or notes or
    // change the data, and leaves those that only read the list.
    QCOMPARE(enabled(), (QList<int>{VM_CMD_COPY, VM_CMD_SELECT_ALL, VM_CMD_SEND, VM_CMD_PRINT, VM_CMD_PAGE_SETUP}));
    gui_varmgr_set_busy(0);
}

void VarManagerTest::panelFillAndButtons()
{
    CVariableEditor *w = open();
    // The simulated clicks and typing further down need a window that is really on screen.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    CVarPropDlg *p = w->Panel();
    w->View()->SelectRows({1});
    QCOMPARE(p->NameEdit()->text(), QStringLiteral("b"));
    QCOMPARE(p->LabelEdit()->text(), QStringLiteral("weight in kg"));
    QCOMPARE(p->TypeCombo()->currentText(), QStringLiteral("float"));
    QCOMPARE(p->FormatEdit()->text(), QStringLiteral("%9.0g"));
    QCOMPARE(p->NotesEdit()->text(), gui_text_ui_core("VARMANAGER_LBL_NO_NOTES"));
    QStringList types;
    for (int i = 0; i < p->TypeCombo()->count(); ++i)
        types << p->TypeCombo()->itemText(i);
    // The numeric types are in alphabetical order, which makes double the item at index 1 that is
    // picked below.
    QCOMPARE(types, (QStringList{"byte", "double", "float", "int", "long"}));
    QVERIFY(!p->ApplyButton()->isEnabled());
    QVERIFY(!p->ResetButton()->isEnabled());
    QVERIFY(ui_type_into(p->LabelEdit(), "weight"));
    QVERIFY(p->ApplyButton()->isEnabled());
    QVERIFY(ui_type_into(p->LabelEdit(), "weight in kg"));
    // The panel compares the fields with the variable's values and does not just note that
    // something was typed: restoring the old text by hand turns Apply off again.
    QVERIFY(!p->ApplyButton()->isEnabled());
    // Picking a list item counts as a change at once.
    QVERIFY(ui_choose_in_combo(p->TypeCombo(), 1));
    QCOMPARE(p->TypeCombo()->currentText(), QStringLiteral("double"));
    QVERIFY(p->ApplyButton()->isEnabled());
    // Reset fills from the list again; Escape changes nothing; Enter applies.
    QVERIFY(ui_click_button(p->ResetButton()));
    QVERIFY(!p->IsChanged());
    QVERIFY(ui_type_into(p->LabelEdit(), "w2"));
    QTest::keyClick(p->LabelEdit(), Qt::Key_Escape);
    QCOMPARE(p->LabelEdit()->text(), QStringLiteral("w2"));
    // Escape has submitted nothing, and the typed text is still there for Enter to apply.
    QCOMPARE(drain(), std::string());
    QTest::keyClick(p->LabelEdit(), Qt::Key_Return);
    // Only the label is submitted, as the type picked earlier was undone by Reset. One command per
    // changed field is what keeps an unchanged name or format out of the queue.
    QCOMPARE(drain(), std::string("label variable b \"w2\"\r"));
    // Stepping moves the one selected row.
    QVERIFY(ui_click_button(p->NextButton()));
    QCOMPARE(w->View()->SelectedRows(), std::vector<int>{2});
    QCOMPARE(p->NameEdit()->text(), QStringLiteral("c"));
    QVERIFY(ui_click_button(p->PrevButton()));
    QCOMPARE(p->NameEdit()->text(), QStringLiteral("b"));
    // A string variable offers the string types and no value labels.
    w->View()->SelectRows({3});
    QCOMPARE(p->TypeCombo()->count(), 2);
    QVERIFY(!p->ValueLabelCombo()->isEnabled());
    QVERIFY(!p->ManageLabelsButton()->isEnabled());
}

void VarManagerTest::firstPlacement()
{
    gui_placement p;
    CVePrefManager::Instance().SetDefaults(&p);
    QCOMPARE(p.show_cmd, (int32_t)GUI_SHOW_NORMAL);
    // The right and bottom edges add the scaled offset and the scaled size separately. Scaling 950
    // in one go could round differently from scaling 50 and 900, and the width would then be off
    // by a pixel.
    const gui_rect want = gui_is_small_screen()
                              ? gui_rect{0, 0, ve_scale_x(675), ve_scale_y(400)}
                              : gui_rect{ve_scale_x(50), ve_scale_y(50), ve_scale_x(50) + ve_scale_x(900),
                                         ve_scale_y(50) + ve_scale_y(475)};
    QCOMPARE(p.normal.left, want.left);
    QCOMPARE(p.normal.top, want.top);
    QCOMPARE(p.normal.width(), want.width());
    QCOMPARE(p.normal.height(), want.height());
    QCOMPARE(CVePrefManager::Instance().section(), std::string("VariableManager"));
}

void VarManagerTest::printToPdf()
{
    QCOMPARE(run("clear\rset obs 1\rforvalues i = 1/120 {\rgenerate byte w`i' = 0\r}\r"
                 "label variable w7 \"seventh of the lot\"\r"),
             0);
    CVariableEditor *w = open();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The file goes to the work folder named by the environment, or to the temporary folder when
    // none is set.
    const QString path = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + "/varmanage_list.pdf";
    printer.setOutputFileName(path);
    // Measuring plans the pages without printing any; the plan must agree with what varmgr_print
    // later returns. The last argument chooses between all rows and the selection.
    const varmgr_print_plan plan = varmgr_print_measure(&printer, w->View(), false);
    QCOMPARE(plan.rows, 120);
    QVERIFY(plan.rows_per_page > 0);
    // Division rounded up: at 50 rows a page, (120 + 49) / 50 gives 3 pages. The check above keeps
    // the divisor from being zero.
    const int pages = (120 + plan.rows_per_page - 1) / plan.rows_per_page;
    QCOMPARE(plan.pages, pages);
    QCOMPARE(varmgr_print(&printer, w->View(), false), pages);
    const QString pdf = pdf_text(path);
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page, which is skipped.
    const QStringList per_page = pdf.split(QChar('\f'), Qt::SkipEmptyParts);
    QCOMPARE(per_page.size(), pages);
    for (int i = 0; i < pages; ++i) {
        // Every page repeats the column headings, the footer line and its own number. Only the
        // first five letters of the heading are looked for, so one cut short after them still
        // matches.
        QVERIFY2(per_page[i].contains(gui_text_ui_core("VARMANAGER_LBL_VARIABLE").left(5)), qPrintable(per_page[i]));
        QVERIFY(per_page[i].contains(QStringLiteral("Untitled - Printed on ")));
        QVERIFY(per_page[i].contains(QStringLiteral("Page %1/%2").arg(i + 1).arg(pages)));
    }
    QVERIFY(per_page[0].contains(QStringLiteral("seventh of the lot")));
    QVERIFY(pdf.contains(QStringLiteral("w120")));
    // The selection only: two rows on one page.
    w->View()->SelectRows({4, 9});
    // Printing again writes over the same file. Rows count from 0, so rows 4 and 9 are w5 and w10;
    // the absence of w11 shows that their neighbours were left out.
    QCOMPARE(varmgr_print(&printer, w->View(), true), 1);
    const QString sel = pdf_text(path);
    QVERIFY(sel.contains(QStringLiteral("w5")));
    QVERIFY(sel.contains(QStringLiteral("w10")));
    QVERIFY(!sel.contains(QStringLiteral("w11")));
    QVERIFY(sel.contains(QStringLiteral("Page 1/1")));
    // No rows: nothing printed.
    w->View()->SelectRows({});
    QCOMPARE(varmgr_print(&printer, w->View(), true), 0);
}

// The three dots count toward the width: in 10 columns a long text keeps 7 characters. Wide
// characters take two columns each, so six of them need 12; in 7 columns, 4 remain beside the
// dots, room for two. A column of 3 has no room for text beside the dots, and the text is printed
// whole.
void VarManagerTest::printFitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");   // column width in average characters
    QTest::addColumn<QString>("printed");
    QTest::newRow("fits") << "short" << 10 << "short";
    QTest::newRow("cut") << QString(200, 'x') << 10 << QString(7, 'x') + "...";
    QTest::newRow("narrow column prints whole") << "abcdef" << 3 << "abcdef";
    QTest::newRow("wide characters count two") << QString::fromUtf8("中文字符测试") << 7 << QString::fromUtf8("中文") + "...";
}

void VarManagerTest::printFitText()
{
    QFETCH(QString, text);
    QFETCH(int, columns);
    QFETCH(QString, printed);
    // The character width is fixed at 8, so a column of 10 characters is passed as 80 and the
    // result does not depend on a font.
    QCOMPARE(gui_print_fit_text(text, columns * 8, 8), printed);
}

QTEST_MAIN(VarManagerTest)
#include "var_manager_test.moc"
