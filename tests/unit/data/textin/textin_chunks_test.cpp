// The text readers on several threads give what one thread gives: files
// made to stress the places where chunks meet (quotes over line ends,
// doubled quotes, blank lines, CR LF and lone CR, comma mode coming on
// late, notes of unreadable numbers and long values) are read with
// processors 1 and 8, chunks made as small as 16 bytes, and with one
// processor over the file in memory; the datasets are compared cell for
// cell with the output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// Everything a reading leaves: variables, types, labels, every cell, and
// what was printed.
std::string snapshot(const std::string &printed)
{
    const dsa_store *s = dsa_sys.cur;
    std::string out = printed + "|K=" + std::to_string(s->K) + " N=" + std::to_string(dsa_nobs(s)) + "\n";
    char lbl[VARLAB_BUF_SIZE];
    for (uint32_t v = 0; v < s->K; ++v) {
        out += std::string(dsa_slot(s->nam, v)) + ":" + std::to_string(s->typ[v]) + ":" +
               var_label_get(static_cast<int>(v + 1), lbl) + "\n";
    }
    std::vector<char> buf(4096);
    for (uint64_t r = 1; r <= dsa_nobs(s); ++r) {
        for (uint32_t v = 0; v < s->K; ++v) {
            const int iv = static_cast<int>(v + 1);
            const storage_type t = s->typ[v];
            char num[64];
            switch (t) {
            case ST_DOUBLE: std::snprintf(num, sizeof num, "%a", dsa_get_double(s, iv, r)); break;
            case ST_FLOAT: std::snprintf(num, sizeof num, "%a", static_cast<double>(dsa_get_float(s, iv, r))); break;
            case ST_LONG: std::snprintf(num, sizeof num, "%d", dsa_get_long(s, iv, r)); break;
            case ST_INT: std::snprintf(num, sizeof num, "%d", dsa_get_int(s, iv, r)); break;
            case ST_BYTE: std::snprintf(num, sizeof num, "%d", dsa_get_byte(s, iv, r)); break;
            default:
                out += std::string("[") + dsa_get_str(s, iv, r, buf.data()) + "]";
                continue;
            }
            out += num;
            out += ' ';
        }
        out += "\n";
    }
    return out;
}

class Chunks : public DatasetFolderTest {
protected:
    void TearDown() override
    {
        par_set_processors(1);
        textin_sys.chunk_min = textin_state{}.chunk_min;
        DatasetFolderTest::TearDown();
    }
    // The command with one processor and with eight on tiny chunks.
    void same_both_ways(const std::string &line)
    {
        std::string printed;
        par_set_processors(1);
        textin_sys.chunk_min = textin_state{}.chunk_min;
        const int rc1 = test_run_line(line, &printed);
        const std::string one = snapshot(printed);
        dataset_clear(1);
        par_set_processors(8);
        textin_sys.chunk_min = 16;
        const int rc8 = test_run_line(line, &printed);
        const std::string eight = snapshot(printed);
        dataset_clear(1);
        // One thread over the file in memory, as a large file is read.
        par_set_processors(1);
        const int rc_mem = test_run_line(line, &printed);
        const std::string in_memory = snapshot(printed);
        dataset_clear(1);
        EXPECT_EQ(rc1, rc8) << line;
        EXPECT_EQ(one, eight) << line;
        EXPECT_EQ(rc1, rc_mem) << line;
        EXPECT_EQ(one, in_memory) << line;
        EXPECT_GT(one.size(), 40u) << one;
    }
};

std::string pick(std::mt19937 &g, const std::vector<std::string> &v) { return v[g() % v.size()]; }

std::string line_end(std::mt19937 &g)
{
    const unsigned k = g() % 10;
    return k < 6 ? "\n" : k < 9 ? "\r\n" : "\r";
}

TEST_F(Chunks, InsheetFieldsAcrossChunkStarts)
{
    std::mt19937 g(20240611);
    const std::vector<std::string> cells = {
        "1", "-7", "200", "40000", "3000000000", "2.5", "1e5", ".", ".a", "", "abc", " padded ", "\"q,uoted\"",
        "\"two\"\"quotes\"", "\"line\nbreak\"", "\"cr\r\nlf\"", "12345678901234567", "0x1p3", "1.0X+3", "\"\"",
        "-0", "1d3"};
    for (int round = 0; round < 6; ++round) {
        std::string text = round % 2 ? "id,value,name,\"Last Col\"" : "";
        text += line_end(g);
        const int lines = 300 + static_cast<int>(g() % 200);
        for (int i = 0; i < lines; ++i) {
            if (g() % 17 == 0) text += "   " + line_end(g);
            const int cols = 1 + static_cast<int>(g() % 4);
            for (int c = 0; c < cols; ++c) {
                if (c) text += ',';
                text += c == 0 ? std::to_string(i) : pick(g, cells);
            }
            if (i + 1 < lines || g() % 2) text += line_end(g);
        }
        same_both_ways("insheet using " + write("f" + std::to_string(round) + ".csv", text) + ", clear");
    }
}

TEST_F(Chunks, InsheetTabsAndLongFields)
{
    std::mt19937 g(7);
    std::string text;
    for (int i = 0; i < 400; ++i) {
        text += std::to_string(i % 120) + "\t" + (i % 37 == 0 ? std::string(2100, 'w') : "v" + std::to_string(i)) +
                "\t" + std::to_string(i * 0.25) + "\n";
    }
    same_both_ways("insheet using " + write("t.txt", text) + ", clear tab");
    same_both_ways("insheet a b c using " + write("t2.txt", text) + ", clear double");
}

TEST_F(Chunks, InfileCommaModeAndNotes)
{
    std::mt19937 g(99);
    const std::vector<std::string> values = {"1", "2.5", "-3", "abc", "\"quoted 12\"", "'single q'", "",
                                             "1e300", "300", ".", ".b", "x,y", "\"unended"};
    for (int round = 0; round < 6; ++round) {
        std::string text;
        // Blank-separated at first; a comma appears only after a while in
        // some rounds, so that comma mode comes on in a later chunk.
        const int lines = 400;
        const int comma_at = round % 3 == 0 ? -1 : round % 3 == 1 ? 3 : 250;
        for (int i = 0; i < lines; ++i) {
            const bool commas = comma_at >= 0 && i >= comma_at;
            const int n = 1 + static_cast<int>(g() % 5);
            for (int k = 0; k < n; ++k) {
                if (k) text += commas ? "," : (g() % 3 ? " " : "\t");
                text += pick(g, values);
            }
            if (g() % 11 == 0) text += "  ";
            text += line_end(g);
            if (g() % 13 == 0) text += line_end(g);
        }
        const std::string f = write("i" + std::to_string(round) + ".raw", text);
        same_both_ways("infile double a str8 b c byte d using " + f + ", clear");
        same_both_ways("infile x _skip(2) str3 y in 5/200 using " + f + ", clear");
    }
}

TEST_F(Chunks, InfileLongValuesUnderVersion12)
{
    std::string text;
    for (int i = 0; i < 300; ++i) text += std::to_string(i) + " " + std::string(i % 50 == 0 ? 300 : 5, 'z') + "\n";
    const std::string f = write("long.raw", text);
    interp.version = 1200;
    same_both_ways("infile n str244 s using " + f + ", clear");
    interp.version = 1510;
}

}  // namespace
