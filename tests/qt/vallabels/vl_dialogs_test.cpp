// The value-label manager, the set editor and the single value editor:
// the shared texts and checks over tables of cases, and each dialog's
// commands read back from the keyboard ring, run by the kernel's label
// command, and shown again by the refresh after the command.
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QHeaderView>
#include <QTreeView>
#include <QToolButton>
#include <QStandardItem>

#include <functional>
#include <string>

#include "include/korva/host/language.h"
#include "kernel/data/store/varname.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "tests/qt/varmanage/vm_fixture.h"
#include "ui/panes/property_pane.h"
#include "ui/panes/var_pane.h"
#include "ui/services/gui_services.h"
#include "ui/vallabels/vl_commands.h"
#include "ui/vallabels/vl_manage_dlg.h"
#include "ui/vallabels/vl_value_edit_dlg.h"
#include "ui/vallabels/vl_values_dlg.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_prop_dlg.h"

using namespace vm_test;

namespace {

// What waits in the keyboard ring, left in it.
std::string queued()
{
    std::string out;
    for (uint64_t p = kbd_ring.read_pos; p != kbd_ring.write_pos; p = (p + 1) % (uint64_t)kbd_ring.capacity)
        out += kbd_ring.storage[p];
    return out;
}

// Runs the queued lines with the refresh after each, as the main loop does.
void run_with_refresh()
{
    qt_run_queued_lines([] { gui_refresh_after_command(); });
}

// A set as "value=text;..." in stored order; "<none>" when it is missing.
std::string set_text(const char *name)
{
    const vlab_set *s = vlab_find(name);
    if (!s)
        return "<none>";
    std::string out;
    for (int i = 0; i < s->n; ++i)
        out += vl_value_text(vlab_val(s)[i]) + "=" + vlab_entry_text(s, i) + ";";
    return out;
}

QStringList captions(QTreeWidgetItem *row)
{
    QStringList out;
    for (int i = 0; i < row->childCount(); ++i)
        out << row->child(i)->text(0);
    return out;
}

QTreeWidgetItem *set_row(CVLabelManageDlg *m, const QString &name)
{
    for (int i = 0; i < m->List()->topLevelItemCount(); ++i)
        if (m->List()->topLevelItem(i)->text(0) == name)
            return m->List()->topLevelItem(i);
    return nullptr;
}

// Clicks the row of a tree, scrolled to it as a user scrolls.
void click_row(QTreeWidget *t, QTreeWidgetItem *row)
{
    t->scrollToItem(row);
    // (laid out once the window has shown)
    QVERIFY(QTest::qWaitFor([&] { return t->visualItemRect(row).isValid(); }, 20000));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualItemRect(row).center());
}

// Clicks the row; none: the selected rows Ctrl+clicked off, as a user
// clears the selection.
void select(CVLabelManageDlg *m, QTreeWidgetItem *row)
{
    if (row) {
        click_row(m->List(), row);
        return;
    }
    for (int i = 0; i < 10 && !m->List()->selectedItems().isEmpty(); ++i) {
        QTreeWidgetItem *on = m->List()->selectedItems().front();
        QTest::mouseClick(m->List()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          m->List()->visualItemRect(on).center());
    }
    QVERIFY(m->List()->selectedItems().isEmpty());
}

// Opens a collapsed set's row as a user does from the keyboard: the row
// clicked, then Right.
void expand(CVLabelManageDlg *m, QTreeWidgetItem *row)
{
    click_row(m->List(), row);
    if (!row->isExpanded())
        QTest::keyClick(m->List(), Qt::Key_Right);
}

// Replaces the text box's text as a user does: a click in it, Ctrl+A and
// the keys (a line break pasted; a long text pasted whole, as a user
// brings it in).
void type_text(QPlainTextEdit *e, const QString &text)
{
    QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier, e->viewport()->rect().center());
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Delete);
    if (text.size() > 200)
        ui_paste_into(e, text);
    else
        ui_enter_text(e, text);
}

// The set editor's OK button.
QPushButton *ok_of(CVLabelValuesDlg *d)
{
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == vm_test::text("BTN_OK"))
            return b;
    return nullptr;
}

// Sorts the set editor's rows by a column as a user does: clicks on the
// column's header (the first ascending, the next descending).
bool sort_by(CVLabelValuesDlg *d, int column, Qt::SortOrder order)
{
    QHeaderView *h = d->List()->header();
    for (int i = 0; i < 2; ++i) {
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (h->sortIndicatorSection() == column && h->sortIndicatorOrder() == order)
            return true;
    }
    return false;
}

// Acts on the modal dialog of type D that the call opens, then closes it
// with Cancel when the action left it open.
template <class D>
void on_modal(const std::function<void(D *)> &act, const std::function<void()> &open)
{
    bool acted = false;
    qt_when_modal([&](QWidget *w) {
        if (auto *d = qobject_cast<D *>(w)) {
            act(d);
            acted = true;
        }
        if (w->isVisible())
            static_cast<QDialog *>(w)->reject();
    });
    open();
    QVERIFY(acted);
}

// Types a value and a text into the set editor's boxes and presses Add.
void add_row(CVLabelValuesDlg *d, const QString &value, const QString &text)
{
    QVERIFY(ui_type_into(d->ValueBox(), value));
    type_text(d->TextBox(), text);
    QVERIFY(ui_click_button(d->AddButton()));
}

QStringList rows_of(CVLabelValuesDlg *d)
{
    QStringList out;
    for (int i = 0; i < d->List()->topLevelItemCount(); ++i)
        out << d->List()->topLevelItem(i)->text(0) + "=" + d->List()->topLevelItem(i)->text(1);
    return out;
}

