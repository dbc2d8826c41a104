// Dataset views made by hand: cells read and stored by storage type, cells
// beyond the dataset, string cells, a view assigned to itself, views in
// Kavu statements, and the element-by-handle read of the expression
// evaluator.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

constexpr double M = MATH_MISSING;
// The k-th lettered missing code as a double, k from 1 to 26 in these tables; the plain "." is M.
double mv(int k) { return dsa_missing_k(static_cast<uint64_t>(k)); }

// Variables, in order: 1 double, 2 float, 3 long, 4 int, 5 byte, 6 old
// double, 7 old float, 8 old long, 9 old int, 10 old byte, 11 str5.
const storage_type TYPES[] = {ST_DOUBLE,     ST_FLOAT,    ST_LONG,    ST_INT,      ST_BYTE, ST_OLD_DOUBLE,
                              ST_OLD_FLOAT,  ST_OLD_LONG, ST_OLD_INT, ST_OLD_BYTE, 5};

// Each test gets a fresh dataset of three observations with one variable for each entry of TYPES,
// named v1 to v11. Variable numbers count from 1, so variable n has the type TYPES[n - 1].
class KvView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kv_stack_init());
        store_ = test_dataset_start(3);
        ASSERT_NE(store_, nullptr);
        int k = 0;
        for (storage_type t : TYPES) {
            const std::string name = "v" + std::to_string(++k);
            ASSERT_EQ(dsa_add_var(store_, t, name.c_str(), t == 5 ? "%5s" : "%9.0g"), 0) << name;
        }
        kv_vm.error_word = 0;
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a failed assertion, so the store may still be
        // null.
        if (store_) dsa_destroy(store_);
        kv_vm.error_word = 0;
    }
    // A kind-1 view of variable var showing observations first.. (rows of them).
    static KavuValue *column_view(int var, int64_t first, int64_t rows, int16_t type = KV_REAL)
    {
        // The data block of a kind-1 view holds no cells but a descriptor: word 0 is the variable,
        // word 1 the first observation, both counted from 1. The view has no reference yet and is
        // ended with kv_free_value.
        KavuValue *v = kv_new_view(type, 1, static_cast<uint64_t>(rows), 1);
        uint64_t *e = static_cast<uint64_t *>(v->data);
        e[0] = static_cast<uint64_t>(var);
        e[1] = static_cast<uint64_t>(first);
        return v;
    }
    dsa_store *store_ = nullptr;
};

TEST_F(KvView, ReadsByStorageType)
{
    struct Case {
        int var;
        int64_t raw;  // the integer stored (integer types) or bits of a float
        double want;
    } cases[] = {
        {5, 101, M},          {5, 102, mv(1)},        {5, 127, mv(26)},       {5, -5, -5},
        {4, 32767, mv(26)},   {4, 32740, 32740},      {3, 2147483647, mv(26)}, {3, 2147483620, 2147483620},
        {8, 2147483647, M},   {8, 2147483646, 2147483646}, {9, 32767, M},     {10, 127, M},
        {10, 126, 126},
    };
    // In the newer types the codes for missing sit at the top of the range: byte 101 is ".", and
    // 127 is 127 - 101 = 26 steps further, mv(26). Int and long work the same from 32741 and
    // 2147483621. The old types give up just their highest value, so old byte 126 is still a
    // number.
    for (const Case &c : cases) {
        switch (TYPES[c.var - 1]) {
        case ST_LONG:
        case ST_OLD_LONG: dsa_put_long(store_, c.var, 1, static_cast<int32_t>(c.raw)); break;
        case ST_INT:
        case ST_OLD_INT: dsa_put_int(store_, c.var, 1, static_cast<int16_t>(c.raw)); break;
        default: dsa_put_byte(store_, c.var, 1, static_cast<int8_t>(c.raw)); break;
        }
        KavuValue *v = column_view(c.var, 1, 1);
        // Bits are compared so that one missing code cannot pass for another.
        EXPECT_EQ(std::bit_cast<uint64_t>(kv_view_get(v, 0, 0)), std::bit_cast<uint64_t>(c.want))
            << "variable " << c.var << " holding " << c.raw;
        kv_free_value(v);
    }
    // Float missing codes widen to the double codes of the same letter; the
    // old float knows only ".".
    dsa_put_float(store_, 2, 1, std::bit_cast<float>(MV_FLOAT_BITS + 2 * MV_FLOAT_STEP));
    // The same bits as in the float above, but in an old float they must lose their letter and
    // read as plain ".".
    dsa_put_float(store_, 7, 1, std::bit_cast<float>(MV_FLOAT_BITS + 2 * MV_FLOAT_STEP));
    KavuValue *f = column_view(2, 1, 1), *of = column_view(7, 1, 1), *s = column_view(11, 1, 1);
    EXPECT_EQ(std::bit_cast<uint64_t>(kv_view_get(f, 0, 0)), std::bit_cast<uint64_t>(mv(2)));
    EXPECT_EQ(kv_view_get(of, 0, 0), M);
    EXPECT_EQ(kv_view_get(s, 0, 0), M) << "a string variable reads as missing";
    kv_free_value(f);
    kv_free_value(of);
    kv_free_value(s);
}

