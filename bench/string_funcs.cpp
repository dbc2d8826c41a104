// Benchmark of the string functions in generate over 10,000,000
// observations of a str20 variable, ASCII and mixed text (accented and CJK
// characters): ustrupper() and usubstr() against hand-written loops that
// call the same layer routines over the same cells (one thread: these
// functions are evaluated in observation order), ustrcompare() with its
// kept collator, and the parallel-safe substr() and strpos() with
// processors 1 and 8 against hand loops. Prints times and ratios.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/expr/strings/str_classic.h"
#include "kernel/expr/unicode/ustr_funcs.h"
#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/output/text/utf8_text.h"

namespace {

constexpr int64_t N = 10000000;

// The bytes of a str cell (up to its width or its first NUL).
inline const char *cell_text(dsa_store *s, int v, uint64_t r, int64_t *len)
{
    const char *p = dsa_cell_at(s, v, r);
    *len = static_cast<int64_t>(strnlen(p, s->typ[v - 1]));
    return p;
}

// Copies n bytes into a str cell of width w, padding with NULs.
inline void put_cell(dsa_store *s, int v, uint64_t r, const char *b, int64_t n)
{
    char *p = dsa_cell_at(s, v, r);
    const int64_t w = s->typ[v - 1];
    if (n > w) n = w;
    std::memcpy(p, b, static_cast<size_t>(n));
    if (n < w) std::memset(p + n, 0, static_cast<size_t>(w - n));
}

// Best of three hand-written runs that, as generate does, make a new
// variable of the type and fill every cell with f (observation o).
template <typename F>
double hand_run(dsa_store *s, storage_type type, F f)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        dsa_add_var(s, type, "h", "%9s");
        for (int64_t o = 1; o <= N; ++o) f(static_cast<uint64_t>(o));
        best = std::min(best, seconds_since(t0));
        dsa_drop_vars_after(s, 1, 0);
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    return best;
}

void fill_source(dsa_store *s, bool mixed)
{
    static const char *const ascii[] = {"alpha beta", "mixed Case words", "x marks the spot", "short",
                                        "Twenty characters ok"};
    static const char *const wide[] = {"caf\xC3\xA9 cr\xC3\xA8me", "stra\xC3\x9F" "e gro\xC3\x9F",
                                       "\xE4\xB8\xAD\xE6\x96\x87 text", "na\xC3\xAFve x", "\xC3\x80 la carte"};
    for (int64_t o = 1; o <= N; ++o) {
        const char *t = mixed ? wide[o % 5] : ascii[o % 5];
        put_cell(s, 1, static_cast<uint64_t>(o), t, static_cast<int64_t>(std::strlen(t)));
    }
}