// Clicks the "..." button of the pane's property row as a user does: the
// row's value cell clicked opens its editor, then the button in it; false
// when the editor or its button did not show.
bool press_dots(CDataPropertyPane *pane, int id)
{
    // The pane shows variable 1 (x), as the Variables pane's selection
    // fills it, so that its rows take edits.
    const int32_t first = 1;
    pane->FillVariables(nullptr, &first, 1);
    if (!ui_show(pane->window()))
        return false;
    QTreeView *grid = pane->grid();
    QStandardItem *cell = pane->value_item(id);
    if (!cell)
        return false;
    const QModelIndex at = cell->index();
    grid->scrollTo(at);
    if (!QTest::qWaitFor([&] { return grid->visualRect(at).isValid(); }, 20000))
        return false;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(at).center());
    QToolButton *dots = nullptr;
    QTest::qWaitFor(
        [&] {
            for (QToolButton *b : grid->viewport()->findChildren<QToolButton *>())
                if (b->text() == QLatin1String("...") && b->isVisible())
                    dots = b;
            return dots != nullptr;
        },
        5000);
    return ui_click_button(dots);
}

}  // namespace

class VlDialogsTest : public QObject {
    Q_OBJECT
    CVariableEditor *win = nullptr;
    QMainWindow *frame = nullptr;

    // The manager as a user opens it: x's row of the Variables Manager
    // clicked, then its "Manage..." button.
    CVLabelManageDlg *open_manager()
    {
        if (!ui_show(win))
            return nullptr;
        // The session is ready again after the commands run before, as the
        // prompt's ready notice tells the window (this test runs lines
        // without the main loop's prompt).
        gui_varmgr_set_busy(0);
        QTreeView *list = win->View();
        const QModelIndex first = list->model()->index(0, 0);
        // (laid out once the window has shown)
        if (!QTest::qWaitFor([&] { return list->visualRect(first).isValid(); }, 20000))
            return nullptr;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(first).center());
        if (!ui_click_button(win->Panel()->ManageLabelsButton()))
            return nullptr;
        CVLabelManageDlg *m = gui_vlabel_manager_of(win);
        return m && QTest::qWaitForWindowExposed(m, 20000) ? m : nullptr;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void valueTexts_data();
    void valueTexts();
    void valueForms_data();
    void valueForms();
    void setNames_data();
    void setNames();
    void valueOrder_data();
    void valueOrder();
    void defineCommands_data();
    void defineCommands();

    void managerEmpty();
    void managerTreeAndButtons_data();
    void managerTreeAndButtons();
    void managerDropAndRemove_data();
    void managerDropAndRemove();
    void managerKeepsOpenSetsAndPosition();
    void managerOpeners();
    void paneManagerFollowsCommands();

    void setEditorCreate();
    void setEditorNames_data();
    void setEditorNames();
    void setEditorEditReplace();
    void setEditorKeepsWideValues();
    void setEditorValues();
    void setEditorSortAndOrder();
    void setEditorTooLong();

    void valueEditorAdd_data();
    void valueEditorAdd();
    void valueEditorEditLineBreak();
};

void VlDialogsTest::initTestCase()
{
    QVERIFY(start("vl_dialogs_test"));
    gui_services_install();
    vlabel_install();
    install_answers();
    // A main window, so that the refresh after each command reaches the
    // views.
    frame = new QMainWindow;
    app_link.main_frame = frame;
    QCOMPARE(gui_varmgr_open(), 0);
    win = gui_find_varmgr();
    QVERIFY(win);
    varmgr_install();
}

void VlDialogsTest::cleanupTestCase()
{
    gui_msgbox_hooks.run = nullptr;
    win->close();
    app_link.main_frame = nullptr;
    delete frame;
}

void VlDialogsTest::init()
{
    QCOMPARE(run("clear\rlabel drop _all\rset obs 2\rgenerate x = 1\r"), 0);
    gui_refresh_after_command();
    boxes.clear();
    press_key.clear();
    drain();
}

void VlDialogsTest::cleanup()
{
    for (QWidget *owner : {static_cast<QWidget *>(win), static_cast<QWidget *>(frame)})
        if (CVLabelManageDlg *m = gui_vlabel_manager_of(owner))
            QTest::keyClick(m, Qt::Key_Escape);   // closed as a user closes it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drain();
}

// --- the shared texts and checks ---

void VlDialogsTest::valueTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 2 << "2";
    QTest::newRow("negative") << -3 << "-3";
    QTest::newRow("million") << 1000000 << "1000000";
    // Every digit of the wider values: the text goes back into label define.
    QTest::newRow("nine digits") << 123456789 << "123456789";
    QTest::newRow("most negative") << -2147483647 << "-2147483647";
    QTest::newRow("largest") << 2147483620 << "2147483620";
    QTest::newRow(".a") << VLAB_CODE_DOT + 1 << ".a";
    QTest::newRow(".z") << VLAB_CODE_DOT + 26 << ".z";
    QTest::newRow(".") << VLAB_CODE_DOT << ".";
}

void VlDialogsTest::valueTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(vl_value_text(code)), text);
}

void VlDialogsTest::valueForms_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::newRow("integer") << "1" << true << 1;
    QTest::newRow("leading zero") << "01" << true << 1;
    QTest::newRow("negative") << "-3" << true << -3;
    QTest::newRow("decimal: its integer part") << "1.5" << true << 1;
    QTest::newRow("negative decimal") << "-2.7" << true << -2;
    QTest::newRow("exponent") << "1e3" << true << 1000;
    QTest::newRow("d exponent") << "1d1" << true << 10;
    QTest::newRow(".a") << ".a" << true << VLAB_CODE_DOT + 1;
    QTest::newRow(".b") << ".b" << true << VLAB_CODE_DOT + 2;
    QTest::newRow(".z") << ".z" << true << VLAB_CODE_DOT + 26;
    QTest::newRow("dot alone") << "." << false << 0;
    QTest::newRow("capital letter") << ".A" << false << 0;
    QTest::newRow("two letters") << ".ab" << false << 0;
    QTest::newRow("word") << "a" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("two numbers") << "1 2" << false << 0;
}

