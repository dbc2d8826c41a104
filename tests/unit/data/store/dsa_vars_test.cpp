// Variables, observations and cells of the store.
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/data/dsa_test_util.h"

#include <string>
#include <vector>

#include "kernel/data/store/dsa_support.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/interp/core/interp_state.h"

// Variables are numbered from 1, name slots from 0.
static std::string name_of(dsa_store *s, int v) { return dsa_slot(s->nam, static_cast<uint32_t>(v - 1)); }

// Variables take their numbers in the order added, so the literals 1 to 12 below follow the types
// array.
TEST_F(StoreTest, NewObservationsHoldMissingValuesOfEveryType)
{
    const storage_type types[] = {ST_DOUBLE, ST_FLOAT,     ST_LONG,    ST_INT,     ST_BYTE,
                                  ST_OLD_DOUBLE, ST_OLD_FLOAT, ST_OLD_LONG, ST_OLD_INT, ST_OLD_BYTE,
                                  5,         ST_STRL};
    for (storage_type t : types) add(t, "v");
    // Records are packed without padding: 51 bytes here. The str5 takes 5 bytes with no room for a
    // NUL, the strL 8 for its reference.
    EXPECT_EQ(s->lrec, 8u + 4 + 4 + 2 + 1 + 8 + 4 + 4 + 2 + 1 + 5 + 8);
    // One record without fill and then two: every new cell is missing.
    for (int64_t n : {1, 1, 2}) {
        // The count goes 1, 2, 4, and the checks read record N, the last of each batch.
        ASSERT_EQ(dsa_add_obs(s, n, 0), 0);
        const uint64_t N = dsa_nobs(s);
        EXPECT_EQ(dsa_sys.mirror.N, N);
        EXPECT_EQ(dsa_get_double(s, 1, N), 0x1p1023);
        EXPECT_EQ(dsa_get_float(s, 2, N), 0x1p127f);
        EXPECT_EQ(dsa_get_long(s, 3, N), 2147483621);
        EXPECT_EQ(dsa_get_int(s, 4, N), 32741);
        EXPECT_EQ(dsa_get_byte(s, 5, N), 101);
        EXPECT_EQ(dsa_get_double(s, 6, N), 0x1p1023);
        EXPECT_EQ(dsa_get_float(s, 7, N), 0x1p127f);
        // The old integer types have their missing value at the type's maximum, which in the new
        // types is the code of the 26th letter. Filling by width alone would therefore be wrong.
        EXPECT_EQ(dsa_get_long(s, 8, N), 2147483647);
        EXPECT_EQ(dsa_get_int(s, 9, N), 32767);
        EXPECT_EQ(dsa_get_byte(s, 10, N), 127);
        char buf[8];
        EXPECT_STREQ(dsa_get_str(s, 11, N, buf), "");
        EXPECT_EQ(dsa_get_strl_cell(s, 12, N), nullptr);
    }
    EXPECT_EQ(dsa_nobs(s), 4u);
}

// Here the observations come first, so adding a variable has to initialise its cells in the three
// records that already exist.
TEST_F(StoreTest, NewVariableCellsAreMissing)
{
    add(ST_BYTE, "a");
    ASSERT_EQ(dsa_add_obs(s, 3, 1), 0);
    add(ST_DOUBLE, "d");
    add(3, "s");
    add(ST_STRL, "l");
    char buf[8];
    for (uint64_t r = 1; r <= 3; ++r) {
        EXPECT_EQ(dsa_get_double(s, 2, r), missing_double(0));
        EXPECT_STREQ(dsa_get_str(s, 3, r, buf), "");
        EXPECT_EQ(dsa_get_strl_cell(s, 4, r), nullptr);
    }
    EXPECT_EQ(s->n_strl, 1);
    EXPECT_EQ(dsa_sys.mirror.K, 4u);
    EXPECT_EQ(name_of(s, 3), "s");
}

