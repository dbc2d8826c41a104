// The do-file command reader: comments, continuation, the ";" delimiter,
// tabs, quotes, echo with "> " continuation lines, the end of the source
// and over-long input; the prompt.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/programs/store/dofile_reader.h"

namespace {

using lines = std::vector<std::string>;

// A do-file held in memory. pos is the next byte to hand out, and a test sets fail_at to make the
// read of that byte fail.
struct string_source {
    std::string text;
    size_t pos = 0;
    int fail_at = -1;  // position that reports a read failure
};

// The reader's callback: returns the next byte and sets status to 0, or returns -1 with status -1
// at the end and -2 on a failure.
int read_string(void *self, int *status)
{
    auto *s = static_cast<string_source *>(self);
    // Tested before the end of the text, and pos is not advanced, so a repeated read fails again.
    if (s->fail_at >= 0 && (int)s->pos == s->fail_at) {
        *status = -2;
        return -1;
    }
    if (s->pos >= s->text.size()) {
        *status = -1;
        return -1;
    }
    *status = 0;
    // The cast makes bytes from 0x80 on negative, and 0xFF comes out as -1. Only status tells such
    // a byte from the end.
    return (signed char)s->text[s->pos++];
}

// Runs each test with echo visible and captured, and puts the interpreter's two levels back
// afterwards.
struct ReaderTest : ::testing::Test {
    kmcl_capture cap;
    uint8_t saved_output = 0, saved_quiet = 0;
    void SetUp() override
    {
        saved_output = interp.output_level;
        saved_quiet = interp.quiet_level;
        interp.output_level = 2;
        interp.quiet_level = 0;
        kmcl_capture_begin(&cap);
    }
    void TearDown() override
    {
        // Many tests end the capture themselves to look at its lines; an open stream shows that
        // this is still to be done.
        if (cap.stream)
            kmcl_capture_end(&cap);
        interp.output_level = saved_output;
        interp.quiet_level = saved_quiet;
    }
    // All commands of a text, the last (empty) one at the end of the source
    // left out.
    std::vector<std::string> read_all(const std::string &text, int delimit, size_t size = 4096)
    {
        string_source src{text};
        dofile_source ds;
        ds.read = read_string;
        ds.self = &src;
        std::vector<std::string> out;
        std::vector<char> buf(size);
        // The bound keeps a reader that does not report the end from looping for ever; the texts
        // used here have far fewer than 100 commands.
        for (int guard = 0; guard < 100; ++guard) {
            int end = 0;
            int n = dofile_gui_read(buf.data(), &ds, (int64_t)size, delimit, &end);
            if (end)
                break;
            // The returned length must agree with the terminated text in the buffer.
            EXPECT_EQ((size_t)n, std::strlen(buf.data()));
            out.push_back(buf.data());
        }
        return out;
    }
};

// delimit is 0 when a line end closes a command and 1 when ";" does.
struct reader_case {
    const char *name;
    const char *text;
    int delimit;
    std::vector<std::string> commands;
};

TEST_F(ReaderTest, CommandsOfTexts)
{
    const reader_case cases[] = {
        {"plain lines", "display 1\ndisplay 2\n", 0, {"display 1", "display 2"}},
        {"line comment keeps the blank", "x = 1 // note\ny\n", 0, {"x = 1 ", "y"}},
        {"triple slash continues", "x = 1 /// note\n+ 2\n", 0, {"x = 1 + 2"}},
        {"no blank before slashes", "a//b\n", 0, {"a//b"}},
        {"comment at the start", "// all comment\nb\n", 0, {"", "b"}},
        {"block comment then word", "/* c */ b\n", 0, {" b"}},
        {"block comment over lines", "a /* one\ntwo\nthree */ b\n", 0, {"a  b"}},
        {"nested block comments", "a /* x /* y */ z */ b\n", 0, {"a  b"}},
        {"slash star slash stays open", "a /*/ still */ b\n", 0, {"a  b"}},
        {"comment markers inside quotes", "di \"// /* x\"\n", 0, {"di \"// /* x\""}},
        {"compound quotes protect markers", "di `\"a \" // b\"'\n", 0, {"di `\"a \" // b\"'"}},
        {"tab to column 8", "abc\tx\n", 0, {"abc     x"}},
        {"tab at column 0", "\tx\n", 0, {"        x"}},
        {"last line without a line end", "a\nb", 0, {"a", "b"}},
        {"a carriage return ends a line", "a\rb\n", 0, {"a", "b"}},
        {"control bytes dropped", "a\x01" "b\n", 0, {"ab"}},
        {"empty lines", "\n\na\n", 0, {"", "", "a"}},
        {"semicolon mode joins lines", "a\nb;\nc;\n", 1, {"a b", "c"}},
        {"semicolon mode two on a line", "a; b;\n", 1, {"a", " b"}},
        {"semicolon inside quotes", "di \"a;b\";\n", 1, {"di \"a;b\""}},
        {"compound quotes do not protect semicolons", "di `\"a;\n", 1, {"di `\"a"}},
        {"directive ends at its line end", "#delimit cr\na;\n", 1, {"#delimit cr", "a"}},
        {"line comment in semicolon mode", "a // x\nb;\n", 1, {"a  b"}},
        {"triple slash in semicolon mode", "a /// x\nb;\n", 1, {"a  b"}},
        {"blank lines dropped in semicolon mode", "\n\na;\n", 1, {"a"}},
    };
    for (const reader_case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_all(c.text, c.delimit), c.commands);
    }
}

