// The state store of the exact enumeration; see exact_store.h.
#include "kernel/estimation/exact/exact_store.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/output/text/disp.h"

// Keeps the states of two tables, each a hash array whose buckets root binary trees ordered by
// key, with nodes and statistics drawn from block pools. A state passes from exact_state_insert
// through the hash to a bucket, down the tree by exact_state_search and, when no equal state is
// met, into a node from exact_node_new. Settings, tables and pools all live in exact_set, so
// tolerance, covariate count and block size must stay fixed while blocks are held. The order is
// exact_settings_reset, the run's settings, exact_tables_setup, then use, then exact_tables_free.
exact_settings_t exact_set{};

// Ascending order matters: exact_table_resize takes the first size that fits. Position 0 is passed
// over, as set-up starts at 1 and resizing searches from 1 or higher.
const int32_t exact_table_sizes[EXACT_SIZE_TOP + 1] = {
    0,        5003,     6007,     7001,     8009,     9001,     10007,    20011,    30011,    40009,
    50021,    60013,    70001,    80021,    90001,    100003,   110017,   120011,   130003,   140009,
    150001,   160001,   170003,   180001,   190027,   200003,   250007,   300007,   350003,   400009,
    450001,   500009,   550007,   600011,   650011,   700001,   750019,   800011,   850009,   900001,
    950009,   1000003,  1250003,  1500007,  1750009,  2000003,  2250013,  2500009,  2750021,  3000017,
    3500017,  4000037,  4500007,  5000011,  6000011,  7000003,  8000009,  9000011,  10000019, 11000027,
    12000017, 13000027, 14000029, 15000017, 16000057, 17000023, 18000041, 19000013, 20000003, 25000009,
    30000001, 35000011, 40000003, 45000017, 50000017, 55000013, 60000011};

namespace {

constexpr double EXACT_MISSING = 0x1p1023;  // "."

// Written as a negated comparison so that a NaN, which compares false with everything, counts as
// missing too.
bool is_missing(double v) { return !(v < EXACT_MISSING); }

// Bytes one block pair of a table costs.
uint64_t block_pair_bytes()
{
    // Seven words of node plus one per covariate: 8192 nodes with 3 covariates cost 8192 * 10 * 8
    // = 655360 bytes. Bucket arrays are not counted.
    return static_cast<uint64_t>(exact_set.block_size) * (static_cast<uint64_t>(exact_set.n_cov) + 7) * 8;
}

}  // namespace

void exact_settings_reset()
{
    const double ln2 = exact_set.ln2 != 0 ? exact_set.ln2 : std::log(2.0);
    // Clears pointers without freeing them, so blocks or arrays still held here would be lost.
    std::memset(static_cast<void *>(&exact_set), 0, sizeof exact_set);
    exact_set.ln2 = ln2;
    exact_set.block_size = EXACT_BLOCK_DEFAULT;
    exact_set.memory_limit = EXACT_MEMORY_DEFAULT;
    // The 0 left by memset would make exact_block_alloc refuse its very first block.
    exact_set.fail_blocks_after = -1;
}

double exact_round_unit(double v)
{
    if (v == 0 || is_missing(v)) return v;
    // The unit is 2 to the power p, computed as exp(p * ln2). With eps_exponent -3 and v = 5.3,
    // ilogb gives 2, the unit is 0.5 and the result floor(10.6 + 0.5) * 0.5 = 5.5.
    const double p = exact_set.eps_exponent + std::ilogb(v);
    const double e = p * exact_set.ln2;
    // Near 709 exp reaches the limits of a double: above, the unit would overflow; below, it would
    // sink towards 0 and spoil the division.
    if (e > 709) return EXACT_MISSING;
    if (e < -709) return v;
    const double u = std::exp(e);
    return std::floor(v / u + 0.5) * u;
}

uint32_t exact_hash_value(const double *stats, double sg)
{
    uint32_t h = 0;
    const int k = exact_set.n_cov;
    const int n = k + (exact_set.n_groups > 0 ? 1 : 0);
    for (int l = 0; l < n; ++l) {
        const double v = l < k ? stats[l] : sg;
        // Zeros add nothing to the hash, so (0, 3) and (3, 0) share a bucket; the search then
        // tells them apart by their statistics.
        if (v == 0) continue;
        double r = 0;
        // From this magnitude on r stays 0, the test below fails and the value goes through
        // exact_round_unit instead.
        if (std::fabs(v) < 2147483620.0) r = std::floor(v + 0.5);
        // Hashing the bits of a rounded value lets sums that differ by rounding noise reach the
        // same bucket, which the tolerant comparison in exact_state_search depends on.
        const double hashed = std::fabs(r - v) <= std::fabs(r) * exact_set.eps ? r : exact_round_unit(v);
        uint64_t bits;
        std::memcpy(&bits, &hashed, sizeof bits);
        // Bytes are taken by shifting, lowest first, so the result does not depend on the
        // machine's byte order.
        for (int b = 0; b < 8; ++b) {
            h = (h + static_cast<uint32_t>((bits >> (8 * b)) & 0xff)) * 1025u;
            h ^= h >> 6;
        }
    }
    h *= 9u;
    h ^= h >> 11;
    h *= 32769u;
    return h;
}

