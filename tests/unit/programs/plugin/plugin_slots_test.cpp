// The plug-in callback table: its layout and version-dependent slots, the
// read and write rules of every storage type, strings and strLs, matrices,
// macros and scalars, the call's sample, and indexes outside the dataset,
// the list and the matrices in every slot (run under the sanitizers too).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "include/korva_plugin.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/programs/plugin/plugin_slots.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// The double that plug-ins see as ".". It is an ordinary finite number with the bit pattern
// 0x7FE0000000000000, not a NaN, so comparisons with it work as usual.
constexpr double DOT = 0x1p1023;

// Compares bit patterns instead of values, so a missing code must match exactly, letter included,
// and 0 and -0 would count as different.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each test gets a fresh dataset of 4 observations with one variable of each storage type, 13 in
// all, and three callback tables that differ in the version they were filled for. The slots work
// on shared state, the dataset and syntax_global, which the fixture sets up and clears again.
class PluginSlots : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    pg_callbacks v3{}, v2{}, v1{};
    // Variables by type, 1-based numbers in the dataset and in the list.
    int b = 0, i16 = 0, l32 = 0, f32 = 0, d64 = 0, ob = 0, oi = 0, ol = 0, of = 0, od = 0;
    int s5 = 0, s2045 = 0, sl = 0;

    void SetUp() override
    {
        s = test_dataset_start(4);
        ASSERT_NE(s, nullptr);
        b = add(ST_BYTE, "b");
        i16 = add(ST_INT, "i");
        l32 = add(ST_LONG, "l");
        f32 = add(ST_FLOAT, "f");
        d64 = add(ST_DOUBLE, "d");
        ob = add(ST_OLD_BYTE, "ob");
        oi = add(ST_OLD_INT, "oi");
        ol = add(ST_OLD_LONG, "ol");
        of = add(ST_OLD_FLOAT, "of");
        od = add(ST_OLD_DOUBLE, "od");
        // A positive number as storage type is a string width in bytes, so this cell holds 5
        // bytes.
        s5 = add(5, "s5");
        s2045 = add(ST_STR_MAX, "s2045");
        sl = add(ST_STRL, "sl");
        dsa_mirror_load(s);
        // The context must be ready before list_all, which writes into its varlist.
        ASSERT_EQ(syntax_ctx_ensure(&syntax_global), 0);
        list_all(true);
        pg_callbacks_fill(&v3, 3, 0);
        pg_callbacks_fill(&v2, 2, 1);
        pg_callbacks_fill(&v1, 1, 0);
    }
    void TearDown() override
    {
        syntax_ctx_reset(&syntax_global);
        // Matrices such as S and F are stored globally by the tests and would otherwise still be
        // there for the next one.
        nobj_free_kind(MAT_CLASS_GLOBAL);
        dsa_destroy(s);
    }
    // Returns the number of the new variable, which is the variable count after adding: the first
    // call gives 1. EXPECT is used because ASSERT needs a function returning void.
    int add(storage_type t, const char *name)
    {
        EXPECT_EQ(dsa_add_var(s, t, name, nullptr), 0);
        return static_cast<int>(s->K);
    }
    // The call's list: every variable in dataset order, typed or not.
    void list_all(bool typed)
    {
        syntax_ctx &sc = syntax_global;
        sc.var_count = static_cast<int32_t>(s->K);
        // Entry k holds variable k + 1, so a position in the list equals the variable's number.
        // The tests rely on this when they pass the same number to slots that take a position and
        // to slots that take a variable.
        for (uint32_t k = 0; k < s->K; ++k) sc.varlist[k] = static_cast<int32_t>(k + 1);
        // With typed false the entries and the count stay filled and only the flag is cleared.
        // SampleSlots uses this to show that the flag alone decides what the checked slots accept.
        sc.has_varlist = typed ? 1 : 0;
        sc.first = 1;
        sc.last = 4;
    }
    // Every record's bytes, to show that nothing was written.
    std::string image() const
    {
        std::string all;
        // The length is passed explicitly because records contain zero bytes, at which a C string
        // would end.
        for (uint64_t r = 1; r <= dsa_nobs(s); ++r) all.append(dsa_record(s, r), s->lrec);
        return all;
    }
};