TEST_F(ReaderTest, EchoShowsSourceWithContinuationPrefix)
{
    read_all("a /* one\ntwo */ b\nc\n", 0);
    lines shown = kmcl_capture_end(&cap);
    // The echo is the source as typed, comments included. The prefix marks a line that continues
    // the command begun above it.
    EXPECT_EQ(shown, (lines{"a /* one", "> two */ b", "c"}));
}

TEST_F(ReaderTest, EchoInSemicolonMode)
{
    read_all("display 1;\ndisplay\n2;\n", 1);
    lines shown = kmcl_capture_end(&cap);
    EXPECT_EQ(shown, (lines{"display 1;", "display", "> 2;"}));
}

TEST_F(ReaderTest, EchoIsGatedByTheQuietLevel)
{
    interp.quiet_level = 5;
    // Only the echo is suppressed; the command itself is still read and returned.
    EXPECT_EQ(read_all("a\n", 0), (std::vector<std::string>{"a"}));
    interp.quiet_level = 0;
    lines shown = kmcl_capture_end(&cap);
    EXPECT_TRUE(shown.empty() || (shown.size() == 1 && shown[0].empty()));
}

TEST_F(ReaderTest, ReadFailureEndsWithMessage)
{
    string_source src{"ab\ncd\n"};
    // Byte 4 is the d, so "ab" is read normally and the second command breaks off after its c.
    // That part is not returned: the length is 0 and end is set.
    src.fail_at = 4;
    dofile_source ds;
    ds.read = read_string;
    ds.self = &src;
    char buf[64];
    int end = 0;
    EXPECT_EQ(dofile_gui_read(buf, &ds, sizeof buf, 0, &end), 2);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(dofile_gui_read(buf, &ds, sizeof buf, 0, &end), 0);
    EXPECT_EQ(end, 1);
    lines shown = kmcl_capture_end(&cap);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "unexpected end of do-file");
}