int32_t exact_bucket_of(uint32_t h, int32_t size)
{
    if (size == 0) return static_cast<int32_t>(h);
    // The largest hash would scale to size itself, one past the last bucket. Others scale down in
    // proportion: with size 5003, 2147483648 falls in bucket 2501.
    if (h == 4294967295u) return size - 1;
    return static_cast<int32_t>(static_cast<double>(size) / 4294967295.0 * static_cast<double>(h));
}

int32_t exact_state_hash(const double *stats, double sg, int table)
{
    return exact_bucket_of(exact_hash_value(stats, sg), exact_set.tables[table].size);
}

int64_t exact_table_count(int table)
{
    const exact_pool &p = exact_set.tables[table].pool;
    // Blocks before the current one count as full: block 2 with 10 nodes used and 8192 per block
    // gives 16394.
    return static_cast<int64_t>(p.block) * exact_set.block_size + p.used;
}

int exact_block_alloc(int table, int b)
{
    exact_pool &p = exact_set.tables[table].pool;
    const uint64_t cost = block_pair_bytes();
    // Both pools share one limit, tested before anything is allocated, so a refusal changes
    // neither. At 655360 bytes a pair, the default limit admits 16 pairs in total.
    if (exact_set.tables[0].pool.bytes + exact_set.tables[1].pool.bytes + cost > exact_set.memory_limit) {
        char line[160];
        std::snprintf(line, sizeof line, "{error}{p}exceeded memory limit of %7.1fM bytes; ",
                      static_cast<double>(exact_set.memory_limit) / 1048576.0);
        err_print_kmcl(std::string(line) + "use the {help exlogistic##memory:memory()} option to " +
                       "increase the memory limit{p_end}\n");
        disp_flush();
        return 499;
    }
    if (exact_set.fail_blocks_after == 0) return 909;
    if (exact_set.fail_blocks_after > 0) --exact_set.fail_blocks_after;
    const size_t bs = static_cast<size_t>(exact_set.block_size);
    auto *nodes = static_cast<exact_node *>(std::calloc(bs, sizeof(exact_node)));
    // Without covariates one double per node is still requested, because calloc of zero bytes may
    // return null and look like a failure.
    auto *stats = static_cast<double *>(std::calloc(bs * static_cast<size_t>(exact_set.n_cov > 0 ? exact_set.n_cov : 1),
                                                    sizeof(double)));
    if (!nodes || !stats) {
        std::free(nodes);
        std::free(stats);
        return 909;
    }
    p.nodes[b] = nodes;
    p.stats[b] = stats;
    p.bytes += cost;
    exact_set.peak_bytes = std::max(exact_set.peak_bytes, exact_set.tables[0].pool.bytes + exact_set.tables[1].pool.bytes);
    return 0;
}

int exact_tables_setup()
{
    // Both tables are blanked before the first allocation: exact_block_alloc adds up the bytes of
    // both pools, and after a failure halfway exact_tables_free must find each pointer either null
    // or owned.
    for (exact_table &t : exact_set.tables) {
        t.size = exact_table_sizes[1];
        t.position = 1;
        t.threshold = t.size / 10;
        t.bucket = nullptr;
        t.used_list = nullptr;
        t.n_used = 0;
        t.collisions = 0;
        std::memset(static_cast<void *>(&t.pool), 0, sizeof t.pool);
    }
    for (int i = 0; i < 2; ++i) {
        exact_table &t = exact_set.tables[i];
        if (int rc = exact_block_alloc(i, 0)) return rc;
        t.bucket = static_cast<exact_node **>(std::calloc(static_cast<size_t>(t.size), sizeof(exact_node *)));
        t.used_list = static_cast<int32_t *>(std::calloc(static_cast<size_t>(t.size), sizeof(int32_t)));
        if (!t.bucket || !t.used_list) return 909;
    }
    return 0;
}

