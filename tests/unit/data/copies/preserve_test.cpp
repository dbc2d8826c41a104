// preserve and restore on the kernel side: the hidden estimation-sample
// variable comes back in its place, a vanished record ends the restore
// without ending the session, and a reload that fails keeps the copy for a
// later attempt.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "kernel/data/copies/preserve_restore.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "tests/unit/data/test_dataset.h"

namespace {

bool exists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class PreserveTest : public DatasetFolderTest {
protected:
    void SetUp() override
    {
        DatasetFolderTest::SetUp();
        if (tempfiles.dir.empty()) ASSERT_EQ(temp_dir_make(), 0);
        preserve_st.slot = -1;
        ASSERT_EQ(test_run_line("set obs 3"), 0);
        ASSERT_EQ(test_run_line("gen double id = _n"), 0);
    }
    void TearDown() override
    {
        if (preserve_st.slot != -1) test_run_line("restore, not");
        DatasetFolderTest::TearDown();
    }
    std::string copy_file() const
    {
        char name[PATH_BUF_SIZE];
        EXPECT_EQ(preserve_file_name(name, preserve_st.slot), 0);
        return name;
    }
};

// The copy is saved with every variable, so the hidden "(e)" variable is
// back, last, with its values.
TEST_F(PreserveTest, HiddenSampleVariableComesBackInPlace)
{
    interp.varname_internal = 1;
    ASSERT_EQ(varname_check_new("(e)", ST_BYTE), 0);
    interp.varname_internal = 0;
    dsa_store *cur = dsa_sys.cur;
    for (uint64_t r = 1; r <= 3; ++r) dsa_put_byte(cur, 2, r, (int8_t)(r != 2));
    ASSERT_EQ(test_run_line("preserve"), 0);
    dataset_clear(1);
    ASSERT_EQ(dsa_sys.cur->K, 0u);
    ASSERT_EQ(test_run_line("restore"), 0);
    cur = dsa_sys.cur;
    ASSERT_EQ(cur->K, 2u);
    EXPECT_STREQ(dsa_slot(cur->nam, 1), "(e)");
    EXPECT_EQ(varname_find_last_e(), 2);
    EXPECT_EQ(dsa_get_byte(cur, 2, 1), 1);
    EXPECT_EQ(dsa_get_byte(cur, 2, 2), 0);
    EXPECT_EQ(dsa_get_double(cur, 1, 3), 3.0);
    EXPECT_EQ(preserve_st.slot, -1);
}

// A record that has gone: the restore reports it (9999), gives up the slot
// and leaves the session and the data alone.
TEST_F(PreserveTest, VanishedRecordKeepsTheSession)
{
    ASSERT_EQ(test_run_line("preserve"), 0);
    const std::string file = copy_file();
    ASSERT_EQ(test_run_line("drop in 1"), 0);
    void *rec = nobj_find_payload(std::to_string(preserve_st.slot).c_str(), NOBJ_PRESERVE);
    ASSERT_NE(rec, nullptr);
    nobj_free(rec);
    std::string out;
    EXPECT_EQ(test_run_line("restore", &out), 9999);
    EXPECT_NE(out.find("1 " + file), std::string::npos) << out;
    EXPECT_NE(out.find("could not restore preserve header"), std::string::npos) << out;
    EXPECT_EQ(preserve_st.slot, -1);
    EXPECT_EQ(interp.shutdown, 0);
    EXPECT_EQ(dsa_nobs(dsa_sys.cur), 2u);
    EXPECT_EQ(test_run_line("restore"), 622);
    EXPECT_EQ(test_run_line("preserve"), 0);
    EXPECT_EQ(test_run_line("restore"), 0);
    EXPECT_EQ(dsa_nobs(dsa_sys.cur), 2u);
}

// A reload that fails twice empties the data and says so, but the record,
// the slot and the file stay; once the file is readable again restore
// brings the data back and only then removes the copy.
TEST_F(PreserveTest, FailedReloadKeepsTheCopy)
{
    ASSERT_EQ(test_run_line("preserve"), 0);
    const int32_t slot = preserve_st.slot;
    const std::string file = copy_file();
    const std::string good = read_file(file);
    ASSERT_FALSE(good.empty());
    ASSERT_EQ(test_run_line("drop in 1/2"), 0);
    ASSERT_TRUE(test_write_file(file, good.substr(0, good.size() / 2)));
    std::string out;
    EXPECT_NE(test_run_line("restore", &out), 0);
    EXPECT_NE(out.find("unable to restore data due to insufficient memory; try discard first"), std::string::npos)
        << out;
    EXPECT_EQ(preserve_st.slot, slot);
    EXPECT_NE(nobj_find_payload(std::to_string(slot).c_str(), NOBJ_PRESERVE), nullptr);
    EXPECT_TRUE(exists(file));
    EXPECT_EQ(dsa_sys.cur->K, 0u);

    ASSERT_TRUE(test_write_file(file, good));
    EXPECT_EQ(test_run_line("restore"), 0);
    EXPECT_EQ(dsa_nobs(dsa_sys.cur), 3u);
    EXPECT_EQ(preserve_st.slot, -1);
    EXPECT_EQ(nobj_find_payload(std::to_string(slot).c_str(), NOBJ_PRESERVE), nullptr);
    EXPECT_FALSE(exists(file));
}

}  // namespace
