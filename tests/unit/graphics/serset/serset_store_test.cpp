// The serset store: slots and file numbers, the record window, the limits
// of a serset, minimums and maximums, variable lookup, and the temporary
// files behind the sersets (created exclusively, failures reported).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// The tests share one global store, serset_sys, so the slots are emptied before and after each
// test. File numbers are compared with the counter as it stands, not with a fixed start.
class SersetStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder for temporary files is made once: later tests find its name set and reuse it.
        // A failed ASSERT here keeps the test body from running.
        if (tempfiles.dir.empty()) ASSERT_EQ(temp_dir_make(), 0);
        serset_drop_all();
    }
    void TearDown() override { serset_drop_all(); }

    // A new serset of one variable of type t with the values given.
    int make(storage_type t, std::initializer_list<double> values)
    {
        // The order matters: the header is described first, serset_new makes the serset from it,
        // and only then can records be appended. A refusal comes back as its return code, so a
        // test can expect 1001 as well as 0.
        serset_header_clear();
        serset_add_var("v", "%9.0g", t);
        if (int rc = serset_new()) return rc;
        for (double x : values) serset_put_value(serset_append(), 0, x);
        // Runs after the last value. A serset that got only missing values must come out with a
        // missing minimum and maximum.
        serset_fix_empty_max();
        return 0;
    }
    static std::string file_of(int32_t number)
    {
        // Builds the path from a file number with the same letter and suffix number each time, so
        // a test can work out a name before a serset takes it.
        char buf[PATH_BUF_SIZE];
        temp_filename(buf, 'J', number, 0, sizeof buf);
        return buf;
    }
};

TEST_F(SersetStoreTest, SlotsRunOutAtTwoThousandAndAFreedSlotTakesANewFileNumber)
{
    for (int n = 0; n < SERSET_SLOTS; ++n) ASSERT_EQ(make(ST_DOUBLE, {1}), 0) << n;
    err_capture cap;
    EXPECT_EQ(make(ST_DOUBLE, {1}), 1001);
    EXPECT_NE(cap.text().find("too many sersets"), std::string::npos);
    // Both numbers are read before the drop, because dropping sets the slot's file number to 0.
    // The counter is read after the refused serset, so the check below holds whether or not the
    // refusal used up a number.
    const int32_t old = serset_sys.slot[17].file_number;
    const int32_t counter = serset_sys.file_counter;
    EXPECT_EQ(serset_drop(17), 0);
    // A second drop of the same slot finds it empty and returns 1.
    EXPECT_EQ(serset_drop(17), 1);
    ASSERT_EQ(make(ST_DOUBLE, {1}), 0);
    // With the other slots full, 17 is the only place left. The slot is used again but its file
    // number is not: the new one is counter + 1.
    EXPECT_EQ(serset_sys.current, 17);
    EXPECT_NE(serset_sys.slot[17].file_number, old);
    EXPECT_EQ(serset_sys.slot[17].file_number, counter + 1);
}

TEST_F(SersetStoreTest, RecordLengthLimitIsSixteenHundredBytes)
{
    // For a string variable the type is its width in bytes. The 99 variables take 99 * 16 = 1584
    // bytes, so a last one of 16 makes exactly 1600 and passes, while 17 makes 1601 and gives 103.
    struct row {
        storage_type last;
        int rc;
    } rows[] = {{16, 0}, {17, 103}};
    for (const row &r : rows) {
        serset_header_clear();
        for (int j = 0; j < 99; ++j) serset_add_var("s", "%16s", 16);
        serset_add_var("s", "%16s", r.last);
        // A true result means refused. The refused variable adds nothing to the record, or the
        // length below would be 1608 and not 1600.
        EXPECT_TRUE(serset_add_var("extra", "%9.0g", ST_DOUBLE));   // the 101st is refused
        err_capture cap;
        EXPECT_EQ(serset_new(), r.rc);
        if (r.rc) {
            EXPECT_NE(cap.text().find("serset:  too many string variables"), std::string::npos);
            // A refused serset must not stay in use or leave a file number behind in the slots
            // looked at.
            EXPECT_FALSE(serset_sys.in_use);
            for (int n = 0; n < SERSET_SLOTS; ++n)
                if (n != 0) EXPECT_EQ(serset_sys.slot[n].file_number, 0);
        } else {
            EXPECT_EQ(serset_sys.lrecl, 1600);
            serset_drop_current();
        }
    }
    serset_header_clear();
    err_capture cap;
    // A header without variables is refused with its own code, 102.
    EXPECT_EQ(serset_new(), 102);
}