exact_node *exact_node_new(int table, const double *stats, double sg, double s, double key, int *rc)
{
    if (table != 0 && table != 1) {
        *rc = 498;
        return nullptr;
    }
    exact_pool &p = exact_set.tables[table].pool;
    // Growth adds a block and never moves old ones, so pointers to earlier nodes stay valid. The
    // pool advances only once the allocation has succeeded.
    if (p.used >= exact_set.block_size) {
        const int next = p.block + 1;
        if (next >= EXACT_MAX_BLOCKS) {
            *rc = EXACT_RC_BLOCKS;
            return nullptr;
        }
        if (int r = exact_block_alloc(table, next)) {
            *rc = r;
            return nullptr;
        }
        p.block = next;
        p.used = 0;
    }
    exact_node *n = &p.nodes[p.block][p.used];
    const int k = exact_set.n_cov;
    n->freq = 0;
    n->key = key;
    n->sg = exact_set.n_groups > 0 ? sg : 0;
    n->s = exact_set.n_groups > 0 ? s : 0;
    // The node points at its own slice of k doubles in the statistics block with the same number;
    // the caller's array is copied and need not outlive the call.
    n->stats = p.stats[p.block] + static_cast<size_t>(p.used) * static_cast<size_t>(k);
    if (k > 0) std::memcpy(n->stats, stats, sizeof(double) * static_cast<size_t>(k));
    n->le = n->gt = nullptr;
    ++p.used;
    return n;
}

exact_node *exact_state_search(exact_node *n, const double *stats, double sg, double key, exact_node **parent,
                               int *rc)
{
    const double eps = exact_set.eps;
    const int k = exact_set.n_cov;
    const bool groups = exact_set.n_groups > 0;
    *parent = nullptr;
    exact_set.search_depth = 0;
    while (n) {
        if (interp_poll_break()) {
            *rc = interp_break_flag();
            *parent = nullptr;
            return nullptr;
        }
        // Tolerance is relative: with eps 0.001 a stored statistic of 200 matches 199.8 to 200.2,
        // while a stored 0 matches only 0. The key comes first, as a mismatch there skips the
        // other comparisons.
        bool equal = std::fabs(key) * eps >= std::fabs(key - n->key);
        if (equal && groups) equal = std::fabs(n->sg) * eps >= std::fabs(n->sg - sg);
        for (int l = 0; equal && l < k; ++l) equal = std::fabs(n->stats[l]) * eps >= std::fabs(n->stats[l] - stats[l]);
        if (equal) {
            *parent = nullptr;
            return n;
        }
        if (++exact_set.search_depth > EXACT_MAX_DEPTH) {
            *parent = nullptr;
            err_print_kmcl("{error}exceeded recursive search stack\n");
            disp_flush();
            *rc = 498;
            return nullptr;
        }
        *parent = n;
        // Unequal states with the same key go to the le side; exact_state_insert must link by this
        // same rule or later searches would miss the node.
        n = key > n->key ? n->gt : n->le;
    }
    return nullptr;
}

namespace {

double insert_key(double key)
{
    // The tree branches on exact comparisons, so fractional keys are rounded to bring noisy sums
    // of one state together. Insert and find must both do this.
    if (key != 0 && key != std::floor(key)) return exact_round_unit(key);
    return key;
}

}  // namespace

// A found state is returned with its freq untouched and a new one starts at 0, so a caller can add
// to either alike.
exact_node *exact_state_insert(const double *stats, double sg, double s, double key, int table, int *rc)
{
    exact_table &t = exact_set.tables[table];
    key = insert_key(key);
    const int32_t b = exact_state_hash(stats, sg, table);
    if (b < 0 || b >= t.size) {
        *rc = 498;
        return nullptr;
    }
    if (!t.bucket[b]) {
        exact_node *n = exact_node_new(table, stats, sg, s, key, rc);
        if (!n) return nullptr;
        t.bucket[b] = n;
        // A bucket is listed once, when its root is placed, so the list cannot outgrow its size
        // entries.
        t.used_list[t.n_used++] = b;
        return n;
    }
    exact_node *parent = nullptr;
    exact_node *found = exact_state_search(t.bucket[b], stats, sg, key, &parent, rc);
    if (found) return found;
    // The search writes *rc only on failure, so the caller must pass it in as 0; a leftover code
    // would turn a plain miss into an error.
    if (*rc) return nullptr;
    if (!parent) {
        *rc = 498;
        return nullptr;
    }
    // This count feeds exact_table_resize when it sizes the other table.
    ++t.collisions;
    exact_node *n = exact_node_new(table, stats, sg, s, key, rc);
    if (!n) return nullptr;
    if (key > parent->key) parent->gt = n;
    else parent->le = n;
    return n;
}