TEST_F(KvView, StoresByStorageType)
{
    const double inf = std::bit_cast<double>(0x7FF0000000000000ull);
    struct Case {
        int var;
        double x;
        double want;  // read back through the view
    } cases[] = {
        {4, mv(2), mv(2)},      {3, mv(2), mv(2)},         {5, mv(2), mv(2)},     {2, mv(2), mv(2)},
        {4, 32741.5, M},        {4, -32767.9, -32767},     {4, 32740.9, 32740},   {4, 40000, M},
        {2, 1e-40, 0},          {2, 1e300, M},             {2, 1.5, 1.5},         {3, inf, M},
        {3, 2147483620.5, 2147483620}, {3, -2147483647.5, -2147483647}, {5, 100.7, 100}, {5, 101, M},
        {5, -127.5, -127},      {5, 128, M},               {8, 2147483647, M},    {8, 5.9, 5},
        {9, 32767, M},          {10, 200, M},              {7, 1e-300, 0},        {7, 1e300, M},
        {1, mv(3), mv(3)},      {6, 2.25, 2.25},
    };
    // Missing codes keep their letter. Other numbers lose their fraction toward zero and become
    // "." when out of range: for an int 32740.9 stores 32740, while 32741.5 is too large, and
    // -32767.9 gives -32767. In a float 1e-40 is too small and becomes 0, and 1e300 becomes
    // missing.
    for (const Case &c : cases) {
        KavuValue *v = column_view(c.var, 2, 1);
        kv_view_put(v, 0, 0, c.x);
        EXPECT_EQ(std::bit_cast<uint64_t>(kv_view_get(v, 0, 0)), std::bit_cast<uint64_t>(c.want))
            << "variable " << c.var << " given " << c.x;
        kv_free_value(v);
    }
    // The codes stored in the cells themselves.
    KavuValue *i = column_view(4, 3, 1), *l = column_view(3, 3, 1), *b = column_view(5, 3, 1);
    kv_view_put(i, 0, 0, mv(2));
    kv_view_put(l, 0, 0, mv(2));
    kv_view_put(b, 0, 0, mv(2));
    // Each is the type's code for "." plus 2: 32741 + 2, 2147483621 + 2 and 101 + 2.
    EXPECT_EQ(dsa_get_int(store_, 4, 3), 32743);
    EXPECT_EQ(dsa_get_long(store_, 3, 3), 2147483623);
    EXPECT_EQ(dsa_get_byte(store_, 5, 3), 103);
    // Out of range for an int, so the cell receives 32741, the code of "." itself, and not a
    // truncated number that happens to equal it.
    kv_view_put(i, 0, 0, 32741.5);
    EXPECT_EQ(dsa_get_int(store_, 4, 3), 32741);
    kv_free_value(i);
    kv_free_value(l);
    kv_free_value(b);
}

