// The main Variables pane over the kernel's list model: keep, drop and copy
// of the selected variables (the keep run by the kernel), the selection
// through filtering and sorting, the order command built from the list's
// order, names pasted with the blanks the caret asks for, and typing sent
// on to the Command window.
#include <QtTest>

#include <cstdlib>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <memory>
#include <QTreeView>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/panes/var_pane_model.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/pane_links.h"
#include "ui/panes/var_pane.h"
#include "ui/shell/gui_ui_helpers.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

std::string drain()
{
    std::string out;
    while (kbd_ring.read_pos != kbd_ring.write_pos) {
        out += kbd_ring.storage[kbd_ring.read_pos];
        kbd_ring.read_pos = (kbd_ring.read_pos + 1) % (uint64_t)kbd_ring.capacity;
    }
    return out;
}

int run(const std::string &lines)
{
    drain();
    kbd_push_text(lines.c_str());
    int rc = 0;
    while (kbd_ring_count() > 0) {
        interp.main_busy = 0;
        if (cmd_next_line(0, 1) != 0)
            break;
        interp.main_busy = 1;
        cmd_execute_line();
        interp.main_busy = 0;
        rc = interp.last_rc;
    }
    return rc;
}

// The message boxes: their texts, answered by the button with this text.
QStringList boxes;
QString answer;
void answer_box(QMessageBox *box)
{
    QStringList texts;
    for (QAbstractButton *b : box->buttons())
        texts << b->text();
    boxes << box->text() + "|" + texts.join(",");
    for (QAbstractButton *b : box->buttons())
        if (b->text().remove('&') == answer) {
            ui_press_shown(b);
            return;
        }
    box->reject();
}

QStringList names(CVarViewBasePane &pane)
{
    QStringList out;
    QAbstractItemModel *t = pane.report()->model();
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->data(t->index(r, VAR_COL_NAME)).toString();
    return out;
}

QStringList selected(CVarViewBasePane &pane)
{
    QStringList out;
    QAbstractItemModel *t = pane.report()->model();
    for (int r : pane.SelectedRows())
        out << t->data(t->index(r, VAR_COL_NAME)).toString();
    return out;
}

// The Command window stand-in: a line edit that is the insertion target.
QLineEdit *command_line = nullptr;
void insert_into(const char *utf8, QWidget *)
{
    command_line->insert(QString::fromUtf8(utf8));
}

}  // namespace

class VarPaneTest : public QObject {
    Q_OBJECT
    QWidget *frame = nullptr;
    CVariableView *pane = nullptr;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void keepDropCopy();
    void selectionThroughFilterAndSort();
    void orderFromTheListsOrder_data();
    void orderFromTheListsOrder();
    void pastedNamesGetBlanks_data();
    void pastedNamesGetBlanks();
    void targetGoesWithItsWindow();
    void contextMenuFollowsSelection();
    void tableIndexesAndFlags();
    void commandsShowAfterReload();
    void estimationSampleVariableIsNoRow();
};

void VarPaneTest::initTestCase()
{
    setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
    static char arg0[] = "var_pane_test", arg1[] = "-q";
    static char *argv[] = {arg0, arg1, nullptr};
    QVERIFY(kernel_init(2, argv) >= 0);
    frame = new QWidget;
    app_link.main_frame = frame;
    pane = new CVariableView(frame);
    command_line = new QLineEdit(frame);
    gui_msgbox_hooks.run = answer_box;
}

void VarPaneTest::cleanupTestCase()
{
    gui_msgbox_hooks.run = nullptr;
    app_link.main_frame = nullptr;
    delete frame;
}

void VarPaneTest::init()
{
    set_shared.compactvarlist = 0;
    boxes.clear();
    QCOMPARE(run("clear\rset obs 1\rgenerate price = 1\rgenerate mpg = 2\rgenerate rep78 = 3\r"
                 "generate weight = 4\rgenerate length = 5\r"),
             0);
    pane->Reload(true);
    drain();
}