exact_node *exact_state_find(const double *stats, double sg, double key, int table, int *rc)
{
    exact_table &t = exact_set.tables[table];
    key = insert_key(key);
    const int32_t b = exact_state_hash(stats, sg, table);
    // An absent state leaves *rc alone, whereas a Break or an overdeep tree sets it; a null result
    // is told apart by that code.
    if (b < 0 || b >= t.size || !t.bucket || !t.bucket[b]) return nullptr;
    exact_node *parent = nullptr;
    return exact_state_search(t.bucket[b], stats, sg, key, &parent, rc);
}

void exact_table_clear(int table)
{
    // The nodes stay in the pool. Conversely exact_blocks_reset leaves the buckets alone, so
    // reusing a table takes both calls, or roots would point at zeroed or freed nodes.
    exact_table &t = exact_set.tables[table];
    // Only the filled buckets hold roots: clearing them empties the array.
    for (int32_t i = 0; i < t.n_used; ++i) t.bucket[t.used_list[i]] = nullptr;
    t.n_used = 0;
}

int exact_table_resize(int table, double x)
{
    exact_table &t = exact_set.tables[table];
    const int32_t other_collisions = exact_set.tables[1 - table].collisions;
    int q = EXACT_SIZE_TOP;
    for (int p = t.position < 1 ? 1 : t.position; p <= EXACT_SIZE_TOP; ++p) {
        // The size must reach x, and its tenth must exceed the other table's collisions. For x =
        // 12000 and 2500 collisions, 20011 fails (2001) and 30011 is taken (3001). If none
        // qualifies, the top size stands.
        if (exact_table_sizes[p] >= x && exact_table_sizes[p] / 10 > other_collisions) {
            q = p;
            break;
        }
    }
    // A table never shrinks; when its present size will do, it is just emptied. Growing empties it
    // too, since states are not rehashed.
    if (q <= t.position) {
        exact_table_clear(table);
        return 0;
    }
    std::free(t.bucket);
    std::free(t.used_list);
    t.bucket = nullptr;
    t.used_list = nullptr;
    t.n_used = 0;
    const size_t n = static_cast<size_t>(exact_table_sizes[q]);
    t.bucket = static_cast<exact_node **>(std::calloc(n, sizeof(exact_node *)));
    t.used_list = static_cast<int32_t *>(std::calloc(n, sizeof(int32_t)));
    if (!t.bucket || !t.used_list) {
        std::free(t.bucket);
        std::free(t.used_list);
        t.bucket = nullptr;
        t.used_list = nullptr;
        // The table now has no bucket array while size and position keep their old values, so no
        // insert may follow this code.
        return 909;
    }
    t.size = exact_table_sizes[q];
    t.position = q;
    t.threshold = t.size / 10;
    return 0;
}

void exact_blocks_reset(int table, int n)
{
    exact_pool &p = exact_set.tables[table].pool;
    const size_t bs = static_cast<size_t>(exact_set.block_size);
    const size_t k = static_cast<size_t>(exact_set.n_cov);
    // Together these equal the cost charged by exact_block_alloc, provided block_size and n_cov
    // have not changed since. The subtractions below stop at 0 because the total is unsigned.
    const uint64_t node_bytes = bs * 56, stat_bytes = bs * k * 8;
    for (int b = EXACT_MAX_BLOCKS - 1; b > n; --b) {
        if (p.nodes[b]) {
            std::free(p.nodes[b]);
            p.nodes[b] = nullptr;
            p.bytes = p.bytes > node_bytes ? p.bytes - node_bytes : 0;
        }
        if (p.stats[b]) {
            std::free(p.stats[b]);
            p.stats[b] = nullptr;
            p.bytes = p.bytes > stat_bytes ? p.bytes - stat_bytes : 0;
        }
    }
    for (int b = 0; b <= n; ++b) {
        if (p.nodes[b]) std::memset(static_cast<void *>(p.nodes[b]), 0, bs * sizeof(exact_node));
        if (p.stats[b] && k) std::memset(p.stats[b], 0, bs * k * sizeof(double));
    }
    // After n = -1 no block is left, and exact_node_new allocates only when moving to a next
    // block, so block 0 must be allocated again first.
    p.block = n < 0 ? 0 : n;
    p.used = 0;
}

void exact_tables_free()
{
    for (int i = 0; i < 2; ++i) {
        exact_table &t = exact_set.tables[i];
        exact_blocks_reset(i, -1);
        std::free(t.bucket);
        std::free(t.used_list);
        // Nulling the pointers makes a repeated call harmless, and the call also suits a set-up
        // that failed partway.
        t.bucket = nullptr;
        t.used_list = nullptr;
        t.n_used = 0;
    }
}