TEST_F(KvView, CellsBeyondTheDataset)
{
    dsa_put_double(store_, 1, 3, 7);
    KavuValue *v = column_view(1, 3, 2);  // rows show observations 3 and 4 (N = 3)
    EXPECT_EQ(kv_view_get(v, 0, 0), 7);
    EXPECT_EQ(kv_view_get(v, 1, 0), M);
    kv_view_put(v, 1, 0, 9);  // ignored
    EXPECT_EQ(kv_view_get(v, 1, 0), M);
    kv_free_value(v);
    // The dataset ends at variable 11. Reading gives missing and the store below must be dropped
    // without touching memory.
    KavuValue *w = column_view(12, 1, 1);  // no variable 12
    EXPECT_EQ(kv_view_get(w, 0, 0), M);
    kv_view_put(w, 0, 0, 1);
    kv_free_value(w);
    dsa_put_str(store_, 11, 1, "abc");
    KavuValue *s = column_view(11, 1, 4, KV_STRING);
    EXPECT_STREQ(kv_sview_get_at(s, 0, 0), "abc");
    // Row 3 is observation 4, past the end; the read gives an empty string and not a null pointer.
    EXPECT_STREQ(kv_sview_get_at(s, 3, 0), "");
    kv_sview_put(s, 1, 0, "xy");
    EXPECT_STREQ(kv_sview_get(s, 1), "xy");
    kv_sview_put(s, 3, 0, "zz");  // beyond the dataset: nothing
    EXPECT_STREQ(kv_sview_get_at(s, 3, 0), "");
    kv_free_value(s);
}

TEST_F(KvView, OperatedViewAssignedToItselfReleasesItsDescriptorOnce)
{
    kv_view_ops *d = kv_view_ops_new(nullptr);
    ASSERT_NE(d, nullptr);
    d->refs = 2;  // the test keeps one reference to watch the count
    KavuValue *v = kv_new_view(KV_REAL, 3, 2, 1);
    uint64_t *e = static_cast<uint64_t *>(v->data);
    // An operated view keeps the address of its descriptor in word 0, copied in as bytes, and so
    // owns one of the two references.
    std::memcpy(&e[0], &d, sizeof d);
    e[1] = 1;  // design column 1
    e[2] = 1;  // first observation
    kv_view_put(v, 0, 0, 5);  // writing through an operated view changes nothing
    EXPECT_EQ(dsa_get_double(store_, 1, 1), M);
    // Assigning the view to itself turns it into an ordinary matrix. The cells have to be read
    // through the descriptor before it is released, and that release takes refs from 2 to 1.
    ASSERT_FALSE(kv_assign_value(v, v, false));
    EXPECT_EQ(v->view, 0);
    EXPECT_EQ(d->refs, 1);
    EXPECT_EQ(kv_real(v)[0], M);  // a descriptor without a list reads "."
    // The value is now a plain matrix, so freeing it must leave the descriptor's count at 1.
    kv_free_value(v);
    EXPECT_EQ(d->refs, 1);
    d->refs = 1;
    KavuValue *w = kv_new_view(KV_REAL, 4, 1, 1);
    // The test's own reference passes to this kind-4 view, which also keeps the address in word 0.
    // After the free below d must not be used.
    std::memcpy(w->data, &d, sizeof d);
    kv_free_value(w);  // the last reference: the descriptor goes (the sanitizer build watches)
}

