// The properties panel's command builders and its batch: each builder's
// checks and command text over a table of typed values, and the batch's
// commands, read back from the keyboard ring and run by the kernel's own
// label, recast, format and rename programs.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/varname.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/settings/set_cmd.h"
#include "include/korva/host/quote.h"
#include "tests/qt/varmanage/vm_fixture.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_prop_dlg.h"

using namespace vm_test;

namespace {

// The lookup gives a position counted from 1, and anything not above 0 means no such variable. The
// buffer starts zeroed, so a missing variable reads back as an empty label, the same as a variable
// without one.
std::string var_label(const char *name)
{
    const int v = varname_find_exact(name);
    char buf[VARLAB_BUF_SIZE] = {};
    if (v > 0)
        var_label_get_n(v, buf, (int)sizeof buf);
    return buf;
}

std::string type_of(const char *name)
{
    const int v = varname_find_exact(name);
    return v > 0 ? storage_type_name(dsa_sys.mirror.typ[v - 1]) : std::string("<none>");
}

// The formats lie in one flat character block with DSA_FMT_SLOT bytes for each variable, so
// position 3 starts at 2 * DSA_FMT_SLOT. The text is read up to its NUL.
std::string format_of(const char *name)
{
    const int v = varname_find_exact(name);
    return v > 0 ? std::string(dsa_sys.mirror.fmt + (size_t)(v - 1) * DSA_FMT_SLOT) : std::string("<none>");
}

std::string vallab_of(const char *name)
{
    const int v = varname_find_exact(name);
    return v > 0 ? std::string(dsa_sys.mirror.lbl + (size_t)(v - 1) * DSA_LBL_SLOT) : std::string("<none>");
}

// Two allocators that fail on every request, put together into a mem_source by
// formatWithoutWorkMemory().
void *refuse_heap(size_t) { return nullptr; }
void *refuse_pages(size_t) { return nullptr; }

}  // namespace

// The tests share one variable manager window, opened in initTestCase(), while init() rebuilds the
// dataset before every test function and every data row. Tests either call a static builder with
// an output string, or type into the panel, call Apply() and read the queued commands with
// drain().
class VarApplyTest : public QObject {
    Q_OBJECT
    CVariableEditor *win = nullptr;

