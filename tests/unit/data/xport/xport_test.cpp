// Transport files: the IBM floating-point conversions against an encoder of
// its own (tests/ref/xpt_ibm_ref.py, exact rationals), the special values,
// and the bytes of a whole small file as fdasave writes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/xport/xpt_format.h"
#include "tests/unit/data/test_dataset.h"

namespace {

std::vector<unsigned char> from_hex(const std::string &h)
{
    std::vector<unsigned char> b;
    for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(static_cast<unsigned char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return b;
}

std::string to_hex(const unsigned char *b, int n)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += d[b[i] >> 4];
        s += d[b[i] & 15];
    }
    return s;
}

// Both directions for every reference line: doubles to IBM bytes and back
// exactly, and IBM numbers with 56-bit fractions truncated to doubles.
TEST(XportIbm, AgreesWithIndependentEncoder)
{
    std::ifstream in(std::string(KORVA_SOURCE_DIR) + "/tests/unit/data/xpt_ibm_ref.txt");
    ASSERT_TRUE(in.good());
    std::string kind, a, b;
    int lines = 0;
    while (in >> kind >> a >> b) {
        ++lines;
        const std::vector<unsigned char> first = from_hex(a), second = from_hex(b);
        unsigned char out[8];
        if (kind == "E") {
            double_to_ibm_float(first.data(), out);
            ASSERT_EQ(to_hex(out, 8), b) << "encoding " << a;
            ASSERT_EQ(ibm_float_convert(second.data(), XPT_KIND_IBM, out, XPT_KIND_IEEE_BE), 0);
            ASSERT_EQ(to_hex(out, 8), a) << "decoding " << b;
        } else {
            ASSERT_EQ(ibm_float_convert(first.data(), XPT_KIND_IBM, out, XPT_KIND_IEEE_BE), 0);
            ASSERT_EQ(to_hex(out, 8), b) << "truncating " << a;
        }
    }
    EXPECT_GT(lines, 10000);
}

TEST(XportIbm, SpecialValues)
{
    const struct {
        double x;
        const char *bytes;
    } cases[] = {
        {1.0, "4110000000000000"},   {-1.0, "c110000000000000"},  {0.1, "401999999999999a"},
        {0.0, "0000000000000000"},   {-0.0, "0000000000000000"},  {1e-300, "0000000000000000"},
        {-1e-300, "0000000000000000"}, {std::ldexp(1.0, -261), "0000000000000000"},
        {std::ldexp(1.0, -260), "0010000000000000"},
    };
    for (const auto &c : cases) {
        unsigned char out[8];
        xpt_number_bytes(c.x, out);
        EXPECT_EQ(to_hex(out, 8), c.bytes) << c.x;
    }
    // Missing values: "." and ".a" to ".z" as their codes.
    unsigned char out[8];
    xpt_missing_bytes(missing_double(0), out);
    EXPECT_EQ(to_hex(out, 8), "2e00000000000000");
    xpt_missing_bytes(missing_double(2), out);
    EXPECT_EQ(to_hex(out, 8), "4200000000000000");
    xpt_missing_bytes(missing_double(26), out);
    EXPECT_EQ(to_hex(out, 8), "5a00000000000000");
    // A one-byte pattern that is no code reads as a NaN; IEEE kinds swap.
    const unsigned char code[8] = {0x37, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(ibm_float_convert(code, XPT_KIND_IBM, out, XPT_KIND_IEEE_BE), 0);
    EXPECT_EQ(to_hex(out, 8), "ffffc80000000000");
    EXPECT_EQ(ibm_float_convert(code, 4, out, 1), -1);
    EXPECT_EQ(ibm_float_convert(code, 1, out, 9), -2);
    const double one = 1.0;
    unsigned char native[8], be[8];
    std::memcpy(native, &one, 8);
    ASSERT_EQ(ibm_float_convert(native, XPT_KIND_MACHINE, be, XPT_KIND_IEEE_BE), 0);
    EXPECT_EQ(to_hex(be, 8), "3ff0000000000000");
}

// The 12 records of one numeric variable and three observations (1, -1,
// .b): library, member and NAMESTR headers, one NAMESTR entry padded to 160
// bytes, the observation header and 24 bytes of data padded to 80. The
// date-time texts are masked.
TEST(XportFile, OneVariableThreeObservations)
{
    ASSERT_NE(test_dataset_start(3), nullptr);
    const std::string dir = test_temp_dir("xpt_file_");
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(test_run_line("gen x = 1"), 0);
    ASSERT_EQ(test_run_line("replace x = -1 in 2"), 0);
    ASSERT_EQ(test_run_line("replace x = .b in 3"), 0);
    ASSERT_EQ(test_run_line("fdasave " + dir + "/one"), 0);
    std::ifstream in(dir + "/one.xpt", std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(got.size(), 960u);
    auto rec = [](const std::string &t) { return t + std::string(80 - t.size(), ' '); };
    const std::string stamp(16, '#');
    std::string want;
    want += rec("HEADER RECORD*******LIBRARY HEADER RECORD!!!!!!!000000000000000000000000000000");
    want += rec("SAS     SAS     SASLIB  6.06    bsd4.2                          " + stamp);
    want += rec(stamp);
    want += rec("HEADER RECORD*******MEMBER  HEADER RECORD!!!!!!!000000000000000001600000000140");
    want += rec("HEADER RECORD*******DSCRPTR HEADER RECORD!!!!!!!000000000000000000000000000000");
    want += rec("SAS     ONE     SASDATA 6.06    bsd4.2                          " + stamp);
    want += rec(stamp);
    want += rec("HEADER RECORD*******NAMESTR HEADER RECORD!!!!!!!000000000100000000000000000000");
    std::string e(140, '\0');
    e[1] = 1;                        // numeric
    e[5] = 8;                        // length
    e[7] = 1;                        // variable number
    e.replace(8, 8, "X       ");
    e.replace(16, 40, std::string(40, ' '));
    e.replace(56, 8, "BEST    ");
    e[65] = 12;                      // format width of BEST
    e.replace(70, 10, std::string(10, ' '));
    want += e + std::string(20, ' ');
    want += rec("HEADER RECORD*******OBS     HEADER RECORD!!!!!!!000000000000000000000000000000");
    const unsigned char data[24] = {0x41, 0x10, 0, 0, 0, 0, 0, 0, 0xC1, 0x10, 0, 0, 0, 0, 0, 0, 0x42, 0, 0, 0, 0, 0, 0, 0};
    want += std::string(reinterpret_cast<const char *>(data), 24) + std::string(56, ' ');
    ASSERT_EQ(want.size(), 960u);
    for (size_t at : {size_t{80 + 64}, size_t{160}, size_t{5 * 80 + 64}, size_t{6 * 80}}) {
        for (size_t k = 0; k < 16; ++k) ASSERT_NE(got[at + k], ' ');
        got.replace(at, 16, stamp);
    }
    for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(static_cast<unsigned char>(got[k]), static_cast<unsigned char>(want[k])) << "byte " << k;
    unlink((dir + "/one.xpt").c_str());
    rmdir(dir.c_str());
}

}  // namespace
