// The buffered text-file reader: line-end mapping, buffer boundaries, bytes
// above 127, and a file that cannot be opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/textfile_reader.h"
#include "tests/unit/programs/fs_fixture.h"

namespace {

// The character alone cannot tell the end from a byte 255, since both are -1, so the status is
// compared along with it.
struct item {
    int c;
    int status;
    bool operator==(const item &o) const { return c == o.c && status == o.status; }
};

using TextfileReader = temp_tree;

// Everything the reader delivers up to and including the first end report.
std::vector<item> read_all(textfile_reader *r)
{
    std::vector<item> out;
    for (int guard = 0; guard < 100000; ++guard) {
        // A status the reader must overwrite; if it does not, 99 shows up in the compared list.
        int st = 99;
        int c = textfile_getc(r, &st);
        // Stored before the status is tested, so the end report itself becomes the last item.
        out.push_back({c, st});
        if (st != TEXTFILE_OK)
            break;
    }
    return out;
}

std::vector<item> chars(const std::string &s)
{
    std::vector<item> out;
    // The cast fixes the sign, since plain char is unsigned on some platforms; byte 255 becomes -1
    // on all of them.
    for (char ch : s)
        out.push_back({(int)(signed char)ch, TEXTFILE_OK});
    out.push_back({-1, TEXTFILE_END});
    return out;
}

TEST_F(TextfileReader, LineEndsAllComeOutAsLf)
{
    // A CR directly followed by LF gives one line end, and any other CR gives one of its own. In
    // "a\r\r\nb" the first CR stands alone and the second joins the LF, so two LFs come out. A CR
    // as the last byte must not wait for a partner.
    struct {
        const char *name;
        std::string bytes;
        std::string expect;
    } cases[] = {
        {"lf", "a\nb\n", "a\nb\n"},
        {"crlf", "a\r\nb\r\n", "a\nb\n"},
        {"lone cr", "a\rb\r", "a\nb\n"},
        {"cr then end", "ab\r", "ab\n"},
        {"cr cr lf", "a\r\r\nb", "a\n\nb"},
        {"mixed", "x\r\ny\rz\n", "x\ny\nz\n"},
        {"empty file", "", ""},
        {"no final line end", "last", "last"},
    };
    for (const auto &c : cases) {
        write("f.do", c.bytes);
        int rc = -1;
        textfile_reader *r = textfile_open(at("f.do").c_str(), &rc);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(read_all(r), chars(c.expect)) << c.name;
        textfile_close(r);
    }
}

TEST_F(TextfileReader, BufferBoundaries)
{
    // Exactly one and two buffers, and a CR LF split across the boundary.
    for (size_t n : {size_t(512), size_t(1024), size_t(511), size_t(513)}) {
        std::string s(n, 'x');
        write("f.do", s);
        int rc = 0;
        textfile_reader *r = textfile_open(at("f.do").c_str(), &rc);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(read_all(r), chars(s)) << n;
        textfile_close(r);
    }
    // The CR is byte 512, the last of the first buffer, and the LF is the first of the second. The
    // reader has to remember the CR across the refill, or an extra LF would come out.
    std::string split = std::string(511, 'a') + "\r\n" + "b";
    write("f.do", split);
    int rc = 0;
    textfile_reader *r = textfile_open(at("f.do").c_str(), &rc);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(read_all(r), chars(std::string(511, 'a') + "\nb"));
    textfile_close(r);
}

TEST_F(TextfileReader, HighBytesAreNegativeAndToldFromTheEndByStatus)
{
    write("f.do", std::string("\xff\x80z", 3));
    int rc = 0;
    textfile_reader *r = textfile_open(at("f.do").c_str(), &rc);
    ASSERT_NE(r, nullptr);
    // The first and last items share the character -1 and differ only in status.
    std::vector<item> expect = {{-1, TEXTFILE_OK}, {-128, TEXTFILE_OK}, {'z', TEXTFILE_OK}, {-1, TEXTFILE_END}};
    EXPECT_EQ(read_all(r), expect);
    // The end is reported again on later calls.
    int st = 0;
    EXPECT_EQ(textfile_getc(r, &st), -1);
    EXPECT_EQ(st, TEXTFILE_END);
    textfile_close(r);
}

TEST_F(TextfileReader, MissingFileGivesNullAndTheOpenersCode)
{
    // Starts at 0 so that the opener has to set the failure code; there is no reader to close.
    int rc = 0;
    textfile_reader *r = textfile_open(at("none.do").c_str(), &rc);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(rc, 601);
}

}  // namespace
