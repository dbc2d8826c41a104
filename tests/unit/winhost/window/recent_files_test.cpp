/*
 * Checks the lists of recently used files that are kept in the settings file, and the form in
 * which a path is shown. Paths go in one at a time through recent_file_note or as a whole list
 * through recent_files_write, and are read back through recent_files_read. Whether a note is
 * recorded depends on interpreter state as well as on its arguments, so a test that touches the
 * lists first creates a recent_scope, which swaps in a private settings file and prompt state and
 * puts the old values back at the end. The path form test uses no list and needs no scope.
 */
#include "kernel/winhost/window/recent_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/path_rules.h"

namespace {

// Points the settings file at a fresh file of a private folder and puts
// the interpreter at the prompt (no do-file, no program, not batch).
struct recent_scope {
    std::string dir, old;
    bool had = false;
    // These initializers run before the constructor's body, so they catch the interpreter's values
    // before the body sets them to zero.
    int32_t depth = interp.do_depth;
    uint8_t from_program = interp.from_program;
    int32_t batch = ksettings.batch_mode;
    recent_scope()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/korva-recent-XXXXXX";
        dir = mkdtemp(tmpl);
        // The flag keeps an unset variable apart from one set to empty. The value is copied
        // because the setenv below may invalidate the pointer getenv returned.
        if (const char *o = getenv("KORVA_PREFS")) {
            had = true;
            old = o;
        }
        setenv("KORVA_PREFS", (dir + "/settings").c_str(), 1);
        interp.do_depth = 0;
        interp.from_program = 0;
        ksettings.batch_mode = 0;
    }
    ~recent_scope()
    {
        if (had) setenv("KORVA_PREFS", old.c_str(), 1);
        else unsetenv("KORVA_PREFS");
        interp.do_depth = depth;
        interp.from_program = from_program;
        ksettings.batch_mode = batch;
        (void)system(("rm -rf '" + dir + "'").c_str());
    }
    // Reads the list from the settings again on each call, so a test sees what was stored; n is
    // the number of entries filled in.
    std::vector<std::string> list(const char *key) const
    {
        std::string e[RECENT_FILES_MAX];
        int n = 0;
        recent_files_read(key, e, &n);
        return std::vector<std::string>(e, e + n);
    }
};

TEST(RecentFiles, DisplayFormDropsQuotesAndKeepsAddresses)
{
    char src[] = "\"/data/my file.dta\"";
    char dst[PATH_BUF_SIZE];
    path_display_form(dst, src);
    EXPECT_STREQ(dst, "/data/my file.dta");
    EXPECT_STREQ(src, "\"/data/my file.dta");  // the trailing quote goes in place
    char url[] = "https://example.com/a/b.dta";
    path_display_form(dst, url);
    EXPECT_STREQ(dst, "https://example.com/a/b.dta");
    char rel[] = "x.dta";
    path_display_form(dst, rel);
    // A relative name comes out absolute. The folder depends on where the test runs, so only the
    // leading slash and the ending are checked.
    EXPECT_EQ(dst[0], '/');
    EXPECT_NE(std::string(dst).find("/x.dta"), std::string::npos);
}

TEST(RecentFiles, MostRecentFirstOnceEachAndAtMostTwenty)
{
    recent_scope scope;
    // Notes f0 to f20, one more than fits, so f0 falls off the end. Noting f18 then moves it to
    // the front instead of adding it, giving f18, f20, f19, f17 and so on down to f1; the second
    // note of f18 changes nothing.
    for (int i = 0; i < 21; ++i) recent_file_note(("/d/f" + std::to_string(i) + ".txt").c_str(), 0);
    recent_file_note("/d/f18.txt", 0);
    recent_file_note("/d/f18.txt", 0);
    const auto files = scope.list(RECENT_FILES_KEY);
    ASSERT_EQ(files.size(), 20u);
    EXPECT_EQ(files[0], "/d/f18.txt");
    EXPECT_EQ(files[1], "/d/f20.txt");
    EXPECT_EQ(files[2], "/d/f19.txt");
    EXPECT_EQ(files[3], "/d/f17.txt");
    EXPECT_EQ(files[19], "/d/f1.txt");
    // The .txt paths stay out of the datasets list, while the .dta paths in the next test enter
    // both.
    EXPECT_TRUE(scope.list(RECENT_DATASETS_KEY).empty());
}

