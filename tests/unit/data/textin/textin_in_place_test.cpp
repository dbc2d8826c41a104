// The readers that work on the file's bytes in place must give what the
// general readers give: numbers read from a span against the full reading
// of a NUL-terminated text (and eight bytes at a time against byte by
// byte, as a column's type too), insheet lines read in place against the same
// lines read field by field, free-format values read in place against
// free_value_take, and the run finder against a byte-by-byte search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/data/textin/free_value.h"
#include "kernel/data/textin/insheet_fields.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/interp/core/names.h"

namespace {

bool same_double(double a, double b)
{
    // The bit patterns are compared instead of the values, so 0.0 and -0.0 count as different and
    // two NaNs with the same bits count as equal; a plain == would do the opposite in both cases.
    uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

std::string random_decimal(std::mt19937 &g)
{
    // The result need not be a number. With no sign, no digits and no point it is empty, and "-",
    // "." or "1e" can come out as well, so the tests that use it also cover the refusal of such
    // texts.
    std::string s;
    const unsigned sign = g() % 4;
    if (sign == 1) s += '-';
    if (sign == 2) s += '+';
    // Up to 20 digits before the point and 23 after it give far more digits than a double can
    // hold, so correct rounding is tested as well as plain conversion.
    const int whole = static_cast<int>(g() % 21), places = static_cast<int>(g() % 24);
    for (int k = 0; k < whole; ++k) s += static_cast<char>('0' + g() % 10);
    if (g() % 5 != 0) {
        s += '.';
        for (int k = 0; k < places; ++k) s += static_cast<char>('0' + g() % 10);
    }
    if (g() % 6 == 0) {
        s += g() % 2 ? 'e' : 'E';
        if (g() % 2) s += g() % 2 ? '-' : '+';
        // Zero digits leave an exponent mark with nothing after it, as in "1e+", while three
        // digits reach e999 or e-999, beyond the range of a double at either end.
        const int digits = static_cast<int>(g() % 4);
        for (int k = 0; k < digits; ++k) s += static_cast<char>('0' + g() % 10);
    }
    return s;
}

TEST(InPlaceNumbers, GiveWhatTheFullReadingGives)
{
    // The fixed texts gather the edges: signed zeros, a missing digit on either side of the point,
    // overflow (1e400) and underflow (1e-400), integers around 2^53 = 9007199254740992, and powers
    // of ten around 1e22, the largest one a double holds exactly. Others, such as "1.5.2" or
    // "+-1", are malformed.
    std::vector<std::string> cases = {
        "0", "-0", "+0", "0.0", "-0.0", "-.0", "1.", ".5", "-.5", "+.5", ".", "-.", "1.e5", ".e5", "1e5", "1E+05",
        "1e-5", "1e", "e5", "-", "+", "", "1.5.2", "1d3", "1D3", "12 ", " 12", "1e400", "-1e400", "1e-400",
        "4.9e-324", "2.2250738585072011e-308", "0.1", "0.3", "123.456", "-999.999999", "9007199254740992.0",
        "9007199254740993.0", "900719925474099.35", "0.00000000000000000000001", "1234567890123456789.0",
        "12345678901234567890.5", "123456789012345678", "1234567890123456789", "99999999999999999999", "0x10",
        "1.0X+3", "-0.0X-3FF", "00012", "000.000", "+-1", "1e+", ".a", ".z", ".", "..", "nan", "inf", "1,5", "1_0",
        "5e+02", "1.5e-3", "-2.5E+10", "9007199254740992e0", "9007199254740993e0", "1e22", "1e23", "1e-22",
        "1e-23", "123.456e-20", "0e999", "-0e5", "1e0000001", "1e-", "2e", "4.e+1", "-.5e1", "12345678901234567e5"};
    // The fixed seed makes the same texts on each run, so a failing text printed by an assertion
    // comes up again.
    std::mt19937 g(41);
    for (int i = 0; i < 30000; ++i) cases.push_back(random_decimal(g));
    // These bytes are the ones numbers are built from, so random strings of them are often almost
    // numbers. The array ends in a NUL, which the "sizeof alphabet - 1" below keeps out of the
    // draw.
    const char alphabet[] = "0123456789.eE+-dxX ";
    for (int i = 0; i < 10000; ++i) {
        std::string s;
        const int n = 1 + static_cast<int>(g() % 20);
        for (int k = 0; k < n; ++k) s += alphabet[g() % (sizeof alphabet - 1)];
        cases.push_back(s);
    }
    // Equal results do not tell how often textin_plain_number accepts a text, so its acceptances
    // are counted apart. The check after the loop wants more than 20000 of the roughly 40000
    // cases.
    int in_place = 0;
    // Nearly all of these bytes could carry on a number. If "12" is followed by "345", a reader
    // that lets bytes past the given length count yields 12345 and fails the comparison.
    const char tail[] = "0123456789.,e-";
    for (const std::string &c : cases) {
        // The text alone, and followed by bytes that may be looked at (read
        // eight at a time) but are not part of it.
        std::string padded = c;
        // Twelve bytes are enough for an eight-byte load that starts at the last byte of the text
        // to stay inside the string.
        for (int k = 0; k < 12; ++k) padded += tail[g() % (sizeof tail - 1)];
        for (bool allow : {false, true}) {
            // The readers return true for a text they refuse. All three results start from the
            // same value, and they are compared only when the text was accepted; for a refused
            // text just the verdicts must agree.
            double a = 12345, b = 12345, w = 12345;
            const bool bad_a = textin_number_text(c.data(), c.size(), &a, allow);
            const bool bad_w = textin_number_text(padded.data(), c.size(), &w, allow, padded.data() + padded.size());
            const bool bad_b = num_text_to_double_opt(c.c_str(), &b, allow);
            ASSERT_EQ(bad_a, bad_b) << "[" << c << "]";
            ASSERT_EQ(bad_w, bad_b) << "[" << c << "]";
            if (!bad_a) {
                ASSERT_TRUE(same_double(a, b)) << "[" << c << "] " << a << " " << b;
                ASSERT_TRUE(same_double(w, b)) << "[" << c << "] " << w << " " << b;
            }
        }
        double x;
        if (textin_plain_number(c.data(), c.size(), &x)) ++in_place;
    }
    // Most of the decimals take the in-place path.
    EXPECT_GT(in_place, 20000);
    // These ordinary forms must each be accepted in place. The count above could still pass if one
    // common form, such as a negative number or an exponent, were always turned down.
    for (const char *common : {"12", "-7", "123.456", "-0.5", "1e5", "12345678.123456789"}) {
        double x;
        EXPECT_TRUE(textin_plain_number(common, std::strlen(common), &x)) << common;
    }
}

TEST(InPlaceNumbers, TypesOfAColumnWithBytesAfterTheText)
{
    // A column's type from texts read eight bytes at a time (the bytes after
    // each text may be looked at) is the type from texts read byte by byte.
    std::mt19937 g(8);
    const char tail[] = "0123456789.,e-x";
    for (int round = 0; round < 4000; ++round) {
        // Both records start afresh in each round, so a round stands for one column of one to six
        // texts, and the type must come out the same after the whole sequence.
        insheet_types bytewise, wordwise;
        const bool dbl = round % 2;
        const int n = 1 + static_cast<int>(g() % 6);
        for (int k = 0; k < n; ++k) {
            std::string text = random_decimal(g);
            // The generator gives 0 to 4294967295, and taking off 2147483648 moves that to
            // -2147483648 to 2147483647, the whole 32-bit signed range. These texts have neither
            // point nor exponent, which random_decimal gives only now and then.
            if (g() % 9 == 0) text = std::to_string(static_cast<int64_t>(g()) - 2147483648LL);
            std::string padded = text;
            for (int j = 0; j < 10; ++j) padded += tail[g() % (sizeof tail - 1)];
            // The length comes from the text without its padding; both calls get it, and only the
            // second is also told how far the readable bytes go.
            const int32_t len = static_cast<int32_t>(text.size());
            insheet_type_text(&bytewise, 0, text.data(), len, dbl);
            insheet_type_text(&wordwise, 0, padded.data(), len, dbl, padded.data() + padded.size());
        }
        // Both records get the same widen call before they are compared, so any difference left
        // comes from the texts.
        bytewise.widen(1);
        wordwise.widen(1);
        ASSERT_EQ(bytewise.type, wordwise.type) << round;
        ASSERT_EQ(bytewise.longest, wordwise.longest) << round;
    }
}

TEST(InPlaceRuns, FindTheFirstStopLikeAByteSearch)
{
    textin_stops stops;
    // The set has the lowest and the highest byte value, 0 and 0xFF, where word-wise byte tricks
    // and signed comparisons tend to go wrong. The plain search below spells out the same four
    // bytes, so the two lists must be changed together.
    textin_stops_make(&stops, {uint8_t(','), uint8_t('\n'), uint8_t(0), uint8_t(0xFF)});
    std::mt19937 g(3);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes(static_cast<size_t>(g() % 80));
        for (uint8_t &b : bytes) {
            const unsigned k = g() % 40;
            // About one byte in ten is a stop, which leaves runs both shorter and longer than a
            // machine word. The filler letters are never stops.
            b = k == 0 ? ',' : k == 1 ? '\n' : k == 2 ? 0 : k == 3 ? 0xFF : static_cast<uint8_t>('a' + g() % 26);
        }
        const uint8_t *e = bytes.data() + bytes.size();
        // Starting from every offset tries each alignment of the first load and each length of the
        // rest. The last start is the end itself, an empty range, for which the end must come
        // back, as it must when no stop is found.
        for (size_t from = 0; from <= bytes.size(); ++from) {
            const uint8_t *p = bytes.data() + from, *want = p;
            while (want < e && !(*want == ',' || *want == '\n' || *want == 0 || *want == 0xFF)) ++want;
            ASSERT_EQ(textin_find_stop(stops, p, e), want) << round << " " << from;
        }
    }
}

// ---- insheet lines ----------------------------------------------------------------------

struct line_read {
    // Built from pointer and length, so a NUL byte inside a field is kept and compared.
    std::vector<std::string> fields;
    // The reader's position and line number once the line is finished; the next line starts from
    // them, so they must match as exactly as the fields.
    size_t pos;
    int64_t line;
};

// The next line field by field.
line_read by_fields(insheet_reader r, int delim, int limit)
{
    // The reader came by value, so the caller's own stays at the start of the line and can read it
    // again. The loop ends only on eol, so it relies on the reader setting eol for a last line
    // without a line end too.
    line_read out;
    insheet_field f;
    do {
        insheet_field_read(&r, delim, limit, &f);
        out.fields.emplace_back(f.text, static_cast<size_t>(f.len));
    } while (!f.eol);
    out.pos = r.pos;
    out.line = r.line;
    return out;
}

TEST(InPlaceLines, ReadAsFieldByField)
{
    // The NUL piece is made with a count because the literal "\0" would turn into an empty string.
    // Pieces are joined without separators, so a quote can land in the middle of a field and "\r"
    // can meet "\n".
    const std::vector<std::string> pieces = {"1",  "-2.5", "abc", " pad ", "  ", "",     "x y", "\"q\"", "a\"b",
                                             "\t", ";",    "\r",  "\r\n", "\n",  "\n\r", "long_field_of_many_bytes",
                                             std::string(1, '\0'), "   lead"};
    std::mt19937 g(17);
    int fast = 0, lines = 0;
    for (int round = 0; round < 3000; ++round) {
        static const int delims[] = {',', '\t', ';', ' ', '"'};
        const int delim = delims[round % 5];
        // The delimiters repeat every 5 rounds and the short limit every 7, so over 35 rounds each
        // delimiter is tried with both limits.
        const int limit = round % 7 == 0 ? 4 : INSHEET_FIELD_MAX;
        std::string text;
        const int n = 1 + static_cast<int>(g() % 30);
        for (int k = 0; k < n; ++k) {
            const unsigned c = g() % 10;
            if (c < 3) text += static_cast<char>(delim);
            else if (c < 5) text += '\n';
            else text += pieces[g() % pieces.size()];
        }
        const uint8_t *d = reinterpret_cast<const uint8_t *>(text.data());
        insheet_reader r;
        insheet_reader_init(&r, d, 0, text.size(), 0);
        insheet_line line;
        // The types of the scan (lines in place where they can be) against
        // those of every field read field by field.
        insheet_types by_field;
        insheet_scan scanned;
        // The scan gets a reader of its own over the same bytes, because it moves the reader it is
        // given and r must still walk the text from the start.
        insheet_reader sr;
        insheet_reader_init(&sr, d, 0, text.size(), 0);
        insheet_scan_lines(&sr, delim, limit, false, 64, &scanned, nullptr);
        // The cap of 200 steps keeps a reader that stops advancing from hanging the test. At most
        // 30 pieces with at most two line-end bytes each make about 60 lines, so a sound run never
        // gets there.
        for (int step = 0; step < 200 && r.pos < r.end; ++step) {
            const line_read want = by_fields(r, delim, limit);
            // The in-place attempt works on a copy. Its end state can then be checked against the
            // line read by fields, and r moves on by field reads alone, so a wrong attempt cannot
            // shift the lines that follow.
            insheet_reader fr = r;
            if (insheet_line_fast(&fr, delim, limit, &line)) {
                ++fast;
                ASSERT_EQ(line.n, want.fields.size()) << text;
                for (size_t k = 0; k < line.n; ++k)
                    ASSERT_EQ(std::string(line.fields[k].p, static_cast<size_t>(line.fields[k].len)), want.fields[k])
                        << text;
                ASSERT_EQ(fr.pos, want.pos) << text;
                ASSERT_EQ(fr.line, want.line) << text;
                ASSERT_TRUE(fr.line_start) << text;
            } else {
                // A refusal must leave the reader where it was, since a caller then reads the same
                // line field by field.
                ASSERT_EQ(fr.pos, r.pos) << text;
                ASSERT_EQ(fr.line, r.line) << text;
            }
            ++lines;
            insheet_field f;
            size_t k = 0;
            do {
                insheet_field_read(&r, delim, limit, &f);
                // A read that finds nothing and meets the end of the data is no field; typing it
                // would add a column that the scan does not have.
                if (!f.any && f.eof) break;
                // The 64 and the false repeat the arguments given to insheet_scan_lines; were they
                // to differ, the two sets of types could differ for that reason alone.
                if (k < 64) insheet_type_field(&by_field, k, f, false);
                ++k;
            } while (!f.eol);
        }
        ASSERT_EQ(scanned.types.type, by_field.type) << text;
        ASSERT_EQ(scanned.types.longest, by_field.longest) << text;
    }
    // Both ways are taken often.
    EXPECT_GT(fast, lines / 5);
    EXPECT_LT(fast, lines);
}

// ---- free-format values -------------------------------------------------------------------

struct value_read {
    std::string text;
    // The length before any cut. With keep 2 and limit 3, "many_bytes_in_a_value" standing alone
    // has full 21 but only "ma" as text.
    int64_t full;
    bool comma_mode;
    size_t pos;
};

TEST(InPlaceValues, ReadAsFreeValueTake)
{
    const std::vector<std::string> pieces = {"1", "2.5", "abc", " ", "\t", ",", "\n", "\r\n", "\r", "\"q r\"",
                                             "'s'", "\"open", std::string(1, '\0'), "x,y", "many_bytes_in_a_value"};
    std::mt19937 g(23);
    const textin_stops &bare = free_bare_stops();
    int fast = 0, values = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = 1 + static_cast<int>(g() % 25);
        for (int k = 0; k < n; ++k) text += pieces[g() % pieces.size()];
        const uint8_t *d = reinterpret_cast<const uint8_t *>(text.data());
        free_state st0;
        // In this test 0 stands for no limit. The cycles of 4, 3 and 5 rounds for limit, comma
        // mode and keep have no common factor, so every combination comes up within 60 rounds.
        st0.limit = round % 4 == 0 ? 3 : 0;
        st0.comma_mode = round % 3 == 0;
        const int64_t keep = round % 5 == 0 ? 2 : 1 << 20;
        // Two sources and two states run side by side over the same bytes: a is read by
        // free_value_take throughout, b in place where that is accepted.
        free_span_src a{d, d + text.size()}, b{d, d + text.size()};
        free_state sa = st0, sb = st0;
        free_value va, vb;
        for (int step = 0; step < 100; ++step) {
            const int ca = free_value_start(a, sa), cb = free_value_start(b, sb);
            ASSERT_EQ(ca, cb);
            if (ca < 0) break;
            free_value_take(a, sa, ca, va, keep);
            // The value is copied out here, before va is used again for the next one.
            const value_read want{std::string(va.text(), static_cast<size_t>(va.len) + (va.quoted ? 1 : 0)), va.full,
                                  sa.comma_mode, static_cast<size_t>(a.p - d)};
            const char *p;
            int64_t len;
            ++values;
            if (free_value_in_place(b, sb, cb, bare, &p, &len)) {
                ++fast;
                // free_value_in_place reports the uncut length, so the test applies keep and the
                // limit itself before comparing texts.
                int64_t kept = std::min(len, keep);
                if (sb.limit > 0) kept = std::min<int64_t>(kept, sb.limit);
                ASSERT_EQ(std::string(p, static_cast<size_t>(kept)), want.text) << text;
                ASSERT_EQ(len, want.full) << text;
            } else {
                // After a refusal b is read the general way from where it stands. Had the refused
                // attempt moved it, the position check below would show it.
                free_value_take(b, sb, cb, vb, keep);
            }
            // Reading a value can switch comma mode on, which changes how the following values are
            // split, so the in-place path must make the same switch at the same value.
            ASSERT_EQ(sb.comma_mode, want.comma_mode) << text;
            ASSERT_EQ(static_cast<size_t>(b.p - d), want.pos) << text;
        }
    }
    EXPECT_GT(fast, values / 5);
    EXPECT_LT(fast, values);
}

}  // namespace