TEST(PluginTable, LayoutVersionsAndDataSlots)
{
    static_assert(sizeof(pg_callbacks) == 464);
    pg_callbacks a{}, c{};
    pg_callbacks_fill(&a, 2, 7);
    pg_callbacks_fill(&c, 3, 0);
    // The table is viewed as 8-byte words, so that a function slot compares as an address; 464
    // bytes make 58 words.
    const auto *sa = reinterpret_cast<const uint64_t *>(&a);
    const auto *sc = reinterpret_cast<const uint64_t *>(&c);
    for (int k = 0; k < KORVA_PG_SLOTS; ++k) {
        // These words are left out of the comparison of functions. The data members for the matrix
        // size, the missing value, the break flag and the version are checked by name after the
        // loop.
        if (k == 18 || k == 23 || k == 28 || k == 53) continue;
        EXPECT_NE(sa[k], 0u) << "slot " << k << " is filled";
        // The slots whose function depends on the major version. The later tests show the effects:
        // how long a string may be, and what an element store does to a symmetric matrix.
        const bool differs = k == 37 || k == 44 || k == 46 || k == 52;
        EXPECT_EQ(sa[k] != sc[k], differs) << "slot " << k;
    }
    EXPECT_EQ(a.pg_matsize.value, ksettings.matsize);
    EXPECT_TRUE(same_bits(a.pg_missing, DOT));
    // The table holds the address of the interpreter's flag, not a copy, so a plug-in sees a break
    // that comes while it runs.
    EXPECT_EQ(a.pg_break, &interp.break_flag);
    EXPECT_EQ(a.pg_version.major, 2);
    EXPECT_EQ(a.pg_version.minor, 7);
    EXPECT_EQ(c.pg_version.major, 3);
    pg_callbacks one{};
    pg_callbacks_fill(&one, 1, 0);
    // Covers words 0 to 52 only. The version has to lie beyond them, since 1.0 and 2.7 would make
    // the comparison fail.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char *>(&one), reinterpret_cast<const char *>(&a), 8 * 53), 0)
        << "majors 1 and 2 get the same functions";
}

// The read rule: a raw cell of each type as the plug-in sees it.
TEST_F(PluginSlots, ReadRuleByStorageType)
{
    // One cell to try: put writes raw straight into the dataset, past the plug-in slots, and want
    // is what the slots must return. The lambdas capture nothing, so they convert to the plain
    // function pointer.
    struct row {
        int var;
        void (*put)(dsa_store *, int, double);
        double raw;
        double want;
    };
    auto byte = [](dsa_store *st, int v, double x) { dsa_put_byte(st, v, 1, static_cast<int8_t>(x)); };
    auto i2 = [](dsa_store *st, int v, double x) { dsa_put_int(st, v, 1, static_cast<int16_t>(x)); };
    auto i4 = [](dsa_store *st, int v, double x) { dsa_put_long(st, v, 1, static_cast<int32_t>(x)); };
    auto fl = [](dsa_store *st, int v, double x) { dsa_put_float(st, v, 1, static_cast<float>(x)); };
    auto db = [](dsa_store *st, int v, double x) { dsa_put_double(st, v, 1, x); };
    // The newer integer types reserve their 27 highest values for missing codes: a byte goes up to
    // 100, 101 is "." and 104 = 101 + 3 is .c; an int of 32767 = 32741 + 26 is .z. The old types
    // have a single code at the very top, so an old byte of 126 is a number and 127 is ".".
    const row rows[] = {
        {d64, db, 1.5, 1.5},
        {d64, db, missing_double(2), missing_double(2)},
        {f32, fl, 1.5, 1.5},
        {f32, [](dsa_store *st, int v, double) { dsa_put_float(st, v, 1, missing_float(1)); }, 0, missing_double(1)},
        {l32, i4, 2147483620, 2147483620},
        {l32, i4, 2147483621, DOT},
        {l32, i4, 2147483622, missing_double(1)},
        {i16, i2, 32740, 32740},
        {i16, i2, 32767, missing_double(26)},
        {b, byte, 100, 100},
        {b, byte, 101, DOT},
        {b, byte, 104, missing_double(3)},
        {b, byte, -127, -127},
        {ob, byte, 127, DOT},
        {ob, byte, 126, 126},
        {oi, i2, 32767, DOT},
        {ol, i4, 2147483647, DOT},
        {ol, i4, 2147483630, 2147483630},
        {of, fl, 0x1p127, DOT},
        {od, db, 0x1p1023, DOT},
        {od, db, -2.5, -2.5},
    };
    for (const row &r : rows) {
        r.put(s, r.var, r.raw);
        double got = 0;
        // pg_data takes a position in the list, the two slots after it a variable number. The same
        // r.var serves for both because the list is in dataset order.
        ASSERT_EQ(v3.pg_data(r.var, 1, &got), 0);
        EXPECT_TRUE(same_bits(got, r.want)) << "variable " << r.var << " raw " << r.raw << " got " << got;
        EXPECT_TRUE(same_bits(v3.pg_data_var(r.var, 1), r.want)) << "slot 20, variable " << r.var;
        EXPECT_TRUE(same_bits(v3.pg_data_var_fast(r.var, 1), r.want)) << "slot 19, variable " << r.var;
    }
    dsa_put_str(s, s5, 1, "abc");
    double got = 0;
    EXPECT_EQ(v3.pg_data(s5, 1, &got), 0);
    EXPECT_TRUE(same_bits(got, DOT)) << "a string reads as .";
}

