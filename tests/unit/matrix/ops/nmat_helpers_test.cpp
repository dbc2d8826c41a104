// The named-matrix helpers: products and scalings by flags, diagonal
// matrices, sweep inverses, the eigen decomposition, elementwise functions,
// differences, class copies, column blocks, traces, the row
// orthonormalisation and the special e() references.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/est_state.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/ops/nmat_helpers.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Stores small operands under short names, calls one helper at a time and compares the resulting
// cells, the storage kind and the return code with values worked out by hand. put and get both act
// on the class in matst.matrix_class, which the fixture sets to global, so tests of estimation
// matrices switch it before storing or reading. Result names are reused from case to case, which
// also checks that a helper can replace a matrix of another shape. The products with an explicit
// work area and the column blocks share the buffer W_, sized from the matsize that the fixture
// sets.
constexpr double MISS = 0x1p1023;

class NmatHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mac_capacity_ensure(), 0);
        clear();
        // clear has to run first, because it sets the matsize of 20 that gives W_ its 400 cells.
        // The filler -7 makes a helper that reads a work cell before writing it produce visibly
        // wrong numbers, which zeros might hide.
        W_.assign(static_cast<size_t>(ksettings.matsize) * ksettings.matsize, -7);
    }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (int k : {5, 9, 10, 11, 27}) nobj_free_kind(k);
        // Tests here lower matsize and change the version, the estimation state and the matrix
        // class, so each is put back before and after every test.
        ksettings.matsize = 20;
        interp.version = 1510;
        est.est_state = 0;
        matst.matrix_class = MAT_CLASS_GLOBAL;
    }
    // A full matrix of the current class from rows.
    static void put(const char *name, const std::vector<std::vector<double>> &rows, uint32_t storage = MAT_FULL)
    {
        // The column count comes from the first row, so at least one row is needed and the rows
        // should have equal length. They are then joined in row order with c as the row stride.
        const int r = static_cast<int>(rows.size()), c = static_cast<int>(rows[0].size());
        std::vector<double> v;
        for (const auto &row : rows) v.insert(v.end(), row.begin(), row.end());
        ASSERT_NE(mat_store(name, storage, v.data(), c, 0, r - 1, 0, c - 1), nullptr);
    }
    // Cells are read through mat_el, so symmetric and sparse matrices come back as plain rows.
    // Storage is therefore compared separately, and a name without a matrix comes back as an empty
    // list.
    static std::vector<std::vector<double>> get(const char *name)
    {
        matrix_handle h;
        mat_lookup(name, &h);
        std::vector<std::vector<double>> out(static_cast<size_t>(h.rows), std::vector<double>(h.cols));
        for (int i = 0; i < h.rows; ++i)
            for (int j = 0; j < h.cols; ++j) out[i][j] = mat_el(&h, i, j);
        return out;
    }
    static uint32_t storage(const char *name)
    {
        matrix_handle h;
        mat_lookup(name, &h);
        return h.storage;
    }
    std::vector<double> W_;
};

using M = std::vector<std::vector<double>>;

TEST_F(NmatHelpers, ProductsAndScalingsByFlags)
{
    put("A", {{1, 2, 3}, {4, 5, 6}});
    put("B", {{1, 0, 1}, {0, 1, 0}, {2, 2, 2}, {1, -1, 1}});
    put("S", {{1, 2}, {3, 4}});
    put("r", {{2, 3}});
    put("T", {{1, 1}, {2, 2}});
    struct product_case {
        const char *A, *B;
        int flags;
        M want;
    };
    // Flag 1 transposes the second operand and flag 2 the first. Flag 4 scales the columns of the
    // first operand by a row vector given second, and flag 8 scales the rows of the second by a
    // vector given first. The first case starts with (1, 2, 3) times (1, 0, 1) = 4, and flags 6
    // turn S into its transpose before scaling, so 3 becomes 3 * 3 = 9.
    for (const product_case &c : std::vector<product_case>{
             // A (2 x 3) times B' (3 x 4).
             {"A", "B", 1, {{4, 2, 12, 2}, {10, 5, 30, 5}}},
             // Mode 0 over the shorter inner dimension: 3 columns of A, 2
             // rows of T.
             {"A", "T", 0, {{5, 5}, {14, 14}}},
             // A' times S: 3 x 2.
             {"A", "S", 2, {{13, 18}, {17, 24}, {21, 30}}},
             // Columns of S scaled by r: by 2 and 3.
             {"S", "r", 4, {{2, 6}, {6, 12}}},
             // S' with columns scaled.
             {"S", "r", 6, {{2, 9}, {4, 12}}},
             // Rows of S scaled by the first row of r.
             {"r", "S", 8, {{2, 4}, {9, 12}}},
             // r(i) S(i, j) r(j).
             {"S", "r", 12, {{4, 12}, {18, 36}}},
         }) {
        ASSERT_EQ(nmat_product_work("C", c.A, c.B, c.flags, W_.data()), 0) << c.flags;
        EXPECT_EQ(get("C"), c.want) << c.flags;
        EXPECT_EQ(storage("C"), MAT_FULL);
    }
    // The product may replace an operand.
    ASSERT_EQ(nmat_product("S", "S", "S", 0), 0);
    // Both operands and the result are S, so the old cells must be read before they are
    // overwritten: the first one is 1 * 1 + 2 * 3 = 7.
    EXPECT_EQ(get("S"), (M{{7, 10}, {15, 22}}));
}

