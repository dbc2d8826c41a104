// Class items: names, payload limits, counting and destruction, in-place
// replacement of a value, key registrations and the release of
// everything.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/nobj_store.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_define.h"
#include "kernel/programs/cls/cls_eval.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/unit/programs/cls_fixture.h"

namespace {

using ClsItems = cls_test;

// Only storing cuts a name. cls_global compares the text as given, so the 200-character name
// misses the stored one, and the 126-character one shows that a prefix does not match either.
TEST_F(ClsItems, NamesAreCutAt127Characters)
{
    const std::string name(200, 'n');
    cls_item *it = nullptr;
    ASSERT_EQ(cls_new_double(name.c_str(), 1, &it), 0);
    EXPECT_EQ(std::strlen(cls_name_of(it)), 127u);
    EXPECT_EQ(cls_global(name.c_str()), nullptr) << "the full name no longer matches";
    EXPECT_EQ(cls_global(name.substr(0, 127).c_str()), it);
    EXPECT_EQ(cls_global(name.substr(0, 126).c_str()), nullptr);
}

// The length counts the terminator: "ab" needs 3 bytes and is raised to 8, while 20 characters
// need 21 and stay at that.
TEST_F(ClsItems, StringPayloadsAreAtLeastEightBytes)
{
    cls_item *s = nullptr, *t = nullptr;
    ASSERT_EQ(cls_new_string(nullptr, "ab", &s), 0);
    ASSERT_EQ(cls_new_string(nullptr, std::string(20, 'x').c_str(), &t), 0);
    EXPECT_EQ(cls_length_of(s), 8u);
    EXPECT_EQ(cls_length_of(t), 21u);
    EXPECT_STREQ(cls_get_string(s), "ab");
}

TEST_F(ClsItems, PayloadLimitIs25Bits)
{
    std::vector<char> big(33554432, 'a');
    // A pointer that is not null to begin with, so that the null found after the refusal must have
    // been set by the call.
    cls_item *it = reinterpret_cast<cls_item *>(1);
    EXPECT_EQ(cls_alloc_item(CLS_BLOB, nullptr, 33554432, big.data(), &it), 4052);
    EXPECT_EQ(it, nullptr);
    // 33554431 is 2 to the 25th less one, the largest length that 25 bits can hold; one more was
    // refused above.
    ASSERT_EQ(cls_alloc_item(CLS_BLOB, nullptr, 33554431, big.data(), &it), 0);
    EXPECT_EQ(cls_length_of(it), 33554431u);
    EXPECT_EQ(cls_release(it), 0);
}

TEST_F(ClsItems, ReleasingDestroysAtZero)
{
    cls_item *v = nullptr, *key = nullptr;
    ASSERT_EQ(cls_new_double(nullptr, 3, &v), 0);
    // A new item starts with a count of 0, and the key adds the one hold on v. Releasing the key
    // therefore takes v with it, which lowers the number of unnamed items by one.
    ASSERT_EQ(cls_new_key("k", v, &key), 0);
    EXPECT_EQ(v->rct, 1);
    const int before = unnamed_items();
    // The key goes and releases its target once.
    EXPECT_EQ(cls_release(key), 0);
    EXPECT_EQ(cls_global("k"), nullptr);
    EXPECT_EQ(unnamed_items(), before - 1);
    // A classtype released below zero stays in the table.
    cls_item *ct = nullptr;
    ASSERT_EQ(cls_new_classtype("rel", &ct), 0);
    EXPECT_EQ(cls_release(ct), 0);
    EXPECT_EQ(cls_global("rel"), ct);
    EXPECT_EQ(ct->rct, -1);
}

TEST_F(ClsItems, RekeyKeepsTheTargetsIdentity)
{
    // A shorter text goes into the target's own payload.
    cls_item *target = nullptr, *src = nullptr;
    ASSERT_EQ(cls_new_string(nullptr, std::string(20, 'x').c_str(), &target), 0);
    // Stands for an owner's hold, which cls_release gives back at the end of the test.
    ++target->rct;
    ASSERT_EQ(cls_register_key(target), 0);
    const unsigned long long id = cls_identity(target);
    ASSERT_EQ(cls_new_string(nullptr, "short", &src), 0);
    // The target has 21 bytes and "short" needs 6, so the text is written in place; the item's
    // address, identity and registration stay as they were.
    EXPECT_EQ(cls_rekey(src, target), 0);
    EXPECT_EQ(cls_registered(id), target);
    EXPECT_EQ(cls_kind_of(target), CLS_STRING);
    EXPECT_STREQ(cls_get_string(target), "short");
    // A long text into a double: the double becomes a key to the text.
    cls_item *d = nullptr;
    ASSERT_EQ(cls_new_double(nullptr, 1, &d), 0);
    ++d->rct;
    ASSERT_EQ(cls_new_string(nullptr, "a text longer than eight bytes", &src), 0);
    // The text needs 31 bytes and a double has 8. The source must live on this time, because the
    // double now points at it and reading the double's string follows that key.
    EXPECT_EQ(cls_rekey(src, d), 0);
    EXPECT_EQ(cls_kind_of(d), CLS_KEY);
    EXPECT_EQ(cls_key_target(d), src);
    EXPECT_STREQ(cls_get_string(d), "a text longer than eight bytes");
    cls_release(d);
    cls_release(target);
}

TEST_F(ClsItems, RekeyIntoAnInstanceReleasesItsParts)
{
    // The old instance's destructor runs and its arrays go before the item
    // becomes a key to the longer value.
    class_file("rk", "class rk {\n  array a = {1, 2, 3}\n  string s = \"member\"\n}\n"
                     "program destructor\n  global RK_DESTROYED yes\nend\n");
    // Emptied first, so that a "yes" afterwards can only come from the destructor.
    mac_store("RK_DESTROYED", "");
    cls_item *ct = nullptr;
    cls_get_classtype(&ct, "rk");
    ASSERT_NE(ct, nullptr);
    cls_item *inst = nullptr;
    ASSERT_EQ(cls_instantiate(&inst, ct, false), 0);
    ++inst->rct;
    const int with_instance = unnamed_items();
    // Long enough not to fit in the instance's own payload, which forces the path that turns the
    // instance into a key.
    const std::string long_text(100, 'z');
    cls_item *src = nullptr;
    ASSERT_EQ(cls_new_string(nullptr, long_text.c_str(), &src), 0);
    EXPECT_EQ(cls_rekey(src, inst), 0);
    EXPECT_EQ(cls_kind_of(inst), CLS_KEY);
    EXPECT_STREQ(cls_get_string(inst), long_text.c_str());
    EXPECT_STREQ(mac_value("RK_DESTROYED"), "yes");
    // Gone: the two member arrays' worth of items, the array elements and
    // the string; the new text came.
    EXPECT_LT(unnamed_items(), with_instance);
    EXPECT_EQ(ct->rct, 0) << "the instance's count on its classtype was given back";
    cls_release(inst);
}

TEST_F(ClsItems, FreeAllLeavesNothingRegistered)
{
    cls_item *a = nullptr, *b = nullptr, *key = nullptr;
    ASSERT_EQ(cls_new_double(nullptr, 1, &a), 0);
    ASSERT_EQ(cls_new_key("a", a, &key), 0);
    ASSERT_EQ(cls_new_array(&b, nullptr), 0);
    ASSERT_EQ(cls_register_key(a), 0);
    ASSERT_EQ(cls_register_key(b), 0);
    // Taken while the item still exists. After cls_free_all the pointers dangle, and only this
    // text may be used.
    const std::string text = cls_key_text(a);
    cls_item *found = nullptr;
    // Shows that the key resolves before the release, so the 4009 afterwards is the effect of
    // cls_free_all.
    ASSERT_EQ(cls_parse_key(&found, text.c_str()), 0);
    EXPECT_EQ(found, a);
    cls_free_all();
    EXPECT_EQ(nobj_tables.kind_heads[CLS_KEY_NOBJ_KIND], nullptr);
    EXPECT_EQ(cls_parse_key(&found, text.c_str()), 4009);
    EXPECT_EQ(cls_global("a"), nullptr);
    EXPECT_EQ(unnamed_items(), 0);
    for (cls_item *bucket : cls.buckets)
        ASSERT_EQ(bucket, nullptr);
}

TEST_F(ClsItems, ValueTextsOfListings)
{
    cls_item *d = nullptr, *s = nullptr, *a = nullptr, *blob = nullptr;
    ASSERT_EQ(cls_new_double(nullptr, 3.5, &d), 0);
    ASSERT_EQ(cls_new_string(nullptr, "text", &s), 0);
    ASSERT_EQ(cls_new_array(&a, nullptr), 0);
    // The first four bytes, read with the lowest one first, give 12345678 in hexadecimal, the part
    // that the listing shows.
    const unsigned char bytes[8] = {0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0};
    ASSERT_EQ(cls_alloc_item(CLS_BLOB, nullptr, 8, bytes, &blob), 0);
    // A width of 10 leaves nine characters for the text: six blanks and the three of 3.5.
    EXPECT_EQ(cls_value_text(10, d), "      3.5") << "nine wide: no digit is cut";
    EXPECT_EQ(cls_value_text(64, s), "text");
    // maxdex is the highest index, so an empty array shows -1 and not 0.
    EXPECT_EQ(cls_value_text(64, a), "maxdex=-1");
    EXPECT_EQ(cls_value_text(64, blob), "(blob) 12345678...");
    EXPECT_EQ(cls_value_text(64, nullptr), "");
}

}  // namespace