void VlDialogsTest::valueForms()
{
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(int, code);
    const std::string v = value.toStdString();
    QCOMPARE(vl_value_form_ok(v), ok);
    if (ok)
        QCOMPARE(vl_value_code(v), code);
}

void VlDialogsTest::setNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ok");
    QTest::newRow("32 characters") << QString(32, 'a') << true;
    QTest::newRow("33 characters") << QString(33, 'a') << false;
    QTest::newRow("32 letters of two bytes") << QString(32, QChar(0xE9)) << true;
    QTest::newRow("underscore first") << "_x" << true;
    QTest::newRow("accented letter") << QString::fromUtf8("é") << true;
    QTest::newRow("another script") << QString::fromUtf8("ключ") << true;
    QTest::newRow("hyphen") << "a-b" << false;
    QTest::newRow("full stop") << "a.b" << false;
    QTest::newRow("digit first") << "1a" << false;
    QTest::newRow("blank") << "a b" << false;
    QTest::newRow("line feed") << "a\nb" << false;
    QTest::newRow("backquote") << "a`b" << false;
    QTest::newRow("dollar") << "a$b" << false;
    QTest::newRow("empty") << "" << false;
}

void VlDialogsTest::setNames()
{
    QFETCH(QString, name);
    QFETCH(bool, ok);
    QCOMPARE(host_name_rule_label(name.toStdString().c_str()) == HOST_NAME_OK, ok);
}

void VlDialogsTest::valueOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("2 before 10") << "2" << "10" << -1;
    QTest::newRow("negative first") << "-5" << "3" << -1;
    QTest::newRow("equal numbers") << "7" << "7" << 0;
    QTest::newRow(".a after numbers") << ".a" << "99" << 1;
    QTest::newRow(".a and .b equal") << ".a" << ".b" << 0;
    QTest::newRow("decimal after numbers") << "1.5" << "2" << 1;
    QTest::newRow("empty after numbers") << "" << "2" << 1;
    QTest::newRow("beyond 32 bits saturates") << "99999999999" << ".a" << 0;
}

void VlDialogsTest::valueOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(vl_value_compare(a.toStdString(), b.toStdString()), order);
}

void VlDialogsTest::defineCommands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "Female" << "\"Female\"" << "Female";
    QTest::newRow("double quote: compound quotes") << "say \"hi\"" << "`\"say \"hi\"\"'" << "say \"hi\"";
    QTest::newRow("line break: kept, the line one line") << "two\nlines" << "\"two`=char(10)'lines\""
                                                          << "two\nlines";
    QTest::newRow("carriage return and line feed") << "a\r\nb" << "\"a`=char(13)'`=char(10)'b\"" << "a\r\nb";
    QTest::newRow("dollar: no macro") << "$HOME" << "\"\\$HOME\"" << "$HOME";
    QTest::newRow("backquote: no macro") << "`x'" << "\"\\`x'\"" << "`x'";
    QTest::newRow("backslash before a backquote") << "c\\`=1'" << "\"c`=char(92)'\\`=1'\"" << "c\\`=1'";
    QTest::newRow("closing compound quote: pieces") << "a\"'b" << "\"a\" `\"\"\"' \"'b\"" << "a\"'b";
}

void VlDialogsTest::defineCommands()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QFETCH(QString, stored);
    std::string cmd, replaced;
    QCOMPARE(vl_cmd_define("t", {{"1", text.toStdString()}}, false, &cmd), 0);
    QCOMPARE(QString::fromStdString(cmd), "label define t 1 " + quoted);
    QCOMPARE(vl_cmd_define("t", {{"1", text.toStdString()}}, true, &replaced), 0);
    QCOMPARE(QString::fromStdString(replaced), "label define t 1 " + quoted + ", replace");
    // The kernel stores the text as typed, on one line.
    QCOMPARE(run(cmd + "\r"), 0);
    QCOMPARE(QString::fromStdString(set_text("t")), "1=" + stored + ";");
}

// --- the manager ---

void VlDialogsTest::managerEmpty()
{
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    QCOMPARE(m->List()->topLevelItemCount(), 0);
    QLabel *empty = m->List()->viewport()->findChild<QLabel *>(QStringLiteral("vlabel_manager_empty"));
    QVERIFY(empty && !empty->isHidden());
    QCOMPARE(empty->text(), gui_text_ui_core("LBL_REPORT_EMPTY"));
    QVERIFY(m->Button(VLM_CREATE_LABEL)->isEnabled());
    for (int id : {VLM_EDIT_LABEL, VLM_DROP_LABEL, VLM_ADD_VALUE, VLM_EDIT_VALUE, VLM_REMOVE_VALUE})
        QVERIFY(!m->Button(id)->isEnabled());
    // Enter does nothing: the window stays.
    QTest::keyClick(m, Qt::Key_Return);
    QVERIFY(m->isVisible());
    QCOMPARE(gui_vlabel_manager_of(win), m);
}

void VlDialogsTest::managerTreeAndButtons_data()
{
    QTest::addColumn<int>("row");   // -1 none, 0 the set, 1 its first value
    QTest::addColumn<QString>("enabled");
    QTest::newRow("nothing selected") << -1 << "00000";
    QTest::newRow("set row") << 0 << "11100";
    QTest::newRow("value row") << 1 << "00111";
}

