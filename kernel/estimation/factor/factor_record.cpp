// The stored factor-analysis record and its name list.
#include "kernel/estimation/factor/factor_record.h"

#include <cstring>

#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"

// Keeps the factor record and the variable names as estimation-class named objects, copying the
// record in and out whole; a stored object shorter than the record reads as absent and leaves out
// untouched.
bool factor_results_read(factor_results *out)
{
    const void *p = nobj_find_payload("factor", MAT_CLASS_EST);
    if (!p || nobj_record(const_cast<void *>(p))->length < sizeof(factor_results)) return false;
    std::memcpy(out, p, sizeof *out);
    return true;
}

int factor_results_write(const factor_results &rec)
{
    // The work vector belongs to the fit that ran; the kept record has none.
    factor_results kept = rec;
    kept.work = nullptr;
    if (void *old = nobj_find_payload("factor", MAT_CLASS_EST)) {
        // An object that is long enough is overwritten in place; a shorter one is replaced by a
        // new allocation.
        if (nobj_record(old)->length >= sizeof rec) {
            std::memcpy(old, &kept, sizeof kept);
            return 0;
        }
        nobj_free(old);
    }
    return nobj_alloc_copy("factor", MAT_CLASS_EST, 0, &kept, sizeof kept) ? 0 : 950;
}

const char *factor_var_name(int i)
{
    const void *p = nobj_find_payload("Nam", MAT_CLASS_EST);
    if (!p || i < 0) return "";
    const nobj_rec *r = nobj_record(const_cast<void *>(p));
    // Name i = 2 starts at byte 258 and needs a list of at least 387 bytes.
    if (static_cast<uint64_t>(i + 1) * FACTOR_NAME_BYTES > r->length) return "";
    return static_cast<const char *>(p) + static_cast<size_t>(i) * FACTOR_NAME_BYTES;
}
