// The month and day words of date texts and business-calendar files: the
// two rules of how short a month word may be, case, words longer than the
// name, and the day words' shortest unique beginnings.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/expr/dates/date_parse.h"

namespace {

int month_of(const char *w, date_word_prefix prefix)
{
    return date_parse_month_word(w, static_cast<int>(std::strlen(w)), prefix);
}

TEST(DateWords, MonthWordsByBothPrefixRules)
{
    struct row {
        const char *word;
        int three, unique;
    } rows[] = {
        {"jan", 1, 1},       {"ja", 0, 1},     {"j", 0, 0},        {"ju", 0, 0},        {"jun", 6, 6},
        {"jul", 7, 7},       {"f", 0, 2},      {"FEB", 2, 2},      {"February", 2, 2},  {"ma", 0, 0},
        {"mar", 3, 3},       {"may", 5, 5},    {"a", 0, 0},        {"au", 0, 8},        {"s", 0, 9},
        {"sept", 9, 9},      {"o", 0, 10},     {"n", 0, 11},       {"d", 0, 12},        {"Decembers", 0, 0},
        {"", 0, 0},          {"j1n", 0, 0},    {"NOVEMBER", 11, 11},
    };
    for (const row &r : rows) {
        EXPECT_EQ(month_of(r.word, DATE_WORD_THREE), r.three) << r.word;
        EXPECT_EQ(month_of(r.word, DATE_WORD_UNIQUE), r.unique) << r.word;
    }
    // Only the n letters given are read.
    EXPECT_EQ(date_parse_month_word("marxyz", 3, DATE_WORD_THREE), 3);
}

TEST(DateWords, DayWordsByTheirShortestUniqueBeginning)
{
    struct row {
        const char *word;
        int dow;
    } rows[] = {
        {"su", 0}, {"s", -1}, {"m", 1},  {"Mon", 1},       {"t", -1},        {"tu", 2},  {"w", 3},
        {"th", 4}, {"f", 5},  {"sa", 6}, {"SATURDAY", 6},  {"saturdays", -1}, {"", -1}, {"x", -1},
    };
    for (const row &r : rows) EXPECT_EQ(date_parse_dow_word(r.word, static_cast<int>(std::strlen(r.word))), r.dow) << r.word;
}

}  // namespace
