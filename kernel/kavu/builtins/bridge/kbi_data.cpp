// Blocks of the dataset from Kavu: kr_data() and kr_sdata() copy the
// cells named by an observation and a variable selection (and an
// optional select variable) into a matrix; kr_store() and kr_sstore()
// store a matrix into them.
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/bridge/kbi_datasel.h"
#include "kernel/kavu/builtins/bridge/kbi_namelist.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/compiler/kvc_dataset_names.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// The copy of the name-list form, shared by the pieces of the row range.
struct names_fill {
    const kbi_names *names;
    const int64_t *obs;   // the rows' observations, or null for first, first + 1, ...
    int64_t first = 0;
    KavuValue *result;
    uint64_t cols;
    bool strings;
    std::atomic<bool> stop{false};
    std::vector<uint8_t> failed;   // per piece: a string element could not be had
};

// A string element made through the heap only: this runs on worker threads,
// which must not touch the VM's error state.
void *string_element(const std::string &t)
{
    const size_t n = t.size();
    char *p = static_cast<char *>(mem_alloc(n + 5));
    if (!p) return nullptr;
    const int32_t len = static_cast<int32_t>(n) + 1;
    std::memcpy(p, &len, 4);
    std::memcpy(p + 4, t.data(), n);
    p[4 + n] = '\0';
    return p;
}

void fill_rows(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    names_fill &f = *static_cast<names_fill *>(data);
    const dsa_store *s = dsa_sys.cur;
    const uint64_t C = f.cols;
    for (int64_t a = lo; a < hi; ++a) {
        // The calling thread watches for Break; the others stop at their
        // next row once it (or a failed allocation) has asked them to.
        if (piece == 0 && kbi_break_pending()) f.stop = true;
        if (f.stop.load(std::memory_order_relaxed)) return;
        const int64_t o = f.obs ? f.obs[a] : f.first + a;
        for (uint64_t b = 0; b < C; ++b) {
            const uint64_t k = static_cast<uint64_t>(a) * C + b;
            if (!f.strings) {
                static_cast<double *>(f.result->data)[k] = f.names->value(static_cast<int>(b), o);
                continue;
            }
            const std::string t = kbi_cell_text(s, f.names->vars[b], static_cast<uint64_t>(o));
            if (t.empty()) continue;
            void *e = string_element(t);
            if (!e) {
                f.failed[static_cast<size_t>(piece)] = 1;
                f.stop = true;
                return;
            }
            static_cast<void **>(f.result->data)[k] = e;
        }
    }
}

// The name-list form: the kept observations of the ranges, each row the
// list's columns (numbers, or the texts of the plain variables), copied in
// parallel for large results.
void data_by_names(int32_t n, const KavuValue *i, const KavuValue *j, const KavuValue *sel, bool strings)
{
    kbi_names names;
    if (!kbi_names_resolve(j, sel, strings ? KBI_NAMES_SDATA : KBI_NAMES_DATA, &names)) return;
    // One range with every observation kept needs no list of them.
    std::vector<int64_t> obs;
    int64_t first = 0, last = -1;
    const bool one_range = names.code == 0 && i->rows == 1 && kbi_obs_range(i, 0, &first, &last);
    if (!one_range && !kbi_names_obs_walk(i, strings, names, &obs)) {
        kbi_names_release();
        return kbi_fail(3300);
    }
    const uint64_t R = one_range ? static_cast<uint64_t>(last - first + 1) : obs.size();
    const uint64_t C = static_cast<uint64_t>(names.cols());
    KavuValue *r = kv_new_matrix(strings ? KV_STRING : KV_REAL, R, C);
    if (!r) {
        kbi_names_release();
        return;
    }
    int64_t chunk = 0;
    bool parallel = false;
    par_partition_long(static_cast<int64_t>(R), par_thresholds.MIN_GEN, &chunk, &parallel);
    const int32_t threads = parallel ? par.threads : 1;
    if (!parallel) chunk = static_cast<int64_t>(R);
    names_fill f;
    f.names = &names;
    f.obs = one_range ? nullptr : obs.data();
    f.first = first;
    f.result = r;
    f.cols = C;
    f.strings = strings;
    f.failed.assign(static_cast<size_t>(threads > 1 ? threads : 1) + 1, 0);
    // Lags and leads reach over the whole dataset while the rows are copied.
    const int64_t lag_first = syntax_module.lag_first, lag_last = syntax_module.lag_last;
    syntax_module.lag_first = 1;
    syntax_module.lag_last = dsa_sys.cur ? static_cast<int64_t>(dsa_nobs(dsa_sys.cur)) : 0;
    par_for_chunks(static_cast<int64_t>(R), chunk, threads, fill_rows, &f);
    syntax_module.lag_first = lag_first;
    syntax_module.lag_last = lag_last;
    kbi_names_release();
    bool failed = false;
    for (uint8_t x : f.failed) failed = failed || x;
    if (failed || f.stop) {
        kv_free_value(r);
        return kbi_fail(failed ? 3900 : 1);
    }
    kv_builtin_return(n, r);
}

