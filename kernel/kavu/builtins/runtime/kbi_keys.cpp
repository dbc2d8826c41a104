// Matrix keys: a pointer to a real matrix turned into a text
// ("__kx<address>_rx<rows>_cx<cols>", hexadecimal) or four numbers, and
// back into the very same matrix. A key holds no reference: the way back
// finds the address among the live value records before anything is read
// through it, so a key of a freed matrix names nothing (3300).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// The live value record at address a, or null.
KavuValue *live_value(uint64_t a)
{
    for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v))
        if (reinterpret_cast<uintptr_t>(v) == a) return v;
    return nullptr;
}

// The matrix a pointer scalar points to: checks 3102, 3257, 3300 (not
// 1 x 1), 3010 (null), then 3102, 3253, 3300 (empty).
int pointed_matrix(const KavuValue *p, KavuValue **out)
{
    if (int rc = kbi_need_value(p)) return rc;
    if (p->eltype != KV_POINTER) return 3257;
    if (p->rows != 1 || p->cols != 1) return 3300;
    KavuValue *m = static_cast<KavuValue *const *>(p->data)[0];
    if (!m) return 3010;
    if (kv_is_function(m)) return 3102;
    if (m->eltype != KV_REAL) return 3253;
    if (m->rows == 0 || m->cols == 0) return 3300;
    *out = m;
    return 0;
}

void kbi_str_of_mokeyaddr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__str_of_mokeyaddr";
    KavuValue *m = nullptr;
    if (int rc = pointed_matrix(kv_arg(n, 1), &m)) return kbi_fail(rc);
    char text[64];
    std::snprintf(text, sizeof text, "__kx%" PRIx64 "_rx%" PRIx64 "_cx%" PRIx64,
                  static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m)), static_cast<uint64_t>(m->rows),
                  static_cast<uint64_t>(m->cols));
    kbi_return_text(n, text);
}

void kbi_word_of_mokeyaddr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__word_of_mokeyaddr";
    KavuValue *m = nullptr;
    if (int rc = pointed_matrix(kv_arg(n, 1), &m)) return kbi_fail(rc);
    const uint64_t a = reinterpret_cast<uintptr_t>(m);
    KavuValue *w = kv_new_matrix(KV_REAL, 1, 4);
    if (!w) return;
    double *d = kv_real(w);
    d[0] = static_cast<double>(a & 0xffffffffu);
    d[1] = static_cast<double>(a >> 32);
    d[2] = static_cast<double>(m->rows);
    d[3] = static_cast<double>(m->cols);
    kv_builtin_return(n, w);
}

// Reads a hexadecimal number at p (stopping at the first non-digit).
uint64_t hex_at(const char *p) { return std::strtoull(p, nullptr, 16); }

void kbi_mokey_of_str(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__mokey_of_str";
    const KavuValue *s = kv_arg(n, 1);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(s)) return kbi_fail(rc);
    std::string t;
    if (s->view) {
        t = kv_sview_get_at(s, 0, 0);
    } else {
        const void *e = static_cast<void *const *>(s->data)[0];
        t.assign(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
    }
    // No key is that long: a longer text is refused, never cut.
    if (t.size() >= 4096) return kbi_fail(3300);
    t = t.c_str();
    if (t.size() < 5 || t.compare(0, 4, "__kx") != 0) return kbi_fail(3300);
    const size_t u1 = t.find('_', 4);
    if (u1 == std::string::npos) return kbi_fail(3300);
    const uint64_t a = hex_at(t.c_str() + 4);
    if (a == 0) return kbi_fail(3300);
    KavuValue *m = live_value(a);
    if (!m) return kbi_fail(3300);
    if (m->eltype != KV_REAL) return kbi_fail(3253);
    const size_t u2 = t.find('_', u1 + 1);
    if (u2 == std::string::npos) return kbi_fail(3300);
    const std::string rx = t.substr(u1 + 1, u2 - u1 - 1), cx = t.substr(u2 + 1);
    if (rx.size() < 3 || rx.compare(0, 2, "rx") != 0 || hex_at(rx.c_str() + 2) != static_cast<uint64_t>(m->rows))
        return kbi_fail(3300);
    if (cx.size() < 3 || cx.compare(0, 2, "cx") != 0 || hex_at(cx.c_str() + 2) != static_cast<uint64_t>(m->cols))
        return kbi_fail(3300);
    kv_builtin_return(n, m);
}

void kbi_mokeyof_word(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__mokeyof_word";
    const KavuValue *lo = kv_arg(n, 1), *hi = kv_arg(n, 2);
    for (const KavuValue *v : {lo, hi}) {
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
        if (int rc = kbi_need_real(v)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
    }
    auto low32 = [](double x) -> uint64_t {
        if (!(x > -9.2e18 && x < 9.2e18)) return 0;
        return static_cast<uint64_t>(static_cast<int64_t>(x)) & 0xffffffffu;
    };
    const uint64_t a = (low32(kbi_scalar_value(hi)) << 32) | low32(kbi_scalar_value(lo));
    KavuValue *m = a ? live_value(a) : nullptr;
    if (!m) return kbi_fail(3300);
    kv_builtin_return(n, m);
}

}  // namespace

const KavuBuiltinImpl kbi_family_keys[] = {
    {"__str_of_mokeyaddr", kbi_str_of_mokeyaddr, 1, 1},
    {"__word_of_mokeyaddr", kbi_word_of_mokeyaddr, 1, 1},
    {"__mokey_of_str", kbi_mokey_of_str, 1, 1},
    {"__mokeyof_word", kbi_mokeyof_word, 2, 2},
    {nullptr, nullptr},
};
