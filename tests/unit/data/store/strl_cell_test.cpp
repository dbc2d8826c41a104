// strL cells: storing, sharing, releasing and their memory accounting.
#include "tests/unit/data/dsa_test_util.h"

#include <string>

#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strval.h"

// Fixture with one strL variable in an otherwise empty dataset; each test adds its own
// observations. The dsa_sys counters it checks tell apart records, which hold a value, and nodes,
// one for each filled cell.
class StrlTest : public StoreTest {
protected:
    int L = 0;
    void SetUp() override
    {
        StoreTest::SetUp();
        L = add(ST_STRL, "l");
    }
    int put(uint64_t r, const std::string &text)
    {
        // The length includes the closing NUL, so an empty text is passed as length 1.
        return dsa_put_strl_bytes(s, L, r, GSO_TEXT, static_cast<int64_t>(text.size()) + 1, text.c_str());
    }
    std::string get(uint64_t r)
    {
        // The buffer holds 2045 characters and a NUL. Returning a std::string copies it, so a
        // later call does not change an earlier result.
        static char buf[2046];
        return dsa_get_str(s, L, r, buf);
    }
};

TEST_F(StrlTest, EmptyTextLeavesTheCellNull)
{
    ASSERT_EQ(dsa_add_obs(s, 1, 1), 0);
    const uint64_t records = dsa_sys.strl_cells;
    // Empty text allocates no record. Storing it over "hello" further down has to release that
    // value as well, which the final count of 0 confirms.
    EXPECT_EQ(put(1, ""), 0);
    EXPECT_EQ(dsa_get_strl_cell(s, L, 1), nullptr);
    EXPECT_EQ(dsa_sys.strl_cells, records);
    EXPECT_EQ(put(1, "hello"), 0);
    EXPECT_EQ(get(1), "hello");
    EXPECT_EQ(put(1, ""), 0);
    EXPECT_EQ(dsa_get_strl_cell(s, L, 1), nullptr);
    EXPECT_EQ(dsa_sys.strl_values, 0u);
}

TEST_F(StrlTest, SharingCopiesAPointer)
{
    ASSERT_EQ(dsa_add_obs(s, 1001, 1), 0);
    ASSERT_EQ(put(1, "shared value"), 0);
    const uint64_t records = dsa_sys.strl_cells, nodes = dsa_sys.strl_nodes;
    // Each share adds a node pointing at the record of row 1: 1000 new nodes, no new record, and a
    // link count of 1 + 1000 = 1001.
    for (uint64_t r = 2; r <= 1001; ++r) ASSERT_EQ(strl_share(s, L, r, L, 1), 0);
    EXPECT_EQ(dsa_sys.strl_cells, records);
    EXPECT_EQ(dsa_sys.strl_nodes, nodes + 1000);
    Dsablob *n1 = dsa_get_strl_cell(s, L, 1);
    EXPECT_EQ(n1->rec->linkcnt, 1001u);
    EXPECT_EQ(get(700), "shared value");
    // Changing one gives it a record of its own.
    ASSERT_EQ(put(500, "own"), 0);
    EXPECT_EQ(get(500), "own");
    EXPECT_EQ(get(501), "shared value");
    // Row 500 let go of the shared record, so its count falls by one; the other 1000 cells keep
    // it.
    EXPECT_EQ(n1->rec->linkcnt, 1000u);
    EXPECT_EQ(dsa_sys.strl_cells, records + 1);
    // Values count once however many cells share them.
    EXPECT_EQ(dsa_sys.strl_values, 2u);
}

TEST_F(StrlTest, VariableMemoryCountsSharedValuesOnce)
{
    ASSERT_EQ(dsa_add_obs(s, 10, 1), 0);
    std::string text(99, 'x');   // a text object of 100 bytes with its NUL
    ASSERT_EQ(put(1, text), 0);
    for (uint64_t r = 2; r <= 10; ++r) ASSERT_EQ(strl_share(s, L, r, L, 1), 0);
    const uint64_t value_size = 100 + 8;
    // The value is charged once, at 108 bytes, and the nine sharing cells add 24 each: 80 + 72 +
    // 108 + 216 = 476.
    EXPECT_EQ(strl_var_bytes(L), 80 + 72 + value_size + 9 * 24);
}