TEST_F(StoreTest, StringCells)
{
    int s5 = add(5, "s5");
    int s3 = add(3, "s3");
    ASSERT_EQ(dsa_add_obs(s, 1, 1), 0);
    char buf[8];
    // Five characters fill the cell and leave no NUL in it, so the reader has to add one in buf;
    // longer text is cut to the width.
    dsa_put_str(s, s5, 1, "abcde");
    EXPECT_STREQ(dsa_get_str(s, s5, 1, buf), "abcde");
    dsa_put_str(s, s5, 1, "fghijkl");
    EXPECT_STREQ(dsa_get_str(s, s5, 1, buf), "fghij");
    dsa_put_str(s, s3, 1, "xyz");
    dsa_put_str(s, s3, 1, "");
    // Writing "" sets only the first byte and leaves "yz" behind. Cells with equal text can thus
    // differ in their bytes, and must not be compared past the NUL.
    const char *cell = dsa_cell_at(s, s3, 1);
    EXPECT_EQ(cell[0], 0);
    EXPECT_EQ(cell[1], 'y');
    EXPECT_EQ(cell[2], 'z');
    // Numeric targets are left alone by string writes.
    int d = add(ST_DOUBLE, "d");
    dsa_put_double(s, d, 1, 3);
    dsa_put_str(s, d, 1, "zzzz");
    EXPECT_EQ(dsa_get_double(s, d, 1), 3);
    dsa_put_str_any(s, s5, 1, GSO_BINARY, 3, "a\0b");
    EXPECT_STREQ(dsa_get_str(s, s5, 1, buf), "a");
}

// Conversion truncates toward zero, so -2.9 gives -2. Missing values and values too large for 64
// bits give INT64_MIN, which is also the proper result for -2^63, so a caller cannot tell these
// apart.
TEST_F(StoreTest, DoubleAsInteger)
{
    int d = add(ST_DOUBLE, "d");
    ASSERT_EQ(dsa_add_obs(s, 1, 1), 0);
    const struct { double in; int64_t out; } cases[] = {
        {2.9, 2}, {-2.9, -2}, {0x1p1023, INT64_MIN}, {1e300, INT64_MIN}, {-0x1p63, INT64_MIN}, {123456789012.0, 123456789012}};
    for (const auto &c : cases) {
        dsa_put_double(s, d, 1, c.in);
        EXPECT_EQ(dsa_get_double_as_int(s, d, 1), c.out) << c.in;
    }
    dsa_put_int_as_double(s, d, 1, -7);
    EXPECT_EQ(dsa_get_double(s, d, 1), -7.0);
}

TEST_F(StoreTest, FilePositionKeys)
{
    add(ST_DOUBLE, "d");
    ASSERT_EQ(dsa_add_var(s, ST_FILEPOS, "(pos)", nullptr), 0);
    ASSERT_EQ(dsa_add_obs(s, 1, 1), 0);
    // The release decides how the two numbers share the 8-byte cell. The values need the wide
    // fields: 70000 does not fit in 16 bits, 2^47 + 5 takes 48 bits, and 0xABCDEF with 2^39 + 9
    // takes 24 + 40 = 64 bits. Reading with another release than the one written would split the
    // cell elsewhere.
    const struct { int release; uint32_t v; uint64_t o; } cases[] = {
        {117, 70000, 123456}, {118, 300, (1ull << 47) + 5}, {119, 0xABCDEF, (1ull << 39) + 9}};
    for (const auto &c : cases) {
        strl_put_filepos_ref(s, 2, 1, c.v, c.o, c.release);
        uint32_t v;
        uint64_t o;
        strl_get_filepos_ref(s, 2, 1, &v, &o, c.release);
        EXPECT_EQ(v, c.v) << c.release;
        EXPECT_EQ(o, c.o) << c.release;
    }
    // The cell still holds the key of release 119, so reading 0 shows that this call clears it
    // instead of leaving it alone.
    strl_put_filepos_ref(s, 2, 1, 1, 1, 116);
    EXPECT_EQ(dsa_get_filepos(s, 2, 1), 0u);
    // Other types neither take nor give keys.
    dsa_put_filepos(s, 1, 1, 99);
    EXPECT_EQ(dsa_get_filepos(s, 1, 1), 0u);
}