TEST(RecentFiles, RecordingLevelAndBatchMode)
{
    recent_scope scope;
    // Level 0 records at depth 0 but not at depth 1, and level 1 at depth 1 but not at depth 2. A
    // running program blocks level 0 even at depth 0, while -1 records at depth 3 inside a
    // program.
    struct {
        int depth, program, rlevel;
        bool recorded;
    } cases[] = {
        {0, 0, 0, true},  {1, 0, 0, false}, {1, 0, 1, true},  {2, 0, 1, false},
        {0, 1, 0, false}, {3, 1, -1, true}, {0, 0, -2, false}, {5, 1, -7, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        interp.do_depth = c.depth;
        interp.from_program = static_cast<uint8_t>(c.program);
        // Each case has its own path, so finding it in front proves that this very call recorded
        // it; after a refused note an older path is still there.
        const std::string path = "/d/case" + std::to_string(n++) + ".dta";
        recent_file_note(path.c_str(), c.rlevel);
        const auto files = scope.list(RECENT_FILES_KEY);
        const bool found = !files.empty() && files[0] == path;
        EXPECT_EQ(found, c.recorded) << path;
        if (found) EXPECT_EQ(scope.list(RECENT_DATASETS_KEY)[0], path);
    }
    interp.do_depth = 0;
    interp.from_program = 0;
    ksettings.batch_mode = 1;
    // Level -1 got through at depth 3 inside a program above, yet batch mode refuses it even at
    // the prompt.
    recent_file_note("/d/batch.dta", -1);
    const auto files = scope.list(RECENT_FILES_KEY);
    EXPECT_TRUE(files.empty() || files[0] != "/d/batch.dta");
}

}  // namespace

TEST(RecentFiles, WritingReplacesTheListSkippingEmptiesUpToTwenty)
{
    recent_scope s;
    recent_file_note("/old/a.dta", -1);
    recent_file_note("/old/b.dta", -1);
    const std::string two[] = {"/n/x.do", "", "/n/y.do"};
    // The count of 3 includes the empty string, which is skipped without leaving a gap, so two
    // entries remain and the old ones are gone.
    ASSERT_EQ(recent_files_write(RECENT_FILES_KEY, two, 3), 0);
    EXPECT_EQ(s.list(RECENT_FILES_KEY), (std::vector<std::string>{"/n/x.do", "/n/y.do"}));
    // The other lists are left alone.
    EXPECT_EQ(s.list(RECENT_DATASETS_KEY), (std::vector<std::string>{"/old/b.dta", "/old/a.dta"}));
    std::vector<std::string> many;
    for (int i = 0; i < 25; ++i) many.push_back("/m/" + std::to_string(i));
    // The list is stored in the order given, first entry in front, and cut after twenty: /m/0 to
    // /m/19 stay and /m/20 to /m/24 are dropped.
    ASSERT_EQ(recent_files_write("Recent_DoFiles", many.data(), 25), 0);
    const std::vector<std::string> kept = s.list("Recent_DoFiles");
    ASSERT_EQ(kept.size(), size_t(RECENT_FILES_MAX));
    EXPECT_EQ(kept.front(), "/m/0");
    EXPECT_EQ(kept.back(), "/m/19");
    // A count of 0 empties the list, and the array may then be null.
    ASSERT_EQ(recent_files_write("Recent_DoFiles", nullptr, 0), 0);
    EXPECT_TRUE(s.list("Recent_DoFiles").empty());
}
