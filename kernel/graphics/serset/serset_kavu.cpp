/*
 * Looks up a global matrix by name and, if it is real, fills a view with its size, the value
 * itself as context and one of two element readers. Callers then read dense matrices and views
 * alike through out->at.
 */
#include "kernel/graphics/serset/serset_kavu.h"

#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_value.h"

namespace {

// Elements of a real matrix are stored by rows.
double kavu_dense_at(const void *ctx, int64_t i, int64_t j)
{
    const KavuValue *v = static_cast<const KavuValue *>(ctx);
    // With 3 columns, row 1, column 2 is element 1 * 3 + 2 = 5.
    return static_cast<const double *>(v->data)[i * v->cols + j];
}

double kavu_view_at(const void *ctx, int64_t i, int64_t j)
{
    return kv_view_get(static_cast<const KavuValue *>(ctx), i, j);
}

}  // namespace

int serset_kavu_matrix(const char *name, kavu_matrix_view *out)
{
    *out = kavu_matrix_view{};
    KavuValue *v = kv_find_global(name);
    if (!v) {
        err_print(std::string("Kavu matrix ") + name + " not found\n");
        return 198;
    }
    if (v->eltype != KV_REAL) {
        err_print(std::string("matrix ") + name + " is not type real\n");
        return 198;
    }
    out->rows = v->rows;
    out->cols = v->cols;
    // The view points at the value found and holds no copy, so it must not outlive it.
    out->ctx = v;
    out->at = v->view ? kavu_view_at : kavu_dense_at;
    return 0;
}
