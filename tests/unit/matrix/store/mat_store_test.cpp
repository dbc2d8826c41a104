// The named-matrix store: storages, views, classes, references, copies,
// drops, names and the symmetry test.
#include <gtest/gtest.h>

#include "kernel/data/store/est_state.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"

namespace {

// Exercises the named-matrix store from creation to drop: it stores blocks of small arrays in each
// storage, reads them back through handles, copies and textual references, and checks which class
// and which object answered. Most calls take their class from matst.matrix_class, and some change
// it, so tests set it before storing and sometimes assert what a call left there. The fixture
// clears its object kinds around each test and resets the class to estimation and the version to
// 1510. It does not reset est.est_state or interp.break_flag, so tests that set those must restore
// them.
class MatStore : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (int k : {5, 9, 10, 11, 15, 19, 22, 27, 5371})
            nobj_free_kind(k);
        matst.matrix_class = MAT_CLASS_EST;
        interp.version = 1510;
    }
};

const double A3[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST_F(MatStore, EachStorageReadsBackThroughTheView)
{
    // The 9s above the diagonal are decoys: symmetric storage reads the lower triangle, so cell
    // (0, 1) must come back as the 2 from cell (1, 0).
    const double sym[9] = {1, 9, 9, 2, 3, 9, 4, 5, 6};   // lower triangle 1; 2 3; 4 5 6
    const double sparse[9] = {0, 0, 7, 0, 0, 0, 0, 8, 0};
    struct {
        const char *name;
        uint32_t storage;
        const double *src;
        uint32_t stored;
        int32_t entries;
        double expect[9];
    } cases[] = {
        {"F", MAT_FULL, A3, MAT_FULL, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"S", MAT_SYMMETRIC, sym, MAT_SYMMETRIC, 0, {1, 2, 4, 2, 3, 5, 4, 5, 6}},
        {"P", MAT_SPARSE, sparse, MAT_SPARSE, 2, {0, 0, 7, 0, 0, 0, 0, 8, 0}},
        // five non-zero values of nine: 80 bytes is not less than 72, so full
        {"Q", MAT_SPARSE, A3 + 0, MAT_FULL, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    matst.matrix_class = MAT_CLASS_GLOBAL;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(mat_store(c.name, c.storage, c.src, 3, 0, 2, 0, 2), nullptr);
        matrix_handle h;
        ASSERT_NE(mat_lookup(c.name, &h), nullptr);
        EXPECT_EQ(h.storage, c.stored);
        // The count is 0 for a matrix stored full or symmetric on request. A sparse request that
        // ends up full still reports the non-zero cells it counted.
        EXPECT_EQ(h.entries, c.entries);
        EXPECT_EQ(h.rows, 3);
        EXPECT_EQ(h.cols, 3);
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                EXPECT_EQ(mat_el(&h, i, j), c.expect[i * 3 + j]) << i << "," << j;
        // The output is four cells wide for three columns, and the -1 filler shows whether the
        // copy strays into the spare column.
        std::vector<double> out(16, -1.0);
        EXPECT_FALSE(mat_copy_out(c.name, out.data(), 4));
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                EXPECT_EQ(out[i * 4 + j], c.expect[i * 3 + j]);
        EXPECT_EQ(out[3], -1.0);   // outside the block: untouched
        // A stride of 2 cannot hold three columns, so the copy is refused. True means failure
        // here, as it does for mat_copy_full.
        EXPECT_TRUE(mat_copy_out(c.name, out.data(), 2));
    }
    // A sparse entry costs 16 bytes and a full cell 8. Five entries need 80 bytes against 72 for
    // nine cells, so full storage wins, while the two entries of P need 32 and stay sparse.
    const double five[9] = {1, 0, 2, 0, 3, 0, 4, 0, 5};
    ASSERT_NE(mat_store("Five", MAT_SPARSE, five, 3, 0, 2, 0, 2), nullptr);
    matrix_handle h;
    mat_lookup("Five", &h);
    EXPECT_EQ(h.storage, MAT_FULL);
    EXPECT_EQ(h.entries, 5);
}

TEST_F(MatStore, StoreTakesTheRequestedBlock)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // The four bounds are 0-based and inclusive: rows 1 to 2 and columns 1 to 2 of A3 give 5, 6
    // and 8, 9.
    ASSERT_NE(mat_store("B", MAT_FULL, A3, 3, 1, 2, 1, 2), nullptr);
    matrix_handle h;
    mat_lookup("B", &h);
    EXPECT_EQ(h.rows, 2);
    EXPECT_EQ(mat_el(&h, 0, 0), 5);
    EXPECT_EQ(mat_el(&h, 1, 1), 9);
}

TEST_F(MatStore, CreateReusesOnlyTheSameShape)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    ASSERT_NE(mat_create(&h, "M", MAT_FULL, 2, 2), nullptr);
    mat_put_el(&h, 1, 1, 42.0);
    matrix_handle again;
    mat_create(&again, "M", MAT_FULL, 2, 2);
    EXPECT_EQ(again.payload, h.payload);
    // Reuse keeps the old cells, so a caller of mat_create must not expect zeros when a matrix of
    // the same shape already exists.
    EXPECT_EQ(mat_el(&again, 1, 1), 42.0);
    matrix_handle other;
    // Another shape replaces the object, so the payload held in the earlier handles must not be
    // used after this call.
    mat_create(&other, "M", MAT_FULL, 3, 2);
    EXPECT_EQ(other.rows, 3);
    int n = 0;
    for (void *p = nobj_iterate(nullptr, nullptr, MAT_CLASS_GLOBAL, nullptr); p;
         p = nobj_iterate(p, nullptr, MAT_CLASS_GLOBAL, nullptr))
        n++;
    EXPECT_EQ(n, 1);   // the old object is gone
    // Storage 3 is made full.
    mat_create(&other, "N", MAT_SPARSE, 2, 2);
    EXPECT_EQ(other.storage, MAT_FULL);
}

