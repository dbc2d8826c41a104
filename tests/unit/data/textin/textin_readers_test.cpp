// The parts of the text readers below the commands: the EBCDIC table, the
// one-pass number reading against the full check and strtod, the
// free-format value reader over both of its sources (around the file
// buffer's size as well), insheet's fields and type scan, and the limits of
// dictionaries and infix (skips that add up past 2^31, maxvar - 1 entries).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/files/ebcdic.h"
#include "kernel/data/textin/free_value.h"
#include "kernel/data/textin/insheet_fields.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/missing_values.h"
#include "kernel/interp/core/names.h"
#include "tests/unit/data/test_dataset.h"

namespace {

TEST(Ebcdic, TheTableOfTheDataFiles)
{
    // EBCDIC to ASCII, row by row (high digit), as documented.
    const uint8_t want[256] = {
        0x00, 0x01, 0x02, 0x03, 0x9C, 0x09, 0x86, 0x7F, 0x97, 0x8D, 0x8E, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
        0x10, 0x11, 0x12, 0x13, 0x9D, 0x85, 0x08, 0x87, 0x18, 0x19, 0x92, 0x8F, 0x1C, 0x1D, 0x1E, 0x1F,
        0x80, 0x81, 0x82, 0x83, 0x84, 0x0A, 0x17, 0x1B, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x05, 0x06, 0x07,
        0x90, 0x91, 0x16, 0x93, 0x94, 0x95, 0x96, 0x04, 0x98, 0x99, 0x9A, 0x9B, 0x14, 0x15, 0x9E, 0x1A,
        0x20, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0x5B, 0x2E, 0x3C, 0x28, 0x2B, 0x21,
        0x26, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0x5D, 0x24, 0x2A, 0x29, 0x3B, 0x5E,
        0x2D, 0x2F, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0x7C, 0x2C, 0x25, 0x5F, 0x3E, 0x3F,
        0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22,
        0xC3, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9,
        0xCA, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0,
        0xD1, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7,
        0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
        0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED,
        0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3,
        0x5C, 0x9F, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,
        0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
    };
    const ebcdic_table &t = ebcdic_to_ascii();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t[static_cast<size_t>(i)], want[i]) << i;
}

// The full check and strtod, as numbers were read before the one-pass path
// (a number past the largest double is ".").
bool reference_number(const char *text, double *out)
{
    const char *dletter = nullptr;
    const int kind = num_text_check(text, &dletter);
    if (kind == 1) {
        num_from_text(out, text);
        return false;
    }
    if (kind != 0) return true;
    std::string copy(text);
    if (dletter) copy[static_cast<size_t>(dletter - text)] = 'e';
    *out = double_from_decimal(std::strtod(copy.c_str(), nullptr));
    return false;
}

TEST(NumberText, OnePassReadingGivesWhatStrtodGives)
{
    std::vector<std::string> cases = {"0",     "-0",    "+0",     "1.",    ".5",      "-.5",   "1e5",    "1E+05",
                                      "1e",    "e5",    ".",      "-",     "+",       "1.5.2", "1d3",    " 12",
                                      "12 ",   "1e400", "-1e400", "1e-400", "4.9e-324", "123456789012345678",
                                      "1234567890123456789", "99999999999999999999", "0x10", "1.0X+3", "-0.0X-3FF",
                                      "00012", "+-1", "1e+", "2.2250738585072011e-308", "0.1", "\t7"};
    std::mt19937 g(5);
    const char alphabet[] = "0123456789.eE+-d";
    for (int i = 0; i < 20000; ++i) {
        std::string s;
        const int n = 1 + static_cast<int>(g() % 24);
        for (int k = 0; k < n; ++k) s += alphabet[g() % (sizeof alphabet - 1)];
        cases.push_back(s);
    }
    for (const std::string &c : cases) {
        double a = 12345, b = 12345;
        const bool bad_a = num_text_to_double_opt(c.c_str(), &a, false);
        const bool bad_b = reference_number(c.c_str(), &b);
        ASSERT_EQ(bad_a, bad_b) << c;
        if (!bad_a) {
            ASSERT_EQ(std::signbit(a), std::signbit(b)) << c;
            ASSERT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << c << " " << a << " " << b;
        }
    }
}

// ---- free-format values --------------------------------------------------------------

struct read_value {
    std::string text;   // with the quoted mark
    bool nul;
};

