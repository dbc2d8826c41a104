// The state store of the exact logistic and Poisson enumeration: the
// settings of a run, the two generation tables (hash buckets holding binary
// search trees of states) and their pools of fixed-size memory blocks, the
// equality and hashing of states and the table sizes.
#pragma once
#include <cstdint>

constexpr int EXACT_MAX_BLOCKS = 8192;     // memory blocks per pool
constexpr int EXACT_SIZE_TOP = 76;         // highest position of the size list
constexpr int EXACT_MAX_DEPTH = 10000;     // deepest bucket tree searched or walked
constexpr int EXACT_BLOCK_DEFAULT = 8192;
constexpr uint64_t EXACT_MEMORY_DEFAULT = 10485760;
constexpr int EXACT_TABLE_MAX = 100;       // entries of the weight table
// -909: a table would need more blocks than a pool holds.
constexpr int EXACT_RC_BLOCKS = -909;

// One state: seven 8-byte words.
struct exact_node {
    double freq;
    double key;           // sum of |S_l| plus s_g, rounded
    double *stats;        // the k statistics, in the pool's statistics block
    double sg;            // successes so far in the current group
    double s;             // successes so far in all groups
    exact_node *le;       // keys not greater than this key
    exact_node *gt;       // greater keys
};
static_assert(sizeof(exact_node) == 56, "a state takes seven words");

struct exact_pool {
    int32_t used;         // nodes taken from the current block
    int32_t block;        // number of the current block
    exact_node *nodes[EXACT_MAX_BLOCKS];
    double *stats[EXACT_MAX_BLOCKS];
    uint64_t bytes;       // bytes of the blocks held
};

struct exact_table {
    exact_node **bucket;  // size roots
    int32_t *used_list;   // bucket numbers in the order first filled
    int32_t n_used;
    int32_t size;
    int32_t position;     // position of size in exact_table_sizes
    int32_t threshold;    // size / 10
    int32_t collisions;   // states placed in a bucket that already had a tree
    exact_pool pool;
};

// The settings and counters of one run, reset when the command starts.
struct exact_settings_t {
    double eps;
    double eps_exponent;
    double log_max, log_min;
    double *weight_table;
    int32_t table_len;
    double ln2;
    uint64_t memory_limit;
    int32_t block_size;
    int32_t poisson;
    int32_t n_cov;
    int32_t n_groups;
    int32_t search_depth;
    int32_t traverse_depth;
    // Test hook: the number of block allocations that still succeed before
    // one is refused as by the system (-1: never refused).
    int64_t fail_blocks_after;
    uint64_t peak_bytes;      // the most the two pools held at once in the run
    exact_table tables[2];
};
extern exact_settings_t exact_set;

extern const int32_t exact_table_sizes[EXACT_SIZE_TOP + 1];

// Resets every setting but ln2 (computed once) to its start-of-run value;
// the tables must have been freed.
void exact_settings_reset();

// The value rounded to the unit of the relative tolerance at its binary
// exponent; 0 stays 0.
double exact_round_unit(double v);
// The one-at-a-time hash of the statistics and, with groups, of s_g.
uint32_t exact_hash_value(const double *stats, double sg);
// Bucket of a hash value in a table of size buckets.
int32_t exact_bucket_of(uint32_t h, int32_t size);
int32_t exact_state_hash(const double *stats, double sg, int table);

// Number of states of a table.
int64_t exact_table_count(int table);

// 0, 499 (after its message), 909 or the set-up's code.
int exact_tables_setup();
int exact_block_alloc(int table, int b);
// A new node, or null with *rc set (498, 499, 909, EXACT_RC_BLOCKS).
exact_node *exact_node_new(int table, const double *stats, double sg, double s, double key, int *rc);
// The state equal to the statistics in the tree under n, or null; parent
// receives the last node visited. *rc: 498 (too deep, after its message)
// or the Break flag.
exact_node *exact_state_search(exact_node *n, const double *stats, double sg, double key, exact_node **parent,
                               int *rc);
// The equal state of the table, or a new one; null with *rc on failure.
exact_node *exact_state_insert(const double *stats, double sg, double s, double key, int table, int *rc);
// Looks the state up without inserting; null when absent.
exact_node *exact_state_find(const double *stats, double sg, double key, int table, int *rc);
// Chooses and installs the size of a table for about x states. 0 or 909.
int exact_table_resize(int table, double x);
// Keeps blocks 0..n (zeroed), releases the others; n = -1 releases all.
void exact_blocks_reset(int table, int n);
// Empties the buckets and the used list of a table.
void exact_table_clear(int table);
void exact_tables_free();
