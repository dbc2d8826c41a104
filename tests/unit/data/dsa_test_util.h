// Shared set-up of the dataset-store tests: a current store started with
// its defaults, and a block source that refuses chosen allocations.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_fsa.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/mem_block.h"
#include "platform/memory.h"

// Refuses every block of at least `refuse_from` bytes, and every request
// once `budget` (when not negative) allocations have been granted.
struct refusing_source {
    static inline size_t refuse_from = SIZE_MAX;
    static inline long budget = -1;
    static void *heap(size_t len)
    {
        if (len >= refuse_from || budget == 0) return nullptr;
        if (budget > 0) --budget;
        return std::malloc(len);
    }
    static void heap_free(void *p) { std::free(p); }
    static void *pages(size_t len)
    {
        if (len >= refuse_from || budget == 0) return nullptr;
        if (budget > 0) --budget;
        return plat_pages_map(len);
    }
    static void pages_free(void *p, size_t len) { plat_pages_unmap(p, len); }
    static const mem_source *source()
    {
        static const mem_source src = {heap, heap_free, pages, pages_free};
        return &src;
    }
};

// Installs the refusing source for the life of the object.
struct refuse_guard {
    const mem_source *prev;
    explicit refuse_guard(size_t from, long budget = -1)
    {
        refusing_source::refuse_from = from;
        refusing_source::budget = budget;
        prev = mem_set_source(refusing_source::source());
    }
    ~refuse_guard()
    {
        mem_set_source(prev);
        refusing_source::refuse_from = SIZE_MAX;
        refusing_source::budget = -1;
    }
};

class StoreTest : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    void SetUp() override
    {
        ASSERT_EQ(dsa_system_init(), 0);
        s = dsa_create(1, 0);
        ASSERT_NE(s, nullptr);
        s->waitsecs_tab[5] = 0;   // downsize at once unless a test says otherwise
        ASSERT_EQ(dsa_start(s), 0);
    }
    void TearDown() override
    {
        dsa_destroy(s);
        dsa_sys.memory_max = 0;
    }
    // Adds a variable and returns its number.
    int add(storage_type t, const char *name)
    {
        EXPECT_EQ(dsa_add_var(s, t, name, "%9.0g"), 0);
        return static_cast<int>(s->K);
    }
};