// ---- storing numbers into cells -----------------------------------------------------------

// The integer texts stored straight into integer cells, and the doubles
// stored by the inlined conversion, give the bytes the general store gives.
TEST(InPlaceCells, StoreWhatTheGeneralStoreStores)
{
    // The values step across the limits of 8-, 16- and 32-bit signed integers, where a store has
    // to change its result. The last entries are not plain integers and must be left to the
    // general path or refused.
    const std::vector<std::string> ints = {
        "0", "-0", "+0", "1", "-1", "100", "101", "102", "-126", "-127", "-128", "-129", "127", "255", "32740",
        "32741", "32767", "-32767", "-32768", "-32769", "2147483620", "2147483621", "2147483647", "-2147483647",
        "-2147483648", "-2147483649", "000123", "123456789012345678", "-123456789012345678", "1234567890123456789",
        "12a", "1.0", "", "-", "+", "1e2", " 1"};
    const storage_type types[] = {ST_BYTE, ST_INT, ST_LONG, ST_FLOAT, ST_DOUBLE};
    for (const std::string &t : ints)
        for (const storage_type st : types) {
            // Both buffers are zeroed and compared over all eight bytes, so for a narrow type the
            // comparison also shows nonzero bytes written beyond the cell.
            char want[8] = {}, got[8] = {};
            double x;
            if (!textin_number_text_full(t.c_str(), t.size(), &x, true)) {
                dsa_put_number_at(want, st, x);
                // The integer path may decline a text that is a number, such as "1.0"; the inlined
                // store then takes over, and only the resulting bytes are judged.
                if (!textin_put_plain_integer(got, st, t.data(), t.size(), nullptr)) textin_put_number(got, st, x);
                EXPECT_EQ(std::memcmp(want, got, sizeof want), 0) << t << " type " << st;
            } else {
                // A text the full reading refuses must be declined here too, or a cell would be
                // filled from something that is not a number.
                EXPECT_FALSE(textin_put_plain_integer(got, st, t.data(), t.size(), nullptr)) << t;
            }
        }
    // Many of these lie where conversion to float changes character: around the smallest normal
    // float (about 1.1755e-38), below it where floats are subnormal, and around the largest (about
    // 3.4028e38), above which a plain conversion overflows.
    std::vector<double> xs = {0.0, -0.0, 1.5, -2.75, 1e-38, 1.1754943508222875e-38, 1.1754942e-38, 1e-40, 3.4e38,
                              3.4028234663852886e38, 3.4028235677973366e38, 1e39, -1e39, 1e300, 0x1p1023,
                              0x1.01p1023, 0x1.1ap1023, 0.1, 1.0 / 3};
    std::mt19937_64 g(5);
    for (int k = 0; k < 2000; ++k) {
        // Random bits spread the values over all exponents, whereas a uniform range would give
        // almost only large ones. NaN patterns are dropped below; infinities are not.
        uint64_t b = g();
        double x;
        std::memcpy(&x, &b, sizeof x);
        if (!std::isnan(x)) xs.push_back(x);
    }
    for (const double x : xs)
        for (const storage_type st : types) {
            char want[8] = {}, got[8] = {};
            dsa_put_number_at(want, st, x);
            textin_put_number(got, st, x);
            EXPECT_EQ(std::memcmp(want, got, sizeof want), 0) << x << " type " << st;
        }
}

