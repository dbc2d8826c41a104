// Sorting and filtering a list of 1,000,000 series kept in a private store
// (name, description, frequency, observation count and a last column the
// filter never searches): dsa_sort_rows by a str12 and by a long against
// std::stable_sort of an index by the same key, and dsa_filter_rows
// searching the descriptions against a hand loop that folds each one and
// looks for the text. Both baselines read the keys from the store in the
// same run. Targets: sort at most 3x, filter at most 2x.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/sort/dsa_rows.h"
#include "kernel/data/store/dsa_cell.h"

namespace {

constexpr int64_t N = 1000000;
enum { V_NAME = 1, V_DESCR = 2, V_FREQ = 3, V_NOBS = 4, V_LAST = 5 };

void fill(dsa_store *p)
{
    static const char *words[] = {"gross", "domestic", "product", "consumer", "prices", "index", "trade",
                                  "balance", "exports", "imports", "employment", "rate", "money", "supply"};
    uint64_t x = 88172645463325252ull;
    char name[13], descr[41];
    for (int64_t o = 1; o <= N; ++o) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const uint64_t r = static_cast<uint64_t>(o);
        for (int k = 0; k < 8; ++k) name[k] = static_cast<char>('a' + ((x >> (k * 5)) % 26));
        name[8] = '\0';
        std::snprintf(descr, sizeof descr, "%s %s %s %s", words[x % 14], words[(x >> 8) % 14],
                      words[(x >> 16) % 14], (x >> 24) % 3 ? "US" : "Canada");
        dsa_put_str(p, V_NAME, r, name);
        dsa_put_str(p, V_DESCR, r, descr);
        dsa_put_byte(p, V_FREQ, r, static_cast<int8_t>((x >> 30) % 4));
        dsa_put_long(p, V_NOBS, r, static_cast<int32_t>((x >> 33) % 5000));
        dsa_put_str(p, V_LAST, r, "x");
    }
}

double sort_baseline(dsa_store *p, int var)
{
    return best_time(3, [&] {
        std::vector<int64_t> idx(static_cast<size_t>(N));
        std::iota(idx.begin(), idx.end(), 1);
        if (var == V_NAME) {
            std::stable_sort(idx.begin(), idx.end(), [&](int64_t a, int64_t b) {
                return std::strncmp(dsa_cell_at(p, var, a), dsa_cell_at(p, var, b), 12) < 0;
            });
        } else {
            std::stable_sort(idx.begin(), idx.end(), [&](int64_t a, int64_t b) {
                return dsa_get_long(p, var, a) < dsa_get_long(p, var, b);
            });
        }
        if (idx[0] == -1) std::puts("");
    });
}

double sort_ours(dsa_store *p, int var)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        // Back to the filled order first (untimed), so each run sorts the same rows.
        fill(p);
        const auto t0 = std::chrono::steady_clock::now();
        if (!dsa_sort_rows(p, N, var, true)) std::puts("sort failed");
        best = std::min(best, seconds_since(t0));
    }
    return best;
}

}  // namespace

int main()
{
    bench_print_load();
    if (!bench_store_start(0)) return 1;
    int rc = -1;
    dsa_store *p = dsa_create_aux(&rc, 1, 0, 8, "the series list");
    if (!p || rc) return 1;
    dsa_add_var(p, static_cast<storage_type>(12), "name", "%12s");
    dsa_add_var(p, static_cast<storage_type>(40), "descr", "%40s");
    dsa_add_var(p, ST_BYTE, "freq", "%8.0g");
    dsa_add_var(p, ST_LONG, "nobs", "%12.0g");
    dsa_add_var(p, static_cast<storage_type>(1), "last", "%1s");
    if (dsa_add_obs(p, N, 1)) return 1;
    fill(p);

    const double base_s = sort_baseline(p, V_NAME);
    const double ours_s = sort_ours(p, V_NAME);
    print_ratio("sort 1,000,000 rows by a str12", ours_s, base_s, "std::stable_sort of an index");
    fill(p);
    const double base_l = sort_baseline(p, V_NOBS);
    const double ours_l = sort_ours(p, V_NOBS);
    print_ratio("sort 1,000,000 rows by a long", ours_l, base_l, "std::stable_sort of an index");

    fill(p);
    auto req = std::make_unique<dsa_filter_request>();
    std::snprintf(req->text, sizeof req->text, "Canada");
    req->mode = DSA_FILTER_CONTAINS;
    req->columns[0] = V_DESCR;
    std::vector<int64_t> rows(static_cast<size_t>(N));
    int32_t found = 0;
    const double ours_f = best_time(3, [&] {
        if (!dsa_filter_rows(p, rows.data(), req.get())) std::puts("filter failed");
        found = req->found;
    });
    int64_t hand = 0;
    const double base_f = best_time(3, [&] {
        char buf[64];
        hand = 0;
        for (int64_t r = 1; r <= N; ++r) {
            const char *c = dsa_cell_at(p, V_DESCR, static_cast<uint64_t>(r));
            size_t len = strnlen(c, 40);
            for (size_t i = 0; i < len; ++i) buf[i] = (c[i] >= 'A' && c[i] <= 'Z') ? static_cast<char>(c[i] + 32) : c[i];
            buf[len] = '\0';
            if (std::strstr(buf, "canada")) rows[static_cast<size_t>(hand++)] = r;
        }
    });
    std::printf("filter found %d rows, the hand loop %lld\n", found, static_cast<long long>(hand));
    print_ratio("filter 1,000,000 descriptions", ours_f, base_f, "a hand substring loop");
    dsa_destroy(p);
    return 0;
}