// hand: the loop over the layer routine; kernel (0: none): the loop over
// the built-in's own kernel on string values, as the evaluator calls it.
void report(const char *what, double hand, double kernel, double cmd)
{
    std::printf("  %s\n    hand loop %7.3f s   generate %7.3f s   ratio %.2f\n", what, hand, cmd, cmd / hand);
    if (kernel > 0) std::printf("    loop over the kernel %7.3f s   ratio %.2f\n", kernel, cmd / kernel);
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    ustr_copy_locale("en");
    dsa_add_var(s, 20, "s", "%20s");
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    set_processors(1);

    for (int mixed = 0; mixed <= 1; ++mixed) {
        fill_source(s, mixed != 0);
        std::printf("%s text, %lld observations, one thread\n", mixed ? "mixed" : "ASCII", static_cast<long long>(N));

        // ustrupper(): the layer's case mapping per cell.
        const double hand_upper = hand_run(s, 20, [&](uint64_t o) {
            int64_t len;
            const char *p = cell_text(s, 1, o, &len);
            int32_t n = -1;
            char *b = uni_case_map(p, static_cast<int32_t>(len), function_locale, &n, 1);
            put_cell(s, 2, o, b, n);
            delete[] b;
        });
        const double kernel_upper = hand_run(s, 20, [&](uint64_t o) {
            int rc = 0;
            strval v = dsa_get_str_tmp(0, 1, o, &rc);
            dsa_put_str_gso_consume(2, o, bif_ustrupper(0, v, nullptr), 0);
            strval_free(0, v);
        });
        // usubstr(): the character offsets of the UTF-8 layer per cell.
        const double hand_usub = hand_run(s, 10, [&](uint64_t o) {
            int64_t len;
            const char *p = cell_text(s, 1, o, &len);
            const int64_t m = ustr_len(p, len);
            int64_t a = 0, b = 0;
            if (m == len) {
                a = len >= 2 ? 1 : len;
                b = std::min<int64_t>(a + 5, len);
            } else if (m >= 2) {
                a = ustr_char_offset(p, len, 1);
                b = ustr_char_offset(p, len, std::min<int64_t>(6, m));
            }
            put_cell(s, 2, o, p + a, b - a);
        });
        const double kernel_usub = hand_run(s, 10, [&](uint64_t o) {
            int rc = 0;
            strval v = dsa_get_str_tmp(0, 1, o, &rc);
            dsa_put_str_gso_consume(2, o, bif_usubstr(0, v, 2, 5), 0);
            strval_free(0, v);
        });
        const double g_upper = best_of("generate str20 t = ustrupper(s)", s, 1);
        report("generate str20 t = ustrupper(s)", hand_upper, kernel_upper, g_upper);
        const double g_usub = best_of("generate str10 t = usubstr(s, 2, 5)", s, 1);
        report("generate str10 t = usubstr(s, 2, 5)", hand_usub, kernel_usub, g_usub);
        // What generate costs for a string result without any function.
        std::printf("    generate str10 t = s (no function) %7.3f s\n", best_of("generate str10 t = s", s, 1));

        // ustrcompare(): the kept collator is made once for the whole run.
        const double hand_cmp = hand_run(s, ST_DOUBLE, [&](uint64_t o) {
            int64_t len;
            const char *p = cell_text(s, 1, o, &len);
            dsa_put_double(s, 2, o, uni_compare(p, static_cast<int32_t>(len), "m", 1, function_locale));
        });
        uni_collator_reset();
        const int64_t made = uni.collators_made;
        const double g_cmp = best_of("generate double c = ustrcompare(s, \"m\")", s, 1);
        report("generate double c = ustrcompare(s, \"m\")", hand_cmp, 0, g_cmp);
        std::printf("  collators made by the three runs of ustrcompare(): %lld\n",
                    static_cast<long long>(uni.collators_made - made));
    }

    // The parallel-safe byte functions, ASCII text.
    fill_source(s, false);
    std::printf("ASCII text, byte functions, processors 1 and 8\n");
    const double hand_sub = hand_run(s, 8, [&](uint64_t o) {
        int64_t len;
        const char *p = cell_text(s, 1, o, &len);
        const int64_t a = std::min<int64_t>(1, len), b = std::min<int64_t>(a + 3, len);
        put_cell(s, 2, o, p + a, b - a);
    });
    const double hand_pos = hand_run(s, ST_LONG, [&](uint64_t o) {
        int64_t len;
        const char *p = cell_text(s, 1, o, &len);
        const void *at = memmem(p, static_cast<size_t>(len), "x", 1);
        dsa_put_long(s, 2, o, at ? static_cast<int32_t>(static_cast<const char *>(at) - p + 1) : 0);
    });
    for (const char *line : {"generate str8 t = substr(s, 2, 3)", "generate long p = strpos(s, \"x\")"}) {
        set_processors(1);
        const double t1 = best_of(line, s, 1);
        set_processors(8);
        const double t8 = best_of(line, s, 1);
        report(line, line[9] == 's' ? hand_sub : hand_pos, 0, t1);
        std::printf("    processors 8 %7.3f s   speed-up over 1 %.2f\n", t8, t1 / t8);
    }
    dsa_destroy(s);
    return 0;
}
