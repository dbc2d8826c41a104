// The Properties pane's edits become command lines, and those lines, run by
// the kernel with its label, notes, rename, recast and format programs,
// store what the user typed: the pane is filled from the main Variables
// pane's selection, each value is edited as a user edits it (a click on the
// row's value, F2, the text typed into the editor that opened or the entry
// chosen from its list, Enter), each edit's line is read back from the
// keyboard ring, then run, and the result read from the dataset.
#include <QtTest>

#include <cstdlib>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeView>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/vars/label_cmds.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "ui/panes/var_pane_model.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/prop_commands.h"
#include "ui/panes/property_pane.h"
#include "ui/panes/var_pane.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

// Runs the lines waiting in the keyboard ring as the main loop does (read,
// echoed, expanded, executed); the last line's return code.
int run_queued()
{
    int rc = 0;
    qt_run_queued_lines([&rc] { rc = interp.last_rc; });
    return rc;
}

int run(const std::string &lines)
{
    qt_keys_drained();
    kbd_push_text(lines.c_str());
    return run_queued();
}

std::string var_label(int v)
{
    char buf[VARLAB_BUF_SIZE] = {};
    var_label_get_n(v, buf, (int)sizeof buf);
    return buf;
}

std::string characteristic(const char *owner, const char *name)
{
    int n = 0;
    const char *t = char_get(owner, name, &n);
    return t ? std::string(t, (size_t)n) : std::string("<none>");
}

QStringList boxes;
// The refusal is answered as a user answers it: its OK button clicked.
void answer_box(QMessageBox *box)
{
    boxes << box->text();
    QAbstractButton *ok = box->button(QMessageBox::Ok);
    if (!ui_press_shown(ok))
        box->done(QMessageBox::Cancel);   // no OK to press: the count of boxes still tells
}

}  // namespace

class PropertyEditsTest : public QObject {
    Q_OBJECT
    CVariableView *vars = nullptr;
    CDataPropertyPane *props = nullptr;
    QWidget *frame = nullptr;

    // The pane filled for the named variables, selected in the Variables pane.
    void select(const std::vector<int> &rows)
    {
        vars->Reload(true);
        vars->SelectRows(rows);
        vars->UpdateProperties();
        qt_keys_drained();
    }

    // The editor the grid opened on the item's value cell (the box that
    // holds the line edit or the list), once it shows; a click on the row's
    // value makes it current, F2 opens the editor when the click did not.
    QWidget *open_editor(int id)
    {
        QTreeView *g = props->grid();
        QStandardItem *v = props->value_item(id);
        if (!v)
            return nullptr;
        const QModelIndex at = v->index();
        g->scrollTo(at);   // a user scrolls (and unfolds) to the row
        const QRect r = g->visualRect(at);
        if (!r.isValid())
            return nullptr;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        if (!QTest::qWaitFor([&] { return g->indexWidget(at) != nullptr; }, 300))
            QTest::keyClick(g, Qt::Key_F2);
        QTest::qWaitFor([&] { return g->indexWidget(at) && g->indexWidget(at)->isVisible(); }, 20000);
        QWidget *box = g->indexWidget(at);
        return box && box->isVisible() ? box : nullptr;
    }

    // Edits the item's value as a user does: the editor opened, the text
    // typed over what its field holds (or, in a list without a field, the
    // entry clicked), Enter; false when the editor did not open or a list
    // has no such entry.
    bool edit_value(int id, const QString &text)
    {
        QWidget *box = open_editor(id);
        if (!box)
            return false;
        QWidget *typed = nullptr;
        if (auto *edit = box->findChild<QLineEdit *>(QStringLiteral("editor"))) {
            if (!ui_type_into(edit, text))
                return false;
            typed = edit;
        } else if (auto *combo = box->findChild<QComboBox *>(QStringLiteral("editor"))) {
            if (combo->findText(text) >= 0) {
                // An entry of the list is chosen from it.
                if (!ui_choose_in_combo(combo, combo->findText(text)))
                    return false;
                typed = combo->isEditable() ? static_cast<QWidget *>(combo->lineEdit()) : combo;
            } else {
                if (!combo->isEditable() || !ui_type_into(combo->lineEdit(), text))
                    return false;
                typed = combo->lineEdit();
            }
        } else {
            return false;
        }
        QTest::keyClick(typed, Qt::Key_Return);
        return QTest::qWaitFor([&] { return props->grid()->indexWidget(props->value_item(id)->index()) == nullptr; },
                               20000);
    }