// Every value of the bytes through a source, keeping `keep` bytes.
template <class Src>
std::vector<read_value> all_values(Src &src, free_state st, int64_t keep)
{
    std::vector<read_value> out;
    free_value v;
    for (;;) {
        const int c = free_value_start(src, st);
        if (c < 0) break;
        free_value_take(src, st, c, v, keep);
        EXPECT_FALSE(v.failed);
        out.push_back({std::string(v.text(), static_cast<size_t>(v.len) + (v.quoted ? 1 : 0)), v.nul});
    }
    return out;
}

std::vector<read_value> span_values(const std::string &bytes, free_state st = {}, int64_t keep = 1 << 20)
{
    free_span_src src{reinterpret_cast<const uint8_t *>(bytes.data()),
                      reinterpret_cast<const uint8_t *>(bytes.data()) + bytes.size()};
    return all_values(src, st, keep);
}

std::vector<read_value> file_values(const std::string &bytes, free_state st = {}, int64_t keep = 1 << 20)
{
    char name[] = "/tmp/korva_values_XXXXXX";
    close(mkstemp(name));
    EXPECT_TRUE(test_write_file(name, bytes));
    auto rd = std::make_unique<text_reader>();
    text_reader_init(rd.get(), open(name, O_RDONLY));
    free_stream_src src{rd.get()};
    auto out = all_values(src, st, keep);
    std::remove(name);
    return out;
}

std::vector<std::string> texts(const std::vector<read_value> &v)
{
    std::vector<std::string> t;
    for (const read_value &r : v) t.push_back(r.text);
    return t;
}

TEST(FreeValues, TheValueRules)
{
    struct row {
        std::string in;
        std::vector<std::string> out;
    } rows[] = {
        {"1 2\n3 4\n", {"1", "2", "3", "4"}},
        {"1,2,\n,5,6\n", {"1", "2", "", "", "5", "6"}},
        {"a,,,b", {"a", "", "", "b"}},
        {"  \t\n\n x", {"x"}},
        {"\"a b\" 'c d' \"e\n f", {"\"a b", "\"c d", "\"e", "f"}},
        {"\"ab\"cd", {"\"ab", "cd"}},
        {"'it\"s' x", {"\"it\"s", "x"}},
        {"1\r\n2\r3", {"1", "2", "3"}},
        {"x ,\ny", {"x", "", "y"}},
        {",", {""}},
        {"", {}},
        {"\"unended\n,5", {"\"unended", "5"}},
    };
    for (const row &r : rows) {
        EXPECT_EQ(texts(span_values(r.in)), r.out) << r.in;
        EXPECT_EQ(texts(file_values(r.in)), r.out) << r.in;
    }
}

TEST(FreeValues, NulBytesAndPipe)
{
    const std::string bytes("ab\0cd ef", 8);
    const auto plain = span_values(bytes);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].text, std::string("ab\0cd", 5));
    EXPECT_TRUE(plain[0].nul);
    free_state pipe;
    pipe.pipe = true;
    const auto piped = file_values(bytes, pipe);
    ASSERT_EQ(piped.size(), 2u);
    EXPECT_EQ(piped[0].text, "ab");
    EXPECT_FALSE(piped[0].nul);
}

TEST(FreeValues, AroundTheFileBuffer)
{
    // Values and CR LF pairs that straddle the reader's refills read the
    // same from the file as from memory.
    for (int shift = -3; shift <= 3; ++shift) {
        std::string bytes(static_cast<size_t>(TEXT_READER_BUF + shift), 'a');
        bytes += "\r\nb \"q r\"\r\n";
        bytes += std::string(static_cast<size_t>(TEXT_READER_BUF) - 5, 'c');
        bytes += "\r";
        bytes += "d";
        const auto a = texts(span_values(bytes)), b = texts(file_values(bytes));
        EXPECT_EQ(a, b) << shift;
        ASSERT_EQ(a.size(), 5u);
        EXPECT_EQ(a[0].size(), static_cast<size_t>(TEXT_READER_BUF + shift));
        EXPECT_EQ(a[2], "\"q r");
    }
}

TEST(FreeValues, OnlyWhatIsKeptIsHeld)
{
    // A value of 3 MB with room for 5 bytes: the rest is read and dropped,
    // and the buffer stays small.
    const std::string big(3 << 20, 'x');
    free_span_src src{reinterpret_cast<const uint8_t *>(big.data()),
                      reinterpret_cast<const uint8_t *>(big.data()) + big.size()};
    free_state st;
    free_value v;
    const int c = free_value_start(src, st);
    free_value_take(src, st, c, v, 5);
    EXPECT_EQ(v.len, 5);
    EXPECT_EQ(v.full, static_cast<int64_t>(big.size()));
    EXPECT_LE(v.cap, 4096);
    // The limit of a version or of pipe cuts as well.
    st.limit = 244;
    const std::string line(300, 'y');
    free_span_src s2{reinterpret_cast<const uint8_t *>(line.data()),
                     reinterpret_cast<const uint8_t *>(line.data()) + line.size()};
    free_value_take(s2, st, free_value_start(s2, st), v, 1 << 20);
    EXPECT_EQ(v.len, 244);
    EXPECT_EQ(v.full, 300);
}