TEST_F(MatStore, PutElement)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // One non-zero cell in four costs 16 bytes against 32, so this matrix really is sparse and the
    // write below meets that case.
    const double sparse[4] = {0, 0, 0, 3};
    mat_store("P", MAT_SPARSE, sparse, 2, 0, 1, 0, 1);
    matrix_handle h;
    mat_lookup("P", &h);
    mat_put_el(&h, 0, 0, 5.0);
    EXPECT_EQ(mat_el(&h, 0, 0), 0.0);   // sparse matrices are not changed
    mat_create(&h, "S", MAT_SYMMETRIC, 2, 2);
    mat_put_el(&h, 0, 1, 7.0);
    EXPECT_EQ(mat_el(&h, 1, 0), 7.0);   // (i, j) and (j, i) are one cell
}

TEST_F(MatStore, SymmetricRequestOfANonSquareBlockIsKeptFull)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // Three rows by two columns cannot be symmetric. The request still succeeds, so callers have
    // to read the storage from the handle instead of assuming the one they asked for.
    ASSERT_NE(mat_store("T", MAT_SYMMETRIC, A3, 3, 0, 2, 0, 1), nullptr);
    matrix_handle h;
    mat_lookup("T", &h);
    EXPECT_EQ(h.storage, MAT_FULL);
    EXPECT_EQ(mat_el(&h, 2, 1), 8.0);
}

TEST_F(MatStore, StoreKeepsTheResultAttributeOfTheReplacedMatrix)
{
    matst.matrix_class = MAT_CLASS_R;
    void *p = mat_store("X", MAT_FULL, A3, 3, 0, 0, 0, 2);
    // The attribute is set by hand on the record of the 1 x 3 matrix. The 2 x 3 store below needs
    // a new object, so the value survives only if the store carries it over.
    nobj_record(p)->short2 = 98;
    p = mat_store("X", MAT_FULL, A3, 3, 0, 1, 0, 2);   // new shape, new object
    EXPECT_EQ(nobj_record(p)->short2, 98);
    EXPECT_EQ(nobj_record(p)->short1, 1);
}

TEST_F(MatStore, CopyFullChecksStorageAndMatsize)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    mat_store("F", MAT_FULL, A3, 3, 0, 2, 0, 2);
    mat_store("S", MAT_SYMMETRIC, A3, 3, 0, 2, 0, 2);
    double out[9] = {};
    EXPECT_FALSE(mat_copy_full("F", out));
    EXPECT_EQ(out[8], 9.0);
    // A symmetric matrix is refused because this copy handles full storage alone.
    EXPECT_TRUE(mat_copy_full("S", out));
    // An absent matrix also returns false, so false by itself does not prove that the output was
    // filled.
    EXPECT_FALSE(mat_copy_full("absent", out));
}