TEST_F(StoreTest, DroppingVariablesKeepsOthersAndSortList)
{
    for (int v = 1; v <= 5; ++v) add(v % 2 ? ST_LONG : 4, ("v" + std::to_string(v)).c_str());
    ASSERT_EQ(dsa_add_obs(s, 50, 1), 0);
    for (uint64_t r = 1; r <= 50; ++r)
        for (int v = 1; v <= 5; ++v)
            if (v % 2)
                dsa_put_long(s, v, r, static_cast<int32_t>(100 * v + r));
            else
                dsa_put_str(s, v, r, std::to_string(v).c_str());
    // The sort list holds variable numbers, most significant first, and ends at the first 0.
    s->srt[0] = 1;
    s->srt[1] = 2;
    s->srt[2] = 3;
    s->srt[3] = 0;
    ASSERT_EQ(dsa_drop_var(s, 2), 0);
    EXPECT_EQ(s->K, 4u);
    EXPECT_EQ(s->lrec, 4u + 4 + 4 + 4);
    EXPECT_EQ(name_of(s, 2), "v3");
    // Dropping variable 2 cuts the list at its place. Key 3 goes as well, though v3 survives:
    // records ordered by 1, 2, 3 need not be in order by 1 and 3.
    EXPECT_EQ(s->srt[0], 1);
    EXPECT_EQ(s->srt[1], 0);
    char buf[8];
    for (uint64_t r = 1; r <= 50; ++r) {
        EXPECT_EQ(dsa_get_long(s, 1, r), int32_t(100 + r));
        EXPECT_EQ(dsa_get_long(s, 2, r), int32_t(300 + r));
        EXPECT_STREQ(dsa_get_str(s, 3, r, buf), "4");
        EXPECT_EQ(dsa_get_long(s, 4, r), int32_t(500 + r));
    }
    // Several at once, the last among them.
    uint8_t *m = dsa_mark_buffer(s);
    // Marks count from 0 and follow the numbering after the first drop, so these are v1 and v5.
    // Entries not set here must read as 0, so the buffer has to come back cleared.
    m[0] = m[3] = 1;
    ASSERT_EQ(dsa_drop_vars_by_mark(s, m, 0), 0);
    dsa_blk_free(m);
    EXPECT_EQ(s->K, 2u);
    EXPECT_EQ(name_of(s, 1), "v3");
    // v3 is now variable 1, and its value in record 7 is 100 * 3 + 7.
    EXPECT_EQ(dsa_get_long(s, 1, 7), 307);
    EXPECT_STREQ(dsa_get_str(s, 2, 7, buf), "4");
}

// Variables after the second are dropped. The list 1, 3, 2 is cut at the dropped 3, so the
// surviving variable 2 leaves the list too, whichever value clear has.
TEST_F(StoreTest, DroppingTrailingVariablesCutsTheSortList)
{
    for (int v = 1; v <= 3; ++v) add(ST_LONG, ("t" + std::to_string(v)).c_str());
    ASSERT_EQ(dsa_add_obs(s, 5, 1), 0);
    for (int clear = 0; clear <= 1; ++clear) {
        while (s->K < 3) add(ST_LONG, ("t" + std::to_string(s->K + 1)).c_str());
        s->srt[0] = 1;
        s->srt[1] = 3;
        s->srt[2] = 2;
        s->srt[3] = 0;
        dsa_drop_vars_after(s, 2, clear);
        EXPECT_EQ(s->K, 2u);
        EXPECT_EQ(s->srt[0], 1) << "clear " << clear;
        EXPECT_EQ(s->srt[1], 0) << "clear " << clear;
    }
}

// Runs are pairs of a 0-based start and an end one past the last kept variable: marks 0 1 0 0 1
// keep [0, 1) and [2, 4).
TEST(StoreRuns, KeptVariableRuns)
{
    const struct { std::vector<uint8_t> marks; std::vector<uint32_t> runs; } cases[] = {
        {{0, 0, 0}, {0, 3}},
        {{1, 0, 0}, {1, 3}},
        {{0, 1, 0, 0, 1}, {0, 1, 2, 4}},
        {{1, 1, 1}, {}},
        {{0, 1, 1, 0}, {0, 1, 3, 4}},
    };
    for (const auto &c : cases) {
        uint32_t K = static_cast<uint32_t>(c.marks.size());
        // The first call, with no output array, only counts the pairs; the second fills an array
        // of two entries per pair. With everything marked the count is 0.
        int n = dsa_find_runs(nullptr, c.marks.data(), K);
        std::vector<uint32_t> runs(2 * n);
        dsa_find_runs(runs.data(), c.marks.data(), K);
        EXPECT_EQ(runs, c.runs);
    }
}