TEST_F(SersetStoreTest, WindowReloadsAtFiftyThousandRecordsAndAppendsAfterAFarReadStay)
{
    // 120,000 records fill two windows of 50,000 and part of a third, so both reads and appends
    // have to move the window.
    const int n = 120000;
    serset_header_clear();
    serset_add_var("v", "%9.0g", ST_DOUBLE);
    ASSERT_EQ(serset_new(), 0);
    for (int i = 0; i < n; ++i) serset_put_value(serset_append(), 0, i);
    // The appends left the window near the end; reading record 0 brings it back to the start.
    // Record 49999 is the last one in that window, and 50000 is the first to force a reload.
    EXPECT_EQ(serset_value(0, 0), 0);
    EXPECT_EQ(serset_sys.window_first, 0);
    EXPECT_EQ(serset_value(0, 49999), 49999);
    EXPECT_EQ(serset_sys.window_first, 0);
    EXPECT_EQ(serset_value(0, 50000), 50000);
    EXPECT_EQ(serset_sys.window_first, 50000);
    // A far read, then appends: nothing is lost.
    EXPECT_EQ(serset_value(0, 3), 3);
    // The window now stands at the start because of the read of record 3. These ten records must
    // still go to the end of the serset.
    for (int i = n; i < n + 10; ++i) serset_put_value(serset_append(), 0, i);
    const int id = serset_sys.current;
    // After the release and the new use by slot number, the values and the count of 120,010 must
    // come from what was saved, not from what was left in memory.
    serset_release();
    ASSERT_EQ(serset_use(id), 0);
    EXPECT_EQ(serset_sys.hdr.N, n + 10);
    // The indexes lie on both sides of each window boundary and of the join between the two runs
    // of appends.
    for (int i : {0, 49999, 50000, 99999, 100000, n - 1, n, n + 9}) EXPECT_EQ(serset_value(0, i), i) << i;
    EXPECT_FALSE(serset_io_failed());
}

TEST_F(SersetStoreTest, ScatteredReadsLeaveTheWindowAndSeeItsEdits)
{
    const int n = 120000;
    serset_header_clear();
    serset_add_var("a", "%9.0g", ST_DOUBLE);
    serset_add_var("b", "%9.0g", ST_INT);
    ASSERT_EQ(serset_new(), 0);
    for (int i = 0; i < n; ++i) {
        char *r = serset_append();
        serset_put_value(r, 0, i);
        serset_put_value(r, 1, i % 1000);
    }
    // The last appends are in the window, not yet in the file.
    const int32_t first = serset_sys.window_first;
    // Values come back in the order asked for, not in storage order: v[0] is b and v[1] is a. For
    // record 60001 that is 1 and 60001.
    const int vars[3] = {1, 0, 7};
    for (int64_t i : {int64_t(0), int64_t(3), int64_t(60001), int64_t(n - 1)}) {
        double v[3];
        ASSERT_TRUE(serset_values_at(i, vars, 3, v));
        EXPECT_EQ(v[0], double(i % 1000)) << i;
        EXPECT_EQ(v[1], double(i)) << i;
        // Missing values are large numbers from 2 to the power 1023 upwards, so a comparison is
        // enough to recognise one.
        EXPECT_GE(v[2], 0x1p1023) << i;   // no variable 7: missing
        EXPECT_EQ(serset_sys.window_first, first);
    }
    double v[3];
    // An index out of range is refused by the result alone and does not count as a failed read or
    // write.
    EXPECT_FALSE(serset_values_at(n, vars, 3, v));
    EXPECT_FALSE(serset_values_at(-1, vars, 3, v));
    EXPECT_FALSE(serset_io_failed());
}

TEST_F(SersetStoreTest, MinimumsMaximumsAndValuesOutOfRange)
{
    ASSERT_EQ(make(ST_FLOAT, {missing_double(0), missing_double(2)}), 0);
    EXPECT_TRUE(double_is_missing(serset_sys.hdr.min[0]));
    EXPECT_TRUE(double_is_missing(serset_sys.hdr.max[0]));
    // The code of a missing value survives being stored in a float, which is narrower than the
    // double it came from.
    EXPECT_EQ(double_missing_code(serset_value(0, 1)), 2);
    // 101 does not fit the byte type and is stored as missing, so it takes no part in the maximum,
    // which stays 7.
    ASSERT_EQ(make(ST_BYTE, {3, -2, 101, 7}), 0);
    EXPECT_EQ(serset_sys.hdr.min[0], -2);
    EXPECT_EQ(serset_sys.hdr.max[0], 7);
    EXPECT_TRUE(double_is_missing(serset_value(0, 2)));   // out of the byte range
    EXPECT_TRUE(double_is_missing(serset_value(1, 0)));   // j = K
    EXPECT_TRUE(double_is_missing(serset_value(0, 4)));   // i = N
    serset_header_clear();
    serset_add_var("s", "%5s", 5);
    ASSERT_EQ(serset_new(), 0);
    serset_append();
    // A string variable has no numeric value, so reading it as a number gives missing. Its type is
    // its width, 5, and a variable that does not exist has type 0.
    EXPECT_TRUE(double_is_missing(serset_value(0, 0)));
    EXPECT_EQ(serset_var_type(0), 5);
    EXPECT_EQ(serset_var_type(1), 0);
}

