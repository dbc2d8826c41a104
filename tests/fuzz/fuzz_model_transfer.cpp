// Stored anova and manova models made from Kavu values: the input is a pair
// (r, s) in a plain framing, imported under a fixed name on a dataset of
// eight variables. A pair the import accepts must give an object that its
// kind's load reads, that exports again and whose terms walk to their end.
// Framing: byte 0 the kind (low two bits: 18, 14, 19, 16 written into r[2]
// unless bit 2 keeps r[2] as given), byte 1 the number of r elements (up
// to 63), that many little-endian doubles, then four strings, each a
// little-endian 16-bit length and its bytes (cut at the end of the input).
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/kavu/builtins/bridge/anova_kavu.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/manova/manova10_model.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

void setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    dsa_system_init();
    dsa_store *s = dsa_create(1, 0);
    if (!s || dsa_start(s) != 0) __builtin_trap();
    for (const char *n : {"y", "y2", "y3", "a", "b", "c", "x", "w"}) dsa_add_var(s, ST_DOUBLE, n, "%9.0g");
    dsa_mirror_load(s);
}

// Walks a loaded record's terms the way its users do.
template <class M>
void walk(const M *m, int32_t (*next)(const M *, int32_t))
{
    int32_t n = 0;
    for (int32_t t = next(m, -1); t >= 0; t = next(m, t))
        if (++n > m->nterms) __builtin_trap();
    if (n != m->nterms) __builtin_trap();
}

void check_object(int16_t tag)
{
    void *p = nobj_find("fz", MAT_CLASS_EST, nullptr);
    if (!p) __builtin_trap();
    switch (tag) {
    case ANOVA_OBJECT_TAG: {
        anova_model *m = anova_model_load(p);
        if (!m) __builtin_trap();
        walk<anova_model>(m, anova_term_next);
        anova_model_free(m);
        break;
    }
    case ANOVA10_OBJECT_TAG: {
        anova10_model *m = anova10_model_load(p);
        if (!m) __builtin_trap();
        walk<anova10_model>(m, anova10_model_term_next);
        anova10_model_free(m);
        break;
    }
    case MANOVA_OBJECT_TAG: {
        manova_model *m = manova_model_load(p);
        if (!m) __builtin_trap();
        walk<anova_model>(&m->am, anova_term_next);
        manova_model_free(m);
        break;
    }
    case MANOVA10_OBJECT_TAG: {
        manova10_model *m = manova10_model_load(p);
        if (!m) __builtin_trap();
        walk<anova10_model>(&m->am, anova10_model_term_next);
        manova10_model_free(m);
        break;
    }
    default: __builtin_trap();
    }
    KavuValue *r = kv_new_matrix(KV_REAL, 1, 0), *s = kv_new_matrix(KV_STRING, 1, 0);
    if (!r || !s || anova_kavu_export("fz", r, s) != 0) __builtin_trap();
    kv_free_value(r);
    kv_free_value(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    setup();
    if (size < 2) return 0;
    fuzz::output_sink sink;
    static const int16_t tags[4] = {ANOVA_OBJECT_TAG, ANOVA10_OBJECT_TAG, MANOVA_OBJECT_TAG, MANOVA10_OBJECT_TAG};
    const int16_t tag = tags[data[0] & 3];
    const size_t n = data[1] & 63;
    size_t at = 2;
    if (size - at < 8 * n) return 0;
    KavuValue *r = kv_new_matrix(KV_REAL, 1, n), *s = kv_new_matrix(KV_STRING, 1, 4);
    if (!r || !s) __builtin_trap();
    std::memcpy(kv_real(r), data + at, 8 * n);
    at += 8 * n;
    if (n > 2 && !(data[0] & 4)) kv_real(r)[2] = tag;
    for (int i = 0; i < 4; ++i) {
        size_t len = 0;
        if (size - at >= 2) {
            len = (size_t)data[at] | (size_t)data[at + 1] << 8;
            at += 2;
        }
        if (len > size - at) len = size - at;
        if (kv_str_set(static_cast<void **>(s->data), i, reinterpret_cast<const char *>(data + at), (int32_t)len))
            __builtin_trap();
        at += len;
    }
    const int rc = anova_kavu_import("fz", r, s);
    kv_free_value(r);
    kv_free_value(s);
    if (rc == 0) {
        check_object(nobj_record(nobj_find("fz", MAT_CLASS_EST, nullptr))->short1);
        nobj_free(nobj_find("fz", MAT_CLASS_EST, nullptr));
    } else if (nobj_find("fz", MAT_CLASS_EST, nullptr)) {
        __builtin_trap();
    }
    return 0;
}