void VlDialogsTest::managerTreeAndButtons()
{
    QFETCH(int, row);
    QFETCH(QString, enabled);
    QCOMPARE(run("label define sex 1 \"Male\" 2 \"Female\" .a \"refused\"\rlabel define Agree 1 \"yes -- sure\"\r"),
             0);
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    // Sets in caption order without regard to case; values in stored order.
    QCOMPARE(m->List()->topLevelItem(0)->text(0), QStringLiteral("Agree"));
    QCOMPARE(m->List()->topLevelItem(1)->text(0), QStringLiteral("sex"));
    QCOMPARE(captions(set_row(m, "sex")), QStringList({"1 -- Male", "2 -- Female", ".a -- refused"}));
    QCOMPARE(captions(set_row(m, "Agree")), QStringList({"1 -- yes -- sure"}));
    QTreeWidgetItem *sex = set_row(m, "sex");
    select(m, row < 0 ? nullptr : row == 0 ? sex : sex->child(0));
    QString got;
    got += m->Button(VLM_EDIT_LABEL)->isEnabled() ? '1' : '0';
    got += m->Button(VLM_DROP_LABEL)->isEnabled() ? '1' : '0';
    got += m->Button(VLM_ADD_VALUE)->isEnabled() ? '1' : '0';
    got += m->Button(VLM_EDIT_VALUE)->isEnabled() ? '1' : '0';
    got += m->Button(VLM_REMOVE_VALUE)->isEnabled() ? '1' : '0';
    QCOMPARE(got, enabled);
    QVERIFY(m->Button(VLM_CREATE_LABEL)->isEnabled());
}

void VlDialogsTest::managerDropAndRemove_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("child");   // -1: the set row
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("after");
    QTest::newRow("drop a set") << "sex" << -1 << "" << "label drop sex" << "<none>";
    QTest::newRow("remove a value") << "sex" << 1 << "" << "label define sex 2 \"\", modify" << "1=Male;.a=refused;";
    QTest::newRow("remove a .a row") << "sex" << 2 << "" << "label define sex .a \"\", modify" << "1=Male;2=Female;";
    QTest::newRow("text with blanks: the value alone")
        << "Agree" << 0 << "" << "label define Agree 3 \"\", modify" << "";
    QTest::newRow("No keeps the set") << "sex" << -1 << "BTN_NO" << "" << "1=Male;2=Female;.a=refused;";
    QTest::newRow("a nine-digit value") << "big" << 1 << "" << "label define big 123456789 \"\", modify" << "2=two;";
}

void VlDialogsTest::managerDropAndRemove()
{
    QFETCH(QString, set);
    QFETCH(int, child);
    QFETCH(QString, answer);
    QFETCH(QString, command);
    QFETCH(QString, after);
    QCOMPARE(run("label define sex 1 \"Male\" 2 \"Female\" .a \"refused\"\rlabel define Agree 3 \"a b -- c\"\r"
                 "label define big 2 \"two\" 123456789 \"nine digits\"\r"),
             0);
    gui_refresh_after_command();
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    QTreeWidgetItem *row = set_row(m, set);
    QVERIFY(row);
    expand(m, row);
    select(m, child < 0 ? row : row->child(child));
    const auto rows_before = m->List()->topLevelItemCount();
    press_key = answer;
    QVERIFY(ui_click_button(m->Button(child < 0 ? VLM_DROP_LABEL : VLM_REMOVE_VALUE)));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(QString::fromStdString(queued()), command.isEmpty() ? QString() : command + "\r");
    run_with_refresh();
    QCOMPARE(QString::fromStdString(set_text(set.toUtf8().constData())), after);
    // The refresh shows the kernel's sets again.
    QCOMPARE(m->List()->topLevelItemCount(), rows_before - (after == "<none>" ? 1 : 0));
    if (QTreeWidgetItem *again = set_row(m, set)) {
        QCOMPARE(again->childCount(), (int)after.count(';'));
        QVERIFY(again->isExpanded());
    }
}

void VlDialogsTest::managerKeepsOpenSetsAndPosition()
{
    QCOMPARE(run("label define b 1 \"one\" 2 \"two\"\rlabel define c 5 \"five\"\r"), 0);
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    expand(m, set_row(m, "b"));
    select(m, set_row(m, "b")->child(1));   // the third visible row
    // A new set sorted first comes in collapsed; b stays open; the
    // selection stays at the third row, now b's first value.
    gui_submit_command("label define a 9 \"nine\"", true);
    run_with_refresh();
    QCOMPARE(m->List()->topLevelItem(0)->text(0), QStringLiteral("a"));
    QVERIFY(!set_row(m, "a")->isExpanded());
    QVERIFY(set_row(m, "b")->isExpanded());
    QCOMPARE(m->List()->selectedItems().size(), 1);
    QCOMPARE(m->List()->selectedItems().front()->text(0), QStringLiteral("1 -- one"));
    // Dropping the last row moves the selection to the new last row.
    select(m, set_row(m, "c"));
    gui_submit_command("label drop c", true);
    run_with_refresh();
    QCOMPARE(m->List()->selectedItems().front()->text(0), QStringLiteral("2 -- two"));
    // Expand All and Collapse All, from the list's context menu.
    const QPoint on_a = m->List()->visualItemRect(set_row(m, "a")).center();
    QVERIFY(ui_context_menu_choose(m->List()->viewport(), on_a, QStringLiteral("Expand All")));
    QVERIFY(set_row(m, "a")->isExpanded());
    QVERIFY(ui_context_menu_choose(m->List()->viewport(), on_a, QStringLiteral("Collapse All")));
    QVERIFY(!set_row(m, "b")->isExpanded());
}

