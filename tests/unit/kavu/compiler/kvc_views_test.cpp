// Renumbering of global views after a dataset variable is dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel/kavu/compiler/kvc_views.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/interp/parse/fv/fvlist.h"

namespace {

KavuValue *global_view(const char *name, uint8_t kind, const std::vector<uint32_t> &vars)
{
    KavuValue *v = kv_new_view(KV_REAL, kind, 4, vars.size());
    v->level = -1;
    v->refcount = 1;
    kv_set_name(v, name);
    uint64_t *e = static_cast<uint64_t *>(v->data);
    for (size_t j = 0; j < vars.size(); ++j) e[j] = vars[j];
    if (kind == 1) e[vars.size()] = 7;  // the first observation
    return v;
}

std::vector<uint32_t> columns(const KavuValue *v)
{
    std::vector<uint32_t> out;
    for (int64_t j = 0; j < v->cols; ++j) out.push_back(static_cast<uint32_t>(static_cast<uint64_t *>(v->data)[j]));
    return out;
}

TEST(KvcViews, DroppedVariableRenumbersGlobalViews)
{
    KavuValue *a = global_view("va", 1, {2, 4, 5});
    KavuValue *b = global_view("vb", 2, {1});
    KavuValue *c = global_view("vc", 1, {3, 6});
    KavuValue *tmp = kv_new_view(KV_REAL, 1, 1, 1);  // a temporary is not renumbered
    static_cast<uint64_t *>(tmp->data)[0] = 5;
    kv_views_drop_var(3);
    EXPECT_EQ(columns(a), (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(columns(b), (std::vector<uint32_t>{1}));
    // The column that showed the dropped variable names none, and stays so.
    EXPECT_EQ(columns(c), (std::vector<uint32_t>{KV_VIEW_NO_VAR, 5}));
    EXPECT_EQ(static_cast<uint64_t *>(a->data)[3], 7u);  // the observation entry is untouched
    kv_views_drop_var(1);
    EXPECT_EQ(columns(c), (std::vector<uint32_t>{KV_VIEW_NO_VAR, 4}));
    EXPECT_EQ(columns(b), (std::vector<uint32_t>{KV_VIEW_NO_VAR}));
    EXPECT_EQ(static_cast<uint64_t *>(tmp->data)[0], 5u);
    for (KavuValue *v : {a, b, c}) kv_release(v);
    kv_free_value(tmp);
}

TEST(KvcViews, OperatedViewsRenumberTheirDescriptors)
{
    fv_svar s1{}, s2{};
    s1.var = 2;
    s1.var_base = 5;
    s2.var = 0;  // the constant
    s2.var_base = 3;
    fv_fvar f1{};
    f1.var = 4;
    f1.var_base = 4;
    fv_svar *svars[] = {&s1, &s2};
    fv_fvar *fvars[] = {&f1};
    fvlist fv{};
    fv.svars = svars;
    fv.n_svars = 2;
    fv.fvars = fvars;
    fv.n_fvars = 1;
    kv_view_ops d{2, &fv};  // the test keeps a reference: the list is not freed
    kv_view_ops *dp = &d;
    KavuValue *v = kv_new_view(KV_REAL, 3, 4, 1);
    v->level = -1;
    v->refcount = 1;
    kv_set_name(v, "vo");
    std::memcpy(v->data, &dp, sizeof dp);
    static_cast<uint64_t *>(v->data)[1] = 1;  // design column 1
    kv_views_drop_var(3);
    EXPECT_EQ(s1.var, 2);
    EXPECT_EQ(s1.var_base, 4);
    EXPECT_EQ(s2.var, 0);
    EXPECT_EQ(s2.var_base, -1);  // the dropped variable itself
    EXPECT_EQ(f1.var, 3);
    EXPECT_EQ(static_cast<uint64_t *>(v->data)[1], 1u);  // design columns are not variables
    kv_release(v);
    EXPECT_EQ(d.refs, 1);
}

}  // namespace