void VarPaneTest::keepDropCopy()
{
    QCOMPARE(names(*pane), QStringList({"price", "mpg", "rep78", "weight", "length"}));
    pane->SelectRows({1, 3});
    pane->CopyNames();
    QCOMPARE(QApplication::clipboard()->text(), QString("mpg weight"));
    QAbstractItemModel *t = pane->report()->model();
    std::unique_ptr<QMimeData> drag(t->mimeData({t->index(3, VAR_COL_LABEL), t->index(1, VAR_COL_NAME)}));
    QCOMPARE(drag->text(), QString(" mpg weight"));
    // Keep answered No: nothing runs and the selection stays.
    answer = "No";
    pane->KeepSelected();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(QString::fromStdString(drain()), QString());
    QCOMPARE(selected(*pane), QStringList({"mpg", "weight"}));
    // Drop answered No: nothing runs, but the selection goes.
    pane->DropSelected();
    QCOMPARE(QString::fromStdString(drain()), QString());
    QVERIFY(pane->SelectedRows().empty());
    answer = "Yes";
    pane->SelectRows({0});
    pane->DropSelected();
    QCOMPARE(QString::fromStdString(drain()), QString("drop price \r"));
    pane->SelectRows({1, 3});
    pane->KeepSelected();
    const std::string line = drain();
    QCOMPARE(QString::fromStdString(line), QString("keep mpg weight \r"));
    QVERIFY(pane->SelectedRows().empty());
    QCOMPARE(run(line), 0);
    pane->Reload(false);
    QCOMPARE(names(*pane), QStringList({"mpg", "weight"}));
    // Compact lists: a run of three is a range.
    QCOMPARE(run("clear\rset obs 1\rgenerate a = 1\rgenerate b = 1\rgenerate c = 1\rgenerate d = 1\r"), 0);
    pane->Reload(true);
    set_shared.compactvarlist = 1;
    pane->SelectRows({0, 1, 2});
    pane->KeepSelected();
    QCOMPARE(QString::fromStdString(drain()), QString("keep a-c\r"));
}

void VarPaneTest::selectionThroughFilterAndSort()
{
    pane->SelectRows({2});   // rep78
    pane->report()->setCurrentIndex(pane->report()->model()->index(2, VAR_COL_NAME));
    pane->SelectRows({2});
    pane->filter_box()->setText("e");
    pane->FlushFilterTimer();
    QCOMPARE(names(*pane), QStringList({"price", "rep78", "weight", "length"}));
    QCOMPARE(selected(*pane), QStringList({"rep78"}));
    pane->filter_box()->setText("");
    pane->FlushFilterTimer();
    QCOMPARE(selected(*pane), QStringList({"rep78"}));
    QCOMPARE(pane->report()->currentIndex().row(), 2);
    // A click on the name header sorts by name; a second returns to the
    // dataset's order; the selection follows the variable.
    QVERIFY(ui_click_header(pane->report(), pane->report()->header(), VAR_COL_NAME));
    QCOMPARE(names(*pane), QStringList({"length", "mpg", "price", "rep78", "weight"}));
    QCOMPARE(selected(*pane), QStringList({"rep78"}));
    QVERIFY(ui_click_header(pane->report(), pane->report()->header(), VAR_COL_NAME));
    QCOMPARE(names(*pane), QStringList({"price", "mpg", "rep78", "weight", "length"}));
    QCOMPARE(selected(*pane), QStringList({"rep78"}));
    // Two columns, the main one first: type decides, then name.
    QCOMPARE(run("recast double mpg length\r"), 0);
    pane->Reload(false);
    pane->ToggleColumn(VAR_COL_TYPE);
    pane->SortBy({{VAR_COL_TYPE, true}, {VAR_COL_NAME, false}});
    QCOMPARE(names(*pane), QStringList({"mpg", "length", "weight", "rep78", "price"}));
    pane->SortBy({});
    // Hiding the label column stops the filter from matching labels.
    QCOMPARE(run("label variable price \"zebra\"\r"), 0);
    pane->Reload(false);
    pane->filter_box()->setText("zeb");
    pane->FlushFilterTimer();
    QCOMPARE(names(*pane), QStringList({"price"}));
    pane->ToggleColumn(VAR_COL_LABEL);
    QCOMPARE(names(*pane), QStringList());
    pane->ToggleColumn(VAR_COL_LABEL);
    pane->ToggleColumn(VAR_COL_TYPE);
    pane->filter_box()->setText("");
    pane->FlushFilterTimer();
}