TEST_F(NmatHelpers, ProductRefusals)
{
    put("S", {{1, 2}, {3, 4}});
    // The single 9 in C is a marker. A refused product must return before it touches the target,
    // so C is read again after the early refusals.
    put("C", {{9}});
    // These values have bits set beyond the four defined flags, which add up to at most 15, and
    // must be refused as a whole rather than masked.
    for (int flags : {16, 31, -1}) {
        EXPECT_EQ(nmat_product_work("C", "S", "S", flags, W_.data()), 9999) << flags;
        EXPECT_EQ(get("C"), (M{{9}})) << flags;
    }
    // An absent scaling operand is reported, not read.
    for (int flags : {4, 8, 12}) {
        err_capture cap;
        // The absent name is put where the scaling vector goes, which is the first operand for
        // flag 8 and the second for flags 4 and 12.
        const char *a = flags == 8 ? "nosuch" : "S", *b = flags == 8 ? "S" : "nosuch";
        EXPECT_EQ(nmat_product_work("C", a, b, flags, W_.data()), 111) << flags;
        EXPECT_EQ(cap.text(), "matrix nosuch not found\n");
        EXPECT_EQ(get("C"), (M{{9}}));
    }
    // A scaling row shorter than what it scales.
    put("one", {{2}});
    {
        err_capture cap;
        EXPECT_EQ(nmat_product_work("C", "S", "one", 4, W_.data()), 503);
        EXPECT_EQ(cap.text(), "conformability error\n");
    }
    ksettings.matsize = 1;
    // Even conformable operands are refused with 908 when the 2 x 2 result exceeds a matsize of 1.
    EXPECT_EQ(nmat_product_work("C", "S", "S", 0, W_.data()), 908);
}

TEST_F(NmatHelpers, DiagonalMatrices)
{
    ASSERT_EQ(nmat_scalar_diag("I", 3, 2.5), 0);
    EXPECT_EQ(get("I"), (M{{2.5, 0, 0}, {0, 2.5, 0}, {0, 0, 2.5}}));
    EXPECT_EQ(storage("I"), MAT_FULL);
    for (const char *v : {"row", "col"}) {
        if (v[0] == 'r') put("row", {{1, 2, 3}});
        else put("col", {{1}, {2}, {3}});
        // A row and a column vector give the same diagonal matrix. It is stored symmetric, unlike
        // the result of nmat_scalar_diag, which is full.
        ASSERT_EQ(nmat_diag_from_vector("D", v), 0) << v;
        EXPECT_EQ(get("D"), (M{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}})) << v;
        EXPECT_EQ(storage("D"), MAT_SYMMETRIC);
    }
    // The result may carry the vector's name.
    ASSERT_EQ(nmat_diag_from_vector("row", "row"), 0);
    EXPECT_EQ(get("row"), (M{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}));
    put("sq", {{1, 2}, {3, 4}});
    err_capture cap;
    EXPECT_EQ(nmat_diag_from_vector("D", "sq"), 503);
    // An absent vector is treated as a shape error and gives 503, not the 111 that the products
    // return for a name they cannot find.
    EXPECT_EQ(nmat_diag_from_vector("D", "nosuch"), 503);
    EXPECT_EQ(cap.text(), "conformability error\nconformability error\n");
}

