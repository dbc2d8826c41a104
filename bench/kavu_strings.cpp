// Benchmark of the Kavu string built-ins over a 1,000,000 x 1 string matrix
// of ASCII and of mixed text, each against a hand loop in the same run:
//   ustrupper(), usubstr() and ustrcompare() against loops calling the same
//     routines of the Unicode layer (uni_case_map, ustr_len with
//     ustr_char_offset, uni_compare);
//   substr() and strpos() against plain C++ loops;
//   generate with ustrupper() in the command language over as many
//     observations, for the Kavu-to-command ratio.
// One thread by design. An argument sets another element count.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

int64_t N = 1000000;
volatile double sink = 0;

// The best of three timings of one statement.
double kavu_time(const char *line)
{
    return best_time(3, [line] { kavu_bench_statement(line); });
}

// A named string column of texts: ASCII words, or words with accented
// letters, CJK and an emoji.
KavuValue *texts(const char *name, bool mixed, int shift)
{
    static const char *const ascii[] = {"Hello world number ", "quick brown fox ", "Lorem ipsum dolor ",
                                        "statistics and data "};
    static const char *const other[] = {"h\xc3\xa9llo w\xc3\xb6rld ", "\xe4\xb8\xad\xe6\x96\x87 text ",
                                        "stra\xc3\x9f" "e \xf0\x9f\x98\x80 ", "\xc3\xa9t\xc3\xa9 caf\xc3\xa9 "};
    KavuValue *v = kv_new_named(name, KV_STRING, static_cast<uint64_t>(N), 1);
    void **el = static_cast<void **>(v->data);
    for (int64_t k = 0; k < N; ++k) {
        const std::string t = std::string((mixed ? other : ascii)[(k + shift) % 4]) + std::to_string(k % 997);
        kv_str_set(el, k, t.data(), static_cast<int32_t>(t.size()));
    }
    return v;
}

// The loops store each result as a Kavu string block in an array, as a
// result matrix holds it, and release the blocks of the run before, as an
// assignment releases the value it replaces.
struct blocks {
    std::vector<void *> el;
    explicit blocks(int64_t n) : el(static_cast<size_t>(n), nullptr) {}
    void put(int64_t k, const char *p, int64_t n) { kv_str_set(el.data(), k, p, static_cast<int32_t>(n)); }
    void release()
    {
        for (void *&e : el) {
            mem_free(e);
            e = nullptr;
        }
    }
    ~blocks() { release(); }
};

void ratios(const char *label, KavuValue *a, KavuValue *b)
{
    void **ea = static_cast<void **>(a->data), **eb = static_cast<void **>(b->data);
    char what[128];
    blocks out(N);
    std::vector<double> reals(static_cast<size_t>(N));

    const double hand_upper = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k) {
            int32_t len = -1;
            char *u = uni_case_map(kv_str_bytes(ea[k]), kv_str_len(ea[k]), nullptr, &len, 1);
            out.put(k, u, len);
            delete[] u;
        }
        out.release();
    });
    std::snprintf(what, sizeof what, "ustrupper(), %s", label);
    print_ratio(what, kavu_time("r = ustrupper(a)"), hand_upper, "uni_case_map loop");

    const double hand_sub = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k) {
            const char *p = kv_str_bytes(ea[k]);
            const int64_t n = kv_str_len(ea[k]), c = ustr_len(p, n);
            const int64_t last = std::min<int64_t>(c, 6);
            const int64_t from = ustr_char_offset(p, n, 1), to = ustr_char_offset(p, n, last);
            out.put(k, p + from, to - from);
        }
        out.release();
    });
    std::snprintf(what, sizeof what, "usubstr(, 2, 5), %s", label);
    print_ratio(what, kavu_time("r = usubstr(a, 2, 5)"), hand_sub, "ustr_char_offset loop");

    const double hand_cmp = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k)
            reals[static_cast<size_t>(k)] = uni_compare(kv_str_bytes(ea[k]), kv_str_len(ea[k]), kv_str_bytes(eb[k]),
                                                        kv_str_len(eb[k]), nullptr);
    });
    sink = reals[0];
    std::snprintf(what, sizeof what, "ustrcompare(), %s", label);
    print_ratio(what, kavu_time("r = ustrcompare(a, b)"), hand_cmp, "uni_compare loop");

    const double plain_sub = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k) {
            const int64_t n = kv_str_len(ea[k]);
            out.put(k, kv_str_bytes(ea[k]) + 1, std::min<int64_t>(5, n - 1));
        }
        out.release();
    });
    std::snprintf(what, sizeof what, "substr(, 2, 5), %s", label);
    print_ratio(what, kavu_time("r = substr(a, 2, 5)"), plain_sub, "C++ loop");

    const double plain_pos = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k) {
            const char *p = kv_str_bytes(ea[k]);
            const void *at = memmem(p, static_cast<size_t>(kv_str_len(ea[k])), "or", 2);
            reals[static_cast<size_t>(k)] = at ? static_cast<double>(static_cast<const char *>(at) - p + 1) : 0;
        }
    });
    sink = reals[0];
    std::snprintf(what, sizeof what, "strpos(, \"or\"), %s", label);
    print_ratio(what, kavu_time("r = strpos(a, \"or\")"), plain_pos, "C++ loop");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1) N = std::atoll(argv[1]);
    if (N < 1000) N = 1000;
    dsa_store *s = bench_store_start(N);
    if (!s || !kv_stack_init()) return 1;
    set_processors(1);

    KavuValue *a = texts("a", false, 0);
    KavuValue *b = texts("b", false, 1);
    ratios("1e6 ASCII", a, b);
    kv_free_value(a);
    kv_free_value(b);
    a = texts("a", true, 0);
    b = texts("b", true, 1);
    ratios("1e6 mixed", a, b);

    // The same work in the command language.
    if (timed("generate str40 s = \"h\xc3\xa9llo w\xc3\xb6rld \" + string(_n)") < 0) return 1;
    const double gen = best_of("generate t = ustrupper(s)", s, 1);
    const double kv = kavu_time("r = ustrupper(a)");
    std::printf("generate t = ustrupper(s), %lld obs: %.3f s; Kavu ustrupper() over as many: %.3f s "
                "(command / Kavu %.2f)\n",
                static_cast<long long>(N), gen, kv, gen / kv);
    return 0;
}