// The write rule: what a stored double becomes in each type's cell.
TEST_F(PluginSlots, WriteRuleByStorageType)
{
    struct row {
        int var;
        double x;
        double raw;   // the cell as read back raw, widened to double
    };
    // The bits of DOT plus 27 steps of 2^40, one step past .z. No letter belongs to it, so a byte
    // cell gets the plain "." code 101.
    double dot27 = 0;
    {
        uint64_t bits = 0x7FE0000000000000ull + (27ull << 40);
        std::memcpy(&dot27, &bits, 8);
    }
    // Integer cells cut towards zero, and the range is tested on the cut value: 100.9 is stored as
    // 100, but 128 becomes 101, the code for ".". A lettered missing value keeps its letter in the
    // newer types (.c gives 104) and loses it in the old ones (.a gives 127).
    const row rows[] = {
        {b, 200.0, 101}, {b, -5.5, -5}, {b, missing_double(3), 104}, {b, missing_double(26), 127},
        {b, dot27, 101}, {b, 100.9, 100}, {b, -127.9, -127}, {b, 128, 101},
        {i16, 32740.5, 32740}, {i16, 32741, 32741}, {i16, 40000, 32741}, {i16, -32767, -32767},
        {l32, 2147483620, 2147483620}, {l32, 3e9, 2147483621}, {l32, missing_double(1), 2147483622},
        {f32, 1.5, 1.5}, {f32, 1e-40, 0},
        {d64, 1e300, 1e300},
        {ob, 200, 127}, {ob, missing_double(1), 127}, {ob, -5.5, -5},
        {oi, 40000, 32767}, {oi, -300.2, -300},
        {ol, 3e9, 2147483647}, {ol, 2147483630, 2147483630},
        {of, 1e-40, 0}, {of, 1e300, 0x1p127}, {of, 1.5, 1.5},
        // The old float's exponent edges: 902 | 903 and 1147 | 1148.
        {of, 0x1.fp-121, 0}, {of, 0x1p-120, 0x1p-120}, {of, 0x1.fffffep124, 0x1.fffffep124}, {of, 0x1p125, 0x1p127},
        {of, missing_double(4), 0x1p127},
    };
    for (const row &r : rows) {
        ASSERT_EQ(v3.pg_store(r.var, 2, r.x), 0);
        double raw = 0;
        // The cell is read back with the store's own functions, because pg_data would translate
        // missing codes and hide the raw value. typ counts from 0, variable numbers from 1.
        switch (s->typ[r.var - 1]) {
        case ST_BYTE: case ST_OLD_BYTE: raw = dsa_get_byte(s, r.var, 2); break;
        case ST_INT: case ST_OLD_INT: raw = dsa_get_int(s, r.var, 2); break;
        case ST_LONG: case ST_OLD_LONG: raw = dsa_get_long(s, r.var, 2); break;
        // An old float is bounded by the double's biased exponent: 2^-121 has 1023 - 121 = 902 and
        // is stored as 0, 2^-120 has 903 and is kept. At the top 2^124 has 1147 and is kept, while
        // 2^125 has 1148 and becomes 2^127, the old float's missing value.
        case ST_FLOAT: case ST_OLD_FLOAT: raw = dsa_get_float(s, r.var, 2); break;
        default: raw = dsa_get_double(s, r.var, 2); break;
        }
        EXPECT_EQ(raw, r.raw) << "variable " << r.var << " x " << r.x;
    }
    // Float: a too large value is the float "."; a missing one keeps its code.
    ASSERT_EQ(v3.pg_store_var_fast(f32, 3, 1e300), 0);
    // The little-endian bytes of 0x7f000000, which is 2^127 as a float.
    EXPECT_EQ(std::memcmp(dsa_cell_at(s, f32, 3), "\0\0\0\x7f", 4), 0);
    v3.pg_store(f32, 3, missing_double(2));
    const float fb = missing_float(2);
    EXPECT_EQ(std::memcmp(dsa_cell_at(s, f32, 3), &fb, 4), 0);
    // The old double keeps any value, a missing one too.
    v3.pg_store(od, 3, missing_double(5));
    // Unlike the other old types, which fall back to their single code, the old double keeps the
    // letter .e.
    EXPECT_TRUE(same_bits(dsa_get_double(s, od, 3), missing_double(5)));
    // Strings are left unchanged.
    dsa_put_str(s, s5, 2, "keep");
    // A numeric store into a string variable is ignored without an error code, so a plug-in cannot
    // tell from the result that nothing was stored.
    EXPECT_EQ(v3.pg_store(s5, 2, 7.0), 0);
    EXPECT_STREQ(dsa_cell_at(s, s5, 2), "keep");
}

