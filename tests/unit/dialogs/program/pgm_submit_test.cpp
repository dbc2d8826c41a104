// Handing the command over (korva), the stop box, the confirmations and the
// required-field message, with the recording host.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "tests/unit/dialogs/program/pgm_fixture.h"

namespace {

// Each test runs short dialog programs through run_lines and compares the return code, the command
// left in the buffer and what fake_host recorded. The host's lists are shared by all runs:
// programs add to boxes, submitted and kbd, and questions take their replies from answers. A run
// that is to be counted afresh therefore clears those lists and refills answers first. The batch
// flag and the dataset counts belong to the whole process, so the tests that overwrite them put
// the old values back.
class ProgramSubmit : public pgm_test {};

// Each korva submits what put has built and empties the buffer, so in the last but one row the
// second command is "b" and not "a, o" with more behind it. Text put between beginoptions and
// endoptions follows a comma. The xi prefix is used up by the first command: "xi: regress", then
// plain "list".
TEST_F(ProgramSubmit, KorvaForms)
{
    const struct {
        // The version times 100, so 900 lies below version 10 and 1400 above it.
        int version;
        // The two values for fake_host::review. They matter only to the queued form: {0, 0} and
        // {0, 2} put the byte 0xFF before the command, {3, 0} and {0, 4} leave it out.
        std::vector<int> review;
        std::vector<std::string> lines;
        int rc;
        std::vector<std::string> submitted;
        // The text expected in the keyboard queue. It ends with a carriage return, and it stays
        // empty when the command is submitted directly or refused.
        std::string queued;
    } cases[] = {
        {1400, {0, 0}, {"put \"summarize\"", "korva"}, 0, {"summarize"}, ""},
        {1400, {0, 0}, {"put \"list\"", "korva hidden queue"}, 0, {}, "\xFFlist\r"},
        {1400, {0, 2}, {"put \"list\"", "korva hidden queue"}, 0, {}, "\xFFlist\r"},
        {1400, {3, 0}, {"put \"list\"", "korva hidden queue"}, 0, {}, "list\r"},
        {1400, {0, 4}, {"put \"list\"", "korva hidden queue"}, 0, {}, "list\r"},
        {1400, {0, 0}, {"put \"list\"", "korva hidden x"}, 9002, {}, ""},
        {1400, {0, 0}, {"put \"list\"", "korva queue"}, 9002, {}, ""},
        // Below version 10 a single unknown word is no modifier.
        {900, {0, 0}, {"put \"list\"", "korva queue"}, 0, {"list"}, ""},
        {900, {0, 0}, {"put \"list\"", "korva hidden queue"}, 9002, {}, ""},
        // One run may build and submit several commands.
        {1400, {0, 0}, {"put \"a\"", "beginoptions", "put \"o\"", "endoptions", "korva", "put \"b\"", "korva"}, 0,
         {"a, o", "b"}, ""},
        {1400, {0, 0}, {"xi", "put \"regress\"", "korva", "put \"list\"", "korva"}, 0, {"xi: regress", "list"}, ""},
    };
    for (const auto &c : cases) {
        // Both lists must start empty, or a refused form, which adds nothing, would be compared
        // with the output of the row before it.
        fake_host::submitted.clear();
        fake_host::kbd.clear();
        fake_host::review[0] = c.review[0];
        fake_host::review[1] = c.review[1];
        set_number(dialog, "_dlg_version", c.version);
        err_capture cap;
        const pgm_result r = run_lines(c.lines);
        EXPECT_EQ(r.rc, c.rc) << c.lines.back();
        EXPECT_EQ(fake_host::submitted, c.submitted) << c.lines.back();
        EXPECT_EQ(fake_host::kbd, c.queued) << c.lines.back();
    }
}

// The immediate form runs nothing while the interpreter is busy: 9023, the
// busy box (unless dlgautoload), and the command stays in the buffer.
TEST_F(ProgramSubmit, KorvaWhileBusy)
{
    interp.busy = 1;
    // Both spellings must behave alike, because hidden without a further word is already the
    // immediate form.
    for (const char *form : {"korva hidden", "korva hidden immediate"}) {
        fake_host::boxes.clear();
        const pgm_result r = run_lines({"put \"summarize\"", form});
        EXPECT_EQ(r.rc, 9023) << form;
        EXPECT_EQ(r.cmd, "summarize") << form;
        // An assertion and not an expectation, since the next line reads boxes[0].
        ASSERT_EQ(fake_host::boxes.size(), 1u) << form;
        EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_ERROR);
        // The last cursor set must be the arrow, so a refused command does not leave another
        // cursor showing.
        EXPECT_EQ(fake_host::cursors.back(), DLG_CURSOR_ARROW);
    }
    // The setting removes only the box; the refusal and its return code stay.
    settings_bound.dlgautoload = 1;
    fake_host::boxes.clear();
    EXPECT_EQ(run_lines({"put \"summarize\"", "korva hidden"}).rc, 9023);
    EXPECT_TRUE(fake_host::boxes.empty());
    // The busy check does not depend on the version: a dialog below version 10 is refused too.
    set_number(dialog, "_dlg_version", 900);
    EXPECT_EQ(run_lines({"put \"summarize\"", "korva hidden"}).rc, 9023);
}