TEST_F(MatStore, ReferencesResolveTheirClass)
{
    struct {
        int kind;
        const char *matname_ref;
    } cases[] = {{MAT_CLASS_GLOBAL, "A"}, {MAT_CLASS_R, "r(A)"}, {MAT_CLASS_E, "e(A)"},
                 {NOBJ_RETURN_MATRIX, "return(A)"}};
    // Each class gets one more row than the last: four rows at most.
    const double A43[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The row count identifies the class: the global A has one row and the return() one has four,
    // so an answer from the wrong class shows at once.
    int rows = 1;
    for (const auto &c : cases) {
        matst.matrix_class = c.kind;
        mat_store("A", MAT_FULL, A43, 3, 0, rows - 1, 0, 2);
        rows++;
    }
    rows = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.matname_ref);
        int64_t n = 0;
        // The last argument picks the answer: 1 gives the rows, 2 the columns and 0 the number of
        // cells, which is 4 * 3 = 12 for return(A).
        EXPECT_EQ(mat_lookup_spec(c.matname_ref, &n, 1), 0);
        EXPECT_EQ(n, rows);
        // Resolving a reference leaves matst.matrix_class at the class that was found, which code
        // running after it will inherit.
        EXPECT_EQ(matst.matrix_class, c.kind);
        EXPECT_EQ(mat_lookup_spec(c.matname_ref, &n, 2), 0);
        EXPECT_EQ(n, 3);
        EXPECT_EQ(mat_lookup_spec(c.matname_ref, &n, 0), 0);
        EXPECT_EQ(n, rows * 3);
        std::vector<double> out((size_t)rows * 3);
        EXPECT_EQ(mat_fetch_spec(c.matname_ref, out.data()), 0);
        EXPECT_EQ(out.back(), A43[rows * 3 - 1]);
        rows++;
    }
    int64_t n = 0;
    // A failed lookup returns 1 and also sets the count to -1, so an old size cannot be mistaken
    // for an answer.
    EXPECT_EQ(mat_lookup_spec("r(nosuch)", &n, 1), 1);
    EXPECT_EQ(n, -1);
}

TEST_F(MatStore, StandardEstimationNamesMaterialise)
{
    // Results posted by ereturn post; without results the answer is 301.
    int64_t none = 0;
    est.est_state = 0;
    EXPECT_EQ(mat_lookup_spec("e(b)", &none, 2), 1);
    // With a state set, e(b) and e(Cns) are answered from the estimation matrices _b and Cns
    // stored just below.
    est.est_state = 18;
    matst.matrix_class = MAT_CLASS_EST;
    mat_store("_b", MAT_FULL, A3, 3, 0, 0, 0, 2);
    mat_store("Cns", MAT_FULL, A3, 3, 0, 1, 0, 2);
    int64_t n = 0;
    EXPECT_EQ(mat_lookup_spec("e(b)", &n, 2), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(matst.matrix_class, MAT_CLASS_GLOBAL);   // answered from "<mat1>"
    double out[3];
    EXPECT_EQ(mat_fetch_spec("e(b)", out), 0);
    EXPECT_EQ(out[2], 3.0);
    EXPECT_EQ(mat_lookup_spec("e(Cns)", &n, 1), 0);
    EXPECT_EQ(n, 2);
    // Under the older version Cns loses its standard meaning, and e(Cns) fails although the
    // estimation matrix is still stored.
    interp.version = 1000;
    EXPECT_EQ(eret_matrix_canon("Cns"), nullptr);
    EXPECT_EQ(mat_lookup_spec("e(Cns)", &n, 1), 1);
    EXPECT_STREQ(eret_matrix_canon("b"), "_b");
    EXPECT_STREQ(eret_matrix_canon("V"), "VCE");
    // The standard names depend on case: b maps to _b, but B maps to nothing.
    EXPECT_EQ(eret_matrix_canon("B"), nullptr);
    est.est_state = 0;
}

TEST_F(MatStore, DroppingAGlobalMatrixDropsItsScalar)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    mat_store("x", MAT_FULL, A3, 3, 0, 0, 0, 0);
    nobj_alloc("x", NOBJ_SCALAR, 0, 8);
    nobj_alloc("x", MAT_CLASS_R, 0, 16);   // another class keeps its matrix
    // The class is set to r() on purpose: the drop must still act on the global x, and it leaves
    // the class at global.
    matst.matrix_class = MAT_CLASS_R;
    mat_drop_global("x");
    EXPECT_EQ(matst.matrix_class, MAT_CLASS_GLOBAL);
    EXPECT_EQ(nobj_find_payload("x", MAT_CLASS_GLOBAL), nullptr);
    EXPECT_EQ(nobj_find_payload("x", NOBJ_SCALAR), nullptr);
    EXPECT_NE(nobj_find_payload("x", MAT_CLASS_R), nullptr);
}

TEST_F(MatStore, CreateGlobalReplacesTheScalarAndTheMatrix)
{
    nobj_alloc("g", NOBJ_SCALAR, 0, 8);
    matrix_handle h;
    EXPECT_EQ(mat_create_global(&h, "g", MAT_FULL, 2, 3), 0);
    EXPECT_EQ(nobj_find_payload("g", NOBJ_SCALAR), nullptr);
    EXPECT_EQ(h.cols, 3);
    // A pending break makes the call return 1. The existing g is gone by then, so a caller cannot
    // count on the old matrix after this return.
    interp.break_flag = 1;
    EXPECT_EQ(mat_create_global(&h, "g", MAT_FULL, 2, 3), 1);
    interp.break_flag = 0;
    EXPECT_EQ(nobj_find_payload("g", MAT_CLASS_GLOBAL), nullptr);
}