    // Valid only once initTestCase() has set win.
    CVarPropDlg *panel() const { return win->Panel(); }
    CVariableEditorView *list() const { return win->View(); }
    // Rows count from 0 in the list's order: 0 to 4 are x, y, z, s, t as init() creates them. The
    // panel is filled by a direct call, so its edits hold the selection's values on return. What
    // drain() returns here is thrown away, so that a later drain() gives just what the test itself
    // queued.
    void select(const std::vector<int> &rows)
    {
        list()->SelectRows(rows);
        panel()->FillFromSelection(list());
        drain();
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void applyName_data();
    void applyName();
    void applyType_data();
    void applyType();
    void applyFormat_data();
    void applyFormat();
    void formatWithoutWorkMemory();
    void applyValueLabel_data();
    void applyValueLabel();
    void labelsQuotedAndRunAsTyped_data();
    void labelsQuotedAndRunAsTyped();
    void batchOrderAndRun();
    void batchOnlyChangedVariables();
    void batchRefusalSubmitsNothing();
    void unchangedSelectionSubmitsNothing();
};

void VarApplyTest::initTestCase()
{
    QVERIFY(start("var_apply_test"));
    // Has to come before any test that provokes a refusal: the message boxes are then recorded in
    // boxes, as "message|detail", for the tests to compare.
    install_answers();
    QCOMPARE(gui_varmgr_open(), 0);
    win = gui_find_varmgr();
    QVERIFY(win);
}

void VarApplyTest::cleanupTestCase()
{
    // The message box hook is cleared before the window closes, so it does not outlive the tests.
    gui_msgbox_hooks.run = nullptr;
    win->close();
}

void VarApplyTest::init()
{
    // batchOnlyChangedVariables() turns this on and leaves it on; without the reset, variable
    // lists in later tests could be written as x-z in place of x y z.
    set_shared.compactvarlist = 0;
    // Five variables, three numeric and two string, which the later checks of K against 5 count
    // on. Only x has a value label. The \r ends each command.
    QCOMPARE(run("clear\rset obs 2\rgenerate x = 1\rgenerate y = 2\rgenerate z = 3\r"
                 "generate str5 s = \"ab\"\rgenerate str3 t = \"c\"\r"
                 "label define yn 0 no 1 yes\rlabel values x yn\r"),
             0);
    // The commands went straight to the kernel, so the list has to be refreshed before rows are
    // selected. The records of boxes and keys are emptied last, so nothing from the setup is
    // counted in a test.
    win->Refresh();
    boxes.clear();
    press_key.clear();
    drain();
}

// Trimming applies to the end of the name alone: "w " is accepted as w, but " w" is refused. The
// two long names stand on either side of the limit of 32 characters.
void VarApplyTest::applyName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("command");   // empty: refused
    QTest::addColumn<QString>("detail");    // the refusal's detail key
    QTest::newRow("plain") << "w" << "rename x w" << "";
    QTest::newRow("underscore first") << "_x" << "rename x _x" << "";
    QTest::newRow("letter beyond ASCII") << "é" << "rename x é" << "";
    QTest::newRow("trailing blank trimmed") << "w " << "rename x w" << "";
    QTest::newRow("32 characters") << QString(32, 'a') << "rename x " + QString(32, 'a') << "";
    QTest::newRow("33 characters") << QString(33, 'a') << "" << "";
    QTest::newRow("full stop") << "a.b" << "" << "";
    QTest::newRow("hyphen") << "a-b" << "" << "";
    QTest::newRow("blank inside") << "a b" << "" << "";
    QTest::newRow("leading digit") << "1a" << "" << "";
    QTest::newRow("leading blank") << " w" << "" << "";
    QTest::newRow("backquote") << "a`b" << "" << "";
    QTest::newRow("line feed") << "a\nb" << "" << "";
    QTest::newRow("carriage return") << "a\rb" << "" << "";
    QTest::newRow("dollar") << "a$b" << "" << "";
    QTest::newRow("double quote") << "a\"b" << "" << "";
    QTest::newRow("apostrophe") << "a'b" << "" << "";
    QTest::newRow("reserved word") << "_n" << "" << "VARIABLES_MSGBOX_VARNAME_RESERVED_WORD_MSGFMT";
    QTest::newRow("syntax word") << "in" << "" << "VARIABLES_MSGBOX_VARNAME_RESERVED_WORD_MSGFMT";
    QTest::newRow("existing name") << "y" << "" << "VARIABLES_MSGBOX_VARNAME_EXISTS";
    // The trailing blank is dropped before the search for an existing name, so "y " meets the
    // variable y.
    QTest::newRow("existing name, trailing blank") << "y " << "" << "VARIABLES_MSGBOX_VARNAME_EXISTS";
}

// A refusal must return 1, leave the output empty and show exactly one box. An accepted name must
// show none, and its command is then run.
void VarApplyTest::applyName()
{
    QFETCH(QString, typed);
    QFETCH(QString, command);
    QFETCH(QString, detail);
    std::string out;
    // The panel is passed along with the old name, and the command comes back in out; nothing is
    // queued by the builder in these rows' checks, so the test runs out itself.
    const int rc = CVarPropDlg::ApplyName(panel(), "x", typed.toStdString(), &out);
    if (command.isEmpty()) {
        QCOMPARE(rc, 1);
        QVERIFY(out.empty());
        QCOMPARE(boxes.size(), 1);
        // The part before the bar is the same for every refusal. The part after it depends on the
        // row: a fixed text for an existing name, a text with the trimmed name filled in for a
        // reserved word, and nothing for a malformed name.
        QVERIFY(boxes[0].startsWith(text("VARIABLES_MSGBOX_INVALID_VARNAME") + "|"));
        if (detail == "VARIABLES_MSGBOX_VARNAME_EXISTS")
            QCOMPARE(boxes[0].section('|', 1), text("VARIABLES_MSGBOX_VARNAME_EXISTS"));
        else if (!detail.isEmpty())
            QCOMPARE(boxes[0].section('|', 1),
                     gui_format_ui_ex(detail.toUtf8().constData(), "%s", typed.trimmed().toUtf8().constData()));
        else
            QCOMPARE(boxes[0].section('|', 1), QString());
    } else {
        QCOMPARE(rc, 0);
        QCOMPARE(QString::fromStdString(out), command);
        QVERIFY(boxes.isEmpty());
        // The kernel takes the command as built.
        QCOMPARE(run(out + "\r"), 0);
        QVERIFY(varname_find_exact(typed.trimmed().toUtf8().constData()) > 0);
    }
}