// Lines of many fields and of fields of many lengths, read in place
// (sixteen bytes looked at together) against field by field.
TEST(InPlaceLines, LongLinesReadAsFieldByField)
{
    std::mt19937 g(29);
    int fast = 0;
    for (int round = 0; round < 400; ++round) {
        const int delim = round % 2 ? ',' : '\t';
        std::string text;
        const int lines = 1 + static_cast<int>(g() % 4);
        for (int l = 0; l < lines; ++l) {
            const int fields = 1 + static_cast<int>(g() % 40);
            for (int f = 0; f < fields; ++f) {
                if (f > 0) text += static_cast<char>(delim);
                // Most fields have 0 to 8 bytes, so several ends fall within one block of sixteen;
                // about one in eight is drawn from 0 to 39 and can span blocks.
                const int len = static_cast<int>(g() % (g() % 8 == 0 ? 40 : 9));
                for (int k = 0; k < len; ++k) {
                    const unsigned c = g() % 40;
                    text += c == 0 ? ' ' : c == 1 && round % 5 == 0 ? '"' : static_cast<char>('a' + c % 26);
                }
            }
            const unsigned end = g() % 3;
            text += end == 0 ? "\n" : end == 1 ? "\r\n" : "\r";
        }
        // At least one line end has been added, so there is a byte to remove. Of "\r\n" only the
        // "\n" goes, and the text then ends in a lone "\r".
        if (round % 7 == 0) text.pop_back();   // no final line end
        const uint8_t *d = reinterpret_cast<const uint8_t *>(text.data());
        insheet_reader r;
        insheet_reader_init(&r, d, 0, text.size(), 0);
        const int limit = round % 3 == 0 ? 20 : INSHEET_FIELD_MAX;
        insheet_line line;
        while (r.pos < r.end) {
            const line_read want = by_fields(r, delim, limit);
            insheet_reader fr = r;
            if (insheet_line_fast(&fr, delim, limit, &line)) {
                ++fast;
                ASSERT_EQ(line.n, want.fields.size()) << text;
                for (size_t k = 0; k < line.n; ++k)
                    ASSERT_EQ(std::string(line.fields[k].p, static_cast<size_t>(line.fields[k].len)), want.fields[k])
                        << text;
                ASSERT_EQ(fr.pos, want.pos) << text;
                ASSERT_EQ(fr.line, want.line) << text;
            } else {
                ASSERT_EQ(fr.pos, r.pos) << text;
            }
            insheet_field f;
            do insheet_field_read(&r, delim, limit, &f);
            while (!f.eol);
        }
    }
    EXPECT_GT(fast, 200);
}