TEST_F(MatStore, NameRules)
{
    // The two long names mark the limit: 32 characters pass and 33 give 198. Letters beyond ASCII
    // are accepted, while a leading digit, an empty name and the listed punctuation are not.
    struct {
        const char *name;
        int rc;
    } cases[] = {{"A", 0}, {"_x1", 0}, {"\xc3\xa9t\xc3\xa9", 0}, {"abcdefghijabcdefghijabcdefghij12", 0},
                 {"abcdefghijabcdefghijabcdefghij123", 198}, {"", 198}, {"1a", 198}, {"a.b", 198},
                 {"a-b", 198}, {"a'b", 198}, {"a\\b", 198}, {"a(b", 198}, {"a|b", 198}};
    for (const auto &c : cases)
        EXPECT_EQ(mat_name_check(c.name, false), c.rc) << c.name;
}

TEST_F(MatStore, FindCheckedReportsAbsence)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    EXPECT_EQ(mat_find_checked("nosuch", &h), 111);
    // Without a handle the call only checks the name, so an absent matrix with a valid name is
    // accepted.
    EXPECT_EQ(mat_find_checked("nosuch", nullptr), 0);
    EXPECT_EQ(mat_find_checked("bad.name", nullptr), 198);
}

TEST_F(MatStore, SymmetryTest)
{
    // Each case is a 2 x 2 matrix given by its off-diagonal pair and its diagonal. Differences of
    // 1e-9 pass and differences of 0.1 fail, also when a diagonal cell is 0.
    struct {
        double a01, a10, d0, d1;
        bool symmetric;
    } cases[] = {
        {1, 1 + 1e-9, 1, 1, true},
        {1, 1.1, 1, 1, false},
        {0.5, 0.5 + 1e-9, 0, 1, true},
        {0.5, 0.6, 0, 1, false},
        {2, 2, 1, 1, true},
    };
    matst.matrix_class = MAT_CLASS_GLOBAL;
    for (const auto &c : cases) {
        double m[4] = {c.d0, c.a01, c.a10, c.d1};
        mat_store("Y", MAT_FULL, m, 2, 0, 1, 0, 1);
        EXPECT_EQ(mat_is_symmetric("Y", MAT_CLASS_GLOBAL), c.symmetric) << c.a01 << " " << c.a10;
    }
    double miss[4] = {1, 0x1p1023, 0, 1};
    mat_store("Y", MAT_FULL, miss, 2, 0, 1, 0, 1);
    EXPECT_FALSE(mat_is_symmetric("Y", MAT_CLASS_GLOBAL));
    mat_store("R", MAT_FULL, A3, 3, 0, 1, 0, 2);
    EXPECT_FALSE(mat_is_symmetric("R", MAT_CLASS_GLOBAL));
    // An absent matrix counts as symmetric, so true does not tell a caller that the matrix exists.
    EXPECT_TRUE(mat_is_symmetric("absent", MAT_CLASS_GLOBAL));
}

TEST_F(MatStore, ExchangeWithVCE)
{
    interp.version = 1510;
    matst.matrix_class = MAT_CLASS_EST;
    const double v[4] = {1, 0, 2, 3};   // lower triangle 1; 2 3
    mat_store("VCE", MAT_SYMMETRIC, v, 2, 0, 1, 0, 1);
    // The call below is given no stride, so this 400 must match the row width that eret_V_copy
    // works with, or the cells would be read from the wrong places.
    const int ms = 400;
    std::vector<double> A((size_t)ms * ms, 0.0);
    A[2 * ms + 2] = 10;
    A[3 * ms + 2] = 20;
    A[3 * ms + 3] = 30;
    // With k = 3 the call exchanges a 2 x 2 block. VCE takes the lower triangle 10, 20, 30 found
    // from row and column 2 of A, and its old values go to the top left corner of A, filled on
    // both sides of the diagonal.
    EXPECT_FALSE(eret_V_copy(A.data(), 3, nullptr));
    matrix_handle h;
    mat_lookup("VCE", &h);
    EXPECT_EQ(mat_el(&h, 0, 0), 10);
    EXPECT_EQ(mat_el(&h, 1, 0), 20);
    EXPECT_EQ(mat_el(&h, 1, 1), 30);
    EXPECT_EQ(A[0], 1);
    EXPECT_EQ(A[1 * ms + 0], 2);
    EXPECT_EQ(A[0 * ms + 1], 2);   // mirrored
    EXPECT_EQ(A[1 * ms + 1], 3);
    // k = 4 would need a VCE of three columns, and the stored one has two, so the call reports
    // failure.
    EXPECT_TRUE(eret_V_copy(A.data(), 4, nullptr));   // VCE does not have k - 1 columns
}

}  // namespace