// The lengths str1 and str2045 are the accepted ends of the range, with str0 and str2046 just
// outside. Case matters, so strL passes while strl and Byte do not.
void VarApplyTest::applyType_data()
{
    QTest::addColumn<bool>("strings");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("str") << true << "str" << true;
    QTest::newRow("strL") << true << "strL" << true;
    QTest::newRow("str1") << true << "str1" << true;
    QTest::newRow("str2045") << true << "str2045" << true;
    QTest::newRow("str0") << true << "str0" << false;
    QTest::newRow("str2046") << true << "str2046" << false;
    QTest::newRow("strl") << true << "strl" << false;
    QTest::newRow("double for strings") << true << "double" << false;
    for (const char *w : {"byte", "int", "long", "float", "double"})
        QTest::newRow(w) << false << w << true;
    QTest::newRow("Byte") << false << "Byte" << false;
    QTest::newRow("str for numbers") << false << "str5" << false;
    // Type words are not trimmed, unlike names and value label names.
    QTest::newRow("trailing blank") << false << "float " << false;
}

// The lists carry a blank at both ends, and the command must have neither doubled nor trailing
// blanks: "str1" with " s t " gives "recast str1 s t". The command is compared but not run.
void VarApplyTest::applyType()
{
    QFETCH(bool, strings);
    QFETCH(QString, word);
    QFETCH(bool, accepted);
    std::string out;
    const int rc = CVarPropDlg::ApplyType(panel(), strings ? " s t " : " x y ", word.toStdString(), strings, &out);
    if (accepted) {
        QCOMPARE(rc, 0);
        QCOMPARE(QString::fromStdString(out), "recast " + word + (strings ? " s t" : " x y"));
        QVERIFY(boxes.isEmpty());
    } else {
        QCOMPARE(rc, 1);
        QVERIFY(out.empty());
        // The message follows the kind of the variables and not the word typed, so "str5" for
        // numbers reports an invalid numeric type. The bar with nothing after it means no detail.
        QCOMPARE(boxes, QStringList{text(strings ? "VARIABLES_MSGBOX_INVALID_STRING_TYPE"
                                                 : "VARIABLES_MSGBOX_INVALID_NUMERIC_TYPE") + "|"});
    }
}

// Code 109 is for a list mixing numbers and strings; code 120 is for a format that is malformed or
// of the wrong kind. Three different messages share 120, so the message key is checked as well as
// the code.
void VarApplyTest::applyFormat_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QString>("result");   // the command, or the message key
    // Three bytes of "%td" and 53 of "D" make 56. In the last two rows the text after byte 56 must
    // be missing from the command, so "!x!y" and the line end with its "drop _all" both vanish.
    const QString long_date = "%td" + QString(53, 'D');   // 56 bytes
    QTest::newRow("numeric") << "x y " << "%9.2f" << 0 << "format %9.2f x y";
    QTest::newRow("date for numbers") << "x " << "%td" << 0 << "format %td x";
    QTest::newRow("string") << "s t " << "%-9s" << 0 << "format %-9s s t";
    QTest::newRow("mixed kinds") << "x s " << "%9.2f" << 109 << "VARIABLES_MSGBOX_VARS_MUST_BE_NUMERIC_OR_STRING";
    QTest::newRow("no format") << "x " << "junk" << 120 << "VARIABLES_MSGBOX_INVALID_FORMAT_SPEC";
    QTest::newRow("string format for numbers") << "x " << "%9s" << 120 << "VARIABLES_MSGBOX_NUMERIC_FORMAT_REQ";
    QTest::newRow("numeric format for strings") << "s " << "%9.2f" << 120 << "VARIABLES_MSGBOX_STRING_FORMAT_REQ";
    QTest::newRow("tested on 56 bytes") << "x " << long_date + "!x!y" << 0 << "format " + long_date + " x";
    QTest::newRow("line end past 56 bytes") << "x " << long_date + "\ndrop _all" << 0 << "format " + long_date + " x";
}

