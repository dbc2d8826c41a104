// The byte reader of text input and the conversion of cell texts into
// numbers, with the value-label fallback and automatic labelling.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/label_bytes.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "tests/unit/data/dsa_test_util.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// A temporary file holding bytes, opened for reading.
struct temp_input {
    std::string path;
    int fd = -1;
    explicit temp_input(const std::string &bytes)
    {
        char name[] = "/tmp/korva_reader_XXXXXX";
        int w = mkstemp(name);
        EXPECT_GE(w, 0);
        path = name;
        EXPECT_EQ(write(w, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(w);
        fd = open(path.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
    }
    ~temp_input()
    {
        std::remove(path.c_str());
    }
};

// Every value the reader gives up to and including the first -1.
template <typename F>
std::vector<int> drain(text_reader *r, F next)
{
    std::vector<int> out;
    for (;;) {
        int c = next(r);
        out.push_back(c);
        if (c < 0 || out.size() > 2 * static_cast<size_t>(TEXT_READER_BUF) + 16) break;
    }
    return out;
}

TEST(TextReader, CarriageReturnsBecomeLineFeeds)
{
    struct row { std::string in; std::vector<int> out; };
    const row rows[] = {
        {"a\r\nb", {'a', '\n', 'b', -1}},
        {"a\rb", {'a', '\n', 'b', -1}},
        {"a\r\r\nb", {'a', '\n', '\n', 'b', -1}},
        {"line\r", {'l', 'i', 'n', 'e', '\n', -1}},
        {"\n\r", {'\n', '\n', -1}},
        {"", {-1}},
    };
    for (const row &r : rows) {
        temp_input f(r.in);
        text_reader rd;
        text_reader_init(&rd, f.fd);
        EXPECT_EQ(drain(&rd, reader_next_char_crlf), r.out) << r.in;
        EXPECT_EQ(rd.fd, -1);
    }
}

TEST(TextReader, CarriageReturnAcrossARefill)
{
    // The carriage return is the last byte of the first buffer and the line
    // feed the first of the second; a lone one keeps the next buffer's byte.
    for (char after : {'\n', 'x'}) {
        std::string bytes(TEXT_READER_BUF - 1, 'a');
        bytes += '\r';
        bytes += after;
        temp_input f(bytes);
        text_reader rd;
        text_reader_init(&rd, f.fd);
        std::vector<int> got = drain(&rd, reader_next_char_crlf);
        std::vector<int> want(TEXT_READER_BUF - 1, 'a');
        want.push_back('\n');
        if (after != '\n') want.push_back(after);
        want.push_back(-1);
        EXPECT_EQ(got, want) << int(after);
    }
}

TEST(TextReader, ByteValuesAndExactBufferSizes)
{
    // 255 is a byte, not the end.
    {
        temp_input f(std::string("\xff\x00\x80", 3));
        text_reader rd;
        text_reader_init(&rd, f.fd);
        EXPECT_EQ(drain(&rd, reader_getc), (std::vector<int>{255, 0, 128, -1}));
        EXPECT_EQ(reader_getc(&rd), -1);
    }
    // Exactly one buffer: the end is known only after a refill that
    // gives nothing; the descriptor stays open until then.
    {
        temp_input f(std::string(TEXT_READER_BUF, 'z'));
        text_reader rd;
        text_reader_init(&rd, f.fd);
        EXPECT_EQ(reader_next_byte(&rd), 'z');
        EXPECT_EQ(rd.left, TEXT_READER_BUF - 1);
        EXPECT_EQ(rd.at_end, 0);
        EXPECT_GE(rd.fd, 0);
        for (int i = 1; i < TEXT_READER_BUF; ++i) ASSERT_EQ(reader_getc(&rd), 'z');
        EXPECT_EQ(reader_getc(&rd), -1);
        EXPECT_EQ(rd.at_end, 1);
        EXPECT_EQ(rd.fd, -1);
        EXPECT_EQ(reader_getc(&rd), -1);
    }
    // keep_open leaves the descriptor to the caller.
    {
        temp_input f("ab");
        text_reader rd;
        text_reader_init(&rd, f.fd);
        rd.keep_open = 1;
        EXPECT_EQ(drain(&rd, reader_getc), (std::vector<int>{'a', 'b', -1}));
        EXPECT_EQ(rd.fd, f.fd);
        EXPECT_EQ(close(f.fd), 0);
    }
}

class ReadNumber : public StoreTest {
protected:
    int32_t vars[2] = {0, 0};
    input_read_ctx ctx{vars, 2};
    vlab_set *sets[2] = {nullptr, nullptr};

    void SetUp() override
    {
        StoreTest::SetUp();
        nobj_free_kind(VLAB_KIND);
        vars[0] = add(ST_FLOAT, "x");
        vars[1] = add(ST_FLOAT, "colour");
        interp.break_flag = 0;
    }
    void TearDown() override
    {
        nobj_free_kind(VLAB_KIND);
        StoreTest::TearDown();
    }
    void attach(int position, const char *set_name)
    {
        std::snprintf(dsa_slot(s->lbl, static_cast<uint32_t>(vars[position] - 1)), DSA_LBL_SLOT, "%s", set_name);
        sets[position] = vlab_find(set_name);
    }
    // Converts a copy of text; the code, the value in *out.
    int read(const char *text, double *out, int position, bool automatic, int64_t obs = 0)
    {
        std::vector<char> buf(text, text + std::strlen(text) + 1);
        *out = -999;
        return input_read_number(&ctx, buf.data(), out, sets, position, automatic, obs);
    }
};

bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(ReadNumber, NumbersAndMissingValues)
{
    double v;
    EXPECT_EQ(read("  12  ", &v, 0, false), 0);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(read(".b", &v, 0, false), 0);
    EXPECT_TRUE(same(v, missing_double(2)));
    EXPECT_EQ(read("-1.5e2", &v, 0, false), 0);
    EXPECT_EQ(v, -150);
    // Trailing blanks are removed in place.
    char text[] = "7   ";
    EXPECT_EQ(input_read_number(&ctx, text, &v, sets, 0, false, 0), 0);
    EXPECT_STREQ(text, "7");
}

TEST_F(ReadNumber, LabelsAndTheNoteForUnreadableText)
{
    vlab_set *set = vlab_new_empty("colours");
    set = vlab_put(set, 0, 1, "green");
    ASSERT_NE(set, nullptr);
    attach(1, "colours");
    double v;
    EXPECT_EQ(read("green", &v, 1, false), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(read("\"green  ", &v, 1, false), 0);   // one leading quote is dropped
    EXPECT_EQ(v, 1);
    {
        err_capture cap;
        EXPECT_EQ(read("abc", &v, 0, false, 4), -1);
        EXPECT_EQ(cap.text(), "'abc' cannot be read as a number for x[4]\n");
    }
    {
        err_capture cap;
        EXPECT_EQ(read("red", &v, 1, false), -1);
        EXPECT_EQ(cap.text(), "'red' cannot be read as a number\n");
    }
    {
        // Braces of the data show as typed instead of acting as directives.
        err_capture cap;
        EXPECT_EQ(read("{hline 3}x}", &v, 0, false, 1), -1);
        EXPECT_EQ(cap.text(), "'{hline 3}x}' cannot be read as a number for x[1]\n");
    }
}

TEST_F(ReadNumber, AutomaticLabellingExtendsTheSet)
{
    vlab_set *set = vlab_new_empty("colours");
    ASSERT_NE(vlab_put(set, 0, 1, "green"), nullptr);
    attach(1, "colours");
    double v;
    EXPECT_EQ(read("red", &v, 1, true), 0);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(read("blue", &v, 1, true), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(read("red", &v, 1, true), 0);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(sets[1], vlab_find("colours"));
    EXPECT_EQ(sets[1]->n, 3);

    // A set named but not defined yet is made; the positions see it.
    attach(0, "xl");
    EXPECT_EQ(sets[0], nullptr);
    EXPECT_EQ(read("first", &v, 0, true), 0);
    EXPECT_EQ(v, 1);
    ASSERT_NE(sets[0], nullptr);
    EXPECT_EQ(sets[0], vlab_find("xl"));

    // Without a value-label name nothing can be added.
    attach(0, "");
    err_capture cap;
    EXPECT_EQ(read("other", &v, 0, true, 2), -1);
    EXPECT_EQ(cap.text(), "'other' cannot be read as a number for x[2]\n");
    EXPECT_EQ(vlab_find(""), nullptr);
}

}  // namespace