// Decimals of 16 to 19 digits, whose integers pass 2^53, read in place
// against the full reading (and the midpoints between two doubles among
// them, written out exactly).
TEST(InPlaceNumbers, WideDecimalsGiveWhatTheFullReadingGives)
{
    std::mt19937_64 g(41);
    // 9007199254740993 is 2^53 + 1, halfway between the doubles 9007199254740992 and
    // 9007199254740994; rounding to even gives the first.
    std::vector<std::string> cases = {"9007199254740993", "9007199254740993.0", "900719925474099.35",
                                      "1234567890123456789e3", "-1234567890123456789e-22", "9999999999999999999e22",
                                      "1000000000000000001e-22", "0.9007199254740993"};
    // v * 2^-k midpoints: an odd multiple of a half-unit of the last place.
    for (int k = 0; k < 200; ++k) {
        const uint64_t m = ((uint64_t{1} << 53) | (g() & ((uint64_t{1} << 53) - 1))) * 2 + 1;   // 54 bits, odd
        // m / 2 exactly as a decimal: m * 5 * 10^-1.
        cases.push_back(std::to_string(m * 5 / 10) + (m * 5 % 10 ? ".5" : ""));
    }
    for (int k = 0; k < 200000; ++k) {
        const int digits = 16 + static_cast<int>(g() % 4);
        std::string d;
        // The first digit is never 0, so all 16 to 19 digits are significant. Even nineteen nines
        // stay below 2^64, so the digits fit an unsigned 64-bit integer.
        for (int i = 0; i < digits; ++i) d += static_cast<char>('0' + (i == 0 ? 1 + g() % 9 : g() % 10));
        // A point at 0 gives a text like ".123", and one at the very end is left out, giving an
        // integer.
        const int point = static_cast<int>(g() % (digits + 1));
        std::string s = (g() % 2 ? "-" : "") + d.substr(0, static_cast<size_t>(point));
        if (point < digits) s += "." + d.substr(static_cast<size_t>(point));
        if (g() % 4 == 0) s += "e" + std::to_string(static_cast<int>(g() % 30) - 15);
        cases.push_back(s);
    }
    for (const std::string &t : cases) {
        double want, got;
        // Each case here is a well-formed number, so a refusal by either reader is itself a
        // failure.
        ASSERT_FALSE(textin_number_text_full(t.c_str(), t.size(), &want, false)) << t;
        ASSERT_FALSE(textin_number_text(t.data(), t.size(), &got, false)) << t;
        ASSERT_TRUE(same_double(want, got)) << t;
    }
}