void VarPaneTest::orderFromTheListsOrder_data()
{
    QTest::addColumn<QList<int>>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("command");
    // price mpg rep78 weight length are 1 to 5.
    QTest::newRow("one forward") << QList<int>{4} << 2 << "order length rep78, after(mpg)\r";
    QTest::newRow("one back") << QList<int>{1} << 3 << "order rep78 mpg weight length, after(price)\r";
    QTest::newRow("to the front") << QList<int>{3} << 0 << "order weight price mpg rep78 length\r";
}

void VarPaneTest::orderFromTheListsOrder()
{
    QFETCH(QList<int>, from);
    QFETCH(int, to);
    QFETCH(QString, command);
    VarPaneModel *m = pane->model();
    std::vector<int32_t> positions(from.begin(), from.end());
    m->cb.move_rows(m, positions.data(), (int)positions.size(), to);
    pane->Refresh();
    answer = gui_text_ui_ex("BTN_CHANGE");
    pane->ApplyOrder();
    QCOMPARE(QString::fromStdString(drain()), command);
    m->cb.reset_order(m);
    answer = gui_text_ui_ex("BTN_CANCEL");
    m->cb.move_rows(m, positions.data(), (int)positions.size(), to);
    pane->ApplyOrder();
    QVERIFY2(boxes.last().endsWith(gui_text_ui_ex("BTN_CHANGE") + ",Cancel"), qPrintable(boxes.last()));
    QCOMPARE(QString::fromStdString(drain()), QString());
    m->cb.reset_order(m);
}

void VarPaneTest::pastedNamesGetBlanks_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("after");
    QTest::newRow("after a word") << "summarize" << 9 << QList<int>{0} << "summarize price";
    QTest::newRow("after a blank") << "summarize " << 10 << QList<int>{0} << "summarize price";
    QTest::newRow("after a full stop") << "x." << 2 << QList<int>{1} << "x.mpg";
    QTest::newRow("before a word") << "list , clean" << 5 << QList<int>{0, 1} << "list price mpg , clean";
    QTest::newRow("at the start") << "" << 0 << QList<int>{2} << "rep78";
}

void VarPaneTest::pastedNamesGetBlanks()
{
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QList<int>, rows);
    QFETCH(QString, after);
    gui_insert_target.insert = insert_into;
    gui_insert_target.window = command_line;
    command_line->setText(before);
    command_line->setCursorPosition(caret);
    pane->SelectRows(std::vector<int>(rows.begin(), rows.end()));
    pane->PasteNames();
    QCOMPARE(command_line->text(), after);
    gui_insert_target = insert_target();
}

// A dialog's field that took the names and then went (its dialog closed)
// is no window the names are sent to: the insert routine gets none, and
// nothing asks the gone window whether it is a dialog's field.
void VarPaneTest::targetGoesWithItsWindow()
{
    static QWidget *handed = reinterpret_cast<QWidget *>(1);
    auto *field = new QLineEdit;
    gui_insert_target.insert = [](const char *, QWidget *w) { handed = w; };
    gui_insert_target.window = field;
    field->show();
    QVERIFY(insert_target_in_open_dialog());
    delete field;
    QVERIFY(!insert_target_in_open_dialog());
    pane->SelectRows({0});
    pane->PasteNames();
    QCOMPARE(handed, static_cast<QWidget *>(nullptr));
    gui_insert_target = insert_target();
}

void VarPaneTest::contextMenuFollowsSelection()
{
    pane->SelectRows({});
    auto enabled = [&](QMenu *menu) {
        QMap<int, bool> out;
        for (QAction *a : menu->actions())
            if (a->data().isValid())
                out[a->data().toInt()] = a->isEnabled();
        return out;
    };
    QMenu *menu = pane->BuildContextMenu();
    const QMap<int, bool> none = enabled(menu);
    delete menu;
    for (int id : {33197, 33196, 33199, 33206})
        QVERIFY2(!none[id], qPrintable(QString::number(id)));
    QVERIFY(none[33211] && none[32912]);
    pane->SelectRows({0});
    menu = pane->BuildContextMenu();
    const QMap<int, bool> one = enabled(menu);
    delete menu;
    for (int id : {33197, 33196, 33199, 33211, 33206, 32912})
        QVERIFY(one[id]);
}

