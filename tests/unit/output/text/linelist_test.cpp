// The ring line store: wrapping drops exactly the records whose bytes the
// new record and the following header overwrite, numbering stays
// continuous, a record too big for the ring is refused without a change,
// the last line can be removed, and lines are found from either end or the
// line fetched last; its table of places follows every change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kernel/output/text/linelist.h"

namespace {

std::string fetched(linelist *s, int32_t n)
{
    int32_t len = 0;
    const uint8_t *p = linelist_nth(s, n, &len);
    if (!p) return "<none>";
    return std::string(reinterpret_cast<const char *>(p), static_cast<size_t>(len));
}

std::string rec(int n, int length)
{
    std::string s = "#" + std::to_string(n) + ":";
    s.resize(static_cast<size_t>(length), static_cast<char>('a' + n % 26));
    return s;
}

int32_t append(linelist *s, const std::string &r)
{
    return linelist_append(s, r.data(), static_cast<int32_t>(r.size()));
}

TEST(LineList, WrapDropsExactlyTheOverwrittenRecords)
{
    // 1,000 bytes; each 100-byte record takes 8 + 104 bytes, so eight fit
    // (headers at 0, 112, ..., 784, the end marker at 896). The ninth goes
    // to the start: it covers the headers of lines 1 (at 0) and 2 (at 112,
    // where its end marker goes), and nothing else.
    linelist *s = scrollback_new(1000);
    ASSERT_NE(s, nullptr);
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(append(s, rec(n, 100)), n);
    EXPECT_EQ(s->first_line, 1);
    EXPECT_EQ(append(s, rec(9, 100)), 9);
    EXPECT_EQ(s->first_line, 3);
    EXPECT_EQ(s->next_line, 10);
    EXPECT_EQ(fetched(s, 1), "<none>");
    EXPECT_EQ(fetched(s, 2), "<none>");
    for (int n = 3; n <= 9; ++n) EXPECT_EQ(fetched(s, n), rec(n, 100)) << n;
    // The tenth follows at 112 and overwrites line 3's header (at 224 the
    // end marker goes): one more dropped.
    EXPECT_EQ(append(s, rec(10, 100)), 10);
    EXPECT_EQ(s->first_line, 4);
    for (int n = 10; n >= 4; --n) EXPECT_EQ(fetched(s, n), rec(n, 100)) << n;
    linelist_free(s);
}

TEST(LineList, WrapOntoTheOnlyRecordAtTheStartEmptiesTheStoreFirst)
{
    // A 1,000-byte ring holding one 500-byte record at the start: the
    // second one does not fit behind it, wraps, and must drop that record
    // (the wrap leads straight back to it) and stop.
    linelist *s = scrollback_new(1000);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(append(s, rec(1, 500)), 1);
    EXPECT_EQ(append(s, rec(2, 500)), 2);
    EXPECT_EQ(s->first_line, 2);
    EXPECT_EQ(linelist_count(s), 1);
    EXPECT_EQ(fetched(s, 1), "<none>");
    EXPECT_EQ(fetched(s, 2), rec(2, 500));
    EXPECT_EQ(append(s, rec(3, 500)), 3);
    EXPECT_EQ(fetched(s, 3), rec(3, 500));
    EXPECT_EQ(fetched(s, 2), "<none>");
    linelist_free(s);
}

TEST(LineList, WrapOverEveryRecordOfTheLapBeforeEmptiesTheStoreFirst)
{
    // A 16-byte record at 0 and an 840-byte one at 24, the wrap marker at
    // 872. A 900-byte record wraps: the wrap drops the first, and the new
    // record, from 0 to 920, covers the second, whose successor is the wrap
    // marker: the store is empty before the new record goes in.
    linelist *s = scrollback_new(1000);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(append(s, rec(1, 16)), 1);
    EXPECT_EQ(append(s, rec(2, 840)), 2);
    EXPECT_EQ(append(s, rec(3, 900)), 3);
    EXPECT_EQ(s->first_line, 3);
    EXPECT_EQ(linelist_count(s), 1);
    EXPECT_EQ(fetched(s, 2), "<none>");
    EXPECT_EQ(fetched(s, 3), rec(3, 900));
    EXPECT_EQ(append(s, rec(4, 40)), 4);
    EXPECT_EQ(fetched(s, 3), rec(3, 900));
    EXPECT_EQ(fetched(s, 4), rec(4, 40));
    linelist_free(s);
}

TEST(LineList, RecordsTooBigAreRefusedAndChangeNothing)
{
    struct size_case {
        int ring, length;
        bool taken;
    } cases[] = {
        {1000, 975, true},    // 976 + 16 = 992 < 1000
        {1000, 977, false},   // rounds to 984; 984 + 16 = 1000 is not below the ring
        {1000, 2000, false},
        {500, 300, true},     // rings under 1,000 bytes are 1,000
    };
    for (const size_case &c : cases) {
        linelist *s = scrollback_new(c.ring);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(append(s, rec(1, 20)), 1);
        const int32_t got = append(s, rec(2, c.length));
        if (c.taken) {
            EXPECT_EQ(got, 2) << c.length;
        } else {
            EXPECT_EQ(got, 0) << c.length;
            EXPECT_EQ(s->next_line, 2);
            EXPECT_EQ(fetched(s, 1), rec(1, 20));
        }
        linelist_free(s);
    }
}

TEST(LineList, RemovingTheLastLine)
{
    linelist *s = scrollback_new(1000);
    ASSERT_NE(s, nullptr);
    // One record: the store becomes empty with first = next.
    append(s, rec(1, 30));
    linelist_remove_last(s);
    EXPECT_EQ(s->first_line, s->next_line);
    EXPECT_EQ(s->next_line, 1);
    EXPECT_EQ(fetched(s, 1), "<none>");
    // A replaced partial line: the next append takes its number.
    append(s, rec(1, 30));
    append(s, rec(2, 30));
    linelist_remove_last(s);
    EXPECT_EQ(append(s, rec(7, 40)), 2);
    EXPECT_EQ(fetched(s, 1), rec(1, 30));
    EXPECT_EQ(fetched(s, 2), rec(7, 40));
    // Right after a wrap the last record is the one at the start.
    for (int n = 3; n <= 30; ++n) append(s, rec(n, 90));
    const int32_t first = s->first_line;
    linelist_remove_last(s);
    EXPECT_EQ(s->next_line, 30);
    EXPECT_EQ(fetched(s, 29), rec(29, 90));
    EXPECT_EQ(fetched(s, 30), "<none>");
    EXPECT_EQ(s->first_line, first);
    EXPECT_EQ(append(s, rec(31, 90)), 30);
    EXPECT_EQ(fetched(s, 30), rec(31, 90));
    linelist_free(s);
}

TEST(LineList, OutsideTheKeptLinesThereIsNothing)
{
    linelist *s = scrollback_new(1000);
    EXPECT_EQ(linelist_nth(nullptr, 1), nullptr);
    EXPECT_EQ(fetched(s, 0), "<none>");
    EXPECT_EQ(fetched(s, 1), "<none>");
    for (int n = 1; n <= 40; ++n) append(s, rec(n, 60));
    EXPECT_EQ(fetched(s, s->first_line - 1), "<none>");
    EXPECT_EQ(fetched(s, s->next_line), "<none>");
    EXPECT_EQ(fetched(s, s->first_line), rec(s->first_line, 60));
    linelist_free(s);
}

TEST(LineList, RandomSizesKeepAContiguousTailThatReadsBackInAnyOrder)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> len(1, 700);
    linelist *s = scrollback_new(4000);
    ASSERT_NE(s, nullptr);
    std::vector<std::string> all(1, "");
    for (int n = 1; n <= 3000; ++n) {
        all.push_back(rec(n, len(rng)));
        ASSERT_EQ(append(s, all.back()), n);
        ASSERT_LE(s->first_line, n);
        // The kept records fit in the ring.
        size_t bytes = 0;
        for (int k = s->first_line; k < s->next_line; ++k) bytes += 8 + ((all[k].size() + 7) & ~size_t(7));
        ASSERT_LT(bytes, 4000u);
        if (n % 97 == 0) {
            std::uniform_int_distribution<int> pick(s->first_line, n);
            for (int t = 0; t < 30; ++t) {
                const int k = pick(rng);
                ASSERT_EQ(fetched(s, k), all[k]) << "line " << k << " after " << n;
            }
        }
    }
    linelist_free(s);
}

