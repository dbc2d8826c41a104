// Help lookup: the file-name form of topics, the alias-file reader, and the
// pager's stepping back ("b") and stopping ("q") over the lines it keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include <unistd.h>

#include "kernel/interp/help/help_lookup.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/help_pager.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_stream.h"

namespace {

TEST(HelpTopic, NormalisedToTheFileName)
{
    struct {
        const char *topic;
        size_t size;
        const char *name;
    } cases[] = {
        {"Foo bar", 100, "foo_bar"},
        {"Foo:Bar", 100, "foo_bar"},
        {"  Foo  :: Bar  ", 100, "foo_bar"},     // one "_" for a run of blanks and colons
        {"mean()", 100, "f_mean"},
        {"kavu foo()", 100, "kf_foo"},
        {"Kavu: sqrt()", 100, "kf_sqrt"},
        {"kavu_x", 100, "kavu_x"},               // not a function: kept
        {"a-b.c+d9_e", 100, "abcd9_e"},          // other characters dropped
        {"r(111)", 100, "r111"},
        {"caf\xc3\xa9", 100, "caf"},             // bytes outside ASCII dropped
        {"abcdefgh", 5, "abcd"},                 // at most size - 1 bytes
        {"   ", 100, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(help_topic_normalize(c.topic, c.size), c.name) << c.topic;
}

class AliasFile : public ::testing::Test {
protected:
    // One name per process: test runs of several build trees share the
    // temporary folder.
    std::string path = ::testing::TempDir() + "help_alias_test." + std::to_string(getpid()) + ".maint";
    void write(const std::string &bytes)
    {
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(AliasFile, FirstLineWithTheTopicAndOneSeparator)
{
    write("mea\tnot this\r\nmean   Mean Value  \r\nmean\tsecond match\nmedian\tf_median\rmode\t\n\x1aoutside\ttext\n");
    struct {
        const char *topic;
        int normalize;
        int found;
        const char *target;
    } cases[] = {
        {"mean", 1, 1, "mean_value"},            // normalised target
        {"mean", 0, 1, "Mean Value"},            // trimmed target (after the one separator)
        {"median", 0, 1, "f_median"},            // a lone CR ends a line
        {"mode", 0, 1, ""},                      // an empty target
        {"mea", 0, 1, "not this"},
        {"me", 0, 0, ""},                        // the topic must be followed by a separator
        {"outside", 0, 0, ""},                   // a byte 26 ends the file
    };
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(help_alias_read(path.c_str(), c.topic, &out, c.normalize), c.found) << c.topic;
        if (c.found) EXPECT_EQ(out, c.target) << c.topic;
    }
    std::string out;
    EXPECT_EQ(help_alias_read((path + ".missing").c_str(), "mean", &out, 0), 0);
}

TEST_F(AliasFile, LinesAreCutAt254Bytes)
{
    write(std::string(250, 'a') + " target-beyond\n" + "short\t" + std::string(300, 'z') + "\n");
    std::string out;
    EXPECT_EQ(help_alias_read(path.c_str(), std::string(250, 'a').c_str(), &out, 0), 1);
    EXPECT_EQ(out, "tar");                                  // the line ends at byte 254
    EXPECT_EQ(help_alias_read(path.c_str(), "short", &out, 0), 1);
    EXPECT_EQ(out, std::string(254 - 6, 'z'));
}

// A Results stand-in that records the text of every line shown and
// answers each "more" pause with the next key of a script.
struct scripted_out {
    std::vector<std::string> shown;
    std::deque<int> keys;
    int pauses = 0;
};

int32_t scripted_device(void *data, const void *line, int32_t event)
{
    scripted_out *o = static_cast<scripted_out *>(data);
    if (event == KMCL_EV_LINE && line) {
        const uint8_t *rec = static_cast<const uint8_t *>(line);
        o->shown.emplace_back(kmcl_line_text(rec), static_cast<size_t>(kmcl_line_text_length(rec)));
    }
    if (event == KMCL_EV_MORE) {
        ++o->pauses;
        if (o->keys.empty()) return ' ';
        const int k = o->keys.front();
        o->keys.pop_front();
        return k;
    }
    return 0;
}

class HelpPager : public ::testing::Test {
protected:
    scripted_out o;
    kmcl_stream *out = nullptr;
    void SetUp() override
    {
        interp.break_flag = 0;
        out = kmcl_stream_new(0);
        ASSERT_NE(out, nullptr);
        out->line_callback = out->event_callback = scripted_device;
        out->device_data = &o;
        out->page_length = 3;
        out->more_enabled = 1;
    }
    void TearDown() override
    {
        kmcl_stream_free(out);
        interp.break_flag = 0;
    }
    // Pages lines 1..n through the pager, then the end of the text.
    void page(int n)
    {
        help_pager p;
        kmcl_stream *s = help_pager_open(&p, out, 79);
        ASSERT_NE(s, nullptr);
        for (int i = 1; i <= n && !interp.break_flag; ++i) {
            const std::string t = "L" + std::to_string(i) + "\n";
            kmcl_write(s, t.data(), static_cast<int32_t>(t.size()));
        }
        kmcl_text_complete(s);
        help_pager_close(&p, s);
    }
};

TEST_F(HelpPager, BackShowsThePreviousPagesAgain)
{
    // "b" at the first pause (after L3): two empty lines, then the lines
    // from max(1, 3 - 2 x 3) = 1 up to 3, then on.
    o.keys = {'b'};
    page(7);
    const std::vector<std::string> want = {"L1", "L2", "L3", "", "", "L1", "L2", "L3", "L4", "L5", "L6", "L7"};
    EXPECT_EQ(o.shown, want);
    EXPECT_EQ(interp.break_flag, 0);
}

TEST_F(HelpPager, BackAtTheEndStepsBackFromTheLastLine)
{
    // No pause is due before the end (2 lines); at the end "b" shows lines
    // max(1, 2 - 6) = 1 to 2 again after the two empty lines (a full page,
    // so it pauses there), and the end waits once more.
    o.keys = {'b', ' ', ' '};
    page(2);
    const std::vector<std::string> want = {"L1", "L2", "", "", "L1", "L2"};
    EXPECT_EQ(o.shown, want);
    EXPECT_EQ(o.pauses, 3);
    EXPECT_TRUE(o.keys.empty());
}

TEST_F(HelpPager, QuitStopsTheTextWithBreak)
{
    o.keys = {'q'};
    page(9);
    const std::vector<std::string> want = {"L1", "L2", "L3"};
    EXPECT_EQ(o.shown, want);
    EXPECT_EQ(interp.break_flag, 1);
}

}  // namespace
