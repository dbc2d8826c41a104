// Parts of the file, folder and zip commands that the script tests cannot
// reach: a matrix replaced by a scalar of the same name, the permissions
// that public gives, the binary-format and member-name tables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "tests/unit/programs/fs_fixture.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/programs/file/bin_format.h"
#include "kernel/programs/zip/zip_archive.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// Adds a dataset and the command line to the temporary folder. Files that a failed test left open
// are closed before the folder is removed.
class FileCommand : public temp_tree {
protected:
    void SetUp() override
    {
        temp_tree::SetUp();
        ASSERT_NE(test_dataset_start(0), nullptr);
    }
    void TearDown() override
    {
        test_run_line("file close _all");
        temp_tree::TearDown();
    }
    int run(const std::string &line) { return test_run_line(line); }
};

TEST_F(FileCommand, ReadingIntoAMatrixNameMakesAScalar)
{
    matrix_handle h;
    ASSERT_EQ(mat_create_global(&h, "m", MAT_FULL, 2, 2), 0);
    ASSERT_NE(nobj_find_payload("m", MAT_CLASS_GLOBAL), nullptr);
    ASSERT_EQ(run("file open b using " + at("v.bin") + ", write binary"), 0);
    // The reads below must use the same widths in the same order: one byte for 102, then two for
    // -300, a value that one byte could not hold.
    ASSERT_EQ(run("file write b %1b (102) %2bs (-300)"), 0);
    ASSERT_EQ(run("file close b"), 0);
    ASSERT_EQ(run("file open b using " + at("v.bin") + ", read binary"), 0);
    ASSERT_EQ(run("file read b %1b m %2bs m"), 0);
    EXPECT_EQ(nobj_find_payload("m", MAT_CLASS_GLOBAL), nullptr);
    // Starts at -1 so that the 0 checked below can only come from nobj_find.
    int32_t attr = -1;
    auto *v = static_cast<double *>(nobj_find("m", NOBJ_SCALAR, &attr));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(attr, 0);
    EXPECT_EQ(*v, -300);   // the second value overwrote the first
    nobj_free(v);
}

TEST_F(FileCommand, PublicFoldersAndCopies)
{
    // The mask 077 takes away all rights of group and others, so a plain folder gets 0777 less 077
    // = 0700 and a plain file 0600, while public must still give 0755 and 0644. The mask belongs
    // to the whole process; it is put back before the ASSERTs, which could leave the test early.
    const mode_t old = umask(077);
    write("src.txt", "x");
    EXPECT_EQ(run("mkdir " + at("pub") + ", public"), 0);
    EXPECT_EQ(run("mkdir " + at("own")), 0);
    EXPECT_EQ(run("copy " + at("src.txt") + " " + at("pub.txt") + ", public"), 0);
    EXPECT_EQ(run("copy " + at("src.txt") + " " + at("own.txt")), 0);
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(at("pub").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ASSERT_EQ(stat(at("own").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(at("pub.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(stat(at("own.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(BinaryFormats, Table)
{
    // Rejected rows give only the text and false; their other fields are zero and are never
    // compared.
    struct {
        const char *text;
        bool ok;
        int width;
        char kind;
        int is_signed, coded;
    } rows[] = {
        {"%1b", true, 1, ' ', 1, 1},  {"%2b", true, 2, ' ', 1, 1},  {"%4b", true, 4, ' ', 1, 1},
        {"%1bs", true, 1, ' ', 1, 0}, {"%4bu", true, 4, ' ', 0, 0}, {"%4z", true, 4, 'z', 1, 0},
        {"%8z", true, 8, 'z', 1, 0},  {"%1s", true, 1, 's', 1, 0},  {"%99s", true, 99, 's', 1, 0},
        {"%3b", false},               {"%8b", false},               {"%2z", false},
        {"%0s", false},               {"%100s", false},             {"%4zs", false},
        {"%2bsu", false},             {"%4b(1)", false},            {"%b", false},
        {"4b", false},                {"%4", false},                {"%1x", false},
        {"%99999999999999999999s", false},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.text);
        bin_format f{};
        // With 99 as the limit passed here, %99s is accepted and %100s refused. The long row of
        // nines is far beyond an int, so the width must not wrap round into the accepted range.
        ASSERT_EQ(bin_format_parse(r.text, 99, &f), r.ok);
        if (!r.ok) continue;
        EXPECT_EQ(f.width, r.width);
        EXPECT_EQ(f.kind, r.kind);
        EXPECT_EQ(f.is_signed, r.is_signed);
        EXPECT_EQ(f.coded, r.coded);
    }
}

TEST(ZipMemberNames, SafeNames)
{
    // Two dots are refused only as a whole part of the path, so "a..b/..c" passes and "a/.." does
    // not. Bytes above 0x7f pass, 0x7f itself and the control characters do not, and 256 bytes is
    // the longest name accepted. The name with a zero byte is built with its length, 8, as it
    // would otherwise end after "nul".
    struct {
        std::string name;
        bool safe;
    } rows[] = {
        {"a.txt", true},
        {"dir/sub/f.txt", true},
        {"dir/", true},
        {"./a", true},
        {"a..b/..c", true},
        {"ünï/名前.txt", true},
        {"", false},
        {"/abs", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"..", false},
        {"a\\b", false},
        {"tab\there", false},
        {std::string("nul\0byte", 8), false},
        {"del\x7f", false},
        {std::string(256, 'n'), true},
        {std::string(257, 'n'), false},
    };
    for (auto &r : rows) {
        // Some rows hold control characters or a zero byte, so the trace uses the escaped form of
        // the name.
        SCOPED_TRACE(zip_member_name_shown(r.name.data(), r.name.size()));
        EXPECT_EQ(zip_member_name_safe(r.name.data(), r.name.size()), r.safe);
    }
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break, the "b" would become part of \x1f. The four bytes are a, 0x01, 0x1f and b.
    EXPECT_EQ(zip_member_name_shown("a\x01\x1f" "b", 4), "a\\x01\\x1fb");
    // Both leading slashes go, not just one, and the next line shows that the case of a name is
    // kept.
    EXPECT_EQ(zip_entry_name("//abs/x.csv"), "abs/x.csv");
    EXPECT_EQ(zip_entry_name("rel/Data.TXT"), "rel/Data.TXT");
}

}  // namespace