TEST_F(StrlTest, DroppingAStrLVariableReleasesItsNodes)
{
    int L2 = add(ST_STRL, "l2");
    ASSERT_EQ(dsa_add_obs(s, 5, 1), 0);
    ASSERT_EQ(put(1, "kept by the other"), 0);
    for (uint64_t r = 2; r <= 5; ++r) ASSERT_EQ(put(r, "only here " + std::to_string(r)), 0);
    ASSERT_EQ(strl_share(s, L2, 1, L, 1), 0);
    const uint64_t nodes = dsa_sys.strl_nodes;
    ASSERT_EQ(dsa_drop_var(s, L), 0);
    // Five of the six nodes belonged to the dropped variable. The sixth, in l2, still holds the
    // first value, so that record must outlive the drop while the four others go.
    EXPECT_EQ(dsa_sys.strl_nodes, nodes - 5);
    EXPECT_EQ(s->n_strl, 1);
    char buf[2046];
    // With the first variable gone, l2 has moved down to number 1.
    EXPECT_STREQ(dsa_get_str(s, 1, 1, buf), "kept by the other");
    EXPECT_EQ(dsa_sys.strl_values, 1u);
    dataset_clear(0);
    EXPECT_EQ(dsa_sys.strl_values, 0u);
    EXPECT_EQ(dsa_sys.strl_value_bytes, 0u);
    EXPECT_EQ(dsa_memory_in_use(), dsa_sys.seg_bytes);
}

TEST_F(StrlTest, MemoryLimitRefusesAndKeepsTheOldValue)
{
    ASSERT_EQ(dsa_add_obs(s, 1, 1), 0);
    ASSERT_EQ(put(1, "old"), 0);
    dsa_sys.memory_max = dsa_memory_in_use() + 100;
    // 5001 bytes cannot fit in the 100 left. The refusal must come before the old value is
    // released, or the cell would lose its text.
    EXPECT_EQ(put(1, std::string(5000, 'y')), 950);
    EXPECT_EQ(get(1), "old");
    dsa_sys.memory_max = 0;
}

TEST_F(StrlTest, ReadingValues)
{
    ASSERT_EQ(dsa_add_obs(s, 2, 1), 0);
    ASSERT_EQ(put(1, std::string(3000, 'a')), 0);
    EXPECT_EQ(get(1).size(), 2045u);
    Dsablob *n = dsa_get_strl_cell(s, L, 1);
    strval out = nullptr;
    EXPECT_EQ(strl_get_text(&out, n->rec, 1), 0);
    // A limit of 1 leaves room for no characters and gives the short form; 5000 covers the whole
    // value and gives all 3000. Each result is freed before out is reused.
    EXPECT_TRUE(strval_is_short(out));
    EXPECT_STREQ(strval_data(out), "");
    strval_free(-1, out);
    EXPECT_EQ(strl_get_text(&out, n->rec, 5000), 0);
    EXPECT_FALSE(strval_is_short(out));
    EXPECT_EQ(strval_length(out), 3000);
    strval_free(-1, out);
    // Binary values keep their bytes.
    ASSERT_EQ(dsa_put_strl_bytes(s, L, 2, GSO_BINARY, 3, "a\0b"), 0);
    Dsablob *bn;
    GSO *g;
    dsa_get_strl(&bn, &g, s, L, 2);
    EXPECT_EQ(g->type, GSO_BINARY);
    EXPECT_EQ(g->storlen, 3);
    // Binary data has no closing NUL to subtract, so its text length equals the stored length, and
    // the zero byte inside does not end it.
    EXPECT_EQ(gso_text_len(g->type, g->storlen), 3);
}

TEST_F(StrlTest, ValuesTakenOverAndCopied)
{
    ASSERT_EQ(dsa_add_obs(s, 2, 1), 0);
    strval t = strval_alloc(-1, GSO_TEXT, 6, "taken");
    // The cell takes over t, so the test must not free it. dsa_put_strl_text below copies instead,
    // which leaves mine to be freed here without disturbing the cell.
    ASSERT_EQ(dsa_put_strl_gso(s, L, 1, t), 0);
    EXPECT_EQ(get(1), "taken");
    GSO *mine = gso_alloc(GSO_TEXT, 7, "copied");
    ASSERT_EQ(dsa_put_strl_text(s, L, 2, reinterpret_cast<strval>(mine)), 0);
    EXPECT_EQ(get(2), "copied");
    EXPECT_EQ(mine->flags, 0);   // still the caller's
    gso_free(mine);
    EXPECT_EQ(get(2), "copied");
}

TEST(StrlMessages, CodesByStatus)
{
    // Statuses 1, 2 and 3 have codes of their own; the other nonzero ones tried, 5 included, share
    // 9377.
    const struct { int status, code; } cases[] = {{0, 0}, {1, 950}, {2, 699}, {3, 691}, {6, 9377}, {7, 9377}, {5, 9377}};
    for (const auto &c : cases) EXPECT_EQ(strl_memory_error(c.status), c.code) << c.status;
}