// The first kept line against a map of the ring's 8-byte slots kept beside
// it: every record whose header slot a later record, the end marker after
// it or a wrap marker has written over is gone, and no other. Runs of like
// sizes (one drop per append), of mixed sizes (none, one or several) and
// of records near the ring's size, in rings of several sizes.
TEST(LineList, FirstKeptLineFollowsTheOverwrittenHeaders)
{
    struct run_case {
        int32_t ring, shortest, longest, count;
    };
    const run_case cases[] = {
        {1000, 40, 48, 2000},    // like sizes
        {4000, 1, 300, 5000},    // mixed
        {10240, 1, 2000, 3000},  // from tiny to a fifth of the ring
        {1000, 900, 970, 50},    // each record all but fills the ring
        {204800, 30, 90, 20000},
    };
    for (const run_case &c : cases) {
        SCOPED_TRACE(c.ring);
        std::mt19937 rng(77);
        std::uniform_int_distribution<int> len(c.shortest, c.longest);
        linelist *s = scrollback_new(c.ring);
        ASSERT_NE(s, nullptr);
        const int32_t slots = s->capacity / 8;
        std::vector<int32_t> header_of(static_cast<size_t>(slots), 0);   // record whose header is there
        int32_t gone = 0;   // the highest record number written over
        auto write_over = [&](int32_t from, int32_t to) {   // slots [from, to)
            for (int32_t k = from; k < to && k < slots; ++k) {
                if (header_of[(size_t)k] > gone) gone = header_of[(size_t)k];
                header_of[(size_t)k] = 0;
            }
        };
        std::vector<std::string> all(1);
        for (int n = 1; n <= c.count; ++n) {
            all.push_back(rec(n, len(rng)));
            const std::string &r = all.back();
            const int32_t before = s->write;
            ASSERT_EQ(append(s, r), n);
            const int32_t size = 8 + (((int32_t)r.size() + 7) & ~7);
            const int32_t at = s->write - size;   // where the record went
            if (at != before) write_over(before / 8, before / 8 + 1);   // the wrap marker
            write_over(at / 8, (at + size) / 8 + 1);   // the record and the end marker
            header_of[(size_t)(at / 8)] = n;
            ASSERT_EQ(s->first_line, gone + 1) << "after record " << n;
            // Every kept line reads back, walking forward from the oldest
            // (also where a record now lies at the place of the last wrap).
            if (c.ring <= 10240 || n % 97 == 0)
                for (int32_t k = s->first_line; k < s->next_line; ++k)
                    ASSERT_EQ(fetched(s, k), all[(size_t)k]) << "line " << k << " after record " << n;
        }
        linelist_free(s);
    }
}