void VarApplyTest::applyFormat()
{
    QFETCH(QString, list);
    QFETCH(QString, format);
    QFETCH(int, rc);
    QFETCH(QString, result);
    std::string out;
    QCOMPARE(CVarPropDlg::ApplyFormat(panel(), list.toStdString(), format.toStdString(), &out), rc);
    if (rc == 0) {
        QCOMPARE(QString::fromStdString(out), result);
        QVERIFY(boxes.isEmpty());
        QCOMPARE(run(out + "\r"), 0);
        // All five variables are still there, which shows that the "drop _all" typed after a line
        // end did not run.
        QCOMPARE((int)dsa_sys.mirror.K, 5);
    } else {
        QVERIFY(out.empty());
        QCOMPARE(boxes, QStringList{text(result.toUtf8().constData()) + "|"});
    }
}

void VarApplyTest::formatWithoutWorkMemory()
{
    // Without memory for the list the kernel's message is shown, the
    // batch stops, and the edit stays in the panel.
    select({0});
    // The edit must differ from the stored format, or Apply() would have no format command to
    // build and would not reach the failing allocation.
    panel()->FormatEdit()->setText("%9.3f");
    // Static, so the source outlives the function even though only its address is handed over.
    static const mem_source refusing{refuse_heap, nullptr, refuse_pages, nullptr};
    const mem_source *before = mem_set_source(&refusing);
    std::string out;
    const int rc = CVarPropDlg::ApplyFormat(panel(), "x ", "%9.3f", &out);
    const bool applied = panel()->Apply();
    // The former source is put back before the first check. A failing QCOMPARE returns from the
    // function at once, and would otherwise leave the refusing source in force for the tests that
    // follow.
    mem_set_source(before);
    QCOMPARE(rc, 909);
    QVERIFY(!applied);
    // One box from the direct call of ApplyFormat() and one from Apply().
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0], QStringLiteral("op. sys. refuses to provide memory|"));
    QCOMPARE(drain(), std::string());
    QCOMPARE(panel()->FormatEdit()->text(), QStringLiteral("%9.3f"));
    QVERIFY(panel()->IsChanged());
}

// An empty name is a valid request here: it becomes the full stop that detaches the set. A name is
// trimmed at both ends before it is checked, so "  yn " passes, while a blank inside is refused.
void VarApplyTest::applyValueLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("command");   // empty: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("set") << "yn" << "label values x y yn" << "";
    QTest::newRow("blanks trimmed") << "  yn " << "label values x y yn" << "";
    QTest::newRow("empty detaches") << "" << "label values x y ." << "";
    QTest::newRow("blank only detaches") << "   " << "label values x y ." << "";
    QTest::newRow("blank inside") << "a b" << "" << text("VARIABLES_MSGBOX_INVALID_LABEL_NAME");
    QTest::newRow("leading digit") << "1a" << "" << text("VARIABLES_MSGBOX_INVALID_LABEL_NAME");
    QTest::newRow("hyphen") << "a-b" << "" << text("VARIABLES_MSGBOX_INVALID_LABEL_NAME");
    QTest::newRow("33 characters") << QString(33, 'v') << "" << text("VARIABLES_MSGBOX_INVALID_LABEL_NAME");
    // No variable may be named int, but a set may: the kernel's label
    // command, save and use all take it.
    QTest::newRow("word no variable may have") << "int" << "label values x y int" << "";
    QTest::newRow("backquote") << "a`b" << "" << text("VARIABLES_MSGBOX_INVALID_LABEL_NAME");
    // The literal is split because b is a hexadecimal digit: written together, the escape would
    // take it in as \x7fb.
    QTest::newRow("DEL") << "a\x7f" "b" << "" << text("VARIABLES_MSGBOX_INVALID_LABEL_NAME");
}