TEST_F(StoreTest, DropAndKeepByList)
{
    add(ST_BYTE, "a");
    add(ST_BYTE, "b");
    add(ST_BYTE, "(e)");
    ASSERT_EQ(dsa_add_obs(s, 2, 1), 0);
    int32_t list[3] = {1, 2, 3};
    syntax_ctx sc{};
    sc.varlist = list;
    // keep of every variable drops nothing
    sc.var_count = 2;
    // With var_count 2 the list covers just "a" and "b", yet "(e)" survives the keep without being
    // listed. No store is passed: the function works on the current one.
    ASSERT_EQ(dsa_drop_or_keep_vars(sc.varlist, sc.var_count, 1, 1), 0);
    EXPECT_EQ(s->K, 3u);
    // dropping all but "(e)" drops "(e)" too and empties the dataset
    ASSERT_EQ(dsa_drop_or_keep_vars(sc.varlist, sc.var_count, 0, 1), 0);
    EXPECT_EQ(s->K, 0u);
    EXPECT_EQ(s->_No_, 0u);
    EXPECT_EQ(interp.committed_vars, 0);
}

// Widths differ on purpose: moving the 8-byte v5 shifts 2-byte neighbours by 8 bytes, so a wrong
// offset would show up in their values.
TEST_F(StoreTest, MovingAVariable)
{
    for (int v = 1; v <= 6; ++v) add(v == 5 ? ST_DOUBLE : ST_INT, ("v" + std::to_string(v)).c_str());
    ASSERT_EQ(dsa_add_obs(s, 20, 1), 0);
    for (uint64_t r = 1; r <= 20; ++r)
        for (int v = 1; v <= 6; ++v)
            if (v == 5)
                dsa_put_double(s, v, r, 0.25 * r);
            else
                dsa_put_int(s, v, r, static_cast<int16_t>(10 * v + r));
    s->srt[0] = 5;
    s->srt[1] = 3;
    s->srt[2] = 0;
    // The order becomes v1 v5 v2 v3 v4 v6. The sort list is renumbered, not cut, because no record
    // changes place: 5 turns into 2, and 3 into 4.
    dsa_move_var(5, 2, nullptr, 0);
    EXPECT_EQ(name_of(s, 2), "v5");
    EXPECT_EQ(name_of(s, 3), "v2");
    EXPECT_EQ(name_of(s, 6), "v6");
    EXPECT_EQ(s->typ[1], ST_DOUBLE);
    EXPECT_EQ(s->srt[0], 2);
    EXPECT_EQ(s->srt[1], 4);
    for (uint64_t r = 1; r <= 20; ++r) {
        EXPECT_EQ(dsa_get_int(s, 1, r), int16_t(10 + r));
        EXPECT_EQ(dsa_get_double(s, 2, r), 0.25 * r);
        EXPECT_EQ(dsa_get_int(s, 3, r), int16_t(20 + r));
        EXPECT_EQ(dsa_get_int(s, 5, r), int16_t(40 + r));
        EXPECT_EQ(dsa_get_int(s, 6, r), int16_t(60 + r));
    }
    // The opposite move restores the first order, so v4 is variable 4 again with 40 + 7 in record
    // 7.
    dsa_move_var(2, 5, nullptr, 0);
    EXPECT_EQ(name_of(s, 5), "v5");
    EXPECT_EQ(dsa_get_double(s, 5, 7), 0.25 * 7);
    EXPECT_EQ(dsa_get_int(s, 4, 7), int16_t(47));
}