TEST_F(PluginSlots, StringStoresAndReads)
{
    const std::string t3000(3000, 'q');
    // Slot 37 cuts at 244 bytes (majors 1 and 2) or 2,045 (major 3).
    v2.pg_store_str(s2045, 1, t3000.c_str());
    EXPECT_EQ(std::strlen(dsa_cell_at(s, s2045, 1)), 244u);
    v3.pg_store_str(s2045, 1, t3000.c_str());
    // A full cell has no terminating NUL, so strlen would run on into the bytes behind it; strnlen
    // stops at the cell's width.
    EXPECT_EQ(strnlen(dsa_cell_at(s, s2045, 1), ST_STR_MAX), 2045u);
    // A text of the cell's width or more fills it without a NUL.
    dsa_put_str(s, s5, 1, "");
    dsa_put_str(s, s5, 2, "");
    v3.pg_store_str(s5, 1, "abcdefghij");
    // Five of the ten letters fit and fill the cell completely, hence the comparison by length and
    // not as a C string.
    EXPECT_EQ(std::memcmp(dsa_cell_at(s, s5, 1), "abcde", 5), 0);
    v3.pg_store_str(s5, 2, "xy");
    EXPECT_STREQ(dsa_cell_at(s, s5, 2), "xy");
    char buf[KORVA_PG_STR_BUF];
    v3.pg_str(s5, 1, buf);
    // On reading, the slot adds the terminator that the full cell lacks.
    EXPECT_STREQ(buf, "abcde");
    // strL and numeric variables are left unchanged.
    ASSERT_EQ(dsa_put_strl_bytes(s, sl, 1, GSO_TEXT, 7, "abcdef"), 0);
    // The result is 0 here too, although the strL keeps its old value.
    EXPECT_EQ(v3.pg_store_str(sl, 1, "other"), 0);
    v3.pg_str(sl, 1, buf);
    EXPECT_STREQ(buf, "abcdef");
    // Slot 52 cuts at 244 bytes for majors 1 and 2.
    v3.pg_str(s2045, 1, buf);
    EXPECT_EQ(std::strlen(buf), 2045u);
    // The cell still holds all 2,045 bytes; only the copy given to a major 1 plug-in is shorter.
    v1.pg_str(s2045, 1, buf);
    EXPECT_EQ(std::strlen(buf), 244u);
    v3.pg_str(d64, 1, buf);
    EXPECT_STREQ(buf, "") << "a numeric variable gives the empty text";

    // strL values: length, binary flag and reads cut to fit.
    EXPECT_EQ(v3.pg_is_strl(sl), 1);
    EXPECT_EQ(v3.pg_is_string(sl), 1);
    EXPECT_EQ(v3.pg_is_string(s5), 1);
    EXPECT_EQ(v3.pg_is_string(d64), 0);
    // The text was stored with a size of 7, its terminator included, and the slot reports 6. The
    // binary value below reports all 4 of its stored bytes.
    EXPECT_EQ(v3.pg_strl_length(sl, 1), 6);
    EXPECT_EQ(v3.pg_strl_length(s5, 2), 2);
    EXPECT_EQ(v3.pg_strl_is_binary(sl, 1), 0);
    char out[16];
    // The filler shows how far the slot writes: with a length of 4 it puts 3 bytes and a NUL, and
    // the fifth byte must still be #.
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(v3.pg_strl_read(sl, 1, out, 4), 3);
    EXPECT_EQ(std::memcmp(out, "abc\0#", 5), 0);
    EXPECT_EQ(v3.pg_strl_read(sl, 1, out, 10), 6);
    EXPECT_STREQ(out, "abcdef");
    std::memset(out, '#', sizeof out);
    // A length of 0 leaves no room even for the terminator, so the slot answers -1 instead of a
    // count.
    EXPECT_EQ(v3.pg_strl_read(sl, 1, out, 0), -1);
    EXPECT_EQ(v3.pg_strl_read(sl, 1, out, -3), -1);
    EXPECT_EQ(out[0], '#') << "len 0 writes nothing before the buffer or in it";
    ASSERT_EQ(dsa_put_strl_bytes(s, sl, 2, GSO_BINARY, 4, "\1\0\2\3"), 0);
    EXPECT_EQ(v3.pg_strl_is_binary(sl, 2), 1);
    EXPECT_EQ(v3.pg_strl_length(sl, 2), 4);
    EXPECT_EQ(v3.pg_strl_read(sl, 2, out, 3), 3) << "a binary value fills the buffer without a NUL";
    EXPECT_EQ(std::memcmp(out, "\1\0\2", 3), 0);
    EXPECT_EQ(v3.pg_strl_read(sl, 2, out, 10), 4);
}