void VarApplyTest::applyValueLabel()
{
    QFETCH(QString, name);
    QFETCH(QString, command);
    QFETCH(QString, message);
    // The variable a makes the row "a b" meaningful: pasted in unchecked, it would give "label
    // values x y a b", where a reads as one more variable and b as the set.
    QVERIFY(run("generate a = 9\r") == 0);
    std::string out;
    const int rc = CVarPropDlg::ApplyValueLabel(panel(), " x y ", name.toStdString(), &out);
    if (command.isEmpty()) {
        QCOMPARE(rc, 1);
        QVERIFY(out.empty());
        QCOMPARE(boxes, QStringList{message + "|"});
        // Nothing reaches the variable a that a blank would have named.
        QCOMPARE(vallab_of("a"), std::string());
    } else {
        QCOMPARE(rc, 0);
        QCOMPARE(QString::fromStdString(out), command);
        QCOMPARE(run(out + "\r"), 0);
        // Checked on y, which starts with no set, and not on x, which init() already gave yn. The
        // row "int" passes though no set of that name was defined.
        QCOMPARE(QString::fromStdString(vallab_of("y")), name.trimmed());
    }
}

// An empty command marks a refusal, and stored is then the label that must remain. Text holding a
// double quote is wrapped in compound quotes; dollars and backquotes get a backslash; line ends
// become char() expressions, since a raw \r would end the command halfway.
void VarApplyTest::labelsQuotedAndRunAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "Price" << "label variable x \"Price\"" << "Price";
    QTest::newRow("empty") << "" << "label variable x \"\"" << "";
    QTest::newRow("double quote") << "a \"b\"" << "label variable x `\"a \"b\"\"'" << "a \"b\"";
    QTest::newRow("dollar and backquote") << "$HOME `x'" << "label variable x \"\\$HOME \\`x'\"" << "$HOME `x'";
    QTest::newRow("line end") << "a\nclear" << "label variable x \"a`=char(10)'clear\"" << "a\nclear";
    QTest::newRow("carriage return") << "a\rclear" << "label variable x \"a`=char(13)'clear\"" << "a\rclear";
    QTest::newRow("apostrophe alone") << "it's" << "label variable x \"it's\"" << "it's";
    // A closing compound quote that no opening one pairs, or a NUL byte: no
    // one string token carries it, so it is refused and nothing submitted.
    QTest::newRow("closing compound quote") << "a\"'b" << "" << "old";
    // The length 3 is given explicitly, as the conversion would otherwise stop at the NUL and
    // yield just "a".
    QTest::newRow("NUL byte") << QString::fromUtf8("a\0b", 3) << "" << "old";
}

void VarApplyTest::labelsQuotedAndRunAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, command);
    QFETCH(QString, stored);
    // A label is needed beforehand, so that typing an empty text counts as a change and a refused
    // text can be seen to leave "old" in place.
    QCOMPARE(run("label variable x \"old\"\r"), 0);
    win->Refresh();
    select({0});
    panel()->LabelEdit()->setText(typed);
    if (command.isEmpty()) {
        QVERIFY(!panel()->Apply());
        QCOMPARE(drain(), std::string());
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.front().startsWith(QString::fromUtf8(host_quote_refusal())));
        QCOMPARE(QString::fromStdString(var_label("x")), stored);
        return;
    }
    QVERIFY(panel()->Apply());
    const std::string keys = drain();
    QCOMPARE(QString::fromStdString(keys), command + "\r");
    QCOMPARE(run(keys), 0);
    // For the text "a\nclear" this shows that clear stayed part of the label: run as a command, it
    // would have emptied the dataset.
    QCOMPARE((int)dsa_sys.mirror.K, 5);
    QCOMPARE(QString::fromStdString(var_label("x")), stored);
}

// Row 1 is y. If the rename ran earlier, the commands after it would still say y and find no such
// variable.
void VarApplyTest::batchOrderAndRun()
{
    // One variable with every property changed: label, recast, format,
    // label values, and the rename last, since the others name it as the
    // list shows it.
    select({1});
    QCOMPARE(panel()->NameEdit()->text(), QStringLiteral("y"));
    panel()->NameEdit()->setText("yy");
    panel()->LabelEdit()->setText("why");
    panel()->TypeCombo()->setEditText("double");
    panel()->FormatEdit()->setText("%8.1f");
    panel()->ValueLabelCombo()->setEditText("yn");
    QVERIFY(panel()->ApplyButton()->isEnabled());
    QVERIFY(panel()->Apply());
    const std::string keys = drain();
    QCOMPARE(QString::fromStdString(keys), QStringLiteral("label variable y \"why\"\rrecast double y\r"
                                                          "format %8.1f y\rlabel values y yn\rrename y yy\r"));
    QCOMPARE(run(keys), 0);
    QCOMPARE(var_label("yy"), std::string("why"));
    QCOMPARE(type_of("yy"), std::string("double"));
    QCOMPARE(format_of("yy"), std::string("%8.1f"));
    QCOMPARE(vallab_of("yy"), std::string("yn"));
    // Zero means not found, so the old name is gone and yy is a rename, not a copy.
    QCOMPARE(varname_find_exact("y"), 0);
    // The refresh after the commands shows the kernel's values.
    win->Refresh();
    QCOMPARE(panel()->NameEdit()->text(), QStringLiteral("yy"));
    QVERIFY(!panel()->IsChanged());
    QVERIFY(!panel()->ApplyButton()->isEnabled());
}