TEST_F(StoreTest, CuttingObservationsAndDroppingMarked)
{
    int x = add(ST_LONG, "x");
    int mk = add(ST_BYTE, "m");
    ASSERT_EQ(dsa_add_obs(s, 10, 1), 0);
    for (uint64_t r = 1; r <= 10; ++r) {
        dsa_put_long(s, x, r, static_cast<int32_t>(r));
        dsa_put_byte(s, mk, r, r % 3 == 0);
    }
    // Records 3, 6 and 9 go; the others close up in their old order.
    dsa_drop_obs_marked(s, mk);
    EXPECT_EQ(dsa_nobs(s), 7u);
    const int32_t kept[] = {1, 2, 4, 5, 7, 8, 10};
    for (uint64_t r = 1; r <= 7; ++r) EXPECT_EQ(dsa_get_long(s, x, r), kept[r - 1]);
    dsa_truncate_obs(s, 3);
    EXPECT_EQ(dsa_nobs(s), 3u);
    EXPECT_EQ(dsa_sys.mirror.N, 3u);
    // The surviving records carry mark 0, so they are marked afresh to reach the case where no
    // record is left.
    for (uint64_t r = 1; r <= 3; ++r) dsa_put_byte(s, mk, r, 1);
    dsa_drop_obs_marked(s, mk);
    EXPECT_EQ(s->_No_, 0u);
}

TEST_F(StoreTest, SwapAndCopyRecords)
{
    int x = add(ST_DOUBLE, "x");
    ASSERT_EQ(dsa_add_obs(s, 3, 1), 0);
    for (uint64_t r = 1; r <= 3; ++r) dsa_put_double(s, x, r, double(r));
    dsa_swap_records(s, 1, 3);
    EXPECT_EQ(dsa_get_double(s, x, 1), 3);
    EXPECT_EQ(dsa_get_double(s, x, 3), 1);
    // The target comes first: record 2 receives record 1, which holds 3 since the swap.
    data_copy_obs(2, 1);
    EXPECT_EQ(dsa_get_double(s, x, 2), 3);
    double v = 9;
    // The record consists of one double, so the address of v can stand for a whole packed record.
    data_put_record(&v, 2, -1);
    EXPECT_EQ(dsa_get_double(s, x, 2), 9);
}

// The derived class only gives these tests a suite name of their own; the store comes from
// StoreTest.
class MarkedObs : public StoreTest {};

TEST_F(MarkedObs, DropsTheMarkedObservations)
{
    int id = add(ST_DOUBLE, "id");
    int mark = add(ST_BYTE, "_delete");
    ASSERT_EQ(dsa_add_obs(s, 5, 1), 0);
    for (uint64_t r = 1; r <= 5; ++r) {
        // A mark is any nonzero byte, hence the -3 in record 4. Observations 1, 3 and 5 remain,
        // which is 2r - 1 for the new record r.
        dsa_put_double(s, id, r, static_cast<double>(r));
        dsa_put_byte(s, mark, r, (r == 2 || r == 4) ? (r == 2 ? 1 : -3) : 0);
    }
    // Starting at the last value before the wrap shows two things: the counter returns to 1, not
    // 0, and it moves once per call, since counting both dropped records would end at 2.
    data_changed_count() = 32766;
    EXPECT_EQ(var_mark_nonzero(mark), 0);
    ASSERT_EQ(dsa_nobs(s), 3u);
    for (uint64_t r = 1; r <= 3; ++r) EXPECT_EQ(dsa_get_double(s, id, r), static_cast<double>(2 * r - 1));
    EXPECT_EQ(data_changed_count(), 1);   // the counter cycles below 32,767
    // Nothing marked: nothing changes, the counter stays.
    EXPECT_EQ(var_mark_nonzero(mark), 0);
    EXPECT_EQ(dsa_nobs(s), 3u);
    EXPECT_EQ(data_changed_count(), 1);
    // Everything marked empties the dataset.
    for (uint64_t r = 1; r <= 3; ++r) dsa_put_byte(s, mark, r, 1);
    // Three records go in this call, and the counter again rises by one, from 1 to 2.
    EXPECT_EQ(var_mark_nonzero(mark), 0);
    EXPECT_EQ(dsa_nobs(s), 0u);
    EXPECT_EQ(data_changed_count(), 2);
}