// A plain model of the ring beside the store: where each record goes (at
// the write position, or at the start of the area when it and the end
// marker do not fit before the end), a map of which line's header is in
// each 8-byte slot, and the records themselves. Writing a record, its end
// marker or a wrap marker over a header slot loses that line and every
// older one. A random run of appends (some too big to take), removals of
// the last line, fetches (which move the cursor) and fresh stores, after
// each of which every kept record, its number, its place in the table and
// its header agree with the model.
struct model_ring {
    int32_t cap = 0, write = 0, next = 1, gone = 0;
    std::vector<int32_t> owner;          // line whose header is in each slot; 0 none
    std::map<int32_t, std::string> text;   // kept lines
    std::map<int32_t, int32_t> at;         // their headers
    explicit model_ring(int32_t capacity) : cap(capacity), owner(static_cast<size_t>(capacity / 8), 0) {}
    void over(int32_t from, int32_t to)   // bytes [from, to) written
    {
        for (int32_t k = from / 8; k < (to + 7) / 8 && k < cap / 8; ++k) {
            gone = std::max(gone, owner[(size_t)k]);
            owner[(size_t)k] = 0;
        }
        while (!text.empty() && text.begin()->first <= gone) {
            at.erase(text.begin()->first);
            text.erase(text.begin());
        }
    }
    int32_t append(const std::string &r)
    {
        const int32_t size = 8 + ((static_cast<int32_t>(r.size()) + 7) & ~7);
        if (write + size + 8 >= cap) {
            if (size + 8 >= cap) return 0;
            over(write, write + 8);   // the wrap marker
            write = 0;
        }
        over(write, write + size + 8);
        owner[(size_t)(write / 8)] = next;
        text[next] = r;
        at[next] = write;
        write += size;
        return next++;
    }
    void remove_last()
    {
        if (text.empty()) return;
        const int32_t last = text.rbegin()->first;
        write = at[last];
        owner[(size_t)(write / 8)] = 0;
        text.erase(last);
        at.erase(last);
        next = last;
        if (text.empty()) {   // the store starts again at the beginning of the area
            write = 0;
            gone = next - 1;
            std::fill(owner.begin(), owner.end(), 0);
        }
    }
};

