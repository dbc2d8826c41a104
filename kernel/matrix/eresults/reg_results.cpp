// The "regress" record's access routines; see reg_results.h.
#include "kernel/matrix/eresults/reg_results.h"

#include <cstring>

#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/eresults/est_record_types.h"

// Keeps the last regression's record in the estimation-kind object "regress" and copies it in and
// out by value. A fit gathers its statistics with reg_results_fit and stores the record with
// reg_results_put. The two small readers then fetch a fresh copy through reg_results_get and fall
// back to 1.0 or false when it finds none.
bool reg_results_get(reg_results *out)
{
    void *p = nobj_find("regress", MAT_CLASS_EST, nullptr);
    if (!p) return false;
    const nobj_rec *r = nobj_record(p);
    if (r->length < sizeof(reg_results)) return false;
    std::memcpy(out, p, sizeof(reg_results));
    return true;
}

int reg_results_put(const reg_results *r, int32_t k)
{
    int32_t attr = 0;
    void *p = nobj_find("regress", MAT_CLASS_EST, &attr);
    // A record with another coefficient count or size is allocated anew; otherwise its bytes are
    // overwritten in place.
    if (!p || attr != k || nobj_record(p)->length != sizeof(reg_results))
        p = nobj_alloc("regress", MAT_CLASS_EST, k, sizeof(reg_results));
    if (!p) return 950;
    std::memcpy(p, r, sizeof(reg_results));
    nobj_record(p)->short1 = EST_RECORD_REGRESS;
    return 0;
}

double reg_variance_multiplier()
{
    reg_results r;
    return reg_results_get(&r) ? r.mse : 1.0;
}

bool reg_hides_omitted_cons()
{
    reg_results r;
    return reg_results_get(&r) && r.hascons;
}

int64_t reg_n_int(double N)
{
    // N == N is false for NaN, which therefore gives INT64_MAX. The range tests precede the cast
    // because converting an out-of-range double is undefined.
    if (!(N == N) || N >= 9.223372036854776e18) return INT64_MAX;
    if (N <= -9.223372036854776e18) return INT64_MIN;
    return static_cast<int64_t>(N);
}

void reg_results_fit(reg_results *r, double rss, double tss, double mss, double mse, double r2, double r2_a,
                     double F, int64_t df_r, int64_t df_t, int32_t rank, int32_t df_m)
{
    r->rss = rss;
    r->tss = tss;
    r->mss = mss;
    r->mse = mse;
    r->r2 = r2;
    r->r2_a = r2_a;
    r->F = F;
    r->df_r = df_r;
    r->df_t = df_t;
    r->rank = rank;
    r->df_m = df_m;
}