TEST_F(PluginSlots, MacrosScalarsAndNames)
{
    // A name may have 32 bytes; the same letter 33 times is refused below. Blanks, a leading
    // underscore and bytes above 127 are accepted, while the empty name and names with a dot,
    // hyphen, brace or bar give 198.
    static const std::string n32(32, 'n');
    const struct {
        const char *name;
        int rc;
    } names[] = {
        {"x", 0}, {"_x", 0}, {"a b", 0}, {n32.c_str(), 0}, {"", 198},
        {"a.b", 198}, {"a-b", 198}, {"a{b", 198}, {"a|b", 198}, {"\xc3\xa9t\xc3\xa9", 0},
    };
    for (const auto &n : names) EXPECT_EQ(pg_name_check(n.name), n.rc) << n.name;
    EXPECT_EQ(pg_name_check(std::string(33, 'n').c_str()), 198);
    EXPECT_EQ(pg_name_check(nullptr), 198);

    // "_x" is the caller's local x; the empty value deletes it.
    ASSERT_EQ(mac_store("_x", "5"), 0);
    EXPECT_EQ(v3.pg_macro_store("_x", ""), 0);
    EXPECT_EQ(mac_value("_x"), nullptr);
    EXPECT_EQ(v3.pg_macro_store("G_plug", "hello"), 0);
    // Four bytes take three characters of "hello" and the terminator.
    char buf[4];
    EXPECT_EQ(v3.pg_macro_fetch("G_plug", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "hel") << "at most size - 1 bytes";
    std::memset(buf, '#', sizeof buf);
    // With a size of 0 there is no room for a terminator, so the slot refuses the call and leaves
    // the buffer alone.
    EXPECT_EQ(v3.pg_macro_fetch("G_plug", buf, 0), 198);
    EXPECT_EQ(v3.pg_macro_fetch("G_plug", nullptr, 4), 198);
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(v3.pg_macro_store(nullptr, "v"), 198);
    EXPECT_EQ(v3.pg_macro_store("ok", nullptr), 198);
    // The global macro does not belong to the fixture, so the test empties it itself.
    mac_store("G_plug", "");

    double x = 0;
    EXPECT_EQ(v3.pg_scalar_fetch("nosuch", &x), 111);
    ASSERT_EQ(v3.pg_scalar_store("sc1", 2.5), 0);
    EXPECT_EQ(v3.pg_scalar_fetch("sc1", &x), 0);
    EXPECT_EQ(x, 2.5);
    const double y = -1;
    EXPECT_EQ(v3.pg_scalar_store_ptr("sc1", &y), 0);
    EXPECT_EQ(v3.pg_scalar_fetch("sc1", &x), 0);
    EXPECT_EQ(x, -1);
    ASSERT_EQ(test_run_line("scalar sc2 = \"text\""), 0);
    // The name exists but holds a string, which gives 109 where an unknown name gives 111.
    EXPECT_EQ(v3.pg_scalar_fetch("sc2", &x), 109);
    EXPECT_EQ(v3.pg_scalar_fetch("sc1", nullptr), 198);
    EXPECT_EQ(v3.pg_scalar_store_ptr("sc1", nullptr), 198);
    // TearDown frees matrices but has no step for scalars, so both are removed here.
    nobj_free(nobj_find_payload("sc1", 15));
    nobj_free(nobj_find_payload("sc2", 15));
}

TEST_F(PluginSlots, SymmetricElementStoresByMajor)
{
    const double src[4] = {1, 2, 2, 3};
    // The nines show that the slot really writes zeros for an absent matrix instead of leaving the
    // array as it was.
    int info[4] = {9, 9, 9, 9};
    v3.pg_matrix_info("S", info);
    EXPECT_EQ(std::vector<int>(info, info + 4), std::vector<int>({0, 0, 0, 0})) << "absent";
    // The second argument says whether the matrix is symmetric. Values other than 0 and 1 are not
    // taken as true: 2 gives 9997, and S is still absent afterwards.
    EXPECT_EQ(v3.pg_matrix_store("S", 2, src, 2, 0, 1, 0, 1), 9997);
    ASSERT_EQ(v3.pg_matrix_store("S", 1, src, 2, 0, 1, 0, 1), 0);
    v3.pg_matrix_info("S", info);
    EXPECT_EQ(info[0], 1);
    EXPECT_EQ(info[2], 2);
    EXPECT_EQ(info[3], 2);

    // Majors 1 and 2: one stored element serves (1,2) and (2,1).
    double a = 0, c = 0;
    EXPECT_EQ(v1.pg_matrix_store_el("S", 1, 2, 9), 0);
    v1.pg_matrix_el("S", 1, 2, &a);
    v1.pg_matrix_el("S", 2, 1, &c);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(c, 9);
    v1.pg_matrix_info("S", info);
    EXPECT_EQ(info[0], 1) << "still symmetric";
    // Major 3: the matrix is made full and only (1,2) changes.
    EXPECT_EQ(v3.pg_matrix_store_el_fast("S", 1, 2, 5), 0);
    v3.pg_matrix_el("S", 1, 2, &a);
    v3.pg_matrix_el("S", 2, 1, &c);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(c, 9);
    v3.pg_matrix_info("S", info);
    EXPECT_EQ(info[0], 0) << "now full";

    // Checks of the checked element slots and the row-major copy.
    EXPECT_EQ(v3.pg_matrix_el("S", 3, 1, &a), 503);
    EXPECT_EQ(v3.pg_matrix_el("S", 0, 1, &a), 503);
    EXPECT_EQ(v3.pg_matrix_el("T", 1, 1, &a), 111);
    EXPECT_EQ(v3.pg_matrix_store_el("S", 1, 3, 1), 503);
    EXPECT_EQ(v3.pg_matrix_store_el("T", 1, 1, 1), 111);
    // A malformed name gives 198 and not 111, although no such matrix exists either.
    EXPECT_EQ(v3.pg_matrix_el("bad.name", 1, 1, &a), 198);
    // This slot counts from 0, so (1,0) is the element that the others call (2,1).
    EXPECT_EQ(v3.pg_matrix_el0("S", 1, 0, &a), 0);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(v3.pg_matrix_rows("S"), 2);
    EXPECT_EQ(v3.pg_matrix_cols("bad.name"), 0);
    double dst[9] = {};
    EXPECT_EQ(v3.pg_matrix_copy("S", dst, 1), 9999) << "stride below the columns";
    EXPECT_EQ(v3.pg_matrix_copy("S", dst, 3), 0);
    // With a stride of 3 the second row starts at dst[3]; dst[2] lies between the rows and keeps
    // its 0.
    EXPECT_EQ(std::vector<double>(dst, dst + 5), std::vector<double>({1, 5, 0, 9, 3}));
    EXPECT_EQ(v3.pg_matrix_copy("T", dst, 3), 0) << "an absent matrix copies nothing";
}

TEST_F(PluginSlots, SampleSlots)
{
    // No if condition: every observation is in.
    EXPECT_EQ(v3.pg_if_true(2), 1);
    // A condition that evaluates to missing counts as true.
    char line[] = "if 1/0 > 1";
    parse_ctx pc{};
    parse_ctx_point(&pc, line);
    syntax_ctx *sc = &syntax_global;
    // The line holds only an if condition, so the parse is told not to expect variable names.
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    ASSERT_EQ(syntax_parse(&pc, sc), 0);
    ASSERT_TRUE(sc->has_if);
    for (int obs = 1; obs <= 4; ++obs) EXPECT_EQ(v3.pg_if_true(obs), 1) << obs;
    EXPECT_EQ(v3.pg_if_true(5), 0) << "no such observation";
    char zero[] = "if 0";
    parse_ctx_point(&pc, zero);
    ASSERT_EQ(syntax_parse(&pc, sc), 0);
    EXPECT_EQ(v3.pg_if_true(1), 0);

    // Counts answer 32-bit integers and saturate.
    list_all(true);
    // The parses above worked on the same syntax_global, so list_all has put the list and the
    // range back before the counts are taken.
    EXPECT_EQ(v3.pg_nobs(), 4);
    EXPECT_EQ(v3.pg_nvars_dataset(), static_cast<int>(s->K));
    EXPECT_EQ(v3.pg_nvars(), static_cast<int>(s->K));
    sc->first = 1;
    // More than INT_MAX (2147483647), so the slot must answer the limit; a plain conversion to int
    // would give some other number.
    sc->last = 3000000000LL;
    EXPECT_EQ(v3.pg_in_first(), 1);
    EXPECT_EQ(v3.pg_in_last(), INT_MAX);
    sc->first = 2200000000LL;
    EXPECT_EQ(v3.pg_in_first(), INT_MAX);
    const uint64_t records = s->_No_;
    s->_No_ = 3000000001ULL;   // a count alone; no cell is read
    EXPECT_EQ(v3.pg_nobs(), INT_MAX);
    // Put back before the slots below read cells, since the dataset has only 4 records.
    s->_No_ = records;
    list_all(false);
    EXPECT_EQ(v3.pg_nvars(), 0) << "no varlist typed";
    double x = 0;
    EXPECT_EQ(v3.pg_data(1, 1, &x), 498) << "no typed list: the checked slots refuse every position";
    // The fast slot does not ask whether a list was typed and still finds the variable at this
    // position.
    EXPECT_EQ(v3.pg_data_fast(d64, 1, &x), 0);
    EXPECT_EQ(v3.pg_var_lookup("d", 10), d64) << "the list is the dataset order";
    EXPECT_EQ(v3.pg_var_lookup("nosuch", 10), 0);
}

// Every slot with a position, observation or element outside what exists:
// reads give ".", 0 or "", writes store nothing, and no byte outside the
// dataset, the list, the matrix or the caller's buffer is touched.
TEST_F(PluginSlots, OutOfRangeInEverySlot)
{
    const int K = static_cast<int>(s->K);
    // Position 4 now lies outside the list although the dataset has a variable 4. This separates
    // slots bounded by the list from those bounded by the dataset, which is why bad_var has no 4.
    syntax_global.var_count = 3;   // a list shorter than the dataset
    const std::string before = image();
    const int bad_i[] = {0, -1, 4, K + 1, INT_MAX, INT_MIN};     // positions in the list of 3
    const int bad_var[] = {0, -1, K + 1, INT_MAX, INT_MIN};      // variable numbers
    const int bad_obs[] = {0, -1, 5, INT_MAX, INT_MIN};
    // Majors 1 and 2 share their functions, so v1 stands for both.
    for (const pg_callbacks *t : {&v1, &v3}) {
        for (int i : bad_i) {
            // Starts as 1 so that a "." afterwards proves that the slot wrote it. The # in the
            // buffers below serves the same purpose.
            double x = 1;
            EXPECT_EQ(t->pg_data(i, 1, &x), 498);
            EXPECT_EQ(t->pg_store(i, 1, 1.0), 498);
            // The checked slots report a bad position with 498. The fast ones return 0 and show it
            // only through the value ".".
            EXPECT_EQ(t->pg_data_fast(i, 1, &x), 0);
            EXPECT_TRUE(same_bits(x, DOT)) << i;
            EXPECT_EQ(t->pg_is_string(i), 0);
            EXPECT_EQ(t->pg_is_strl(i), 0);
            EXPECT_EQ(t->pg_store_str(i, 1, "zz"), 0);
            char buf[KORVA_PG_STR_BUF] = "#";
            EXPECT_EQ(t->pg_str(i, 1, buf), 0);
            EXPECT_STREQ(buf, "");
            EXPECT_EQ(t->pg_strl_length(i, 1), 0);
            EXPECT_EQ(t->pg_strl_is_binary(i, 1), 0);
            char out[8] = "#";
            EXPECT_EQ(t->pg_strl_read(i, 1, out, sizeof out), -1);
            // Although the slot reports -1, it leaves an empty text in the buffer.
            EXPECT_STREQ(out, "");
        }
        for (int var : bad_var) {
            EXPECT_TRUE(same_bits(t->pg_data_var(var, 1), DOT)) << var;
            EXPECT_TRUE(same_bits(t->pg_data_var_fast(var, 1), DOT)) << var;
            EXPECT_EQ(t->pg_store_var_fast(var, 1, 1.0), 0);
        }
        for (int obs : bad_obs) {
            double x = 1;
            EXPECT_EQ(t->pg_data(1, obs, &x), 498);
            EXPECT_EQ(t->pg_store(1, obs, 1.0), 498);
            EXPECT_EQ(t->pg_data_fast(1, obs, &x), 0);
            EXPECT_TRUE(same_bits(x, DOT)) << obs;
            EXPECT_TRUE(same_bits(t->pg_data_var(1, obs), DOT));
            EXPECT_TRUE(same_bits(t->pg_data_var_fast(1, obs), DOT));
            EXPECT_EQ(t->pg_store_var_fast(1, obs, 1.0), 0);
            EXPECT_EQ(t->pg_store_str(3, obs, "zz"), 0);
            char buf[KORVA_PG_STR_BUF] = "#";
            t->pg_str(3, obs, buf);
            EXPECT_STREQ(buf, "");
            char out[8] = "#";
            EXPECT_EQ(t->pg_strl_read(3, obs, out, sizeof out), -1);
            EXPECT_EQ(t->pg_strl_length(3, obs), 0);
            EXPECT_EQ(t->pg_strl_is_binary(3, obs), 0);
        }
        // Null pointers do nothing.
        EXPECT_EQ(t->pg_data(1, 1, nullptr), 0);
        EXPECT_EQ(t->pg_data_fast(1, 1, nullptr), 0);
        EXPECT_EQ(t->pg_str(1, 1, nullptr), 0);
        EXPECT_EQ(t->pg_strl_read(1, 1, nullptr, 4), 0);
        EXPECT_EQ(t->pg_store_str(1, 1, nullptr), 0);
        EXPECT_EQ(t->pg_format(nullptr, "%9.0g", 1), nullptr);
        EXPECT_EQ(t->pg_next_token(nullptr, 1), nullptr);
        EXPECT_EQ(t->pg_display(nullptr), 0);
        // These two calls return nothing to compare; the test is that they come back from a null
        // pointer.
        t->pg_abbrev_name(nullptr, 4);
        t->pg_matrix_info("S", nullptr);
    }
    // The comparison sits inside EXPECT_TRUE so that a failure prints the message and not two
    // images full of binary bytes.
    EXPECT_TRUE(image() == before) << "nothing was written";

    // Matrix elements outside the matrix, and matrices that do not exist.
    const double src[4] = {1, 2, 3, 4};
    ASSERT_EQ(v3.pg_matrix_store("F", 0, src, 2, 0, 1, 0, 1), 0);
    // The arguments after the data are the stride and then the first and last index of each
    // dimension, counted from 0. Columns 0 to 1 need a stride of at least 2; in the next call a
    // range ends before it starts.
    EXPECT_EQ(v3.pg_matrix_store("G", 0, src, 1, 0, 1, 0, 1), 9999) << "a block wider than its rows";
    EXPECT_EQ(v3.pg_matrix_store("G", 0, src, 2, 1, 0, 0, 1), 9999);
    EXPECT_EQ(v3.pg_matrix_store("G", 0, nullptr, 2, 0, 1, 0, 1), 198);
    const int bad_el[][2] = {{0, 1}, {1, 0}, {3, 1}, {1, 3}, {INT_MIN, 1}, {1, INT_MAX}};
    for (const pg_callbacks *t : {&v1, &v3}) {
        for (const auto &e : bad_el) {
            double x = 1;
            EXPECT_EQ(t->pg_matrix_el_fast("F", e[0], e[1], &x), 0);
            EXPECT_TRUE(same_bits(x, DOT));
            EXPECT_EQ(t->pg_matrix_store_el_fast("F", e[0], e[1], 7), 0);
            EXPECT_EQ(t->pg_matrix_el("F", e[0], e[1], &x), 503);
            EXPECT_EQ(t->pg_matrix_store_el("F", e[0], e[1], 7), 503);
            x = 1;
            // The slot counts from 0, so (3,1) becomes (2,0). INT_MIN is passed unchanged because
            // subtracting 1 from it overflows, which is undefined for int.
            const int row0 = e[0] == INT_MIN ? INT_MIN : e[0] - 1, col0 = e[1] == INT_MIN ? INT_MIN : e[1] - 1;
            EXPECT_EQ(t->pg_matrix_el0("F", row0, col0, &x), 0);
            EXPECT_TRUE(same_bits(x, DOT));
        }
        double x = 1;
        // An absent matrix is not an error for the fast and the zero-based slots; the checked ones
        // answer 111.
        EXPECT_EQ(t->pg_matrix_el_fast("none", 1, 1, &x), 0);
        EXPECT_TRUE(same_bits(x, DOT));
        EXPECT_EQ(t->pg_matrix_store_el_fast("none", 1, 1, 7), 0);
        EXPECT_EQ(t->pg_matrix_el0("none", 0, 0, &x), 0);
        EXPECT_EQ(t->pg_matrix_el_fast(nullptr, 1, 1, &x), 0);
    }
    double dst[4] = {};
    ASSERT_EQ(v3.pg_matrix_copy("F", dst, 2), 0);
    // Every store above used the value 7, so any that got through would show up here.
    EXPECT_EQ(std::vector<double>(dst, dst + 4), std::vector<double>({1, 2, 3, 4})) << "nothing was stored";
}

TEST_F(PluginSlots, FormatsTokensAndNumbers)
{
    char buf[KORVA_PG_FORMAT_BUF];
    EXPECT_STREQ(v3.pg_format(buf, "%9.2f", 3.14159), "     3.14");
    EXPECT_STREQ(v3.pg_format(buf, "%9.0g", missing_double(2)), "       .b");
    // Without a label name the number is formatted as usual.
    EXPECT_STREQ(v3.pg_format_labeled(buf, "%5.0f", 2, nullptr), "    2");
    char line[] = "one \"two three\" +4";
    parse_ctx_point(&interp.parse, line);
    char word[KORVA_PG_TOKEN_BUF];
    EXPECT_STREQ(v3.pg_next_token(word, 1), "one");
    // A quoted token keeps its opening quote and loses the closing one. Asking beyond the last
    // token gives the empty text.
    EXPECT_STREQ(v3.pg_next_token(word, 2), "\"two three");
    EXPECT_STREQ(v3.pg_next_token(word, 3), "+4");
    EXPECT_STREQ(v3.pg_next_token(word, 7), "");
    char name[] = "averylongname   ";
    // The name has 13 letters, so the limit of 40 shortens nothing and only the blanks go.
    v3.pg_abbrev_name(name, 40);
    EXPECT_STREQ(name, "averylongname") << "trailing blanks go";
    EXPECT_EQ(v3.pg_is_missing(DOT), 1);
    EXPECT_EQ(v3.pg_is_missing(1e300), 0);
    // A half goes up; rounding to the nearest even number would give 2. A unit of 0 in the next
    // call returns the value unchanged.
    EXPECT_EQ(v3.pg_round(2.5, 1), 3);
    EXPECT_EQ(v3.pg_round(7, 0), 7);
    EXPECT_TRUE(same_bits(v3.pg_sqrt(-1), DOT));
    EXPECT_TRUE(same_bits(v3.pg_ln(0), DOT));
    // e^710 is beyond the largest double, so the result is "." and not infinity.
    EXPECT_TRUE(same_bits(v3.pg_exp(710), DOT));
    // e^-710 is about 4.5e-309, which a double could still hold as a denormal, but the slot
    // answers exactly 0.
    EXPECT_EQ(v3.pg_exp(-710), 0);
    EXPECT_EQ(v3.pg_pow(2, 10), 1024);
    const double u = v3.pg_uniform();
    EXPECT_TRUE(u >= 0 && u < 1);
}

}  // namespace