void expect_same(linelist *s, const model_ring &m, const std::string &when)
{
    SCOPED_TRACE(when);
    ASSERT_EQ(s->next_line, m.next);
    ASSERT_EQ(s->first_line, m.text.empty() ? m.next : m.text.begin()->first);
    ASSERT_EQ(linelist_count(s), static_cast<int32_t>(m.text.size()));
    ASSERT_EQ(s->write, m.write);
    ASSERT_EQ(linelist_oldest(s), m.text.empty() ? -1 : m.at.begin()->second);
    const auto *area = reinterpret_cast<const int32_t *>(s->area);
    int32_t before = -1;   // length of the line before
    for (const auto &[n, r] : m.text) {
        const int32_t h = m.at.at(n);
        ASSERT_EQ(linelist_place(s, n), h) << "line " << n;
        // Its header: the length, and the mark of the oldest, of the first
        // record after a wrap or the length of the record before.
        ASSERT_EQ(area[h / 4 + 1], static_cast<int32_t>(r.size())) << "line " << n;
        if (n == m.text.begin()->first)
            ASSERT_EQ(area[h / 4], -1) << "line " << n;
        else
            ASSERT_EQ(area[h / 4], h == 0 ? -2 : before) << "line " << n;
        before = static_cast<int32_t>(r.size());
    }
    ASSERT_EQ(area[m.write / 4 + 1], -1);   // the end marker
    // Every kept line, from the newest back (each fetch starts at the one
    // before it), and the lines on either side of them.
    for (auto it = m.text.rbegin(); it != m.text.rend(); ++it)
        ASSERT_EQ(fetched(s, it->first), it->second) << "line " << it->first;
    ASSERT_EQ(fetched(s, s->first_line - 1), "<none>");
    ASSERT_EQ(fetched(s, s->next_line), "<none>");
}

TEST(LineList, RandomRunsAgreeWithAModelRing)
{
    struct run_case {
        int32_t ring, shortest, longest, steps;
        int remove_in, fresh_in;   // one step in so many removes the last line / starts a fresh store
    } cases[] = {
        {1000, 0, 40, 3000, 4, 400},     // many small records, empty ones among them
        {1000, 0, 0, 1000, 40, 0},       // empty records only: as many as the area holds
        {1000, 1, 990, 2000, 5, 300},    // up to too big to take
        {4000, 16, 128, 4000, 3, 1000},  // the lengths the device stores inline
        {4000, 60, 72, 4000, 50, 0},     // like sizes: one drop per append
        {10240, 0, 3000, 3000, 6, 500},
    };
    for (const run_case &c : cases) {
        SCOPED_TRACE(c.ring);
        std::mt19937 rng(4321 + c.ring + c.longest);
        std::uniform_int_distribution<int> len(c.shortest, c.longest), pick(0, 1 << 20);
        linelist *s = scrollback_new(c.ring);
        ASSERT_NE(s, nullptr);
        model_ring m(s->capacity);
        for (int step = 0; step < c.steps; ++step) {
            const int what = pick(rng);
            std::string when;
            if (c.fresh_in && what % c.fresh_in == 0) {
                linelist_free(s);
                s = scrollback_new(c.ring);
                ASSERT_NE(s, nullptr);
                m = model_ring(s->capacity);
                when = "a fresh store";
            } else if (what % c.remove_in == 0) {
                linelist_remove_last(s);
                m.remove_last();
                when = "a removal";
            } else {
                const std::string r = rec(step, len(rng));
                ASSERT_EQ(append(s, r), m.append(r)) << "length " << r.size();
                when = "an append of " + std::to_string(r.size()) + " bytes";
            }
            // A fetch between steps leaves the cursor on some kept line.
            if (linelist_count(s) > 0 && what % 7 == 0)
                fetched(s, s->first_line + (int32_t)(what / 7 % linelist_count(s)));
            expect_same(s, m, "step " + std::to_string(step) + ", after " + when);
        }
        linelist_free(s);
    }
}

}  // namespace
