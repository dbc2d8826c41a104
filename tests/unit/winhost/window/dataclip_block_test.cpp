// The private clipboard block read whole into a plan: counts, cells and
// strL references that reach past the block are refused before a paste
// could act on them; a sound block gives every column's cells in place.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/area_registration.h"
#include "kernel/winhost/window/dataclip_block.h"

namespace {

// Copies the bytes because most fields lie at offsets not aligned for an int32_t. The block must
// already reach at least four bytes past the offset.
void put_i32(std::vector<char> &b, size_t at, int32_t x) { std::memcpy(b.data() + at, &x, 4); }
// The header holds the block's whole size as a double in bytes 4 to 11. Call this again after any
// change of size, or the block is refused for its size alone.
void set_total(std::vector<char> &b)
{
    const double s = (double)b.size();
    std::memcpy(b.data() + 4, &s, 8);
}

// A block of the given columns (type, cell bytes); rows cells each, the
// strL references made to point at texts appended after the cells.
struct column_spec {
    uint16_t type;
    std::vector<std::string> cells;   // raw bytes of numeric and str# cells, texts of strL cells
};
// Lays out the header, one descriptor per column, the cells column by column, and last the strL
// texts. Nothing checks that a column has as many cells as the row count says; the caller must see
// to that.
std::vector<char> block_of(const std::vector<column_spec> &cols, int32_t rows)
{
    std::vector<char> b(DATACLIP_HEADER + DATACLIP_DESC * cols.size(), '\0');
    // The same 7 is the third argument of dataclip_plan_read in the test below, so the two must
    // change together.
    put_i32(b, 0, 7);
    put_i32(b, 12, (int32_t)cols.size());
    put_i32(b, 16, rows);
    for (size_t i = 0; i < cols.size(); ++i) {
        std::memcpy(b.data() + DATACLIP_HEADER + DATACLIP_DESC * i, &cols[i].type, 2);
        b[DATACLIP_HEADER + DATACLIP_DESC * i + 2] = (char)('a' + i);
    }
    // A strL text's place is known only once all cells are in, so the position of each reference
    // is kept here and filled in afterwards.
    std::vector<std::pair<size_t, std::string>> texts;
    for (const column_spec &c : cols)
        for (const std::string &cell : c.cells) {
            if (c.type == ST_STRL) {
                texts.push_back({b.size(), cell});
                // The kind byte comes first; the rest stays zero until the length and offset are
                // written.
                const char ref[DATACLIP_STRL_REF] = {(char)DATACLIP_STRL_TEXT};
                b.insert(b.end(), ref, ref + DATACLIP_STRL_REF);
            } else {
                b.insert(b.end(), cell.begin(), cell.end());
            }
        }
    for (const auto &[at, text] : texts) {
        put_i32(b, at + 1, (int32_t)text.size());
        // The length is at byte 1 of a reference and the offset at byte 5, counted from the start
        // of the block. The offset must be taken before the text is appended, while the block's
        // size is still the text's start.
        put_i32(b, at + 5, (int32_t)b.size());
        b.insert(b.end(), text.begin(), text.end());
    }
    set_total(b);
    return b;
}

std::string eight(double x) { return std::string(reinterpret_cast<const char *>(&x), 8); }

// The registration is done once for the suite, before its first test.
struct DataclipBlock : ::testing::Test {
    static void SetUpTestSuite() { areas_register(); }
};

// Every row spoils one thing in a sound block of three columns and two rows. A count of zero is
// reported as empty, a negative one as corrupt.
TEST_F(DataclipBlock, WholeBlockChecked)
{
    const std::vector<column_spec> sound = {
        {ST_DOUBLE, {eight(1.5), eight(2.5)}}, {3, {"abc", std::string("de\0", 3)}}, {ST_STRL, {"long text", ""}}};
    // Position of the first strL reference: past the header and three descriptors come two doubles
    // (16 bytes) and two 3-byte strings (6 bytes). The second reference follows DATACLIP_STRL_REF
    // bytes later.
    const size_t strl_refs = DATACLIP_HEADER + 3 * DATACLIP_DESC + 16 + 6;
    struct row {
        const char *what;
        std::function<void(std::vector<char> &)> spoil;
        int result;
    };
    const row rows[] = {
        {"sound", [](std::vector<char> &) {}, DATACLIP_OK},
        {"header size one off", [](std::vector<char> &b) {
             const double s = (double)b.size() - 1;
             std::memcpy(b.data() + 4, &s, 8);
         }, DATACLIP_CORRUPT},
        {"10^8 rows", [](std::vector<char> &b) { put_i32(b, 16, 100000000); }, DATACLIP_CORRUPT},
        {"one row more than the cells", [](std::vector<char> &b) { put_i32(b, 16, 3); }, DATACLIP_CORRUPT},
        {"largest row count", [](std::vector<char> &b) { put_i32(b, 16, 2147483647); }, DATACLIP_CORRUPT},
        {"descriptors past the block", [](std::vector<char> &b) { put_i32(b, 12, 4000); }, DATACLIP_CORRUPT},
        {"strL bytes one past the end", [=](std::vector<char> &b) {
             // The second text is empty and rightly starts at the very end of the block, so one
             // byte further is the first offset that must be refused.
             put_i32(b, strl_refs + DATACLIP_STRL_REF + 5, (int32_t)b.size() + 1);
         }, DATACLIP_CORRUPT},
        {"strL offset negative", [=](std::vector<char> &b) { put_i32(b, strl_refs + 5, -4); }, DATACLIP_CORRUPT},
        {"strL length negative", [=](std::vector<char> &b) { put_i32(b, strl_refs + 1, -1); }, DATACLIP_CORRUPT},
        {"strL reach beyond 32 bits", [=](std::vector<char> &b) {
             // Added in 32 bits, the two values would wrap to -2 and seem to lie inside the block.
             // The sum has to be formed in a wider type.
             put_i32(b, strl_refs + 1, 2147483647);
             put_i32(b, strl_refs + 5, 2147483647);
         }, DATACLIP_CORRUPT},
        {"strL of no kind", [=](std::vector<char> &b) { b[strl_refs] = 0; }, DATACLIP_CORRUPT},
        {"strL binary", [=](std::vector<char> &b) { b[strl_refs] = (char)DATACLIP_STRL_BINARY; }, DATACLIP_OK},
        {"no rows", [](std::vector<char> &b) { put_i32(b, 16, 0); }, DATACLIP_EMPTY},
        {"no columns", [](std::vector<char> &b) { put_i32(b, 12, 0); }, DATACLIP_EMPTY},
        {"rows negative", [](std::vector<char> &b) { put_i32(b, 16, -2); }, DATACLIP_CORRUPT},
        {"unknown type", [](std::vector<char> &b) {
             const uint16_t t = 0x8000;
             std::memcpy(b.data() + DATACLIP_HEADER + DATACLIP_DESC, &t, 2);
         }, DATACLIP_CORRUPT},
        {"cut inside the strL bytes", [](std::vector<char> &b) {
             b.resize(b.size() - 1);
             // The header is made to agree with the shorter block, so the size check passes and
             // the refusal must come from the strL references.
             set_total(b);
         }, DATACLIP_CORRUPT},
    };
    for (const row &r : rows) {
        // A fresh block for each row, so that no damage carries over to the next.
        std::vector<char> b = block_of(sound, 2);
        r.spoil(b);
        dataclip_plan plan;
        EXPECT_EQ(dataclip_plan_read(b.data(), (int64_t)b.size(), 7, &plan), r.result) << r.what;
        if (r.result != DATACLIP_OK) {
            // A refused block leaves no columns in the plan, so a caller that went on would find
            // nothing to paste.
            EXPECT_TRUE(plan.cols.empty()) << r.what;
            continue;
        }
        ASSERT_EQ(plan.cols.size(), 3u) << r.what;
        // The columns' cells lie back to back: the doubles at the first byte after the
        // descriptors, the strings 16 bytes on, the strL references another 6 bytes on, at 22.
        const int64_t first = DATACLIP_HEADER + 3 * DATACLIP_DESC;
        EXPECT_EQ(plan.cols[0].cells, first);
        EXPECT_EQ(plan.cols[1].cells, first + 16);
        EXPECT_EQ(plan.cols[2].cells, first + 22);
        EXPECT_EQ(dataed_cell_double(ST_DOUBLE, dataclip_cell(plan, b.data(), 0, 1)), 2.5);
        // A string shorter than its column is filled with a zero byte, so just the two bytes of
        // the text are compared.
        EXPECT_EQ(std::string(dataclip_cell(plan, b.data(), 1, 1), 2), "de");
        const dataclip_strl s0 = dataclip_strl_of(dataclip_cell(plan, b.data(), 2, 0));
        EXPECT_EQ(std::string(b.data() + s0.offset, (size_t)s0.length), "long text");
        // The empty text last: no bytes, at the very end of the block.
        const dataclip_strl s1 = dataclip_strl_of(dataclip_cell(plan, b.data(), 2, 1));
        EXPECT_EQ(s1.length, 0);
        EXPECT_EQ(s1.offset, (int32_t)b.size());
    }
}

}  // namespace