void VlDialogsTest::managerOpeners()
{
    // The Variables Manager's panel: one manager, shown again on the
    // second request.
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    QCOMPARE(m->Owner(), static_cast<QWidget *>(win));
    QCOMPARE(open_manager(), m);
    // The refresh of the Variables Manager reloads its manager even when
    // the general hook is not set.
    auto hook = gui_refresh_views.value_label_manager;
    gui_refresh_views.value_label_manager = nullptr;
    gui_submit_command("label define late 1 \"one\"", true);
    run_with_refresh();
    gui_refresh_views.value_label_manager = hook;
    QVERIFY(set_row(m, "late"));
    QTest::keyClick(m, Qt::Key_Escape);   // closed as a user closes it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gui_vlabel_manager_of(win));

    // A Properties pane opens its own; busy, it shows the busy box instead.
    CDataPropertyPane pane(frame);
    interp.busy = 1;
    QVERIFY(press_dots(&pane, PROP_VAR_VALLAB));
    interp.busy = 0;
    QVERIFY(!gui_vlabel_manager_of(&pane));
    QVERIFY(press_dots(&pane, PROP_VAR_VALLAB));
    CVLabelManageDlg *pm = gui_vlabel_manager_of(&pane);
    QVERIFY(pm);
    QVERIFY(set_row(pm, "late"));
    // The pane's reload reloads its manager.
    QCOMPARE(run("label define later 2 \"two\"\r"), 0);
    pane.Reload(false);
    QVERIFY(set_row(pm, "later"));
    QTest::keyClick(pm, Qt::Key_Escape);   // closed as a user closes it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gui_vlabel_manager_of(&pane));

    // The kernel's dialog opener gives the main window its own manager.
    // This window is of no owner kind the managers know: closing reports
    // the internal fault.
    auto main_window = dlg_host.main_window;
    dlg_host.main_window = [] { return static_cast<dlg_window>(app_link.main_frame); };
    dlg_value_label_manager();
    dlg_host.main_window = main_window;
    CVLabelManageDlg *fm = gui_vlabel_manager_of(frame);
    QVERIFY(fm);
    boxes.clear();
    QTest::keyClick(fm, Qt::Key_Escape);   // closed as a user closes it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gui_vlabel_manager_of(frame));
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.front().startsWith("Korva has encountered an unexpected runtime error."), qPrintable(boxes.front()));
}