TEST_F(SersetStoreTest, UseOfASersetWhoseFileVanishedDropsIt)
{
    ASSERT_EQ(make(ST_DOUBLE, {1, 2}), 0);
    const int id = serset_sys.current;
    const std::string name = serset_sys.file_name;
    serset_release();
    ASSERT_EQ(::unlink(name.c_str()), 0);
    // The failed use also frees the slot, so its file number is 0 afterwards. Slot numbers outside
    // the table give the same result, 1.
    EXPECT_EQ(serset_use(id), 1);
    EXPECT_EQ(serset_sys.slot[id].file_number, 0);
    EXPECT_EQ(serset_use(-1), 1);
    EXPECT_EQ(serset_use(SERSET_SLOTS), 1);
}

TEST_F(SersetStoreTest, FileIsCreatedPrivatelyAndAForeignFileOfTheNameIsLeftAlone)
{
    // A file already bearing the next serset's name belongs to someone else.
    const std::string foreign = file_of(serset_sys.file_counter + 1);
    {
        const int fd = ::open(foreign.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "keep", 4), 4);
        ::close(fd);
    }
    ASSERT_EQ(make(ST_DOUBLE, {5}), 0);
    ASSERT_EQ(serset_flush(true), 0);
    EXPECT_NE(serset_sys.file_name, foreign);
    struct stat st {};
    ASSERT_EQ(::stat(serset_sys.file_name.c_str(), &st), 0);
    // Only the owner may read and write the file. The other file below must still have its 4
    // bytes, so it was neither emptied nor written to.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(foreign.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 4);
    ::unlink(foreign.c_str());
    const int id = serset_sys.current;
    serset_release();
    // Opening again must find the file under the name it really got, which is not the one its
    // number would first have given.
    ASSERT_EQ(serset_use(id), 0);
    EXPECT_EQ(serset_value(0, 0), 5);
}

TEST_F(SersetStoreTest, ShortRecordReadGivesMissingValuesAndReportsTheFailure)
{
    serset_header_clear();
    serset_add_var("v", "%9.0g", ST_DOUBLE);
    ASSERT_EQ(serset_new(), 0);
    // Record i holds i + 1, so no record holds 0 and a lost record read as zeros could not pass
    // for a real value.
    for (int i = 0; i < 60000; ++i) serset_put_value(serset_append(), 0, i + 1);
    const int id = serset_sys.current;
    const std::string name = serset_sys.file_name;
    serset_release();
    // The file loses its last records behind the program's back.
    ASSERT_EQ(::truncate(name.c_str(), SERSET_HEADER_BYTES + 55000 * 8), 0);
    // Use still succeeds, since the header is intact. Of 60,000 records 55,000 are left, so record
    // 54999 is the last good one and the window from 50,000 on can be filled only in part.
    ASSERT_EQ(serset_use(id), 0);
    EXPECT_EQ(serset_value(0, 54999), 55000);
    EXPECT_TRUE(double_is_missing(serset_value(0, 55000)));
    EXPECT_TRUE(double_is_missing(serset_value(0, 59999)));
    // Asking whether a read failed also clears the flag, which is why the check after it reports
    // 0.
    EXPECT_TRUE(serset_io_failed());
    err_capture cap;
    EXPECT_EQ(serset_io_check(0), 0);   // the flag was taken already
}

TEST_F(SersetStoreTest, VariableLookup)
{
    serset_header_clear();
    serset_add_var("L.x", "%9.0g", ST_DOUBLE);
    serset_add_var("y", "%9.0g", ST_DOUBLE);
    ASSERT_EQ(serset_new(), 0);
    // A number is a position counted from 1, while the result counts from 0: "2" gives 1. The
    // operator matches in either case and L1 means L, but a plain name must match in case.
    // Failures are negative codes.
    struct row {
        const char *text;
        int result;
        const char *message;
    } rows[] = {
        {"L.x", 0, ""},
        {"l.x", 0, ""},
        {"L1.x", 0, ""},
        {"2", 1, ""},
        {"y", 1, ""},
        {"Y", -111, "serset variable Y not found"},
        {"3", -111, "serset variable 3 not found"},
        {"0", -111, "serset variable 0 not found"},
        {"Q.x", -111, "serset variable Q.x not found"},
    };
    for (const row &r : rows) {
        err_capture cap;
        EXPECT_EQ(serset_var_find(r.text), r.result) << r.text;
        EXPECT_NE(cap.text().find(r.message), std::string::npos) << r.text;
    }
    // A name after the operator's dot longer than a variable name names no
    // serset variable.
    const std::string long_name = "L." + std::string(129, 'a');
    err_capture cap;
    EXPECT_EQ(serset_var_find(long_name.c_str()), -111);
    EXPECT_NE(cap.text().find("serset variable L.aaaa"), std::string::npos);
    EXPECT_NE(cap.text().find(" not foun"), std::string::npos) << cap.text();   // the line wraps there
    // With no serset in use the lookup fails with -198 before the name matters: "y" was found
    // above.
    serset_release();
    err_capture cap2;
    EXPECT_EQ(serset_var_find("y"), -198);
    EXPECT_NE(cap2.text().find("no serset in use"), std::string::npos);
}

}  // namespace
