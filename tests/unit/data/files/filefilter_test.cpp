// filefilter: the backslash codes, replacements wherever they fall against
// the read pieces, the EBCDIC tables, and failed writes that keep the old
// output file.
#include "kernel/data/files/filefilter_cmd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/programs/fs_fixture.h"

namespace {

using FileFilter = temp_tree;

// Reads in binary mode so that CR, LF and zero bytes come back unchanged. A file that can't be
// opened gives an empty string, so a missing output file looks the same here as an empty one.
std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What a left-to-right, non-overlapping replacement gives.
std::string replaced(const std::string &s, const std::string &from, const std::string &to, int64_t *n)
{
    std::string out;
    *n = 0;
    // The search goes on after the text just replaced, never inside it: "aaa" with from "aa" and
    // to "b" gives "ba" and a count of 1. from must not be empty, because i would then stop moving
    // and the loop would not end.
    for (size_t i = 0; i < s.size();) {
        // compare cuts its range at the end of s, so a tail shorter than from is unequal and is
        // copied byte by byte.
        if (s.compare(i, from.size(), from) == 0) {
            out += to;
            i += from.size();
            ++*n;
        } else {
            out += s[i++];
        }
    }
    return out;
}

int run_filter(const std::string &args, std::string *shown)
{
    // The parse context is pointed into this buffer, so it is static to outlive the call. Each
    // call overwrites the line before it, and arguments past 8,191 characters are cut.
    static char line[8192];
    std::snprintf(line, sizeof line, "%s", args.c_str());
    parse_ctx_point(&interp.parse, line);
    // The capture must be in place before the command runs, since its text is what the caller gets
    // as shown.
    err_capture cap;
    int rc = cmd_filefilter(0);
    *shown = cap.text();
    return rc;
}

TEST(FileFilterCodes, DecodeTable)
{
    // Each row gives the source text, the decoded bytes, the return code and a piece of the
    // message. The C++ literals double the backslash, so "\\M" is the two characters backslash and
    // M.
    const struct {
        const char *text;
        std::string bytes;
        int rc;
        const char *shown;
    } cases[] = {
        {"plain", "plain", 0, ""},
        {"\\M\\U", "\r\n", 0, ""},
        {"\\W\\r\\n\\t", "\r\n\r\n\t", 0, ""},
        {"\\BS\\LQ\\RQ\\Q\\$", "\\`'\"$", 0, ""},
        {"\\065d\\066d", "AB", 0, ""},
        {"\\41h\\7Eh", "A~", 0, ""},
        {"x\\000dy", "x", 0, ""},   // a decoded zero byte ends the pattern
        {"\\255d", "\xff", 0, ""},
        {"\\256d", "", 198, "Ascii code 256 is out of range [0...255]"},
        {"\\4ah", "", 198, "No lowercase letters are allowed in hexidecimal codes."},
        {"\\B", "", 198, "Unresolved backslash sequence.\nUse '\\BS' to represent a backslash character."},
        {"\\LX", "", 198, "Unresolved backslash sequence."},
        {"\\x", "", 198, "Unresolved backslash escape sequence."},
        {"\\12", "", 198, "Unresolved backslash escape sequence."},
        {"a\\", "", 198, "Unresolved backslash escape sequence."},
    };
    for (const auto &c : cases) {
        std::string out;
        err_capture cap;
        EXPECT_EQ(filefilter_decode(c.text, "from()", &out), c.rc) << c.text;
        // The decoded bytes count only on success; the empty bytes of the 198 rows are never
        // compared.
        if (c.rc == 0) EXPECT_EQ(out, c.bytes) << c.text;
        // An empty shown is found at position 0 of any text, so the rows that succeed ask nothing
        // of the output. The failing rows need their text somewhere in the message, not as the
        // whole of it.
        EXPECT_NE(cap.text().find(c.shown), std::string::npos) << c.text << ": " << cap.text();
    }
    // The decoded pattern is limited to 1,023 bytes.
    std::string out;
    err_capture cap;
    EXPECT_EQ(filefilter_decode(std::string(1023, 'a'), "from()", &out), 0);
    EXPECT_EQ(filefilter_decode(std::string(1024, 'a'), "from()", &out), 198);
    // 512 letters, 128 raw zero bytes and four two-character codes make 648 bytes of source. Only
    // the return code is checked here, not what the decoded pattern holds.
    EXPECT_EQ(filefilter_decode(std::string(512, 'a') + std::string(128, '\0') + "\\M\\M\\M\\M", "to()", &out), 0);
}

// Every position of a match against the 3,072-byte pieces (and the larger
// read that keeps room for a pattern), for short and long patterns and for
// replacements that shrink or grow the text.
TEST_F(FileFilter, MatchesAcrossPieceBoundaries)
{
    for (const std::string &from : {std::string("ab"), std::string("XYZW"), std::string(40, 'q')}) {
        for (const std::string &to : {std::string(""), std::string("1"), std::string(300, '#')}) {
            // For example, position 3070 puts XYZW on offsets 3070 to 3073, two bytes on each side
            // of 3,072, and the 40-byte pattern at 3040 reaches to 3079.
            for (int pos = 3040; pos <= 3130; pos += 3) {
                std::string text(7000, '.');
                // Each text.replace swaps in as many bytes as it takes out, so the text stays
                // 7,000 bytes long. The filler occurs in no pattern and the three places never
                // overlap, so each text holds exactly three matches.
                text.replace((size_t)pos, from.size(), from);
                text.replace(6100, from.size(), from);
                text.replace(text.size() - from.size(), from.size(), from);   // at the very end
                write("in", text);
                // O_TRUNC matters because the same output name is used in each round; without it a
                // shorter result would keep the tail of a longer one before it.
                int in = open(at("in").c_str(), O_RDONLY), out = open(at("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ASSERT_GE(in, 0);
                ASSERT_GE(out, 0);
                int64_t count = 0, want = 0;
                EXPECT_EQ(filefilter_replace(in, out, from, to, &count), 0);
                close(in);
                close(out);
                const std::string expected = replaced(text, from, to, &want);
                EXPECT_EQ(count, want) << pos;
                EXPECT_EQ(slurp(at("out")), expected) << "from " << from << " to " << to.size() << " at " << pos;
            }
        }
    }
}

TEST_F(FileFilter, EbcdicTablesAndCounts)
{
    std::string all;
    // Each byte value stands at the offset equal to itself, so after a translation e['A'] is
    // simply the code that 'A' was turned into.
    for (int i = 0; i < 256; ++i) all += (char)i;
    write("all", all);
    auto translate = [&](const char *src, const char *dst, filefilter_conversion c) {
        int in = open(at(src).c_str(), O_RDONLY), out = open(at(dst).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Starts at -1, which no real count can be, so a translation that leaves the count unset
        // would not pass for one that changed nothing.
        int64_t count = -1;
        EXPECT_EQ(filefilter_translate(in, out, c, &count), 0);
        close(in);
        close(out);
        return count;
    };
    // 0x00 to 0x03 and a few controls map to themselves.
    const int64_t changed = translate("all", "e", FF_ASCII2EBCDIC);
    EXPECT_GT(changed, 200);
    const std::string e = slurp(at("e"));
    EXPECT_EQ((unsigned char)e['A'], 0xC1u);
    EXPECT_EQ((unsigned char)e['a'], 0x81u);
    EXPECT_EQ((unsigned char)e['0'], 0xF0u);
    EXPECT_EQ((unsigned char)e[' '], 0x40u);
    EXPECT_EQ((unsigned char)e['!'], 0x4Fu);
    // The way back must restore all 256 values, which is possible only if no two bytes share a
    // code. The inverse of such a table leaves the same number of bytes unchanged, hence the equal
    // count.
    EXPECT_EQ(translate("e", "back", FF_EBCDIC2ASCII), changed);
    EXPECT_EQ(slurp(at("back")), all);
    // The alternative table differs in the brackets and a few signs.
    translate("all", "alt", FF_ASCII2ALTEBCDIC);
    const std::string alt = slurp(at("alt"));
    EXPECT_EQ((unsigned char)alt['['], 0xADu);
    EXPECT_EQ((unsigned char)alt['!'], 0x5Au);
    EXPECT_EQ(alt['A'], e['A']);
}

TEST_F(FileFilter, AFailedWriteIsReported)
{
    write("in", std::string(10000, 'a'));
    // On Linux, /dev/full accepts the open and fails each write with "no space left", so the error
    // comes from the write itself and not from opening the file.
    int in = open(at("in").c_str(), O_RDONLY), out = open("/dev/full", O_WRONLY);
    if (out < 0) GTEST_SKIP() << "no /dev/full";
    int64_t count = 0;
    EXPECT_EQ(filefilter_replace(in, out, "a", "bb", &count), 693);
    // The first call has already read from in. Without going back to the start, the translation
    // could meet the end of the file and have nothing to write, and so no error to report.
    lseek(in, 0, SEEK_SET);
    EXPECT_EQ(filefilter_translate(in, out, FF_ASCII2EBCDIC, &count), 693);
    close(in);
    close(out);
}

// Runs the whole command rather than its kernels, so the macro store and the global syntax context
// must be ready first. The break flag is cleared because interp is shared by the tests of the
// process.
class FileFilterCommand : public temp_tree {
protected:
    void SetUp() override
    {
        temp_tree::SetUp();
        ASSERT_EQ(mac_capacity_ensure(), 0);
        ASSERT_EQ(syntax_ctx_ensure(&syntax_global), 0);
        syntax_ctx_reset(&syntax_global);
        interp.break_flag = 0;
    }
    int files_in_root()
    {
        int n = 0;
        if (DIR *d = opendir(root.c_str())) {
            // Skips "." and ".." but counts a hidden name such as ".tmp", so a temporary file left
            // behind would raise the number even if its name began with a dot.
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.')) ++n;
            closedir(d);
        }
        return n;
    }
};

// A write that fails part way (the file-size limit) keeps the old target
// whole and leaves no temporary file behind.
TEST_F(FileFilterCommand, AFailedWriteKeepsTheOldTarget)
{
    write("in.txt", std::string(20000, 'a'));
    write("out.txt", "old contents");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored the write fails with an error instead, so this has to come before the limit is
    // lowered.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the old value can be set again without privileges. The
    // 20,000 letters would grow to 40,000 bytes, well over 5,000; the input file is written before
    // the limit applies.
    small.rlim_cur = 5000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string shown;
    const int rc = run_filter(at("in.txt") + " " + at("out.txt") + ", from(a) to(bb) replace", &shown);
    // The limit and the handler belong to the whole process, so both are put back before the
    // checks, whatever the command returned.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(rc, 693);
    EXPECT_NE(shown.find("I/O error on write"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("was replaced"), std::string::npos) << shown;
    EXPECT_EQ(slurp(at("out.txt")), "old contents");
    // Only in.txt and out.txt may remain.
    EXPECT_EQ(files_in_root(), 2);
}

// The same file under another name is refused before anything is written.
TEST_F(FileFilterCommand, TheSameFileUnderTwoNames)
{
    write("a.txt", "abc");
    ASSERT_EQ(symlink(at("a.txt").c_str(), at("link.txt").c_str()), 0);
    // Neither name equals the first as text: one has an extra "/./" and the other is a symbolic
    // link. A plain comparison of the two strings would let both through.
    for (const std::string &other : {root + "/./a.txt", at("link.txt")}) {
        std::string shown;
        EXPECT_EQ(run_filter(at("a.txt") + " " + other + ", from(a) to(b) replace", &shown), 602) << other;
        EXPECT_NE(shown.find("must be different."), std::string::npos) << shown;
        EXPECT_EQ(slurp(at("a.txt")), "abc");
    }
}

}  // namespace