TEST_F(KvView, ViewsInStatements)
{
    for (int64_t o = 1; o <= 3; ++o) dsa_put_double(store_, 1, static_cast<uint64_t>(o), static_cast<double>(o * 10));
    KavuValue *v = column_view(1, 1, 3);
    // A name, level -1 and one reference make the view a global by hand, so the statements can
    // find V; kv_release at the end drops that reference and frees it.
    kv_set_name(v, "V");
    v->level = -1;
    v->refcount = 1;
    struct Case {
        const char *line;
        int rc;
        const char *shown;
    } cases[] = {
        {"V[2, 1]", 0, "  20\n"},
        {"V[2, 1] = 25", 0, ""},
        {"V[2]", 0, "  25\n"},
        {"V[(3, 1)]'", 0, "30"},
        {"V[|2 \\ 3|]' * 2", 0, "50"},
        {"-V'", 0, "-10"},
        {"V' * V", 0, "  1625\n"},  // 10^2 + 25^2 + 30^2
        {"V[1, 1] = \"a\"", 3253, ""},
    };
    // The cases depend on their order: the column starts as 10, 20, 30, the second line changes
    // the middle cell to 25, and the later results are computed from 10, 25, 30.
    for (const Case &c : cases) {
        const kv_outcome o = kv_test_run(c.line);
        EXPECT_EQ(o.rc, c.rc) << c.line << "\n" << o.shown;
        if (c.rc == 0) {
            EXPECT_NE(o.shown.find(c.shown), std::string::npos) << c.line << "\n" << o.shown;
        }
    }
    // The assignment inside the statement went through the view into the dataset itself.
    EXPECT_EQ(dsa_get_double(store_, 1, 2), 25);
    // A complex product with the view gives what the copied array gives.
    const kv_outcome through_view = kv_test_run("(1+1i, 2, 3-1i) * V");
    // The subscript V[., .] yields a copied matrix, so both products must print alike: (1+1i) * 10
    // + 2 * 25 + (3-1i) * 30 = 150 - 20i.
    const kv_outcome through_copy = kv_test_run("(1+1i, 2, 3-1i) * V[., .]");
    EXPECT_EQ(through_view.rc, 0);
    EXPECT_EQ(through_view.shown, through_copy.shown);
    EXPECT_NE(through_view.shown.find("150 - 20i"), std::string::npos) << through_view.shown;
    kv_release(v);
}

TEST_F(KvView, ElementByHandleAcceptsOnlyRealValuesInUse)
{
    KavuValue *m = kv_new_named("H", KV_REAL, 2, 2);
    ASSERT_NE(m, nullptr);
    for (int k = 0; k < 4; ++k) kv_real(m)[k] = k + 1;
    KavuValue *s = kv_new_named("Hs", KV_STRING, 1, 1);
    ASSERT_NE(s, nullptr);
    // Splits an address into its low and high 32 bits, each of which a double holds exactly; a
    // whole 64-bit address could lose bits beyond 2^53.
    auto handle = [](const void *p, double *lo, double *hi) {
        const uint64_t a = reinterpret_cast<uintptr_t>(p);
        *lo = static_cast<double>(a & 0xFFFFFFFFu);
        *hi = static_cast<double>(a >> 32);
    };
    double lo, hi;
    handle(m, &lo, &hi);
    // The cells were filled by rows with 1 to 4, so row 2, column 1 is 3. Subscripts count from 1
    // and lose their fraction, so (1.9, 1.5) reads cell (1, 1).
    EXPECT_EQ(kv_matrix_elem_by_handle(lo, hi, 2, 1), 3);
    EXPECT_EQ(kv_matrix_elem_by_handle(lo, hi, 1.9, 1.5), 1);
    EXPECT_EQ(kv_matrix_elem_by_handle(lo, hi, 3, 1), M);
    EXPECT_EQ(kv_matrix_elem_by_handle(lo, hi, 0, 1), M);
    // The number given may be any address, so it has to be matched against the values in use
    // before anything is read through it; 12345 below would otherwise be followed as a pointer.
    EXPECT_EQ(kv_matrix_elem_by_handle(lo + 8, hi, 1, 1), M);  // not a value's address
    EXPECT_EQ(kv_matrix_elem_by_handle(-1, hi, 1, 1), M);
    EXPECT_EQ(kv_matrix_elem_by_handle(12345, 0, 1, 1), M);
    handle(s, &lo, &hi);
    // A string value is in use but has no real elements, so it reads as missing too.
    EXPECT_EQ(kv_matrix_elem_by_handle(lo, hi, 1, 1), M);
    kv_free_value(m);
    kv_free_value(s);
}

}  // namespace