// ---- insheet fields ---------------------------------------------------------------------

std::vector<std::string> fields_of(const std::string &bytes, int delim, int limit = INSHEET_FIELD_MAX)
{
    insheet_reader r;
    insheet_reader_init(&r, reinterpret_cast<const uint8_t *>(bytes.data()), 0, bytes.size(), 0);
    insheet_field f;
    std::vector<std::string> out;
    for (int k = 0; k < 100; ++k) {
        insheet_field_read(&r, delim, limit, &f);
        if (!f.any && f.eof) break;
        out.push_back(std::string(f.text, static_cast<size_t>(f.len)) + (f.eol ? "|" : ""));
    }
    return out;
}

TEST(InsheetFields, TheFieldRules)
{
    struct row {
        std::string in;
        std::vector<std::string> out;
    } rows[] = {
        {"a,b\nc", {"a", "b|", "c|"}},
        {"  a , b  \n", {"a", "b|"}},
        {"\" a \",b", {" a ", "b|"}},
        {"\"q\"\"x\",1", {"q\"x", "1|"}},
        {"ab\"cd\"ef,1", {"cdef", "1|"}},
        {"\"a,b\",\"c\nd\"\n", {"a,b", "c d|"}},
        {"x\r\ny\rz", {"x|", "y|", "z|"}},
        {"\n   \n\nx", {"x|"}},
        {"a\tb\tc", {"a\tb\tc|"}},
        {",,\n", {"", "", "|"}},
    };
    for (const row &r : rows) EXPECT_EQ(fields_of(r.in, ','), r.out) << r.in;
    EXPECT_EQ(fields_of("a\tb\tc", '\t'), (std::vector<std::string>{"a", "b", "c|"}));
    EXPECT_EQ(fields_of("abcdef,g", ',', 3), (std::vector<std::string>{"abc", "g|"}));
}

TEST(InsheetFields, TheTypeOfAColumn)
{
    struct row {
        std::vector<const char *> values;
        bool dbl;
        uint16_t want;
    } rows[] = {
        {{"1", "2.5", "3"}, false, ST_FLOAT},   {{"1", "2.5", "3"}, true, ST_DOUBLE},
        {{"1", "200"}, false, ST_INT},          {{"1", "40000"}, false, ST_LONG},
        {{"1", "x"}, false, 1},                 {{"-127", "100"}, false, ST_BYTE},
        {{"101"}, false, ST_INT},               {{"3000000000"}, false, ST_DOUBLE},
        {{"2.5", "3000000000"}, false, ST_DOUBLE}, {{"1e3", "."}, false, ST_INT},
        {{".a", ""}, false, ST_BYTE},           {{"1.0X+3"}, false, ST_BYTE},
        {{"1.50", "abc"}, false, 4},            {{"1.0"}, false, ST_BYTE},
        {{"0.5", "2147483620"}, false, ST_FLOAT}, {{"1.5", "2147483621"}, false, ST_DOUBLE},
        {{"-0", "+100", "00012"}, false, ST_BYTE}, {{"1.", "-.0", "1.00"}, false, ST_BYTE},
        {{".5"}, false, ST_FLOAT},              {{"-1.5", "-32767"}, true, ST_DOUBLE},
        {{"-128"}, false, ST_INT},              {{"-2147483647"}, false, ST_LONG},
        {{"-2147483648"}, false, ST_DOUBLE},    {{"123456789012345678"}, false, ST_DOUBLE},
        {{"1234567890123456789", "1"}, false, ST_DOUBLE}, {{"1.5x"}, false, 4},
        {{"1.5e1"}, false, ST_BYTE},            {{"2.5", "1e300"}, false, ST_DOUBLE},
        {{"-127", "-32767"}, false, ST_INT},    {{"32740"}, false, ST_INT},
        {{"32741"}, false, ST_LONG},            {{"-32768"}, false, ST_LONG},
        {{"2147483620", "-2147483647"}, false, ST_LONG}, {{"-0.0", "-0"}, true, ST_BYTE},
    };
    for (const row &r : rows) {
        insheet_types t;
        for (const char *v : r.values) {
            insheet_field f;
            std::strcpy(f.text, v);
            f.len = static_cast<int32_t>(std::strlen(v));
            insheet_type_field(&t, 0, f, r.dbl);
        }
        t.widen(1);
        EXPECT_EQ(insheet_storage_type(t.type[0], t.longest[0]), r.want) << r.values[0];
    }
}