void VlDialogsTest::paneManagerFollowsCommands()
{
    // The main window's Properties pane and its Variables pane, as the
    // main window installs them: the refresh of the data dialogs after a
    // command reloads the pane's manager, even without the general hook.
    QWidget host;
    auto *vars = new CVariableView(&host);
    auto *pane = new CDataPropertyPane(&host);
    gui_panes_install_refresh(vars, pane);
    auto hook = gui_refresh_views.value_label_manager;
    gui_refresh_views.value_label_manager = nullptr;
    QVERIFY(press_dots(pane, PROP_VAR_VALLAB));
    CVLabelManageDlg *pm = gui_vlabel_manager_of(pane);
    QVERIFY(pm);
    QCOMPARE(pm->List()->topLevelItemCount(), 0);
    gui_submit_command("label define fromcmd 1 \"one\" 2 \"two\"", true);
    run_with_refresh();
    gui_refresh_views.value_label_manager = hook;
    gui_panes_install_refresh(nullptr, nullptr);
    QTreeWidgetItem *row = set_row(pm, "fromcmd");
    QVERIFY(row);
    QCOMPARE(captions(row), QStringList({"1 -- one", "2 -- two"}));
    QTest::keyClick(pm, Qt::Key_Escape);   // closed as a user closes it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// --- the set editor ---

void VlDialogsTest::setEditorCreate()
{
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    QStringList rows;
    on_modal<CVLabelValuesDlg>(
        [&](CVLabelValuesDlg *d) {
            QCOMPARE(d->windowTitle(), vm_test::text("LABEL_LBL_CREATE_LABEL"));
            QCOMPARE(d->NameBox()->text(), d->NameHint());
            QVERIFY(!d->NameBox()->isReadOnly());
            // The first new row is there and its boxes are open.
            QCOMPARE(rows_of(d), QStringList({"=" + vm_test::text("LBL_NOT_DEFINED")}));
            QVERIFY(d->ValueBox()->isEnabled());
            QVERIFY(ui_type_into(d->NameBox(), QStringLiteral("grade")));
            add_row(d, "1", "say \"hi\"");
            add_row(d, " 2 ", "two\nlines");
            // Each Add opens the next new row.
            QCOMPARE(rows_of(d), QStringList({"1=say \"hi\"", "2=two\nlines", "=" + vm_test::text("LBL_NOT_DEFINED")}));
            QVERIFY(ui_click_button(ok_of(d)));
            QVERIFY(!d->isVisible());
        },
        [&] { QVERIFY(ui_click_button(m->Button(VLM_CREATE_LABEL))); });
    // One line: compound quotes for the quote, the reference that gives
    // back the line break.
    QCOMPARE(queued(), std::string("label define grade 1 `\"say \"hi\"\"' 2 \"two`=char(10)'lines\"\r"));
    run_with_refresh();
    QCOMPARE(set_text("grade"), std::string("1=say \"hi\";2=two\nlines;"));
    QVERIFY(set_row(m, "grade"));
}

void VlDialogsTest::setEditorNames_data()
{
    QTest::addColumn<QString>("name");   // "<hint>": the hint left in the box
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("command");
    QTest::newRow("hint left") << "<hint>" << "" << "LABEL_MSGBOX_LABEL_NAME_EMPTY" << "";
    QTest::newRow("emptied") << "" << "" << "LABEL_MSGBOX_LABEL_NAME_NOT_VALID_MSGFMT" << "";
    QTest::newRow("hyphen") << "a-b" << "" << "LABEL_MSGBOX_LABEL_NAME_NOT_VALID_MSGFMT" << "";
    QTest::newRow("33 characters") << QString(33, 'n') << "" << "LABEL_MSGBOX_LABEL_NAME_NOT_VALID_MSGFMT" << "";
    QTest::newRow("blank") << "a b" << "" << "LABEL_MSGBOX_LABEL_NAME_NOT_VALID_MSGFMT" << "";
    QTest::newRow("existing, Yes: replace") << "old" << "" << "LABEL_MSGBOX_LABEL_NAME_ALREADY_DEFINE_MSGFMT"
                                            << "label define old 4 \"four\", replace";
    QTest::newRow("existing, No: stays") << "old" << "BTN_NO" << "LABEL_MSGBOX_LABEL_NAME_ALREADY_DEFINE_MSGFMT" << "";
    QTest::newRow("trimmed new name") << "  fresh " << "" << "" << "label define fresh 4 \"four\"";
}

void VlDialogsTest::setEditorNames()
{
    QFETCH(QString, name);
    QFETCH(QString, answer);
    QFETCH(QString, box);
    QFETCH(QString, command);
    QCOMPARE(run("label define old 1 \"one\"\r"), 0);
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    bool stayed = false;
    on_modal<CVLabelValuesDlg>(
        [&](CVLabelValuesDlg *d) {
            if (name != "<hint>")
                QVERIFY(ui_type_into(d->NameBox(), name));
            add_row(d, "4", "four");
            boxes.clear();
            press_key = answer;
            QVERIFY(ui_click_button(ok_of(d)));
            stayed = d->isVisible();
        },
        [&] { QVERIFY(ui_click_button(m->Button(VLM_CREATE_LABEL))); });
    QCOMPARE(stayed, command.isEmpty());
    if (box.isEmpty()) {
        QVERIFY(boxes.isEmpty());
    } else {
        QCOMPARE(boxes.size(), 1);
        const QString head = vm_test::text(box.toUtf8().constData()).section(QStringLiteral("{0}"), 0, 0);
        QVERIFY2(boxes.front().startsWith(head) || boxes.front().contains(head), qPrintable(boxes.front()));
    }
    QCOMPARE(QString::fromStdString(queued()), command.isEmpty() ? QString() : command + "\r");
    run_with_refresh();
    if (command.contains("old"))
        QCOMPARE(set_text("old"), std::string("4=four;"));
    else
        QCOMPARE(set_text("old"), std::string("1=one;"));
}

void VlDialogsTest::setEditorEditReplace()
{
    QCOMPARE(run("label define yn 0 \"no\" 1 \"yes\" .a \"n/a\"\r"), 0);
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    QTreeWidgetItem *yn = set_row(m, "yn");
    // A double click on a set row opens the editor for it.
    on_modal<CVLabelValuesDlg>(
        [&](CVLabelValuesDlg *d) {
            QCOMPARE(d->windowTitle(), vm_test::text("LABEL_LBL_EDIT_LABEL"));
            QCOMPARE(d->NameBox()->text(), QStringLiteral("yn"));
            QVERIFY(d->NameBox()->isReadOnly());
            QCOMPARE(rows_of(d), QStringList({"0=no", "1=yes", ".a=n/a"}));
            // The first row is loaded; Add reads Modify and is off until
            // a box changes.
            QCOMPARE(d->ValueBox()->text(), QStringLiteral("0"));
            QCOMPARE(d->AddButton()->text(), vm_test::text("BTN_MODIFY"));
            QVERIFY(!d->AddButton()->isEnabled());
            type_text(d->TextBox(), QStringLiteral("No"));
            QVERIFY(d->AddButton()->isEnabled());
            QVERIFY(ui_click_button(d->AddButton()));
            // Delete .a without asking.
            click_row(d->List(), d->List()->topLevelItem(2));
            QVERIFY(ui_click_button(d->DeleteButton()));
            QVERIFY(ui_click_button(ok_of(d)));
        },
        [&] {
            m->List()->scrollToItem(yn);
            QVERIFY(QTest::qWaitFor([&] { return m->List()->visualItemRect(yn).isValid(); }, 20000));
            const QPoint on_yn = m->List()->visualItemRect(yn).center();
            QTest::mouseClick(m->List()->viewport(), Qt::LeftButton, Qt::NoModifier, on_yn);
            QTest::mouseDClick(m->List()->viewport(), Qt::LeftButton, Qt::NoModifier, on_yn);
        });
    QCOMPARE(queued(), std::string("label define yn 0 \"No\" 1 \"yes\", replace\r"));
    run_with_refresh();
    QCOMPARE(set_text("yn"), std::string("0=No;1=yes;"));

    // Every row deleted: nothing to define, the dialog stays.
    bool stayed = false;
    on_modal<CVLabelValuesDlg>(
        [&](CVLabelValuesDlg *d) {
            while (d->List()->topLevelItemCount() > 0) {
                click_row(d->List(), d->List()->topLevelItem(0));
                QVERIFY(ui_click_button(d->DeleteButton()));
            }
            boxes.clear();
            QVERIFY(ui_click_button(ok_of(d)));
            stayed = d->isVisible();
            QCOMPARE(boxes, QStringList({vm_test::text("LABEL_MSGBOX_NO_LABELS_DEFINED") + "|"}));
        },
        [&] {
            select(m, set_row(m, "yn"));
            QVERIFY(ui_click_button(m->Button(VLM_EDIT_LABEL)));
        });
    QVERIFY(stayed);
    QCOMPARE(queued(), std::string());
}

// OK on a set left as it was defines it again with the same values, the
// wide ones included (a general format had written 123456789 as 1.235e+08,
// which defined 123500000 in its place).
void VlDialogsTest::setEditorKeepsWideValues()
{
    QCOMPARE(run("label define w -2147483000 \"low\" 2 \"two\" 123456789 \"high\"\r"), 0);
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    on_modal<CVLabelValuesDlg>(
        [&](CVLabelValuesDlg *d) {
            QCOMPARE(rows_of(d), QStringList({"-2147483000=low", "2=two", "123456789=high"}));
            QVERIFY(ui_click_button(ok_of(d)));
        },
        [&] {
            select(m, set_row(m, "w"));
            QVERIFY(ui_click_button(m->Button(VLM_EDIT_LABEL)));
        });
    QCOMPARE(queued(), std::string("label define w -2147483000 \"low\" 2 \"two\" 123456789 \"high\", replace\r"));
    run_with_refresh();
    QCOMPARE(set_text("w"), std::string("-2147483000=low;2=two;123456789=high;"));
}

void VlDialogsTest::setEditorValues()
{
    QCOMPARE(run("label define v 1 \"one\"\r"), 0);
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    on_modal<CVLabelValuesDlg>(
        [&](CVLabelValuesDlg *d) {
            QVERIFY(ui_click_button(d->NewButton()));
            // "." alone is refused and the new row stays new.
            boxes.clear();
            add_row(d, ".", "dot");
            QCOMPARE(boxes.size(), 1);
            QVERIFY(boxes.front().startsWith(vm_test::text("LABEL_MSGBOX_INVALID_VALUE")));
            QCOMPARE(d->List()->topLevelItemCount(), 2);
            // 1.5 passes the dialog; .b is accepted.
            add_row(d, "1.5", "half");
            add_row(d, ".b", "bee");
            // A new row with a committed row's value asks: No keeps both
            // as they were, Yes replaces the old row.
            boxes.clear();
            press_key = QStringLiteral("BTN_NO");
            add_row(d, "1", "uno");
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(rows_of(d).first(), QStringLiteral("1=one"));
            press_key.clear();
            QVERIFY(ui_click_button(d->AddButton()));
            QCOMPARE(rows_of(d), QStringList({"1.5=half", ".b=bee", "1=uno", "=" + vm_test::text("LBL_NOT_DEFINED")}));
            // 01 is not 1: no question.
            boxes.clear();
            add_row(d, "01", "zero one");
            QVERIFY(boxes.isEmpty());
            // A typed change left unapplied when the row changes: Yes
            // applies it.
            click_row(d->List(), d->List()->topLevelItem(0));
            type_text(d->TextBox(), QStringLiteral("one and a half"));
            click_row(d->List(), d->List()->topLevelItem(1));
            QCOMPARE(boxes.size(), 1);
            QVERIFY(boxes.front().startsWith(vm_test::text("LABEL_MSGBOX_SELECT_VALUE_MODIFIED")));
            QCOMPARE(d->List()->topLevelItem(0)->text(1), QStringLiteral("one and a half"));
            QCOMPARE(d->ValueBox()->text(), QStringLiteral(".b"));
            QVERIFY(ui_click_button(ok_of(d)));
        },
        [&] {
            select(m, set_row(m, "v"));
            QVERIFY(ui_click_button(m->Button(VLM_EDIT_LABEL)));
        });
    QCOMPARE(queued(),
             std::string("label define v 1.5 \"one and a half\" .b \"bee\" 1 \"uno\" 01 \"zero one\", replace\r"));
    // The kernel refuses 1.5; the set stays as it was.
    run_with_refresh();
    QCOMPARE(set_text("v"), std::string("1=one;"));
}

void VlDialogsTest::setEditorSortAndOrder()
{
    QCOMPARE(run("label define s 10 \"ten\" 2 \"two\" .a \"dot a\"\r"), 0);
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    on_modal<CVLabelValuesDlg>(
        [&](CVLabelValuesDlg *d) {
            // Stored order is ascending.
            QCOMPARE(rows_of(d), QStringList({"2=two", "10=ten", ".a=dot a"}));
            QVERIFY(sort_by(d, VLV_COL_VALUE, Qt::DescendingOrder));
            QCOMPARE(rows_of(d), QStringList({".a=dot a", "10=ten", "2=two"}));
            QVERIFY(sort_by(d, VLV_COL_LABEL, Qt::AscendingOrder));
            QCOMPARE(rows_of(d), QStringList({".a=dot a", "10=ten", "2=two"}));
            // New drops the sort: the rows go back to their order and the
            // new row comes last.
            QVERIFY(ui_click_button(d->NewButton()));
            QCOMPARE(rows_of(d).mid(0, 3), QStringList({"2=two", "10=ten", ".a=dot a"}));
            add_row(d, "3", "three");
            QVERIFY(sort_by(d, VLV_COL_VALUE, Qt::AscendingOrder));
            QCOMPARE(rows_of(d).mid(0, 4), QStringList({"2=two", "3=three", "10=ten", ".a=dot a"}));
            QVERIFY(ui_click_button(ok_of(d)));
        },
        [&] {
            select(m, set_row(m, "s"));
            QVERIFY(ui_click_button(m->Button(VLM_EDIT_LABEL)));
        });
    // The command keeps the order of adding, whatever the sort.
    QCOMPARE(queued(), std::string("label define s 2 \"two\" 10 \"ten\" .a \"dot a\" 3 \"three\", replace\r"));
    run_with_refresh();
    QCOMPARE(set_text("s"), std::string("2=two;3=three;10=ten;.a=dot a;"));
}

void VlDialogsTest::setEditorTooLong()
{
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    const int64_t limit = creturn_cmdlen();
    const int per_row = 30000;
    bool stayed = false;
    on_modal<CVLabelValuesDlg>(
        [&](CVLabelValuesDlg *d) {
            QVERIFY(ui_type_into(d->NameBox(), QStringLiteral("long")));
            const QString text(per_row, QLatin1Char('x'));
            for (int i = 1; (int64_t)(i - 1) * (per_row + 4) <= limit; ++i)
                add_row(d, QString::number(i), text);
            boxes.clear();
            QVERIFY(ui_click_button(ok_of(d)));
            stayed = d->isVisible();
            QCOMPARE(boxes, QStringList({"The command needed to apply this change is too long.|Use the tree-view from the "
                                         "previous dialog box to edit or add values one at a time."}));
        },
        [&] { QVERIFY(ui_click_button(m->Button(VLM_CREATE_LABEL))); });
    QVERIFY(stayed);
    QCOMPARE(queued(), std::string());
    QCOMPARE(set_text("long"), std::string("<none>"));
}

// --- the single value editor ---

void VlDialogsTest::valueEditorAdd_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("after");
    QTest::newRow("new value: add") << "3" << "" << "" << "label define e 3 \"new\", add"
                                    << "1=one;3=new;.b=bee;";
    QTest::newRow("as typed after trimming") << " 1e0 " << "" << "LABEL_MSGBOX_VALUE_EXISTS_MSGFMT"
                                             << "label define e 1e0 \"new\", modify" << "1=new;.b=bee;";
    QTest::newRow("existing, Yes: modify") << "1" << "" << "LABEL_MSGBOX_VALUE_EXISTS_MSGFMT"
                                           << "label define e 1 \"new\", modify" << "1=new;.b=bee;";
    QTest::newRow("existing, No: stays") << "1" << "BTN_NO" << "LABEL_MSGBOX_VALUE_EXISTS_MSGFMT" << ""
                                         << "1=one;.b=bee;";
    QTest::newRow("1.5 finds 1; the kernel refuses") << "1.5" << "" << "LABEL_MSGBOX_VALUE_EXISTS_MSGFMT"
                                                     << "label define e 1.5 \"new\", modify" << "1=one;.b=bee;";
    QTest::newRow(".b found") << ".b" << "" << "LABEL_MSGBOX_VALUE_EXISTS_MSGFMT"
                              << "label define e .b \"new\", modify" << "1=one;.b=new;";
    QTest::newRow(".c new") << ".c" << "" << "" << "label define e .c \"new\", add" << "1=one;.b=bee;.c=new;";
    QTest::newRow("dot refused") << "." << "" << "LABEL_MSGBOX_INVALID_VALUE" << "" << "1=one;.b=bee;";
}