    // The entries of the list the item's editor offers a user.
    QStringList offered(int id)
    {
        QStringList list;
        QWidget *box = open_editor(id);
        if (auto *combo = box ? box->findChild<QComboBox *>(QStringLiteral("editor")) : nullptr)
            for (int i = 0; i < combo->count(); ++i)
                list << combo->itemText(i);
        if (box)
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        return list;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void labelsOneCommandPerVariable();
    void labelsStoredAsTyped_data();
    void labelsStoredAsTyped();
    void formatsStoredAsTyped_data();
    void formatsStoredAsTyped();
    void valueLabelNone();
    void recastOneListAndRename();
    void refusedValuesPutBack();
    void notesRows();
    void dataLabelAndNotes();
};

void PropertyEditsTest::initTestCase()
{
    setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
    static char arg0[] = "property_edits_test", arg1[] = "-q";
    static char *argv[] = {arg0, arg1, nullptr};
    QVERIFY(kernel_init(2, argv) >= 0);
    QVERIFY(kbd_ring.storage != nullptr);
    frame = new QWidget;
    auto *row = new QHBoxLayout(frame);
    vars = new CVariableView(frame);
    props = new CDataPropertyPane(frame);
    row->addWidget(vars);
    row->addWidget(props);
    vars->SetPropertiesPane(props);
    frame->resize(900, 700);
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    gui_msgbox_hooks.run = answer_box;
}

void PropertyEditsTest::cleanupTestCase()
{
    gui_msgbox_hooks.run = nullptr;
    delete frame;
}

void PropertyEditsTest::init()
{
    set_shared.compactvarlist = 0;
    boxes.clear();
    QCOMPARE(run("clear\rset obs 2\rgenerate a = 1\rgenerate b = 2\rgenerate c = 3\rgenerate d = 4\r"
                 "generate str5 s = \"x\"\r"
                 "label define yn 0 no 1 yes\rlabel values a yn\r"
                 "global a zzz\rlocal b www\r"),
             0);
    QCOMPARE((int)dsa_sys.mirror.K, 5);
}

void PropertyEditsTest::labelsOneCommandPerVariable()
{
    select({0, 1, 2});
    QCOMPARE(props->DisplayText(PROP_VAR_LABEL), QString());
    QVERIFY(props->read_only(PROP_VAR_NAME));
    QVERIFY(edit_value(PROP_VAR_LABEL, "Price"));
    QCOMPARE(QString::fromStdString(qt_keys_drained()),
             QString("label variable a \"Price\"\rlabel variable b \"Price\"\rlabel variable c \"Price\"\r"));
    // Two different labels: the label shows so, unchanged it submits nothing.
    QCOMPARE(run("label variable a \"one\"\rlabel variable b \"two\"\r"), 0);
    select({0, 1});
    QCOMPARE(props->DisplayText(PROP_VAR_LABEL), QString(PROP_DIFFERENT));
    QVERIFY(edit_value(PROP_VAR_LABEL, PROP_DIFFERENT));
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
}

void PropertyEditsTest::labelsStoredAsTyped_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("command");
    QTest::newRow("plain") << "Weight (lbs.)" << "label variable a \"Weight (lbs.)\"";
    QTest::newRow("double quote") << "the \"best\" one" << "label variable a `\"the \"best\" one\"'";
    QTest::newRow("global") << "cost in $a" << "label variable a \"cost in \\$a\"";
    QTest::newRow("local") << "see `b'" << "label variable a \"see \\`b'\"";
    QTest::newRow("all three") << "\"$a\" and `b'" << "label variable a `\"\"\\$a\" and \\`b'\"'";
}

void PropertyEditsTest::labelsStoredAsTyped()
{
    QFETCH(QString, label);
    QFETCH(QString, command);
    select({0});
    QVERIFY(edit_value(PROP_VAR_LABEL, label));
    const std::string line = qt_keys_drained();
    QCOMPARE(QString::fromStdString(line), command + "\r");
    kbd_push_text(line.c_str());
    QCOMPARE(run_queued(), 0);
    QCOMPARE(QString::fromStdString(var_label(1)), label);
}

