// Which lines a do-file editor run takes, the run file that holds them, the
// command line typed for it and how a whole document runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/doedit/doedit_run.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// Reads the bytes untranslated, since the run-file cases compare CR LF, LF and lone CR ends
// exactly.
std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Takes the bytes between the read and write positions and moves the read position up to the write
// position, so a second call returns just what was pushed in between. The step wraps at the
// capacity, as text may run past the end of the storage.
std::string ring_drained()
{
    std::string out;
    while (kbd_ring.read_pos != kbd_ring.write_pos) {
        out += kbd_ring.storage[kbd_ring.read_pos];
        kbd_ring.read_pos = (kbd_ring.read_pos + 1) % (uint64_t)kbd_ring.capacity;
    }
    return out;
}

} // namespace

TEST(DoEditRun, LineRanges)
{
    // Lines are 0-based here; a 20-line text whose line k starts at 10 k.
    const struct {
        const char *name;
        int start_line, end_line;
        long end_pos;
        bool to_end;
        bool runs;
        int first, last;
    } cases[] = {
        {"mid line 3 to the start of line 6", 2, 5, 50, false, true, 2, 4},
        {"mid line 3 to mid line 6", 2, 5, 53, false, true, 2, 5},
        {"inside one line", 4, 4, 44, false, true, 4, 4},
        {"caret at a line start, no width", 4, 4, 40, false, true, 4, 4},
        {"to bottom from line 10 of 20", 9, 9, 93, true, true, 9, 19},
        {"to bottom from the last line", 19, 19, 190, true, true, 19, 19},
        {"end beyond the text is held to the last line", 18, 25, 255, false, true, 18, 19},
    };
    for (const auto &c : cases) {
        doedit_sel_facts s;
        s.start_line = c.start_line;
        s.end_line = c.end_line;
        s.end_pos = c.end_pos;
        s.end_line_start = 10L * c.end_line;
        s.line_count = 20;
        // No case expects -1, so an output left unset shows up as a mismatch.
        int first = -1, last = -1;
        EXPECT_EQ(doedit_run_line_range(s, c.to_end, &first, &last), c.runs) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
}

// A dollar sign or left quote in the path gets a backslash so that macro expansion leaves it
// alone. A backslash already standing before one is written as `=char(92)', which keeps it from
// pairing with the added one. A path with a double quote goes in compound quotes, so one holding
// the closing pair "' is refused with 198, as are a line end and the unknown mode 7.
TEST(DoEditRun, CommandLines)
{
    const struct {
        int mode;
        const char *path, *line;
        int rc;
    } cases[] = {
        {DOEDIT_RUN_DO, "/home/u/analysis.do", "do \"/home/u/analysis.do\"", 0},
        {DOEDIT_RUN_QUIETLY, "/home/u/my file.do", "run \"/home/u/my file.do\"", 0},
        {DOEDIT_RUN_INCLUDE, "/tmp/KRD1a_000000.tmp", "include \"/tmp/KRD1a_000000.tmp\"", 0},
        {DOEDIT_RUN_DO, "/home/u/a$b.do", "do \"/home/u/a\\$b.do\"", 0},
        {DOEDIT_RUN_DO, "/home/u/a`b'.do", "do \"/home/u/a\\`b'.do\"", 0},
        {DOEDIT_RUN_DO, "/home/u/say \"hi\".do", "do `\"/home/u/say \"hi\".do\"'", 0},
        {DOEDIT_RUN_DO, "/home/u/a\\$b.do", "do \"/home/u/a`=char(92)'\\$b.do\"", 0},
        {DOEDIT_RUN_DO, "/home/u/a\\`b'.do", "do \"/home/u/a`=char(92)'\\`b'.do\"", 0},
        {DOEDIT_RUN_DO, "/home/u/two\nlines.do", "", 198},
        {DOEDIT_RUN_DO, "/home/u/x\"' y.do", "", 198},
        {7, "/home/u/x.do", "", 198},
    };
    for (const auto &c : cases) {
        // The refused cases expect an empty string, so a refusal must clear the caller's old text.
        std::string line = "stale";
        EXPECT_EQ(doedit_run_command(c.mode, c.path, line), c.rc) << c.path;
        EXPECT_EQ(line, c.line) << c.path;
    }
}

TEST(DoEditRun, RunFilesAreFreshAndEndInALineEnd)
{
    std::string a, b;
    ASSERT_EQ(doedit_run_file_name(a), 0);
    ASSERT_EQ(doedit_run_file_name(b), 0);
    // The names must differ although the test has written to neither file yet.
    EXPECT_NE(a, b);
    for (const std::string &n : {a, b}) {
        const std::string base = n.substr(n.rfind('/') + 1);
        EXPECT_EQ(base.rfind("KRD", 0), 0u) << n;
        EXPECT_EQ(base.substr(base.size() - 4), ".tmp") << n;
    }

    const struct {
        const char *name;
        std::vector<std::string> lines;
        const char *file;
    } cases[] = {
        {"last line without an end gets CR LF", {"display 1\n", "display 2"}, "display 1\ndisplay 2\r\n"},
        {"a lone CR gets nothing", {"display 1\r"}, "display 1\r"},
        {"LF ends stay", {"a\n", "b\n"}, "a\nb\n"},
        {"CR LF ends stay", {"a\r\n", "b\r\n"}, "a\r\nb\r\n"},
        {"an empty last line gets nothing", {"a\n", ""}, "a\n"},
        {"UTF-8 as it is, no byte order mark", {"display \"\xc3\xa9\"\n"}, "display \"\xc3\xa9\"\n"},
    };
    for (const auto &c : cases) {
        // An old, longer file is truncated.
        {
            // Longer than any expected content, so leftover x bytes would show if the writer did
            // not truncate.
            std::ofstream old(a, std::ios::binary);
            old << std::string(200, 'x');
        }
        ASSERT_EQ(doedit_write_run_file(a, c.lines), 0) << c.name;
        EXPECT_EQ(file_text(a), c.file) << c.name;
    }
    std::remove(a.c_str());
    EXPECT_EQ(doedit_write_run_file("/nonexistent-folder-h/x.tmp", {"a\n"}), 603);
}

// An empty path decides first, then an unmodified document runs from its own path even if
// read-only. For a modified one, read-only outranks AutoSave: no save is planned and the copy
// forgets the path.
TEST(DoEditRun, PlansOfAWholeDocument)
{
    const struct {
        const char *name;
        bool path_empty, modified, read_only, autosave;
        doedit_run_plan plan;
    } cases[] = {
        {"untitled", true, true, true, false, DOEDIT_PLAN_COPY_FORGET_PATH},
        {"untitled with AutoSave", true, true, true, true, DOEDIT_PLAN_COPY_FORGET_PATH},
        {"saved, unmodified", false, false, false, false, DOEDIT_PLAN_OWN_PATH},
        {"saved, unmodified, AutoSave", false, false, false, true, DOEDIT_PLAN_OWN_PATH},
        {"modified, AutoSave off", false, true, false, false, DOEDIT_PLAN_COPY_KEEP_PATH},
        {"modified, AutoSave on", false, true, false, true, DOEDIT_PLAN_SAVE_THEN_OWN},
        {"modified, file deleted", false, true, true, false, DOEDIT_PLAN_COPY_FORGET_PATH},
        {"modified, read-only, AutoSave", false, true, true, true, DOEDIT_PLAN_COPY_FORGET_PATH},
        {"unmodified, read-only", false, false, true, false, DOEDIT_PLAN_OWN_PATH},
    };
    for (const auto &c : cases)
        EXPECT_EQ(doedit_plan_run(c.path_empty, c.modified, c.read_only, c.autosave), c.plan) << c.name;

    // A missing file counts as read-only, which is how the deleted-file row above comes to have
    // that flag set.
    EXPECT_EQ(doedit_path_read_only("/nonexistent-folder-h/x.do"), 1);
    EXPECT_EQ(doedit_path_read_only(""), 1);
    std::string f;
    ASSERT_EQ(doedit_run_file_name(f), 0);
    ASSERT_EQ(doedit_write_run_file(f, {"x\n"}), 0);
    EXPECT_EQ(doedit_path_read_only(f), 0);
    std::remove(f.c_str());
}

// The submitted line reaches the ring as typed, with no hiding marker, and
// `do` then runs the file named, `$` and all.
TEST(DoEditRun, SubmittedLineRunsTheFileItNames)
{
    ASSERT_NE(test_dataset_start(0), nullptr);
    // A failed ASSERT returns before the detach below; static storage stays valid after that
    // return, where a local array would not.
    static char ring[4096];
    kbd_ring_attach(ring, sizeof ring);
    std::string tmp;
    ASSERT_EQ(doedit_run_file_name(tmp), 0);
    const std::string folder = tmp.substr(0, tmp.rfind('/') + 1);
    const std::string path = folder + "a$b.do";
    ASSERT_EQ(doedit_write_run_file(path, {"global kq_ran \"a dollar b\""}), 0);
    // If the dollar sign were expanded, the command would look for aWRONG.do instead of the file
    // just written.
    ASSERT_EQ(mac_store("b", "WRONG"), 0);

    ASSERT_EQ(doedit_submit_run(DOEDIT_RUN_DO, path.c_str()), 0);
    const std::string typed = ring_drained();
    ASSERT_FALSE(typed.empty());
    EXPECT_NE((unsigned char)typed[0], 255u);
    EXPECT_EQ(typed.back(), '\r');
    // Drops the carriage return that ends the typed line, leaving the command text for the
    // executor.
    const std::string line = typed.substr(0, typed.size() - 1);
    EXPECT_EQ(line, "do \"" + folder + "a\\$b.do\"");
    // Goes through macro expansion, so the escaped name must come out as a$b.do again for the file
    // to be found.
    EXPECT_EQ(cmd_exec_expanded(line.c_str(), 0, 0), 0);
    const char *v = mac_value("kq_ran");
    EXPECT_STREQ(v ? v : "", "a dollar b");

    // An include of a path with a line end pushes nothing.
    EXPECT_EQ(doedit_submit_run(DOEDIT_RUN_INCLUDE, "/tmp/x\ny.do"), 198);
    // The first drain emptied the ring, so any byte here would come from the refused include.
    EXPECT_EQ(ring_drained(), "");
    kbd_ring_detach(ring);
    std::remove(path.c_str());
    // Macros outlive the test, so both are emptied for the tests that run after it.
    EXPECT_EQ(mac_store("b", ""), 0);
    EXPECT_EQ(mac_store("kq_ran", ""), 0);
}
