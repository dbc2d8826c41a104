// Class arrays: the node tree growing tenfold, holes, pops, element texts,
// copies and brace initializers; and the resolution of references into
// arrays and members.
#include <gtest/gtest.h>

#include <string>

#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_define.h"
#include "kernel/programs/cls/cls_eval.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/unit/programs/cls_fixture.h"

namespace {

using ClsArrays = cls_test;

// The item comes back unnamed, for the caller to store in an array or unlink. The return code of
// cls_new_double is dropped here, so a failure would show only in the checks that follow.
cls_item *number(double x)
{
    cls_item *it = nullptr;
    cls_new_double(nullptr, x, &it);
    return it;
}

// size is the number of slots the tree can address, a power of ten once anything has been put;
// nels is the highest index stored, -1 when there is none. Index 3 fits in 10 slots, 10 needs 100,
// 1234 needs 10000 and 50000 needs 100000.
TEST_F(ClsArrays, TheTreeGrowsTenfold)
{
    cls_item *arr = nullptr;
    ASSERT_EQ(cls_new_array(&arr, nullptr), 0);
    cls_array *a = cls_arr(arr);
    EXPECT_EQ(a->size, 0);
    EXPECT_EQ(a->nels, -1);
    EXPECT_EQ(cls_array_put(a, 0, nullptr), 0);
    EXPECT_EQ(a->size, 10);
    EXPECT_EQ(a->nels, -1) << "nothing stored leaves the array empty";
    ASSERT_EQ(cls_array_put(a, 3, number(4)), 0);
    // Kept so that the check after the growth can tell a root pushed down one level from one that
    // was rebuilt.
    cls_item *old_root = a->node0;
    ASSERT_EQ(cls_array_put(a, 10, number(11)), 0);
    EXPECT_EQ(a->size, 100);
    EXPECT_EQ(cls_array_slot_of_item(a->node0, 0) == nullptr, true);
    // The payload of an inner node is read as an array of child pointers. Slot 0 covers the
    // indexes 0 to 9, which is what the former root held.
    EXPECT_EQ(static_cast<cls_item **>(cls_payload(a->node0))[0], old_root) << "the old root moved under the new one";
    // One store may add several levels: 1000 slots would not reach index 1234, so size goes from
    // 100 straight to 10000.
    ASSERT_EQ(cls_array_put(a, 1234, number(1235)), 0);
    EXPECT_EQ(a->size, 10000);
    EXPECT_EQ(a->nels, 1234);
    EXPECT_EQ(cls_get_double(cls_array_elem(arr, 3)), 4);
    EXPECT_EQ(cls_get_double(cls_array_elem(arr, 10)), 11);
    EXPECT_EQ(cls_get_double(cls_array_elem(arr, 1234)), 1235);
    // A hole below nels and an index past nels both read as null, so null alone does not tell
    // which of them was met.
    EXPECT_EQ(cls_array_elem(arr, 5), nullptr);
    EXPECT_EQ(cls_array_elem(arr, 1235), nullptr);
    // Nothing at 5,000 grows the tree but not nels.
    ASSERT_EQ(cls_array_put(a, 50000, nullptr), 0);
    EXPECT_EQ(a->size, 100000);
    EXPECT_EQ(a->nels, 1234);
    // Past the largest subscript.
    EXPECT_EQ(cls_array_put(a, 1000000000, number(1)), 4001);
    cls_force_unlink(arr);
}

// cls_array_count gives the highest index, not the number of elements: one element at 0 counts as
// 0, and -1 stands for an empty array, a non-array and null alike.
TEST_F(ClsArrays, PopsAndCounts)
{
    cls_item *arr = nullptr;
    ASSERT_EQ(cls_new_array(&arr, nullptr), 0);
    EXPECT_EQ(cls_array_count(arr), -1);
    cls_array_pop(arr);
    EXPECT_EQ(cls_array_count(arr), -1) << "popping an empty array changes nothing";
    ASSERT_EQ(cls_array_push(arr, number(1)), 0);
    // Indexes 1 to 3 stay holes, so the pop below steps from 4 down to 3, where nothing is stored.
    ASSERT_EQ(cls_array_put(cls_arr(arr), 4, number(5)), 0);
    EXPECT_EQ(cls_array_count(arr), 4);
    cls_array_pop(arr);
    EXPECT_EQ(cls_array_count(arr), 3) << "one lower even over holes";
    EXPECT_EQ(cls_array_count(number(2)), -1);
    EXPECT_EQ(cls_array_count(nullptr), -1);
    ASSERT_EQ(cls_array_set_string(arr, 1, "two"), 0);
    // A push goes to nels + 1, here 3 + 1 = 4, and does not fill the holes at 2 and 3.
    ASSERT_EQ(cls_array_push_string(arr, "3"), 0);
    EXPECT_EQ(cls_item_text(arr, 1), "two");
    EXPECT_EQ(cls_array_index_of(arr, "3"), 4) << "a string 3 after the hole";
    // Filling the hole at 2 puts a second match below the one at 4; the search answers with the
    // lower index.
    ASSERT_EQ(cls_array_set(arr, 2, number(3)), 0);
    EXPECT_EQ(cls_array_index_of(arr, "3"), 2) << "a double holding 3 reads as 3";
    EXPECT_EQ(cls_array_index_of(arr, "none"), -1);
    cls_item *d = number(1);
    EXPECT_EQ(cls_array_set(d, 0, number(2)), 4020);
    cls_force_unlink(arr);
    cls_force_unlink(d);
}

TEST_F(ClsArrays, BraceInitializers)
{
    const struct {
        const char *text;
        int rc;
        // Compared with cls_array_count, so two elements give 1. Rows with an error code leave the
        // loop before that check, and their 0 is not used.
        int nels;
        const char *first, *second;
    } cases[] = {
        {"}", 0, -1, "", ""},
        {" }", 0, -1, "", ""},
        {"1,2", 4030, 0, "", ""},
        {"\"a,b\", 2}", 0, 1, "a,b", "2"},
        {"\"a\" x, 2}", 0, 1, "a", "2"},
        {"a,,b}", 4026, 0, "", ""},
        {"1,,\"b\"}", 0, 2, "1", ""},
        {"\"open, 2}", 4030, 0, "", ""},
        {"[{2,3}], 4}", 0, 1, "", "4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        cls_item *arr = nullptr;
        err_capture cap;
        EXPECT_EQ(cls_parse_array_init(c.text, &arr, nullptr), c.rc);
        // A failed parse must hand back no array, so there is nothing to unlink for these rows.
        if (c.rc) {
            EXPECT_EQ(arr, nullptr);
            continue;
        }
        ASSERT_NE(arr, nullptr);
        EXPECT_EQ(cls_array_count(arr), c.nels);
        // The expected text is empty for an element that does not exist, for a hole as in 1,,"b"
        // and for an element that is itself an array.
        EXPECT_EQ(cls_item_text(arr, 0), c.first);
        EXPECT_EQ(cls_item_text(arr, 1), c.second);
        cls_force_unlink(arr);
    }
    cls_item *nested = nullptr;
    ASSERT_EQ(cls_parse_array_init("1, \"b\", [{2,3}]}", &nested, nullptr), 0);
    EXPECT_EQ(cls_array_count(cls_array_elem(nested, 2)), 1) << "the third element is an array of two";
    cls_force_unlink(nested);
}

// Subscripts in a reference count from 1 while the array functions count from 0: o.arr[1] is
// element 0 and holds 10. A fraction is dropped, so 2.9 reads element 2.
TEST_F(ClsArrays, ReferencesIntoArraysAndMembers)
{
    class_file("ra", "class ra {\n  double x = 1\n  array arr = {10, 20, 30}\n}\n");
    ASSERT_EQ(run(".o = .ra.new"), 0);
    const struct {
        const char *text;
        double value;   // missing when nothing is reached
        const char *rest;
        int rc;
    } cases[] = {
        {"o.arr[1]", 10, "", 0},      {".o.arr[2.9]", 20, "", 0},    {"..o.x", 1, "", 0},
        {"Global.o.x", 0, "", 0},     {"o.arr[0]", 0, "[0]", 4029},  {"o.x[1]", 0, "[1]", 4020},
        {"o.arr[1e10]", 0, "[1e10]", 4001}, {"o.arr[.]", 0, "[.]", 4001}, {"o.nosuch", 0, "nosuch", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        err_capture cap;
        const char *t = c.text;
        cls_strip_global(&t);
        cls_item *it = nullptr;
        const char *rest = nullptr;
        cls_find(t, nullptr, nullptr, &it, &rest);
        // The code and the rest must be read together: o.nosuch gives code 0, and only the rest
        // left over shows that the member was not found.
        EXPECT_EQ(cls.find_rc, c.rc);
        EXPECT_STREQ(rest, c.rest);
        // Zero marks a row without a value to compare; such rows check only the code and the rest.
        if (c.value) {
            EXPECT_EQ(cls_get_double(it), c.value);
        }
    }
    // A missing element records the array and the index it would take.
    cls_item *it = nullptr;
    const char *rest = nullptr;
    cls_find("o.arr[7]", nullptr, nullptr, &it, &rest);
    EXPECT_EQ(it, nullptr);
    // Both results sit in the shared cls state, so they are copied out before cls_find_simple
    // starts another lookup.
    cls_item *container = cls.container;
    const int32_t index = cls.index;
    EXPECT_EQ(container, cls_find_simple("o.arr"));
    EXPECT_EQ(index, 6);
    // The assignment fills index 6, the one recorded above, and leaves holes at 3 to 5.
    ASSERT_EQ(run(".o.arr[7] = 70"), 0);
    EXPECT_EQ(cls_array_count(cls_find_simple("o.arr")), 6);
    // A key text resolves while registered, after a dot too.
    cls_item *x = cls_find_simple("o.x");
    ASSERT_EQ(cls_register_key(x), 0);
    const std::string key = cls_key_text(x);
    EXPECT_EQ(cls_find_simple(key.c_str()), x);
    EXPECT_EQ(cls_find_simple(("anything." + key).c_str()), x);
    std::string upper = key;
    for (char &ch : upper)
        if (ch >= 'a' && ch <= 'f') ch = (char)(ch - 'a' + 'A');
    // The loop also turned the e of __key into a capital, so the six-character head is put back.
    // Only the digits of the key are meant to differ in case.
    upper.replace(0, 6, "__key(");
    cls_item *parsed = nullptr;
    EXPECT_EQ(cls_parse_key(&parsed, ("  __key( " + upper.substr(6)).c_str()), 0);
    EXPECT_EQ(parsed, x);
    EXPECT_EQ(cls_parse_key(&parsed, key.substr(0, key.size() - 1).c_str()), 4009);
    EXPECT_EQ(cls_parse_key(&parsed, "__key(1a2b)"), 4009);
}

// Global is stripped only when a dot follows, and repeatedly. Leading dots go as well but do not
// make the result true, as ..a shows.
TEST_F(ClsArrays, GlobalQualifiersAndCreatorWords)
{
    const struct {
        const char *text, *rest;
        bool global;
    } strips[] = {{".Global.Global.a.b", "a.b", true}, {"Globalx.a", "Globalx.a", false},
                  {"Global", "Global", false},         {"..a", "a", false}};
    for (const auto &s : strips) {
        const char *t = s.text;
        EXPECT_EQ(cls_strip_global(&t), s.global) << s.text;
        EXPECT_STREQ(t, s.rest) << s.text;
    }
    const struct {
        const char *name;
        int code;
    } words[] = {{"copy", 3}, {"copy,", 3}, {"", 3},  {"copyx", 0}, {"ref", 4},
                 {"new", 5},  {"new(", 5},  {"_clone", 2}, {"_clone1", 1}, {"newer", 0}};
    // A creator word must end where the name does or at a character such as a comma or
    // parenthesis: new( matches and newer does not. An empty name counts as copy, and 0 means no
    // creator word.
    for (const auto &w : words)
        EXPECT_EQ(cls_creator_kind(w.name), w.code) << w.name;
}

}  // namespace
