#include <gtest/gtest.h>

#include <string>

#include "kernel/data/store/char_store.h"
#include "kernel/data/vars/notes_cmd.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"

namespace {

std::string text(const char *owner, const char *name)
{
    const char *t = char_get(owner, name, nullptr);
    return t ? t : "(none)";
}

class NotesMerge : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        nobj_free_kind(NOBJ_CHAR);
        nobj_free_kind(NOBJ_CHAR_NOTES_STAGED);
        nobj_free_kind(NOBJ_CHAR_STAGED);
    }
};

// The file's notes follow those in memory in their own order; a text that
// is already present is not added again, and note0 shows the new count.
TEST_F(NotesMerge, FileNotesAppendWithoutRepeats)
{
    char_set("_dta", "note0", "2");
    char_set("_dta", "note1", "first");
    char_set("_dta", "note2", "second");
    char_set_from_file("_dta", "note0", "3");
    char_set_from_file("_dta", "note1", "second");
    char_set_from_file("_dta", "note2", "third");
    char_set_from_file("_dta", "note3", "fourth");
    int before = interp.notes_change_count;
    char_merge_using(0, 1);
    EXPECT_EQ(text("_dta", "note0"), "4");
    EXPECT_EQ(text("_dta", "note1"), "first");
    EXPECT_EQ(text("_dta", "note2"), "second");
    EXPECT_EQ(text("_dta", "note3"), "third");
    EXPECT_EQ(text("_dta", "note4"), "fourth");
    EXPECT_EQ(text("_dta", "note5"), "(none)");
    EXPECT_GT(interp.notes_change_count, before);
    EXPECT_EQ(nobj_first_of_kind(NOBJ_CHAR_NOTES_STAGED, nullptr, nullptr) == nullptr ||
                  nobj_record(nobj_first_of_kind(NOBJ_CHAR_NOTES_STAGED, nullptr, nullptr))->kind !=
                      NOBJ_CHAR_NOTES_STAGED,
              true);
}

// Other characteristics: the data in memory win; new ones arrive; an owner
// that is neither _dta nor a variable in memory is ignored.
TEST_F(NotesMerge, MemoryWinsAndUnknownOwnersAreIgnored)
{
    char_set("_dta", "kept", "memory");
    char_set_from_file("_dta", "kept", "file");
    char_set_from_file("_dta", "added", "from the file");
    char_set_from_file("novariable", "x", "lost");
    char_merge_using(0, 1);
    EXPECT_EQ(text("_dta", "kept"), "memory");
    EXPECT_EQ(text("_dta", "added"), "from the file");
    EXPECT_EQ(text("novariable", "x"), "(none)");
}

// Without renumbering the staged notes are dropped; discarding drops all.
TEST_F(NotesMerge, NoRenumberAndDiscard)
{
    char_set_from_file("_dta", "note0", "1");
    char_set_from_file("_dta", "note1", "file note");
    char_set_from_file("_dta", "other", "x");
    char_merge_using(0, 0);
    EXPECT_EQ(text("_dta", "note1"), "(none)");
    EXPECT_EQ(text("_dta", "other"), "x");

    char_set_from_file("_dta", "note0", "1");
    char_set_from_file("_dta", "note1", "file note");
    char_set_from_file("_dta", "another", "y");
    char_merge_using(1, 1);
    EXPECT_EQ(text("_dta", "note1"), "(none)");
    EXPECT_EQ(text("_dta", "another"), "(none)");
}

// A staged or present note count that is not a number stops the
// renumbering; no notes in memory count as none.
TEST_F(NotesMerge, BadCountsStop)
{
    char_set_from_file("_dta", "note0", "x");
    char_set_from_file("_dta", "note1", "a");
    char_merge_using(0, 1);
    EXPECT_EQ(text("_dta", "note1"), "(none)");

    char_set("_dta", "note0", "many");
    char_set_from_file("_dta", "note0", "1");
    char_set_from_file("_dta", "note1", "a");
    char_merge_using(0, 1);
    EXPECT_EQ(text("_dta", "note0"), "many");
    EXPECT_EQ(text("_dta", "note1"), "(none)");

    char_set("_dta", "note0", nullptr);
    char_set_from_file("_dta", "note0", "1");
    char_set_from_file("_dta", "note1", "only");
    char_merge_using(0, 1);
    EXPECT_EQ(text("_dta", "note0"), "1");
    EXPECT_EQ(text("_dta", "note1"), "only");
}

// char_set: an empty text deletes, a text at the limit is refused and the
// old one stays, note names count as note changes.
TEST_F(NotesMerge, SetLimitAndCounter)
{
    EXPECT_EQ(char_set("_dta", "a", "one"), 0);
    std::string big(static_cast<size_t>(char_text_limit()), 'x');
    EXPECT_EQ(char_set("_dta", "a", big.c_str()), 1004);
    EXPECT_EQ(text("_dta", "a"), "one");
    big.pop_back();
    EXPECT_EQ(char_set("_dta", "a", big.c_str()), 0);
    EXPECT_EQ(text("_dta", "a").size(), big.size());
    EXPECT_EQ(char_set("_dta", "a", ""), 0);
    EXPECT_EQ(text("_dta", "a"), "(none)");
    int before = interp.notes_change_count;
    char_set("_dta", "noteworthy", "x");
    char_set("_dta", "plain", "x");
    EXPECT_EQ(interp.notes_change_count, before + 1);
}

}  // namespace