void PropertyEditsTest::formatsStoredAsTyped_data()
{
    // A date format's literal characters that the line's macro expansion
    // would take for references to macros.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("command");
    QTest::newRow("plain") << "%10.3f" << "format %10.3f a";
    QTest::newRow("dollar sign") << "%td!$CCYY" << "format %td!\\$CCYY a";
    QTest::newRow("backquote") << "%td!`CCYY!'" << "format %td!\\`CCYY!' a";
    QTest::newRow("backslash before a dollar sign") << "%td!\\!$CCYY" << "format %td!\\!\\$CCYY a";
    QTest::newRow("backslash at the end") << "%tdCCYY!\\" << "format %tdCCYY!`=char(92)' a";
}

void PropertyEditsTest::formatsStoredAsTyped()
{
    QFETCH(QString, format);
    QFETCH(QString, command);
    select({0});
    QVERIFY(edit_value(PROP_VAR_FORMAT, format));
    const std::string line = qt_keys_drained();
    QCOMPARE(QString::fromStdString(line), command + "\r");
    kbd_push_text(line.c_str());
    QCOMPARE(run_queued(), 0);
    QCOMPARE(QString::fromStdString(std::string(dsa_sys.mirror.fmt)), format);
}

void PropertyEditsTest::valueLabelNone()
{
    // Variables without value labels: "<None>" submits nothing and shows
    // the empty text again.
    select({1, 2});
    QCOMPARE(props->choices(PROP_VAR_VALLAB), QStringList({PROP_NONE, "yn"}));
    QVERIFY(edit_value(PROP_VAR_VALLAB, PROP_NONE));
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
    QCOMPARE(props->DisplayText(PROP_VAR_VALLAB), QString());
    // With a value label: detached, over the compacted list.
    QCOMPARE(run("label values b yn\rlabel values c yn\r"), 0);
    select({0, 1, 2});
    QCOMPARE(props->DisplayText(PROP_VAR_VALLAB), QString("yn"));
    QVERIFY(edit_value(PROP_VAR_VALLAB, PROP_NONE));
    const std::string line = qt_keys_drained();
    QCOMPARE(QString::fromStdString(line), QString("label values a-c\r"));
    kbd_push_text(line.c_str());
    QCOMPARE(run_queued(), 0);
    QCOMPARE(std::string(dsa_sys.mirror.lbl), std::string());
    // A string among them: the value label cannot be edited.
    select({0, 4});
    QVERIFY(props->read_only(PROP_VAR_VALLAB));
    QVERIFY(props->read_only(PROP_VAR_TYPE));
    QVERIFY(props->read_only(PROP_VAR_FORMAT));
}

void PropertyEditsTest::recastOneListAndRename()
{
    select({0, 1, 2});
    QCOMPARE(props->choices(PROP_VAR_TYPE), QStringList({"float", "double", "long", "int", "byte"}));
    QVERIFY(edit_value(PROP_VAR_TYPE, "double"));
    std::string line = qt_keys_drained();
    QCOMPARE(QString::fromStdString(line), QString("recast double a b c\r"));
    kbd_push_text(line.c_str());
    QCOMPARE(run_queued(), 0);
    QCOMPARE(std::string(storage_type_name(dsa_sys.mirror.typ[2])), std::string("double"));
    // With compact lists on, the same list is a range.
    set_shared.compactvarlist = 1;
    select({0, 1, 2});
    QVERIFY(edit_value(PROP_VAR_FORMAT, " %9.2f "));
    line = qt_keys_drained();
    QCOMPARE(QString::fromStdString(line), QString("format %9.2f a-c\r"));
    kbd_push_text(line.c_str());
    QCOMPARE(run_queued(), 0);
    QCOMPARE(std::string(dsa_sys.mirror.fmt + DSA_FMT_SLOT), std::string("%9.2f"));
    select({3});
    QVERIFY(edit_value(PROP_VAR_NAME, "weight"));
    line = qt_keys_drained();
    QCOMPARE(QString::fromStdString(line), QString("rename d weight\r"));
    kbd_push_text(line.c_str());
    QCOMPARE(run_queued(), 0);
    QCOMPARE(std::string(dsa_sys.mirror.nam + 3 * DSA_NAME_SLOT), std::string("weight"));
}