// With several variables selected, a property that differs among them shows as empty, and a value
// typed there is compared with each variable's own. For the format that leaves x and z, for the
// value label y and z.
void VarApplyTest::batchOnlyChangedVariables()
{
    // x, y, z selected; y already has the new format; x already has the
    // value label. Only the others are named, the name and label never.
    QCOMPARE(run("format y %6.2f\r"), 0);
    win->Refresh();
    select({0, 1, 2});
    QCOMPARE(panel()->NameEdit()->text(), gui_format_ui_core("VARMANAGER_LBL_VARS_SELECTED_FMT", "%d", 3));
    QVERIFY(!panel()->NameEdit()->isEnabled());
    QVERIFY(!panel()->LabelEdit()->isEnabled());
    QCOMPARE(panel()->FormatEdit()->text(), QString());   // formats differ
    QCOMPARE(panel()->ValueLabelCombo()->currentText(), QString());
    panel()->FormatEdit()->setText("%6.2f");
    panel()->ValueLabelCombo()->setEditText("yn");
    QVERIFY(panel()->Apply());
    QCOMPARE(QString::fromStdString(drain()), QStringLiteral("format %6.2f x z\rlabel values y z yn\r"));

    // With compactvarlist on, a run of three neighbours is written first-last.
    set_shared.compactvarlist = 1;
    // The first batch was read from the ring but never run, so the kernel still holds the old
    // formats and labels. Refreshing and selecting again refills the edits from it, which is why
    // just the recast is expected next.
    win->Refresh();
    select({0, 1, 2});
    panel()->TypeCombo()->setEditText("double");
    QVERIFY(panel()->Apply());
    QCOMPARE(QString::fromStdString(drain()), QStringLiteral("recast double x-z\r"));
}

// Apply() is all or nothing: the label command, though built first, must not reach the ring once a
// later builder refuses.
void VarApplyTest::batchRefusalSubmitsNothing()
{
    // The label was accepted, the type is refused: nothing is submitted.
    select({0});
    panel()->LabelEdit()->setText("fine");
    panel()->TypeCombo()->setEditText("str9");
    QVERIFY(!panel()->Apply());
    QCOMPARE(drain(), std::string());
    QCOMPARE(boxes, QStringList{text("VARIABLES_MSGBOX_INVALID_NUMERIC_TYPE") + "|"});
    // The typed text stays and the button remains enabled, so the user can correct the type and
    // apply again.
    QCOMPARE(panel()->LabelEdit()->text(), QStringLiteral("fine"));
    QVERIFY(panel()->ApplyButton()->isEnabled());
}

void VarApplyTest::unchangedSelectionSubmitsNothing()
{
    select({0, 3});   // a number and a string: type, format, value label off
    QVERIFY(!panel()->TypeCombo()->isEnabled());
    QVERIFY(!panel()->FormatEdit()->isEnabled());
    QVERIFY(!panel()->CreateButton()->isEnabled());
    QVERIFY(!panel()->ValueLabelCombo()->isEnabled());
    // With the kinds mixed the combo is disabled but still filled, with two entries, "str" being
    // the first.
    QCOMPARE(panel()->TypeCombo()->count(), 2);
    QCOMPARE(panel()->TypeCombo()->itemText(0), QStringLiteral("str"));
    QVERIFY(!panel()->IsChanged());
    // True means that nothing was refused, not that a command was sent: with no change it succeeds
    // and queues nothing.
    QVERIFY(panel()->Apply());
    QCOMPARE(drain(), std::string());
}

// Supplies main() with an application object. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(VarApplyTest)
#include "var_apply_test.moc"