// The kind may be shortened as long as it stays unambiguous: "st", "ab" and "ag" are taken, while
// "s" and "a" give 9002, as does the overlong "stops". Stop and abort kinds end the run with 9998,
// note kinds go on with 0, and for questions the answer decides.
TEST_F(ProgramSubmit, StopboxKinds)
{
    const struct {
        std::string line;
        // The replies given to question boxes: 0 lets the program go on, 1 ends it with 9998.
        // Kinds that do not ask need none.
        std::vector<int> answers;
        int rc;
        int icon;   // -1: no box
        // The first string is the text; the remaining ones are joined with blanks, so "d1" "d2"
        // "d3" become the detail "d1 d2 d3".
        const char *text, *detail;
    } cases[] = {
        {"stopbox stop \"Halt\"", {}, 9998, DLG_ICON_ERROR, "Halt", ""},
        {"stopbox st \"Halt\"", {}, 9998, DLG_ICON_ERROR, "Halt", ""},
        {"stopbox s \"Halt\"", {}, 9002, -1, "", ""},
        {"stopbox stops \"Halt\"", {}, 9002, -1, "", ""},
        {"stopbox ab \"A\"", {}, 9998, DLG_ICON_WARNING, "A", ""},
        {"stopbox a \"A\"", {}, 9002, -1, "", ""},
        {"stopbox ag \"Again?\"", {1}, 9998, DLG_ICON_QUESTION, "Again?", ""},
        {"stopbox r \"Sure?\"", {1}, 9998, DLG_ICON_QUESTION, "Sure?", ""},
        {"stopbox rusure \"Sure?\"", {0}, 0, DLG_ICON_QUESTION, "Sure?", ""},
        {"stopbox n \"Note\" \"d1\" \"d2\" \"d3\"", {}, 0, DLG_ICON_INFO, "Note", "d1 d2 d3"},
        {"stopbox cont \"Go\" \"on\"", {}, 0, DLG_ICON_INFO, "Go", "on"},
        {"stopbox", {}, 9002, -1, "", ""},
        {"stopbox halt", {}, 9002, -1, "", ""},
    };
    for (const auto &c : cases) {
        fake_host::boxes.clear();
        fake_host::answers.assign(c.answers.begin(), c.answers.end());
        // The put after the box shows whether the run went on: "after" reaches the buffer only if
        // the box did not end the program.
        const pgm_result r = run_lines({c.line, "put \"after\""});
        EXPECT_EQ(r.rc, c.rc) << c.line;
        // A line refused for its syntax must fail before a box is shown, and then there is no
        // boxes[0] to look at.
        if (c.icon < 0) {
            EXPECT_TRUE(fake_host::boxes.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(fake_host::boxes.size(), 1u) << c.line;
        EXPECT_EQ(fake_host::boxes[0].icon, c.icon) << c.line;
        EXPECT_EQ(fake_host::boxes[0].text, c.text) << c.line;
        EXPECT_EQ(fake_host::boxes[0].detail, c.detail) << c.line;
        EXPECT_EQ(r.cmd, c.rc ? "" : "after") << c.line;
    }
}

TEST_F(ProgramSubmit, StopboxInBatchModeAndUnderDlgautoload)
{
    // The flag is global and would change later tests. It is also put back before the second half,
    // so that dlgautoload is tested alone.
    const int32_t saved = ksettings.batch_mode;
    ksettings.batch_mode = 1;
    {
        err_capture cap;
        // In batch mode the box is an error, 9002 with a message, and not the 9998 of a stop box
        // that was shown.
        EXPECT_EQ(run_lines({"stopbox stop \"Halt\""}).rc, 9002);
        EXPECT_NE(cap.text().find("request ignored because of batch mode"), std::string::npos) << cap.text();
    }
    ksettings.batch_mode = saved;
    EXPECT_TRUE(fake_host::boxes.empty());
    // Under dlgautoload even a stop box neither shows nor stops: the run reaches the put and
    // returns 0.
    settings_bound.dlgautoload = 1;
    const pgm_result r = run_lines({"stopbox stop \"Halt\"", "put \"after\""});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.cmd, "after");
    EXPECT_TRUE(fake_host::boxes.empty());
}

TEST_F(ProgramSubmit, RepfileWithDefext)
{
    const std::string dir = testing::TempDir();
    // The control's value has no extension; repfile must add the one from defext, written there
    // without a dot, to find the file on disk.
    const std::string stem = dir + "repfile_results";
    { std::ofstream(stem + ".log") << "x"; }
    set_text(ctl_("one"), "value", stem.c_str());
    set_text(ctl_("one"), "defext", "log");
    // The file exists: the question; No stops the run.
    fake_host::answers = {1};
    pgm_result r = run_lines({"repfile main.one", "put \"saved\""});
    // Answering No ends the run with 9022, a code of its own beside the 9998 of the stop box.
    EXPECT_EQ(r.rc, 9022);
    ASSERT_EQ(fake_host::boxes.size(), 1u);
    EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_QUESTION);
    // The question must name the completed path, with ".log", and not just what the control holds.
    EXPECT_NE(fake_host::boxes[0].text.find(stem + ".log"), std::string::npos) << fake_host::boxes[0].text;
    fake_host::boxes.clear();
    fake_host::answers = {0};
    r = run_lines({"repfile main.one", "put \"saved\""});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.cmd, "saved");
    // Another extension: no such file, no question.
    fake_host::boxes.clear();
    set_text(ctl_("one"), "defext", "txt");
    EXPECT_EQ(run_lines({"repfile main.one"}).rc, 0);
    EXPECT_TRUE(fake_host::boxes.empty());
    // Hidden controls are passed over unless /hidden.
    set_text(ctl_("hid"), "value", (stem + ".log").c_str());
    // The value names a file that does exist, so the missing question comes from the control being
    // hidden and not from the file check.
    EXPECT_EQ(run_lines({"repfile main.hid"}).rc, 0);
    EXPECT_TRUE(fake_host::boxes.empty());
    fake_host::answers = {1};
    EXPECT_EQ(run_lines({"repfile /hidden main.hid"}).rc, 9022);
    EXPECT_EQ(fake_host::boxes.size(), 1u);
    const pgm_result bad = run_lines({"repfile main.ck"});
    // A control of an unsuitable kind is an error of its own, and ename carries the control's name
    // as the program wrote it.
    EXPECT_EQ(bad.rc, 9006);
    EXPECT_EQ(bad.ename, "main.ck");
    std::remove((stem + ".log").c_str());
}