TEST(InsheetFields, TheDelimiterChoice)
{
    struct row {
        std::string in;
        int rc;
        int delim;
    } rows[] = {
        {"a,b\n1,2\n", 0, ','},          {"a\tb\n1\t2\n", 0, '\t'},     {"ab\n", 0, '\t'},
        {"a\tb,c\n1\t2,3,4\n", 0, '\t'}, {"a\tb,c\n1\t2\t3,4\n", 0, ','}, {"a\tb,c\n1\t2,3\n", 615, 0},
        {"\"a,b\"\tc\n", 0, '\t'},
    };
    for (const row &r : rows) {
        insheet_reader rd;
        insheet_reader_init(&rd, reinterpret_cast<const uint8_t *>(r.in.data()), 0, r.in.size(), 0);
        int delim = 0;
        EXPECT_EQ(insheet_detect_delim(&rd, &delim), r.rc) << r.in;
        if (r.rc == 0) {
            EXPECT_EQ(delim, r.delim) << r.in;
        }
    }
    size_t start = 0;
    int64_t lines = 0;
    const std::string lead = ",, \n\t\r\n  x,1\n";
    ASSERT_EQ(insheet_rewind(reinterpret_cast<const uint8_t *>(lead.data()), lead.size(), &start, &lines), 0);
    EXPECT_EQ(start, 7u);
    EXPECT_EQ(lines, 2);
    const std::string none = ",,\n \t,\r\n";
    EXPECT_EQ(insheet_rewind(reinterpret_cast<const uint8_t *>(none.data()), none.size(), &start, &lines), 612);
}

// ---- dictionary and infix limits ---------------------------------------------------------

using DictLimits = DatasetFolderTest;

TEST_F(DictLimits, SkipsThatAddUpPastTwoToThe31)
{
    // 5,000 skips of 524,287 columns: far beyond the record, never a
    // position before it.
    std::string dict = "dictionary using " + dir + "/d.raw {\n a\n";
    for (int i = 0; i < 5000; ++i) dict += " _skip(524287)\n";
    dict += " b\n}\n";
    write("d.raw", "1 2\n3 4\n");
    std::string out;
    EXPECT_EQ(test_run_line("infile using " + write("skips.dct", dict) + ", clear", &out), 611);
    EXPECT_NE(out.find("record too long"), std::string::npos);
    EXPECT_EQ(dsa_sys.mirror.N, 0u);
    // A field that moves past the record in a later observation drops
    // only that observation (read into an empty dataset: with data in
    // memory a failed reading gives those back).
    dataset_clear(1);
    write("e.raw", "1 2\n12 3\n4 5\n");
    const std::string d2 =
        "dictionary using " + dir + "/e.raw {\n a _skip(524286) b\n}\n";
    EXPECT_EQ(test_run_line("infile using " + write("late.dct", d2) + ", clear", &out), 611);
    EXPECT_EQ(dsa_sys.mirror.N, 1u);
    EXPECT_EQ(dsa_sys.mirror.K, 2u);
}

TEST_F(DictLimits, InfixTakesMaxvarLessOneEntries)
{
    const int most = ksettings.maxvar - 1;
    const std::string data = write("wide.raw", std::string(static_cast<size_t>(most + 1), '7') + "\n");
    std::string out;
    ASSERT_EQ(test_run_line("infix x1-x" + std::to_string(most) + " 1-" + std::to_string(most) + " using " + data +
                                ", clear",
                            &out),
              0)
        << out;
    EXPECT_EQ(dsa_sys.mirror.K, static_cast<uint32_t>(most));
    EXPECT_EQ(dsa_sys.mirror.N, 1u);
    const std::string over = std::to_string(most + 1);
    // Into an empty dataset, so that nothing is to be given back.
    dataset_clear(1);
    EXPECT_EQ(test_run_line("infix x1-x" + over + " 1-" + over + " using " + data + ", clear", &out), 907);
    EXPECT_NE(out.find("maxvar too small"), std::string::npos);
    EXPECT_EQ(dsa_sys.mirror.K, 0u);
}

}  // namespace