void VlDialogsTest::valueEditorAdd()
{
    QFETCH(QString, value);
    QFETCH(QString, answer);
    QFETCH(QString, box);
    QFETCH(QString, command);
    QFETCH(QString, after);
    QCOMPARE(run("label define e 1 \"one\" .b \"bee\"\r"), 0);
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    QTreeWidgetItem *e = set_row(m, "e");
    expand(m, e);
    bool stayed = false;
    on_modal<CVLabelValueEditDlg>(
        [&](CVLabelValueEditDlg *d) {
            QVERIFY(d->Adding());
            QCOMPARE(d->windowTitle(), vm_test::text("LABEL_LBL_ADD_VALUE"));
            QVERIFY(!d->ValueBox()->isReadOnly());
            QVERIFY(ui_type_into(d->ValueBox(), value));
            type_text(d->TextBox(), QStringLiteral("new"));
            boxes.clear();
            press_key = answer;
            QVERIFY(ui_click_button(d->OkButton()));
            stayed = d->isVisible();
        },
        [&] {
            // Add Value on a value row adds to that row's set.
            select(m, e->child(1));
            QVERIFY(ui_click_button(m->Button(VLM_ADD_VALUE)));
        });
    QCOMPARE(stayed, command.isEmpty());
    if (box.isEmpty()) {
        QVERIFY(boxes.isEmpty());
    } else {
        QCOMPARE(boxes.size(), 1);
        const QString head = vm_test::text(box.toUtf8().constData()).section(QStringLiteral("{0}"), 0, 0);
        QVERIFY2(boxes.front().contains(head), qPrintable(boxes.front()));
    }
    QCOMPARE(QString::fromStdString(queued()), command.isEmpty() ? QString() : command + "\r");
    run_with_refresh();
    QCOMPARE(QString::fromStdString(set_text("e")), after);
}