void data_block(int32_t n, bool strings)
{
    const KavuValue *i = kv_arg(n, 1), *j = kv_arg(n, 2), *sel = n == 3 ? kv_arg(n, 3) : nullptr;
    if (int rc = kbi_block_checks(i, j, sel)) return kbi_fail(rc);
    if (j->eltype == KV_STRING) return data_by_names(n, i, j, sel, strings);
    std::vector<int32_t> list;
    if (!kbi_var_list(j, &list)) return;
    const int code = sel ? kbi_var_index(sel, 0, 3) : 0;
    if (code == -2) return;
    std::vector<int64_t> obs;
    if (!kbi_obs_walk(i, strings, code, list, &obs)) return;
    const uint64_t R = obs.size(), C = list.size();
    KavuValue *r = kv_new_matrix(strings ? KV_STRING : KV_REAL, R, C);
    if (!r) return;
    const dsa_store *s = dsa_sys.cur;
    for (uint64_t a = 0; a < R; ++a) {
        for (uint64_t b = 0; b < C; ++b) {
            const uint64_t o = static_cast<uint64_t>(obs[a]);
            if (!strings) {
                static_cast<double *>(r->data)[a * C + b] = kbi_cell_number(s, list[b], o);
                continue;
            }
            const std::string t = kbi_cell_text(s, list[b], o);
            if (!t.empty() &&
                kv_str_set(static_cast<void **>(r->data), static_cast<int64_t>(a * C + b), t.data(),
                           static_cast<int32_t>(t.size()))) {
                kv_free_value(r);
                return kbi_fail(3900);
            }
        }
    }
    kv_builtin_return(n, r);
}

void kbi_data(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_data()";
    data_block(n, false);
}

void kbi_sdata(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sdata()";
    data_block(n, true);
}

void store_block(int32_t n, bool strings)
{
    const KavuValue *i = kv_arg(n, 1), *j = kv_arg(n, 2), *sel = n == 4 ? kv_arg(n, 3) : nullptr;
    const KavuValue *X = kv_arg(n, n);
    if (int rc = kbi_block_checks(i, j, sel)) return kbi_fail(rc);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_array(X)) return kbi_fail(rc);
    if (int rc = strings ? kbi_need_string(X) : kbi_need_real(X)) return kbi_fail(rc);
    std::vector<int32_t> list;
    if (!kbi_var_list(j, &list)) return;
    const int code = sel ? kbi_var_index(sel, 0, 1) : 0;
    if (code < 0) return;
    std::vector<int64_t> obs;
    if (!kbi_obs_walk(i, false, code, list, &obs)) return;
    if (static_cast<int64_t>(obs.size()) != X->rows || static_cast<int64_t>(list.size()) != X->cols)
        return kbi_fail(3200);
    dsa_store *s = dsa_sys.cur;
    const uint64_t C = list.size();
    int failed = 0;
    for (uint64_t a = 0; a < obs.size(); ++a) {
        const uint64_t o = static_cast<uint64_t>(obs[a]);
        for (uint64_t b = 0; b < C; ++b) {
            const int v = list[b];
            const storage_type t = s->typ[v - 1];
            if (!strings) {
                kv_cell_put_number(s, v, o, static_cast<const double *>(X->data)[a * C + b]);
                continue;
            }
            const void *e = static_cast<void *const *>(X->data)[a * C + b];
            const char *p = kv_str_bytes(e);
            const int64_t len = kv_str_len(e);
            if (t == ST_STRL) {
                const bool text = static_cast<int64_t>(std::strlen(p)) == len;
                if (dsa_put_str_any(s, v, o, text ? STRVAL_TEXT : STRVAL_BINARY, text ? len + 1 : len, p))
                    failed = 3900;
            } else if (storage_type_is_str(t)) {
                dsa_put_str_checked(s, v, o, p);
            }
        }
    }
    if (failed) return kbi_fail(failed);
    kbi_return_empty(n);
}

void kbi_store(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_store()";
    store_block(n, false);
}

void kbi_sstore(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sstore()";
    store_block(n, true);
}

}  // namespace

const KavuBuiltinImpl kbi_family_data[] = {
    {"kr_data", kbi_data, 2, 3},
    {"kr_sdata", kbi_sdata, 2, 3},
    {"kr_store", kbi_store, 3, 4},
    {"kr_sstore", kbi_sstore, 3, 4},
    {nullptr, nullptr},
};