// A command longer than the buffer is read to its end and left as an empty
// line with fault 1000 (the caller refuses it): what fitted is echoed, the
// rest neither echoed nor taken for the next command, and the file goes
// on after it. A dynamic document's reader stops at once with its message.
TEST_F(ReaderTest, InputTooLong)
{
    string_source src{"abcdefghij klm\nnext\n"};
    dofile_source ds;
    ds.read = read_string;
    ds.self = &src;
    // Room for five characters and the terminator, which is why the echo stops at "abcde".
    char buf[6];
    int end = 0;
    EXPECT_EQ(dofile_gui_read(buf, &ds, sizeof buf, 0, &end), 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(ds.fault, 1000);
    EXPECT_STREQ(buf, "");
    // The test clears the fault before the next read, as the caller of the reader would, so that
    // the zero checked after it belongs to "next".
    ds.fault = 0;
    EXPECT_EQ(dofile_gui_read(buf, &ds, sizeof buf, 0, &end), 4);
    EXPECT_STREQ(buf, "next");
    EXPECT_EQ(ds.fault, 0);
    lines shown = kmcl_capture_end(&cap);
    EXPECT_EQ(shown, (lines{"abcde", "next"}));

    // Joined lines and the ; delimiter: the command runs to its end.
    struct row { const char *text; int delimit; };
    // Neither first command fits in 6 bytes once its lines are joined. The reader must pass over
    // all of its lines and stop at the line end or ";" that closes it, so that the next read finds
    // "next".
    const row rows[] = {{"ab ///\ncdefgh ///\nij\nnext\n", 0}, {"abcdefg\nhij;next;", 1}};
    for (const row &r : rows) {
        string_source js{r.text};
        dofile_source jd;
        jd.read = read_string;
        jd.self = &js;
        // The fixture's capture has already been ended, so the echo is switched off for these
        // sources.
        jd.echo = 0;
        EXPECT_EQ(dofile_gui_read(buf, &jd, sizeof buf, r.delimit, &end), 0) << r.text;
        EXPECT_EQ(jd.fault, 1000) << r.text;
        EXPECT_EQ(end, 0) << r.text;
        jd.fault = 0;
        EXPECT_EQ(dofile_gui_read(buf, &jd, sizeof buf, r.delimit, &end), 4) << r.text;
        EXPECT_STREQ(buf, "next") << r.text;
    }

    // At the end of the file.
    string_source last{"abcdefghij"};
    dofile_source ld;
    ld.read = read_string;
    ld.self = &last;
    ld.echo = 0;
    EXPECT_EQ(dofile_gui_read(buf, &ld, sizeof buf, 0, &end), 0);
    EXPECT_EQ(ld.fault, 1000);

    string_source dd{"abcdefghij\n"};
    dofile_source dds;
    dds.read = read_string;
    dds.self = &dd;
    // For a dynamic document the overflow is final: end is set in the same call, where an ordinary
    // do-file goes on with its next command.
    dds.dyndoc = 1;
    kmcl_capture c2;
    kmcl_capture_begin(&c2);
    EXPECT_EQ(dofile_gui_read(buf, &dds, sizeof buf, 0, &end), 0);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(dds.fault, 1000);
    EXPECT_EQ(kmcl_capture_end(&c2), (lines{"abcde", "input too long"}));
}

// An echo held back is not shown while reading; shown later it is what the
// reader would have shown. Before a message of the reader it is shown
// first, so that the message still follows its lines.
TEST_F(ReaderTest, EchoHeldBackAndShownLater)
{
    string_source src{"a ///\n  b\n"};
    dofile_source ds;
    ds.read = read_string;
    ds.self = &src;
    std::string held;
    ds.echo_to = &held;
    char buf[64];
    int end = 0;
    EXPECT_EQ(dofile_gui_read(buf, &ds, sizeof buf, 0, &end), 5);
    // The blank before the slashes and the two that indent the next line are all kept, which makes
    // 5 characters.
    EXPECT_STREQ(buf, "a   b");
    EXPECT_EQ(held, "a ///\n>   b\n");
    EXPECT_TRUE(kmcl_capture_end(&cap).empty());
    kmcl_capture later;
    kmcl_capture_begin(&later);
    dofile_echo_show(held);
    EXPECT_EQ(kmcl_capture_end(&later), (lines{"a ///", ">   b"}));

    struct fault_case { const char *text; int fail_at; size_t size; uint8_t dyndoc; lines shown; };
    // In the second case byte 8 is the d, so only the finished line "ab ///" is shown before the
    // message and the c read after it is not.
    const fault_case cases[] = {
        {"abcdefghij\n", -1, 6, 1, {"abcde", "input too long"}},
        {"ab ///\ncd\n", 8, 64, 0, {"ab ///", "unexpected end of do-file"}},
    };
    for (const fault_case &c : cases) {
        string_source fs{c.text};
        fs.fail_at = c.fail_at;
        dofile_source fd;
        fd.read = read_string;
        fd.self = &fs;
        fd.dyndoc = c.dyndoc;
        std::string fheld;
        fd.echo_to = &fheld;
        std::vector<char> fbuf(c.size);
        kmcl_capture shown;
        kmcl_capture_begin(&shown);
        EXPECT_EQ(dofile_gui_read(fbuf.data(), &fd, (int64_t)c.size, 0, &end), 0) << c.text;
        EXPECT_EQ(end, 1) << c.text;
        EXPECT_EQ(kmcl_capture_end(&shown), c.shown) << c.text;
        // The reader empties the held text once it has shown it, so a caller that shows it later
        // does not print the lines twice.
        EXPECT_TRUE(fheld.empty()) << c.text;
    }
}

TEST_F(ReaderTest, ProgressOfTheOutermostFileInUnattendedRuns)
{
    // A line of 10 bytes, then one of 990.
    std::string text(9, 'x');
    text += '\n';
    text += std::string(989, 'x');
    text += '\n';
    string_source src{text};
    dofile_source ds;
    ds.read = read_string;
    ds.self = &src;
    uint8_t saved = ksettings.batch_noninteractive;
    ksettings.batch_noninteractive = 1;
    // Registers the address of src as the file to measure. The reader compares it with the self
    // pointer of the source it reads, so other sources leave the title alone.
    dofile_progress_begin(&src, 1000);
    std::vector<char> buf(2048);
    int end = 0;
    // The first line is 1% of the file, both lines all of it.
    dofile_gui_read(buf.data(), &ds, 2048, 0, &end);
    EXPECT_EQ(dofile_progress.title, "1% complete");
    dofile_gui_read(buf.data(), &ds, 2048, 0, &end);
    EXPECT_EQ(dofile_progress.title, "100% complete");
    // Another source does not count.
    string_source other{"a\n"};
    ds.self = &other;
    // Cleared first, or the title left from src would hide whether the other source changed it.
    dofile_progress.title.clear();
    dofile_gui_read(buf.data(), &ds, 2048, 0, &end);
    EXPECT_EQ(dofile_progress.title, "");
    ksettings.batch_noninteractive = saved;
    // src is a local variable, so its address must not stay registered after the test.
    dofile_progress_begin(nullptr, 0);
}

TEST_F(ReaderTest, PromptInCommandStyle)
{
    echo_command_line(0);
    interp.output_level = 2;
    EXPECT_EQ(interp.output_level, 2);
    lines shown = kmcl_capture_end(&cap);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], ". ");
}

TEST_F(ReaderTest, PromptLeftOutWhenCommandsAreQuiet)
{
    interp.quiet_level = 5;
    echo_command_line(1);
    // Set back before the capture ends, so that the quiet level applies to the prompt alone.
    interp.quiet_level = 0;
    lines shown = kmcl_capture_end(&cap);
    EXPECT_TRUE(shown.empty());
}

}  // namespace