void VlDialogsTest::valueEditorEditLineBreak()
{
    QCOMPARE(run("label define e 1 \"one\" .a \"refused\"\r"), 0);
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    QTreeWidgetItem *e = set_row(m, "e");
    expand(m, e);
    on_modal<CVLabelValueEditDlg>(
        [&](CVLabelValueEditDlg *d) {
            QVERIFY(!d->Adding());
            QCOMPARE(d->windowTitle(), vm_test::text("LABEL_LBL_EDIT_VALUE"));
            QCOMPARE(d->ValueBox()->text(), QStringLiteral(".a"));
            QVERIFY(d->ValueBox()->isReadOnly());
            QCOMPARE(d->TextBox()->toPlainText(), QStringLiteral("refused"));
            // A line break and a would-be command after it.
            type_text(d->TextBox(), QStringLiteral("refused\ndrop _all"));
            QVERIFY(ui_click_button(d->OkButton()));
        },
        [&] {
            select(m, e->child(1));
            QVERIFY(ui_click_button(m->Button(VLM_EDIT_VALUE)));
        });
    QCOMPARE(queued(), std::string("label define e .a \"refused`=char(10)'drop _all\", modify\r"));
    run_with_refresh();
    QCOMPARE(set_text("e"), std::string("1=one;.a=refused\ndrop _all;"));
    QCOMPARE(run("count\r"), 0);
    QVERIFY(varname_find_exact("x") > 0);
    // An unchanged text still submits modify.
    on_modal<CVLabelValueEditDlg>([&](CVLabelValueEditDlg *d) { QVERIFY(ui_click_button(d->OkButton())); },
                                  [&] {
                                      select(m, set_row(m, "e")->child(0));
                                      QVERIFY(ui_click_button(m->Button(VLM_EDIT_VALUE)));
                                  });
    QCOMPARE(queued(), std::string("label define e 1 \"one\", modify\r"));
}

QTEST_MAIN(VlDialogsTest)
#include "vl_dialogs_test.moc"