void PropertyEditsTest::refusedValuesPutBack()
{
    const struct {
        int id;
        std::vector<int> rows;
        const char *typed;
        const char *kept;
    } cases[] = {
        {PROP_VAR_NAME, {0}, "2bad", "a"},
        {PROP_VAR_NAME, {0}, "a b", "a"},
        {PROP_VAR_TYPE, {0, 1}, "str5", "float"},
        {PROP_VAR_TYPE, {4}, "double", "str5"},
        {PROP_VAR_FORMAT, {0}, "%9s", "%9.0g"},
        {PROP_VAR_VALLAB, {0}, "no good", "yn"},
    };
    for (const auto &c : cases) {
        select(c.rows);
        boxes.clear();
        if (c.id == PROP_VAR_TYPE) {
            // The type is chosen from a list without a field: the list a
            // user opens does not offer the refused type, and the command
            // it would make is refused.
            QVERIFY(!offered(c.id).contains(c.typed));
            std::string cmd;
            QCOMPARE(prop_cmd_recast(props, "a", c.typed, c.rows == std::vector<int>{4}, &cmd), 198);
        } else {
            QVERIFY(edit_value(c.id, c.typed));
        }
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
        QCOMPARE(props->DisplayText(c.id), QString(c.kept));
        QCOMPARE(boxes.size(), 1);
    }
}

void PropertyEditsTest::notesRows()
{
    QCOMPARE(run("notes a : first\rnotes a : second\rnotes a : third\rnotes drop a in 2\r"), 0);
    select({0});
    // note0 says 3 while note 2 is empty: rows 1 and 3, then the add row.
    QCOMPARE(props->note_ids(PROP_VAR_NOTES),
             std::vector<int>({PROP_VAR_NOTE_BASE + 1, PROP_VAR_NOTE_BASE + 3, PROP_VAR_NOTE_ADD}));
    QCOMPARE(props->DisplayText(PROP_VAR_NOTE_BASE + 3), QString("third"));
    const struct {
        int id;
        const char *text, *command;
    } cases[] = {
        {PROP_VAR_NOTE_BASE + 3, "", "notes drop a in 3"},
        {PROP_VAR_NOTE_BASE + 1, "new $a `b' \"q\"", "notes replace a in 1: new \\$a \\`b' \"q\""},
        {PROP_VAR_NOTE_ADD, "added $a", "notes a: added \\$a"},
    };
    for (const auto &c : cases) {
        QVERIFY(edit_value(c.id, c.text));
        const std::string line = qt_keys_drained();
        QCOMPARE(QString::fromStdString(line), QString(c.command) + "\r");
        kbd_push_text(line.c_str());
        QCOMPARE(run_queued(), 0);
    }
    QCOMPARE(characteristic("a", "note1"), std::string("new $a `b' \"q\""));
    select({0});
    QStringList texts;
    for (int id : props->note_ids(PROP_VAR_NOTES))
        texts << props->DisplayText(id);
    QCOMPARE(texts, QStringList({"new $a `b' \"q\"", "added $a", ""}));
    // A locked pane shows no add row and nothing can be edited.
    props->Reload(true);
    select({0});
    const std::vector<int> ids = props->note_ids(PROP_VAR_NOTES);
    QVERIFY(std::find(ids.begin(), ids.end(), PROP_VAR_NOTE_ADD) == ids.end());
    QVERIFY(props->read_only(PROP_VAR_LABEL));
    props->Reload(false);
}

void PropertyEditsTest::dataLabelAndNotes()
{
    props->Refresh();
    QCOMPARE(props->DisplayText(PROP_DATA_VARS), QString("5"));
    QCOMPARE(props->DisplayText(PROP_DATA_OBS), QString("2"));
    QVERIFY(edit_value(PROP_DATA_LABEL, "Cars \"1978\" $a"));
    std::string line = qt_keys_drained();
    QCOMPARE(QString::fromStdString(line), QString("label data `\"Cars \"1978\" \\$a\"'\r"));
    kbd_push_text(line.c_str());
    QCOMPARE(run_queued(), 0);
    QCOMPARE(std::string(data_label_text()), std::string("Cars \"1978\" $a"));
    QVERIFY(edit_value(PROP_DATA_NOTE_ADD, "from the survey"));
    line = qt_keys_drained();
    QCOMPARE(QString::fromStdString(line), QString("notes _dta: from the survey\r"));
    kbd_push_text(line.c_str());
    QCOMPARE(run_queued(), 0);
    props->Refresh();
    QCOMPARE(props->note_ids(PROP_DATA_NOTES), std::vector<int>({PROP_DATA_NOTE_BASE + 1, PROP_DATA_NOTE_ADD}));
    QCOMPARE(props->DisplayText(PROP_DATA_NOTE_BASE + 1), QString("from the survey"));
    QCOMPARE(props->DisplayText(PROP_DATA_LABEL), QString("Cars \"1978\" $a"));
}

QTEST_MAIN(PropertyEditsTest)
#include "property_edits_test.moc"
