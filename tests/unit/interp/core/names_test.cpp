// Names, numeric literals, strict integers and confidence levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Collects what the display primitives write while it lives; every
// finished line comes back followed by "\n".
class err_capture {
public:
    // Saves both display levels, then sets quiet_level to 0 so that a quiet setting left by other
    // code cannot swallow the messages under test.
    err_capture()
    {
        saved_quiet_ = interp.quiet_level;
        saved_level_ = interp.output_level;
        interp.quiet_level = 0;
        kmcl_capture_begin(&cap_);
    }
    ~err_capture()
    {
        // A capture may already have been ended by text(), and it must not be ended twice.
        if (!ended_) kmcl_capture_end(&cap_);
        interp.quiet_level = saved_quiet_;
        interp.output_level = saved_level_;
    }
    // Ends the capture and returns what it gathered, so it can be called once per object and sees
    // nothing written later. The levels stay changed until the destructor runs.
    std::string text()
    {
        ended_ = true;
        std::string out;
        for (const std::string &line : kmcl_capture_end(&cap_)) out += line + "\n";
        return out;
    }

private:
    kmcl_capture cap_;
    bool ended_ = false;
    uint8_t saved_quiet_, saved_level_;
};

// Compares doubles by their bits, since == takes -0.0 and 0.0 as equal. memcpy reads the bits
// without breaking the aliasing rules.
uint64_t bits_of(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

TEST(NameCheck, ValidAndInvalid)
{
    // The limit is 32 characters: n32 must pass and n33 must fail.
    const std::string n32(32, 'a'), n33(33, 'a');
    const char *valid[] = {"_", "x1", "_1", "caf\xc3\xa9", "\xc3\xa9t\xc3\xa9", n32.c_str(),
                           "Total"};
    for (const char *n : valid) EXPECT_EQ(name_check(n, false), 0) << n;
    // The euro literal is split in two because a hexadecimal escape would otherwise take the
    // following a as another digit.
    const char *invalid[] = {n33.c_str(), "1x", "a.b", "a-b", "", "a b{", "x$", "\xe2\x82\xac" "a",
                             "a\"b", "a~b", "9"};
    for (const char *n : invalid) EXPECT_EQ(name_check(n, false), 198) << n;

    // 32 two-byte letters are 32 characters.
    std::string wide;
    // The name takes 64 bytes, so a limit counted in bytes would refuse it. The x added below
    // makes it 33 characters.
    for (int i = 0; i < 32; ++i) wide += "\xc3\xa9";
    EXPECT_EQ(name_check(wide.c_str(), false), 0);
    EXPECT_EQ(name_check((wide + "x").c_str(), false), 198);
}

TEST(NameCheck, NoisyMessages)
{
    {
        // Each case has its own block so that one capture is closed before the next begins.
        err_capture cap;
        EXPECT_EQ(name_check("", true), 198);
        EXPECT_EQ(cap.text(), "nothing found where name expected\n");
    }
    {
        err_capture cap;
        EXPECT_EQ(name_check("1x", true), 198);
        EXPECT_EQ(cap.text(), "1x invalid name\n");
    }
    {
        err_capture cap;
        EXPECT_EQ(name_check("x1", true), 0);
        EXPECT_EQ(cap.text(), "");
    }
}

TEST(NameCheck, FitsWidth)
{
    EXPECT_TRUE(name_fits_width("abc", 3));
    EXPECT_FALSE(name_fits_width("abcd", 3));
    // Three letters in six bytes: the width counts characters. In the next row each invalid byte
    // counts as one, making four.
    EXPECT_TRUE(name_fits_width("\xc3\xa9\xc3\xa9\xc3\xa9", 3));
    EXPECT_FALSE(name_fits_width("\xff\xfe\x80\x41", 3));  // three invalid bytes and A
}

TEST(NameCheckLocal, StoredFormAndMessages)
{
    // The stored form puts an underscore in front. That lets a local name start with a digit, as
    // "1" becomes "_1", and leaves 31 characters for the name itself.
    char dst[NAME_LOCAL_STORED_SIZE];
    EXPECT_EQ(name_check_local(dst, "1"), 0);
    EXPECT_STREQ(dst, "_1");
    const std::string n31(31, 'q'), n32(32, 'q');
    EXPECT_EQ(name_check_local(dst, n31.c_str()), 0);
    EXPECT_EQ(std::string(dst), "_" + n31);
    // A null destination asks for the check alone.
    EXPECT_EQ(name_check_local(nullptr, "ok"), 0);

    // The length message shows the name as typed, while the invalid-name message shows the stored
    // form with its underscore.
    struct M {
        const char *name;
        std::string text;
    } cases[] = {
        {"", "nothing found where local macro name expected\n"},
        {n32.c_str(), "local macro name " + n32 + " too long\n"},
        {"a.b", "_a.b invalid name\n"},
    };
    for (const M &c : cases) {
        err_capture cap;
        EXPECT_EQ(name_check_local(dst, c.name), 198) << c.name;
        EXPECT_EQ(cap.text(), c.text);
    }
}

TEST(NameReserved, WordsAndNames)
{
    // These words are refused by the quiet test and by the noisy one for names, each with code
    // 198.
    for (const char *n : {"_pred", "_b", "_n", "_N", "float", "double", "int", "long",
                          "_uniform", "_coef", "_rc", "_pi", "byte", "strL"}) {
        EXPECT_EQ(name_is_reserved_word(n), 198) << n;
        err_capture cap;
        EXPECT_EQ(name_check_reserved(n), 198);
        EXPECT_EQ(cap.text(), std::string(n) + " invalid name (reserved word)\n");
    }
    // Words and signs of the command syntax are in the reserved list too, but name_check_reserved
    // lets them pass and only name_check_reserved_obj refuses them.
    for (const char *w : {"with", "using", "if", "in", "%", "=", ","}) {
        EXPECT_EQ(name_is_reserved_word(w), 198) << w;
        EXPECT_EQ(name_check_reserved(w), 0) << w;
        err_capture cap;
        EXPECT_EQ(name_check_reserved_obj(w), 198);
        EXPECT_EQ(cap.text(), std::string(w) + " invalid name (reserved word)\n");
    }
    // Case matters, so "Float" and "strl" are free. "_cons" and "str5" also pass here, although
    // name_rule_var reserves both.
    for (const char *n : {"x", "Float", "strl", "_cons", "str5", "ifx"}) {
        EXPECT_EQ(name_is_reserved_word(n), 0) << n;
        EXPECT_EQ(name_check_reserved_obj(n), 0) << n;
    }
}


// The one rule of variable and value-label names: what each verdict is for
// the names a stranger's file may hold.
TEST(NameRule, VariablesAndValueLabels)
{
    const std::string n32(32, 'a'), n33(33, 'a');
    struct row {
        std::string name;
        name_verdict var, label;
    };
    // A malformed name is invalid for both uses, but a reserved word is refused for variables only
    // and stays usable as a value label. The str rows reserve str followed by a number above zero:
    // "str05" reads as 5, while "str00" and "str5x" are ordinary names.
    const row rows[] = {
        {"x", NAME_OK, NAME_OK},
        {"_", NAME_OK, NAME_OK},
        {n32, NAME_OK, NAME_OK},
        {"caf\xc3\xa9", NAME_OK, NAME_OK},
        {"\xc3\xa9t\xc3\xa9", NAME_OK, NAME_OK},
        {"x\xff", NAME_OK, NAME_OK},   // an invalid byte after a letter counts as a character
        {"str0", NAME_OK, NAME_OK},
        {"strx", NAME_OK, NAME_OK},
        {"str", NAME_OK, NAME_OK},
        {"x y", NAME_INVALID, NAME_INVALID},
        {"x ", NAME_INVALID, NAME_INVALID},
        {"x\ty", NAME_INVALID, NAME_INVALID},
        {"x\ny", NAME_INVALID, NAME_INVALID},
        {"x\x01y", NAME_INVALID, NAME_INVALID},
        {"x\x1b[31m", NAME_INVALID, NAME_INVALID},
        {"x\x7fy", NAME_INVALID, NAME_INVALID},
        {"", NAME_INVALID, NAME_INVALID},
        {n33, NAME_INVALID, NAME_INVALID},
        {"1x", NAME_INVALID, NAME_INVALID},
        {"a.b", NAME_INVALID, NAME_INVALID},
        {"\xe2\x82\xac" "x", NAME_INVALID, NAME_INVALID},   // a euro sign is no letter
        {"\xffx", NAME_INVALID, NAME_INVALID},
        {"in", NAME_RESERVED, NAME_OK},
        {"using", NAME_RESERVED, NAME_OK},
        {"with", NAME_RESERVED, NAME_OK},
        {"if", NAME_RESERVED, NAME_OK},
        {"_n", NAME_RESERVED, NAME_OK},
        {"_N", NAME_RESERVED, NAME_OK},
        {"_b", NAME_RESERVED, NAME_OK},
        {"_pi", NAME_RESERVED, NAME_OK},
        {"byte", NAME_RESERVED, NAME_OK},
        {"strL", NAME_RESERVED, NAME_OK},
        {"_cons", NAME_RESERVED, NAME_OK},
        {"str5", NAME_RESERVED, NAME_OK},
        {"str2045", NAME_RESERVED, NAME_OK},
        {"str3000", NAME_RESERVED, NAME_OK},
        {"str05", NAME_RESERVED, NAME_OK},   // read as str5 by the storage-type reader
        {"str00", NAME_OK, NAME_OK},
        {"str5x", NAME_OK, NAME_OK},
        {"In", NAME_OK, NAME_OK},
    };
    for (const row &r : rows) {
        // The failure text goes through name_shown because some rows hold control bytes that would
        // otherwise reach the terminal.
        EXPECT_EQ(name_rule_var(r.name.c_str()), r.var) << name_shown(r.name.c_str());
        EXPECT_EQ(name_rule_label(r.name.c_str()), r.label) << name_shown(r.name.c_str());
    }
    EXPECT_EQ(name_rule_var(nullptr), NAME_INVALID);
    EXPECT_EQ(name_rule_label(nullptr), NAME_INVALID);
}

// A refused name from a file reaches the screen without its control bytes.
TEST(NameRule, ShownNames)
{
    // Each control byte becomes one question mark. The printable rest of an escape sequence stays,
    // now as plain text.
    EXPECT_EQ(name_shown("x\ty\x01z\x7f\x1b[1m"), "x?y?z??[1m");
    EXPECT_EQ(name_shown("caf\xc3\xa9 x"), "caf\xc3\xa9 x");
    EXPECT_EQ(name_shown(nullptr), "");
    err_capture cap;
    EXPECT_EQ(err_nothing_found_name("x\x1b[2Jy"), 198);
    EXPECT_EQ(cap.text(), "x?[2Jy invalid name\n");
}
TEST(NameCheckStrict, MakesCandidates)
{
    // The text is edited in place: characters before the first possible start of a name go, then
    // all that cannot be in a name. "  2 Total Sales ($)" loses its blanks, the 2 and the signs,
    // and is lowercased unless keep_case is set. If nothing is left, the result is false and the
    // buffer is empty.
    struct S {
        const char *in;
        bool keep_case;
        const char *out;
        bool valid;
    } cases[] = {
        {"  2 Total Sales ($)", false, "totalsales", true},
        {"  2 Total Sales ($)", true, "TotalSales", true},
        {"123", false, "", false},
        {"a_b-c", false, "a_bc", true},
        {"x1234567890123456789012345678901234567890", false, "x1234567890123456789012345678901",
         true},
        {"12 \xc3\xa9t\xc3\xa9-x", false, "\xc3\xa9t\xc3\xa9x", true},  // UTF-8 keeps its case
        {"\xc3\x89T\xc3\x89", false, "\xc3\x89T\xc3\x89", true},
        {"_9", false, "_9", true},
    };
    for (const S &c : cases) {
        char buf[128];
        std::strcpy(buf, c.in);
        EXPECT_EQ(name_check_strict(buf, c.keep_case), c.valid) << c.in;
        EXPECT_STREQ(buf, c.out) << c.in;
    }
    // A long UTF-8 text is cut after its 32nd character.
    std::string longu;
    // Forty letters take 80 bytes; the first 32 take 64, so the cut must not fall inside a letter.
    for (int i = 0; i < 40; ++i) longu += "\xc3\xa9";
    char buf[128];
    std::strcpy(buf, longu.c_str());
    EXPECT_TRUE(name_check_strict(buf, false));
    EXPECT_EQ(std::string(buf), longu.substr(0, 64));
}

TEST(NumericLiterals, Checks)
{
    // For integer and decimal, 0 means the whole text fits, 1 that only its beginning does, and 2
    // that it does not even start as one. The number column differs: 0 is a decimal number, 1 the
    // hexadecimal form and 2 neither. So "1e5" gives 1, 0, 0 and "1.8X+1" gives 1, 1, 1.
    struct C {
        const char *text;
        int integer, decimal, number;
    } cases[] = {
        {"12", 0, 0, 0},        {" -12", 0, 0, 0},        {"+7", 0, 0, 0},
        {"12 ", 1, 1, 2},       {"12x", 1, 1, 2},         {"x", 2, 2, 2},
        {"", 2, 2, 2},          {"-", 2, 2, 2},           {"1e5", 1, 0, 0},
        {"1d5", 1, 0, 0},       {"1D-5", 1, 0, 0},        {".5", 2, 0, 0},
        {"5.", 1, 0, 0},        {"12.5E+3", 1, 0, 0},     {".", 2, 2, 2},
        {"1e", 1, 1, 2},        {"1e+", 1, 1, 2},         {"1.8X+1", 1, 1, 1},
        {"-0.0X-3ff", 1, 1, 1}, {"1.8X+400", 1, 1, 2},    {"1.8X+1 ", 1, 1, 2},
        {"0x10", 1, 1, 2},      {"+1.fffffffffffffX+3ff", 1, 1, 1},
        {"1.fffffffffffff0X+3ff", 1, 1, 2},  // 14 mantissa digits
        {"0.00000000000000X-3ff", 1, 1, 2},  // 14 zeros
        {"0.0000000000000X-3ff", 1, 1, 1},   // 13 zeros
        {"1.8x-3FF", 1, 1, 1},  {"1.X+1", 1, 1, 2},       {"1.8X1", 1, 1, 2},
        {"-.5e-3", 2, 0, 0},
    };
    // The hexadecimal form needs one to 13 digits after the point and a signed exponent. "1.X+1"
    // has no such digit, "1.8X1" no sign, and +400 is past the largest exponent, 3ff.
    for (const C &c : cases) {
        EXPECT_EQ(int_text_check(c.text), c.integer) << "'" << c.text << "'";
        EXPECT_EQ(dec_text_check(c.text, nullptr), c.decimal) << "'" << c.text << "'";
        EXPECT_EQ(num_text_check(c.text, nullptr), c.number) << "'" << c.text << "'";
    }
    const char *letter = nullptr;
    const char *t = "12d3";
    EXPECT_EQ(dec_text_check(t, &letter), 0);
    // A d used as the exponent letter is reported by its position in the text. The next call uses
    // e and must reset the pointer to null, not leave the old one.
    EXPECT_EQ(letter, t + 2);
    EXPECT_EQ(dec_text_check("12e3", &letter), 0);
    EXPECT_EQ(letter, nullptr);
}

TEST(NumericLiterals, Conversion)
{
    double v = 0;
    // False means success. The d exponent is read like e, so 1d3 is 1000.
    EXPECT_FALSE(num_text_to_double_opt("1d3", &v, false));
    EXPECT_EQ(v, 1000);
    EXPECT_FALSE(num_text_to_double_opt("  -2.5D-1", &v, false));
    EXPECT_EQ(v, -0.25);
    // The digits after the point are hexadecimal and the exponent is a power of two: 1 + 8/16 =
    // 1.5, times 2^1, is 3.
    EXPECT_FALSE(num_text_to_double_opt("1.8X+1", &v, false));
    EXPECT_EQ(v, 3);
    // Only the sign bit is set in the result, which a comparison with == could not tell from plain
    // zero.
    EXPECT_FALSE(num_text_to_double_opt("-0.0X-3ff", &v, false));
    EXPECT_EQ(bits_of(v), 0x8000000000000000ull);

    // The last argument allows missing values. missing_double(0) is "." and 1 to 26 stand for .a
    // to .z.
    EXPECT_FALSE(num_text_to_double_opt(".", &v, true));
    EXPECT_EQ(bits_of(v), bits_of(missing_double(0)));
    EXPECT_FALSE(num_text_to_double_opt(".z", &v, true));
    EXPECT_EQ(bits_of(v), bits_of(missing_double(26)));
    EXPECT_FALSE(num_text_to_double_opt(".a", &v, true));
    EXPECT_EQ(bits_of(v), 0x7FE0010000000000ull);
    // The plain dot is tried with missing values disallowed and must fail for that reason; the
    // other texts fail even where they are allowed.
    for (const char *bad : {".aa", ".A", " .", ".", "abc", "", "1 2"})
        EXPECT_TRUE(num_text_to_double_opt(bad, &v, std::strcmp(bad, ".") != 0)) << bad;
}

TEST(NumericLiterals, PastTheLargestDoubleIsMissing)
{
    // The largest double, its negative and what lies between are numbers;
    // a decimal past them, up to the largest double of the machine and
    // beyond (an overflow), is ".", with or without missing values.
    struct C {
        const char *text;
        // The limit lies at 2^1023: values from there up become ".", which has exactly that bit
        // pattern. Large negative numbers end there as well, so -1e400 gives the positive 0x1p1023
        // and not a negative value.
        double value;
    } cases[] = {
        {"8.988465674311579e307", 0x1.fffffffffffffp1022},
        {"-8.988465674311579e307", -0x1.fffffffffffffp1022},
        {"-1.7e308", 0x1p1023},
        {"8.99e307", 0x1p1023},
        {"8.99e+307", 0x1p1023},
        {"1e+308", 0x1p1023},
        {"9e307", 0x1p1023},
        {"1.7e308", 0x1p1023},
        {"1.7976931348623157e308", 0x1p1023},
        {"1d308", 0x1p1023},
        {"  1e308", 0x1p1023},
        {"1e400", 0x1p1023},
        {"-1e400", 0x1p1023},
        {"8.98846567431158e307", 0x1p1023},
        {"89884656743115800000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000",
         0x1p1023},
    };
    for (const C &c : cases)
        for (bool allow : {false, true}) {
            double v = 0;
            // Overflow is no error, so the call must report success with either setting of allow.
            ASSERT_FALSE(num_text_to_double_opt(c.text, &v, allow)) << c.text;
            EXPECT_EQ(bits_of(v), bits_of(c.value)) << c.text;
        }
}

TEST(NumericLiterals, ThirtyTwoBit)
{
    // Code 1 means no number, code 2 a number outside 32 bits. Fractions are cut towards zero, so
    // -1.9 gives -1, and "1.4X+001" is 1.25 * 2 = 2.5, which gives 2.
    struct I {
        const char *text;
        int rc;
        int32_t value;
    } cases[] = {
        {"2147483648", 2, 0},          {"-2147483648", 0, INT32_MIN}, {"1.9", 0, 1},
        {"-1.9", 0, -1},               {"2147483647", 0, INT32_MAX},  {"-2147483649", 2, 0},
        {"1e10", 2, 0},                {".", 1, 0},                   {"x", 1, 0},
        {"1.4X+001", 0, 2},
    };
    for (const I &c : cases) {
        // The start value matches no expected result, so a call that reports success without
        // storing anything shows up.
        int32_t v = 12345;
        EXPECT_EQ(num_text_to_double(c.text, &v), c.rc) << c.text;
        if (c.rc == 0) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(NumericLiterals, HexadecimalRoundTrip)
{
    // The set includes values with no exact binary form, such as 0.1, the smallest normal double,
    // and both sides of the limit where numbers turn into ".".
    const double values[] = {1.0,     -2.0,   0.5,       0.1,     1.0 / 3,    -1e-300, 1e300,
                             123.456, 65536,  -0.0001,   2.2250738585072014e-308,
                             8.988465674311579e307 /* the largest double */, 8.98846567431158e307 /* "." */};
    for (double x : values) {
        // Thirteen hexadecimal digits hold all 52 fraction bits of a double, so the text loses
        // nothing and the bits can be compared exactly.
        std::string text = dfmt_number("%21x", x, 0);
        EXPECT_EQ(num_text_check(text.c_str(), nullptr), 1) << text;
        double back = 0;
        ASSERT_FALSE(num_text_to_double_opt(text.c_str(), &back, false)) << text;
        EXPECT_EQ(bits_of(back), bits_of(x)) << text;
    }
    // All 27 missing values survive the trip even though the last argument is false: it governs
    // the dot forms, not the hexadecimal ones.
    for (int k = 0; k <= 26; ++k) {
        std::string text = dfmt_number("%21x", missing_double(k), 0);
        double back = 0;
        ASSERT_FALSE(num_text_to_double_opt(text.c_str(), &back, false)) << text;
        EXPECT_EQ(bits_of(back), bits_of(missing_double(k))) << text;
    }
    // The other patterns above the largest double are no value a cell can
    // hold: ".".
    for (const char *text : {"+1.fffffffffffffX+3ff", "+1.000b300000000X+3ff", "+1.0000000000001X+3ff",
                             "+1.001aX+3ff", "1.8X+3ff"}) {
        double back = 0;
        ASSERT_FALSE(num_text_to_double_opt(text, &back, false)) << text;
        // Such patterns are reduced to "." and not to a neighbour. For example, +1.001aX+3ff lies
        // just above .a, which is +1.001X+3ff.
        EXPECT_EQ(bits_of(back), bits_of(missing_double(0))) << text;
    }
    // Starts at 1 so that the zero must come from the call. The exponent digits may be capitals.
    double zero = 1;
    num_from_text(&zero, "+0.0X-3FF");
    EXPECT_EQ(bits_of(zero), 0u);
}

TEST(StrictIntegers, Unsigned)
{
    // No sign is accepted, not even a plus. Leading zeros do not count towards the size, so twenty
    // digits ending in 1 are valid, while 4294967296 is one too many.
    struct U {
        const char *text;
        bool invalid;
        uint32_t value;
    } cases[] = {
        {" 007 ", false, 7},         {"4294967295", false, 4294967295u},
        {"0", false, 0},             {"00000000000000000001", false, 1},
        {"4294967296", true, 0},     {"5000000000", true, 0},
        {"-1", true, 0},             {"1 2", true, 0},
        {"", true, 0},               {"+1", true, 0},
        {"12345678901", true, 0},
    };
    for (const U &c : cases) {
        // 99 is in no valid row, so a value that was never stored would fail the comparison.
        uint32_t v = 99;
        EXPECT_EQ(uint_text_parse(&v, c.text), c.invalid) << c.text;
        if (!c.invalid) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(StrictIntegers, Signed)
{
    // A sign is allowed in front only. The negative side reaches one further than the positive:
    // 9223372036854775808 is valid with a minus and refused without.
    struct S {
        const char *text;
        bool invalid;
        int64_t value;
    } cases[] = {
        {"0", false, 0},
        {"-0", false, 0},
        {"+000", false, 0},
        {" -42 ", false, -42},
        {"9223372036854775807", false, std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", false, std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", true, 0},
        {"-9223372036854775809", true, 0},
        {"99999999999999999999", true, 0},
        {"0009223372036854775807", false, std::numeric_limits<int64_t>::max()},
        {"1-", true, 0},
        {"-", true, 0},
        {"", true, 0},
    };
    for (const S &c : cases) {
        int64_t v = 99;
        EXPECT_EQ(int_text_parse_signed(&v, c.text), c.invalid) << c.text;
        if (!c.invalid) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Levels, Accepted)
{
    // Leading zeros, a plus, blanks around the number and a bare final point are all accepted.
    // Both ends of the range, 10 and 99.99, belong to it.
    struct L {
        const char *text;
        double value;
    } cases[] = {
        {"95", 95},       {"95.", 95},   {"95.5", 95.5},     {"95.55", 95.55},
        {"+095", 95},     {"0099.9", 99.9}, {"  90  ", 90},  {"10", 10},
        {"99.99", 99.99},
    };
    for (const L &c : cases) {
        double v = 0;
        EXPECT_EQ(level_parse(&v, c.text, false), 0) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        // Only the return code of clevel_parse is checked here; v was already compared after
        // level_parse.
        EXPECT_EQ(clevel_parse(&v, c.text, false), 0) << c.text;
    }
    double v = 0;
    // The rows fail for different reasons: out of range, a third decimal, or no number at all. The
    // code is 198 for each.
    for (const char *bad : {"9", "100", "95.555", "9x", "", "-95", "9 5", "0.5"})
        EXPECT_EQ(level_parse(&v, bad, false), 198) << bad;
}

TEST(Levels, Messages)
{
    // A text of 129 digits is refused for its length, before its value is compared with the range.
    const std::string too_long(129, '9');
    struct M {
        // A readable number outside the range, such as -95 or 000, gets the range message, and
        // other text is quoted back. The leading plus is consumed first, so "+-5" is quoted as
        // "-5". Braces must appear as typed and not act as display markup.
        const char *text;
        std::string level, clevel;
    } cases[] = {
        {"9", "level() must be between 10 and 99.99 inclusive\n",
         "clevel() must be between 10 and 99.99 inclusive\n"},
        {"100", "level() must be between 10 and 99.99 inclusive\n",
         "clevel() must be between 10 and 99.99 inclusive\n"},
        {"-95", "level() must be between 10 and 99.99 inclusive\n",
         "clevel() must be between 10 and 99.99 inclusive\n"},
        {"000", "level() must be between 10 and 99.99 inclusive\n",
         "clevel() must be between 10 and 99.99 inclusive\n"},
        {"95.555", "level() can have at most two digits after the decimal point\n",
         "clevel() can have at most two digits after the decimal point\n"},
        {"9x", "9x found where number expected\n", "9x found where number expected\n"},
        {"+-5", "-5 found where number expected\n", "-5 found where number expected\n"},
        {"{9}", "{9} found where number expected\n", "{9} found where number expected\n"},
        {too_long.c_str(), "level too long\n", "clevel too long\n"},
    };
    for (const M &c : cases) {
        double v = 0;
        {
            // Each call gets its own capture, since text() ends it and the next message has to
            // start from nothing.
            err_capture cap;
            EXPECT_EQ(level_parse(&v, c.text, true), 198) << c.text;
            EXPECT_EQ(cap.text(), c.level);
        }
        {
            err_capture cap;
            EXPECT_EQ(clevel_parse(&v, c.text, true), 198) << c.text;
            EXPECT_EQ(cap.text(), c.clevel);
        }
    }
}

TEST(Levels, ShortText)
{
    // At most two decimals are shown and trailing zeros are dropped: 95.1 and not 95.10.
    struct T {
        double level;
        const char *text;
    } cases[] = {
        {95, "95"}, {99.5, "99.5"}, {90.05, "90.05"}, {99.99, "99.99"}, {10, "10"}, {95.1, "95.1"},
    };
    for (const T &c : cases) {
        char dst[LEVEL_TEXT_SIZE];
        EXPECT_STREQ(fmt_level_text(dst, c.level), c.text) << c.level;
    }
    // The decimal-comma setting does not reach the level text, and it is
    // back afterwards.
    numfmt.dp_comma = 1;
    char dst[LEVEL_TEXT_SIZE];
    EXPECT_STREQ(fmt_level_text(dst, 99.5), "99.5");
    // The formatter may change the setting while it works, but the caller must find it as it was.
    EXPECT_EQ(numfmt.dp_comma, 1);
    numfmt.dp_comma = 0;
    // Far outside the levels the exponent stays whole.
    EXPECT_STREQ(fmt_level_text(dst, 1e10), "1.0e+10");
}

}  // namespace
