// Dataset variable names of the Kavu dataset interface: lookups with and
// without abbreviation, quiet and reporting, and names with time-series
// operators.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_dataset_names.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Gives each test a new dataset with four variables and a cleared error word. The expected numbers
// in the tables are places in the order of creation: gnp 1, price 2, prices 3 and year 4.
class KvcDatasetNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        store_ = test_dataset_start(3);
        ASSERT_NE(store_, nullptr);
        // The names are chosen for their prefixes: price is both a full name and the start of
        // prices, pri fits two variables, and ye fits only year.
        for (const char *v : {"gnp", "price", "prices", "year"})
            ASSERT_EQ(test_run_line(std::string("generate ") + v + " = 1"), 0) << v;
        interp.varabbrev = 1;
        kv_vm.error_word = 0;
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp has failed, so the store may still be null
        // here.
        if (store_) dsa_destroy(store_);
        // The abbreviation setting and the error word are shared by the process, and the tests
        // change both.
        interp.varabbrev = 1;
        kv_vm.error_word = 0;
    }
    dsa_store *store_ = nullptr;
};

TEST_F(KvcDatasetNames, LookupsQuietAndReporting)
{
    // A successful lookup returns the variable's number and a failed one returns -111. An
    // abbreviation is accepted only when both the argument and the interpreter setting allow it.
    // Asking for a report doesn't change the return value: it adds the message and sets the error
    // word to 3500.
    struct Case {
        const char *name;
        bool abbrev;
        bool report;
        uint8_t varabbrev;
        int want;
        const char *message;  // a part of what is printed ("" nothing)
        int32_t error_word;
    } cases[] = {
        {"gnp", false, true, 1, 1, "", 0},
        {"price", true, true, 1, 2, "", 0},  // exact match beats the longer name
        {"ye", true, false, 1, 4, "", 0},
        {"ye", false, false, 1, -111, "", 0},  // abbreviation not allowed
        {"ye", true, false, 0, -111, "", 0},   // nor with varabbrev off
        {"pri", true, false, 1, -111, "", 0},  // ambiguous, quietly
        {"pri", true, true, 1, -111, "ambiguous abbreviation", 3500},
        {"nosuch", true, false, 1, -111, "", 0},
        {"nosuch", true, true, 1, -111, "nosuch", 3500},
        {"ye", false, true, 1, -111, "ye", 3500},
    };
    for (const Case &c : cases) {
        interp.varabbrev = c.varabbrev;
        // A reporting row leaves 3500 behind, which would make the next quiet row fail its check
        // for 0.
        kv_vm.error_word = 0;
        // The capture lives for one row, so the text holds only what this lookup printed.
        err_capture cap;
        EXPECT_EQ(kbi_var_lookup(c.name, c.abbrev, c.report), c.want) << c.name;
        const std::string text = cap.text();
        if (*c.message) EXPECT_NE(text.find(c.message), std::string::npos) << c.name << ": " << text;
        else EXPECT_EQ(text, "") << c.name;
        EXPECT_EQ(kv_vm.error_word, c.error_word) << c.name;
    }
}

TEST_F(KvcDatasetNames, EmptyDatasetFindsNothing)
{
    // The fixture's store is destroyed before its replacement is made. The new one goes into the
    // same member, so TearDown destroys it in turn.
    dsa_destroy(store_);
    store_ = test_dataset_start(0);
    ASSERT_NE(store_, nullptr);
    err_capture cap;
    EXPECT_EQ(kbi_var_lookup("x", true, false), -111);
    // This has to be checked before the reporting lookup below, which may print into the same
    // capture.
    EXPECT_EQ(cap.text(), "");
    EXPECT_EQ(kbi_var_lookup("x", true, true), -111);
    EXPECT_EQ(kv_vm.error_word, 3500);
}

TEST_F(KvcDatasetNames, NamesWithOperators)
{
    // A lead counts as a negative lag, so F gives -1, and LD gives one lag and one difference. A
    // failure returns 111 or 198 when quiet, and 3500 or 3598 when reporting.
    struct Case {
        const char *text;
        bool report;
        int want;
        int var;
        int32_t lag, diff, n_seasonal;
        const char *message;
    } cases[] = {
        {"gnp", true, 0, 1, 0, 0, 0, ""},          // no dot: only the lookup
        {"L2.gnp", true, 0, 1, 2, 0, 0, ""},
        {"F.ye", true, 0, 4, -1, 0, 0, ""},        // abbreviation allowed
        {"LD.prices", false, 0, 3, 1, 1, 0, ""},
        {"S12.year", true, 0, 4, 0, 0, 1, ""},
        {"L.nosuch", false, 111, 0, 0, 0, 0, ""},
        {"L.nosuch", true, 3500, 0, 0, 0, 0, "nosuch"},
        {"Q.gnp", false, 198, 0, 0, 0, 0, ""},
        {"Q.gnp", true, 3598, 0, 0, 0, 0, "operator invalid"},
    };
    for (const Case &c : cases) {
        kv_vm.error_word = 0;
        ts_operator op;
        // The struct is filled with a nonzero pattern, so a field the parser leaves unset shows up
        // as a wrong value and doesn't pass as a zero.
        std::memset(&op, 0x5a, sizeof op);
        int var = 0;
        err_capture cap;
        EXPECT_EQ(kbi_parse_tsop(&op, &var, c.text, c.report), c.want) << c.text;
        const std::string text = cap.text();
        if (*c.message) EXPECT_NE(text.find(c.message), std::string::npos) << c.text << ": " << text;
        else EXPECT_EQ(text, "") << c.text;
        // Only the reporting codes reach the error word; after 111 or 198 it is still 0.
        EXPECT_EQ(kv_vm.error_word, c.want >= 3500 ? c.want : 0) << c.text;
        // The variable number and the operator fields are compared only after a success.
        if (c.want != 0) continue;
        EXPECT_EQ(var, c.var) << c.text;
        EXPECT_EQ(op.lag, c.lag) << c.text;
        EXPECT_EQ(op.diff, c.diff) << c.text;
        EXPECT_EQ(op.n_seasonal, c.n_seasonal) << c.text;
    }
}

TEST_F(KvcDatasetNames, OperatorPartOf240BytesIsTooLong)
{
    // The 240 bytes are counted before the dot. Together with the 239 accepted below, this fixes
    // the limit exactly.
    const std::string text = std::string(240, 'L') + ".gnp";
    ts_operator op;
    int var = 0;
    {
        // The block ends this capture before the next one starts, so the quiet and the reporting
        // call are checked separately.
        err_capture cap;
        EXPECT_EQ(kbi_parse_tsop(&op, &var, text.c_str(), false), 1000);
        EXPECT_EQ(cap.text(), "");
        EXPECT_EQ(kv_vm.error_word, 0);
    }
    err_capture cap;
    EXPECT_EQ(kbi_parse_tsop(&op, &var, text.c_str(), true), 3598);
    EXPECT_NE(cap.text().find("operator too long"), std::string::npos) << cap.text();
    EXPECT_EQ(kv_vm.error_word, 3598);
    // One byte shorter is parsed as an operator (239 lags).
    const std::string ok = std::string(239, 'L') + ".gnp";
    EXPECT_EQ(kbi_parse_tsop(&op, &var, ok.c_str(), true), 0);
    // Each L adds one lag, so the count also shows that no letter was dropped.
    EXPECT_EQ(op.lag, 239);
}

}  // namespace