TEST_F(NmatHelpers, SweepInverseAndEigenDecomposition)
{
    put("A", {{4, 2}, {2, 3}}, MAT_SYMMETRIC);
    ASSERT_EQ(nmat_invsym("Ai", "A"), 0);
    // The determinant is 4 * 3 - 2 * 2 = 8, so the inverse is (3, -2; -2, 4) / 8. The comparison
    // allows for rounding in the sweeps.
    const M inv = get("Ai");
    EXPECT_NEAR(inv[0][0], 3.0 / 8, 1e-15);
    EXPECT_NEAR(inv[0][1], -2.0 / 8, 1e-15);
    EXPECT_NEAR(inv[1][1], 4.0 / 8, 1e-15);
    EXPECT_EQ(storage("Ai"), MAT_FULL);
    // A singular matrix: the dropped pivot gives a zero row and column.
    put("Z", {{1, 1}, {1, 1}});
    // Sweeping the first pivot leaves 1 - 1 * 1 = 0 on the second diagonal cell. That pivot is
    // dropped without an error, so callers cannot tell a singular matrix from the return code.
    ASSERT_EQ(nmat_invsym("Zi", "Z"), 0);
    EXPECT_EQ(get("Zi"), (M{{1, 0}, {0, 0}}));

    put("E", {{2, 1}, {1, 2}}, MAT_SYMMETRIC);
    // The eigenvectors replace E itself, one per column, and the eigenvalues go into L as a single
    // row with the largest first: 3, then 1.
    ASSERT_EQ(nmat_symeigen("E", "L"), 0);
    const M vec = get("E"), val = get("L");
    ASSERT_EQ(val.size(), 1u);
    EXPECT_NEAR(val[0][0], 3, 1e-15);
    EXPECT_NEAR(val[0][1], 1, 1e-15);
    EXPECT_NEAR(vec[0][0], 1 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(vec[1][0], 1 / std::sqrt(2.0), 1e-15);
    EXPECT_EQ(storage("E"), MAT_FULL);
    ksettings.matsize = 1;
    err_capture cap;
    EXPECT_EQ(nmat_symeigen("E", "L"), 908);
    EXPECT_EQ(nmat_invsym("Ai", "A"), 908);
}

double twice(double x) { return 2 * x; }
// Unlike twice, this maps 0 to 1, so a helper that visited the stored entries of a sparse matrix
// and skipped its zeros would be caught.
double plus_one(double x) { return x + 1; }

TEST_F(NmatHelpers, ElementwiseFunctionsAndDifferences)
{
    put("S", {{1, 2}, {2, 5}}, MAT_SYMMETRIC);
    ASSERT_EQ(nmat_apply_fn("F", "S", twice), 0);
    EXPECT_EQ(get("F"), (M{{2, 4}, {4, 10}}));
    EXPECT_EQ(storage("F"), MAT_FULL);
    // In place, in the operand's own storage.
    ASSERT_EQ(nmat_apply_fn("S", "S", twice), 0);
    EXPECT_EQ(get("S"), (M{{2, 4}, {4, 10}}));
    EXPECT_EQ(storage("S"), MAT_SYMMETRIC);
    // A sparse operand in place: f(0) need not be 0.
    put("P", {{0, 0, 0, 0, 0, 1}}, MAT_SPARSE);
    // This guards the premise of the case: one non-zero cell in six must really have been kept
    // sparse, or the next call would not test the sparse path.
    ASSERT_EQ(storage("P"), MAT_SPARSE);
    ASSERT_EQ(nmat_apply_fn("P", "P", plus_one), 0);
    EXPECT_EQ(get("P"), (M{{1, 1, 1, 1, 1, 2}}));

    put("A", {{5, 5}, {5, 5}});
    put("B", {{1, 2}, {3, 4}});
    // The helper takes no arguments: it works on the matrices named A and B in the current class
    // and leaves A - B in A.
    ASSERT_EQ(nmat_sub_ab(), 0);
    EXPECT_EQ(get("A"), (M{{4, 3}, {2, 1}}));
    put("A", {{0, 0, 0, 0}, {0, 0, 0, 9}}, MAT_SPARSE);
    put("B", {{1, 1, 1, 1}, {1, 1, 1, 1}});
    ASSERT_EQ(storage("A"), MAT_SPARSE);
    ASSERT_EQ(nmat_sub_ab(), 0);
    // Subtracting ones makes each implied zero of the sparse A a real -1, so the result cannot be
    // formed from the stored 9 alone.
    EXPECT_EQ(get("A"), (M{{-1, -1, -1, -1}, {-1, -1, -1, 8}}));
    put("B", {{1}});
    err_capture cap;
    EXPECT_EQ(nmat_sub_ab(), 503);
    EXPECT_EQ(cap.text(), "conformability error\n");
}

TEST_F(NmatHelpers, ClassCopiesBlocksAndTraces)
{
    put("A", {{1, 2}, {3, 4}});
    ASSERT_EQ(nmat_copy_class("C", MAT_CLASS_E, "A", MAT_CLASS_GLOBAL, false), 0);
    // The copy works across classes but must give the caller back the class it had set, or the
    // next unqualified lookup would search e().
    EXPECT_EQ(matst.matrix_class, MAT_CLASS_GLOBAL);
    matst.matrix_class = MAT_CLASS_E;
    EXPECT_EQ(get("C"), (M{{1, 2}, {3, 4}}));
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // The last argument keeps the diagonal alone and zeroes the rest. Copying A onto itself must
    // work too.
    ASSERT_EQ(nmat_copy_class("A", MAT_CLASS_GLOBAL, "A", MAT_CLASS_GLOBAL, true), 0);
    EXPECT_EQ(get("A"), (M{{1, 0}, {0, 4}}));
    // An absent source is no error here: the call returns 0 and N reads back as empty, so callers
    // that need the matrix have to check for it.
    ASSERT_EQ(nmat_copy_class("N", MAT_CLASS_GLOBAL, "nosuch", MAT_CLASS_GLOBAL, false), 0);
    EXPECT_EQ(get("N").size(), 0u);

    put("X", {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    // This takes the first two rows and two columns starting at 0-based column 1, giving 2, 3 and
    // 6, 7. Starting three columns at 2, as below, would need five columns where X has four.
    ASSERT_EQ(nmat_store_block("Bk", 2, 2, "X", 1, W_.data()), 0);
    EXPECT_EQ(get("Bk"), (M{{2, 3}, {6, 7}}));
    err_capture cap;
    EXPECT_EQ(nmat_store_block("Bk", 2, 3, "X", 2, W_.data()), 503);
    EXPECT_EQ(nmat_store_block("Bk", 4, 1, "X", 0, W_.data()), 503);

    put("T", {{1, 9}, {9, 2}});
    EXPECT_EQ(nmat_trace("T", MAT_CLASS_GLOBAL), 3);
    put("T", {{1, 0}, {0, MISS}});
    // A missing value on the diagonal makes the trace missing, while an absent matrix counts as 0.
    EXPECT_EQ(nmat_trace("T", MAT_CLASS_GLOBAL), MISS);
    EXPECT_EQ(nmat_trace("nosuch", MAT_CLASS_GLOBAL), 0);
    matst.matrix_class = MAT_CLASS_E;
    put("T", {{5}});
    EXPECT_EQ(nmat_trace("T", MAT_CLASS_E), 5);
    EXPECT_EQ(matst.matrix_class, MAT_CLASS_E);
}

TEST_F(NmatHelpers, RowOrthonormalisation)
{
    put("A", {{3, 4}});
    put("B", {{5}});
    // Row (3, 4) has length 5 and is divided by it, and the same step is applied to B, where 5
    // becomes 1.
    ASSERT_EQ(nmat_orthonorm_rows("A", "B"), 0);
    EXPECT_EQ(get("A"), (M{{0.6, 0.8}}));
    EXPECT_EQ(get("B"), (M{{1}}));
    // The second row is a multiple of the first: 0-based row 1, so 3.
    put("A", {{1, 0}, {2, 0}});
    put("B", {{1}, {1}});
    // Taking twice the first row from the second leaves (0, 0), and in B leaves 1 - 2 * 1 = -1.
    // The return value signals the dependent row, yet the work done so far stays in both matrices.
    EXPECT_EQ(nmat_orthonorm_rows("A", "B"), 3);
    EXPECT_EQ(get("A"), (M{{1, 0}, {0, 0}}));
    EXPECT_EQ(get("B"), (M{{1}, {-1}}));
    put("B", {{1}});
    // A still has two rows and B now has one, so the row steps cannot be carried over to B and the
    // call gives 9999.
    EXPECT_EQ(nmat_orthonorm_rows("A", "B"), 9999);
    // A symmetric operand is worked on in full storage.
    put("A", {{1, 1}, {1, 2}}, MAT_SYMMETRIC);
    put("B", {{1, 0}, {0, 1}});
    ASSERT_EQ(nmat_orthonorm_rows("A", "B"), 0);
    const M a = get("A");
    // The second row (1, 2) loses its projection (1.5, 1.5) on the first, and the remaining (-0.5,
    // 0.5) is scaled to length 1.
    EXPECT_NEAR(a[0][0], 1 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(a[1][0], -1 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(a[1][1], 1 / std::sqrt(2.0), 1e-15);
    EXPECT_EQ(storage("A"), MAT_FULL);
}

TEST_F(NmatHelpers, SpecialEstimationReferences)
{
    matst.matrix_class = MAT_CLASS_EST;
    put("VCE", {{4, 1}, {1, 9}});
    put("_b", {{1, 2, 3}});
    put("Cns", {{1, 0, 0, 2}});
    matst.matrix_class = MAT_CLASS_GLOBAL;
    put("G", {{7}});
    mat_ref ref;
    // Without posted results e(V) is an ordinary (absent) e() matrix.
    nmat_lookup_special(&ref, "V", MAT_CLASS_E);
    EXPECT_EQ(ref.kind, 1);
    EXPECT_EQ(ref.handle.data, nullptr);
    // Once results count as posted, e(V) is answered from VCE and e(b) from _b, and kind tells the
    // caller which rule was applied.
    est.est_state = 3;
    nmat_lookup_special(&ref, "V", MAT_CLASS_E);
    EXPECT_EQ(ref.kind, 2);
    EXPECT_STREQ(ref.name, "VCE");
    EXPECT_EQ(ref.class_used, MAT_CLASS_EST);
    EXPECT_EQ(ref.class_asked, MAT_CLASS_E);
    EXPECT_EQ(ref.rows, 2);
    // Unlike nmat_copy_class, the lookup leaves the class where the matrix was found, so code that
    // goes on to use matst.matrix_class must set it again.
    EXPECT_EQ(matst.matrix_class, MAT_CLASS_EST);
    nmat_lookup_special(&ref, "b", MAT_CLASS_E);
    EXPECT_EQ(ref.kind, 4);
    EXPECT_EQ(ref.cols, 3);
    nmat_lookup_special(&ref, "Cns", MAT_CLASS_E);
    EXPECT_EQ(ref.kind, 6);
    // Under this older version Cns is no special name, so the lookup falls back to a plain e()
    // matrix, which does not exist.
    interp.version = 1000;
    nmat_lookup_special(&ref, "Cns", MAT_CLASS_E);
    EXPECT_EQ(ref.kind, 1);
    EXPECT_EQ(ref.handle.data, nullptr);
    interp.version = 1510;
    // A linear regression's variance is scaled by its saved state; without
    // the saved state the reference is left not found (0 x 0).
    est.est_state = 1;
    nmat_lookup_special(&ref, "V", MAT_CLASS_E);
    EXPECT_EQ(ref.kind, 1);
    EXPECT_EQ(ref.rows, 0);
    // The scale is taken from the sixth number of the saved record, here 2.5, and reported in
    // ref.scale with kind 3.
    double record[8] = {0, 0, 0, 0, 0, 2.5, 0, 0};
    ASSERT_NE(nobj_alloc_copy("regress", MAT_CLASS_EST, 0, record, sizeof record), nullptr);
    nmat_lookup_special(&ref, "V", MAT_CLASS_E);
    EXPECT_EQ(ref.kind, 3);
    EXPECT_EQ(ref.scale, 2.5);
    EXPECT_EQ(ref.rows, 2);
    // e(b) of a kind that shows all coefficients in one row.
    est.est_state = 10;
    matst.matrix_class = MAT_CLASS_EST;
    put("_b", {{1, 2}, {3, 4}});
    nmat_lookup_special(&ref, "b", MAT_CLASS_E);
    EXPECT_EQ(ref.kind, 5);
    // The 2 x 2 coefficients are presented as one row of 2 * 2 = 4 columns, so the shape in the
    // reference differs from that of the stored _b.
    EXPECT_EQ(ref.rows, 1);
    EXPECT_EQ(ref.cols, 4);
    // Ordinary references, and the names written return(), s() and c().
    nmat_lookup_special(&ref, "G", MAT_CLASS_GLOBAL);
    EXPECT_EQ(ref.kind, 1);
    EXPECT_NE(ref.handle.data, nullptr);
    // G exists as a global matrix, but class -2 must not fall back to it and reports an empty
    // reference.
    nmat_lookup_special(&ref, "G", -2);
    EXPECT_EQ(ref.handle.data, nullptr);
    EXPECT_EQ(ref.rows, 0);
}

}  // namespace