TEST_F(ProgramSubmit, RepdataAndRepmdata)
{
    // The counts are set by hand without data behind them, so the real ones must be back before
    // another test looks at the dataset.
    const uint64_t saved_n = dsa_sys.mirror.N;
    const uint32_t saved_k = dsa_sys.mirror.K;
    // data_changed_count returns a reference; the assignments below write the counter itself.
    const int32_t saved_changed = data_changed_count();
    // No dataset in memory and nothing changed: no question.
    dsa_sys.mirror.N = 0;
    dsa_sys.mirror.K = 0;
    data_changed_count() = 0;
    EXPECT_EQ(run_lines({"repdata", "repmdata"}).rc, 0);
    EXPECT_TRUE(fake_host::boxes.empty());
    // Variables without observations are data too.
    dsa_sys.mirror.K = 2;
    fake_host::answers = {1};
    EXPECT_EQ(run_lines({"repdata", "put \"use\""}).rc, 9022);
    ASSERT_EQ(fake_host::boxes.size(), 1u);
    EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_QUESTION);
    fake_host::answers = {0};
    // With the answer 0 the program goes on, which the text put after the question proves.
    EXPECT_EQ(run_lines({"repdata", "put \"use\""}).cmd, "use");
    fake_host::boxes.clear();
    data_changed_count() = 1;
    fake_host::answers = {1};
    EXPECT_EQ(run_lines({"repmdata"}).rc, 9022);
    EXPECT_EQ(fake_host::boxes.size(), 1u);
    fake_host::answers = {0};
    EXPECT_EQ(run_lines({"repmdata"}).rc, 0);
    dsa_sys.mirror.N = saved_n;
    dsa_sys.mirror.K = saved_k;
    data_changed_count() = saved_changed;
}