void VarPaneTest::tableIndexesAndFlags()
{
    QAbstractItemModel *t = pane->report()->model();
    QCOMPARE(t->rowCount(), 5);
    const QModelIndex cell = t->index(0, VAR_COL_NAME);
    const struct {
        int row, column;
        bool under_cell, valid;
    } cases[] = {
        {0, 0, false, true},
        {4, VAR_COLS - 1, false, true},
        {5, 0, false, false},            // past the last row
        {0, VAR_COLS, false, false},     // past the last column
        {-1, 0, false, false},
        {0, -1, false, false},
        {0, 0, true, false},             // the rows have no children
    };
    for (const auto &c : cases) {
        const QModelIndex i = t->index(c.row, c.column, c.under_cell ? cell : QModelIndex());
        QVERIFY2(i.isValid() == c.valid, qPrintable(QString("%1,%2").arg(c.row).arg(c.column)));
        if (c.valid) {
            QCOMPARE(i.row(), c.row);
            QCOMPARE(i.column(), c.column);
            QCOMPARE(i.model(), t);
        }
    }
    QCOMPARE(t->index(2, VAR_COL_NAME).data().toString(), QString("rep78"));
    const Qt::ItemFlags row_flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren |
                                    Qt::ItemIsDragEnabled;
    QCOMPARE(t->flags(cell), row_flags);
    QCOMPARE(t->flags(t->index(1, VAR_COL_SHOW)), row_flags | Qt::ItemIsUserCheckable);
    QVERIFY(!t->hasChildren(cell));
    QVERIFY(t->hasChildren(QModelIndex()));
}

void VarPaneTest::commandsShowAfterReload()
{
    // The rows read their texts from the dataset: after commands change
    // the variables and the pane reloads, the list shows what the dataset
    // holds, and the filter finds labels and renamed variables.
    QCOMPARE(run("rename mpg miles\rlabel variable weight \"Weight in pounds\"\r"
                 "generate str5 make = \"x\"\rformat length %9.2f\r"),
             0);
    pane->Reload(false);
    QCOMPARE(names(*pane), QStringList({"price", "miles", "rep78", "weight", "length", "make"}));
    QAbstractItemModel *t = pane->report()->model();
    QCOMPARE(t->index(3, VAR_COL_LABEL).data().toString(), QString("Weight in pounds"));
    QCOMPARE(t->index(5, VAR_COL_TYPE).data().toString(), QString("str5"));
    QCOMPARE(t->index(4, VAR_COL_FORMAT).data().toString(), QString("%9.2f"));
    frame->resize(420, 260);
    pane->resize(420, 260);
    qt_keep_picture(pane, "var_pane_after_commands.png");
    const struct {
        const char *filter;
        QStringList shown;
    } cases[] = {
        {"pounds", {"weight"}},           // in the label, which is shown
        {"MIL", {"miles"}},
        {"mpg", {}},
        {"e", {"price", "miles", "rep78", "weight", "length", "make"}},
    };
    for (const auto &c : cases) {
        pane->ApplyFilter(c.filter);
        QVERIFY2(names(*pane) == c.shown, c.filter);
    }
    pane->ApplyFilter(QString());
    QCOMPARE(run("drop weight length\r"), 0);
    pane->Reload(false);
    QCOMPARE(names(*pane), QStringList({"price", "miles", "rep78", "make"}));
}

void VarPaneTest::estimationSampleVariableIsNoRow()
{
    // An estimation leaves its hidden sample variable in the dataset, and a
    // variable made afterwards lies behind it: the pane lists neither the
    // hidden one nor a row too many, and the names stay with their rows.
    QCOMPARE(run("replace price = 7\rset obs 3\rreplace price = _n\rreplace mpg = _n^2\r_regress price mpg\r"
                 "generate after = 1\r"),
             0);
    pane->Reload(true);
    QCOMPARE(names(*pane), QStringList({"price", "mpg", "rep78", "weight", "length", "after"}));
    pane->ApplyFilter(QStringLiteral("e"));
    QCOMPARE(names(*pane), QStringList({"price", "rep78", "weight", "length", "after"}));
    pane->ApplyFilter(QString());
}

QTEST_MAIN(VarPaneTest)
#include "var_pane_test.moc"
