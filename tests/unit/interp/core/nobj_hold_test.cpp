// Objects held outside the named-object store: invisible while held, back
// in their places (kind order, order among objects of one name) after.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/nobj_store.h"

namespace {

constexpr int KIND = 17;

void put(const char *name, const char *text)
{
    ASSERT_NE(nobj_alloc_copy(name, KIND, 0, text, std::strlen(text) + 1), nullptr);
}

// The texts of the kind's list, in order.
std::vector<std::string> listed()
{
    std::vector<std::string> out;
    char name[NOBJ_NAME_MAX + 1];
    for (void *p = nobj_iterate(nullptr, name, KIND, nullptr); p; p = nobj_iterate(p, name, KIND, nullptr))
        out.push_back(static_cast<const char *>(p));
    return out;
}

// The texts of the objects of one name, newest first.
std::vector<std::string> same(const char *name)
{
    std::vector<std::string> out;
    for (void *p = nobj_find_payload(name, KIND); p; p = nobj_next_same(p))
        out.push_back(static_cast<const char *>(p));
    return out;
}

TEST(NobjHold, TakenOutAndPutBackInPlace)
{
    nobj_free_kind(KIND);
    put("a", "a1");
    put("b", "b1");
    put("a", "a2");
    put("a", "a3");
    const std::vector<std::string> list = listed(), of_a = same("a");
    nobj_held h;
    nobj_hold_kind(&h, KIND);
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(nobj_find_payload("a", KIND), nullptr);
    // What a load makes meanwhile is freed when the held objects return.
    put("a", "new");
    put("c", "new");
    nobj_unhold(&h);
    EXPECT_EQ(listed(), list);
    EXPECT_EQ(same("a"), of_a);
    EXPECT_EQ(nobj_find_payload("c", KIND), nullptr);
    nobj_free_kind(KIND);
}

TEST(NobjHold, CopiesLeaveTheObjectsAndRestoreThem)
{
    nobj_free_kind(KIND);
    put("a", "a1");
    put("a", "a2");
    put("b", "b1");
    const std::vector<std::string> list = listed(), of_a = same("a");
    nobj_held h;
    ASSERT_EQ(nobj_hold_copy_kind(&h, KIND), 0);
    EXPECT_EQ(listed(), list);
    // Changed and added objects are replaced by the copies.
    std::strcpy(static_cast<char *>(nobj_find_payload("b", KIND)), "zz");
    put("a", "a9");
    nobj_unhold(&h);
    EXPECT_EQ(listed(), list);
    EXPECT_EQ(same("a"), of_a);
    EXPECT_STREQ(static_cast<const char *>(nobj_find_payload("b", KIND)), "b1");
    // Copies that are not needed are freed.
    ASSERT_EQ(nobj_hold_copy_kind(&h, KIND), 0);
    nobj_held_free(&h);
    EXPECT_EQ(listed(), list);
    nobj_free_kind(KIND);
}

}  // namespace