// The four forms of the required-field message, from the control's error
// text or label and the page's tab title.
TEST_F(ProgramSubmit, RequiredFieldMessages)
{
    const struct {
        // Whether the dialog has tabs. The page title belongs in the message only then: the third
        // row has the title "Main" too, but must not show it.
        bool tabs;
        // The error text wins over the label, and a label loses its closing colon: "Variables:"
        // appears as "Variables".
        const char *label, *error, *tabtitle;
        std::vector<std::string> has;
        std::vector<std::string> lacks;
    } cases[] = {
        {true, "Variables:", "", "Main", {"Main", "Variables"}, {"Variables:"}},
        {true, "Variables:", "Dependent variable", "Main", {"Main", "Dependent variable"}, {"Variables"}},
        {false, "Variables:", "", "Main", {"Variables"}, {"Main"}},
        {true, "", "", "Main", {"Main"}, {}},
        {false, "", "", "", {}, {"Main"}},
    };
    // The messages in row order, kept because the box list is cleared for each row and the forms
    // are compared after the loop.
    std::vector<std::string> texts;
    for (const auto &c : cases) {
        // The tab list is a member of the dialog that the first row may have to add; later rows
        // find it and reuse it.
        cls_item *tabs = cls_follow_quiet(cls_member(dialog, "_dlg_tablist"));
        if (!tabs) {
            ASSERT_EQ(cls_add_array_member(dialog, "_dlg_tablist"), 0);
            tabs = cls_follow_quiet(cls_member(dialog, "_dlg_tablist"));
        }
        // Goes on while the count is 0, so the entry an earlier row stored at index 0 is popped as
        // well.
        while (cls_array_count(tabs) >= 0)
            cls_array_pop(tabs);
        // One entry is enough to make the dialog count as tabbed.
        if (c.tabs)
            cls_array_set_string(tabs, 0, "main");
        set_text(ctl_("ed2"), "label", c.label);
        set_text(ctl_("ed2"), "error", c.error);
        set_text(page, "tabtitle", c.tabtitle);
        fake_host::boxes.clear();
        const pgm_result r = run_lines({"require main.ed2"}, true);
        EXPECT_EQ(r.rc, 101);
        ASSERT_EQ(fake_host::boxes.size(), 1u);
        EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_ERROR);
        const std::string &t = fake_host::boxes[0].text;
        texts.push_back(t);
        for (const std::string &h : c.has)
            EXPECT_NE(t.find(h), std::string::npos) << t;
        for (const std::string &l : c.lacks)
            EXPECT_EQ(t.find(l), std::string::npos) << t;
    }
    // Each form is its own message.
    EXPECT_NE(texts[0], texts[2]);
    EXPECT_NE(texts[2], texts[3]);
    EXPECT_NE(texts[3], texts[4]);
    // Without the report flag there is no box.
    fake_host::boxes.clear();
    // The field is still empty from the last row, so the code stays 101 and only the box goes
    // away.
    EXPECT_EQ(run_lines({"require main.ed2"}, false).rc, 101);
    EXPECT_TRUE(fake_host::boxes.empty());
}

}  // namespace
