// The network algorithm of Fisher's exact test for r x c tables: its state,
// record pools, stage tables and bounds. See fisher_exact.h for the entry.
//
// A node of stage k is the sorted vector of the row totals that remain
// after k columns have been filled, encoded as a 64-bit key (digits below
// the stage's base); each node holds a binary search tree of the distinct
// partial path values that reach it (larger values to the left), equal
// values (within 100 epsilon) merged by adding their multiplicities. The
// path of a table is the sum over its columns of lf(column total) minus
// the sum of lf(cell); its probability is exp(path - D).
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/interp/core/neumaier.h"

constexpr int FISHER_SLOTS = 10007;
constexpr int FISHER_TREE_BLOCK = 75000;
constexpr int FISHER_ENTRY_BLOCK = 15000;
constexpr int FISHER_BOUND_BLOCK = 30000;

struct fisher_tnode {
    double value;
    uint64_t mult;
    fisher_tnode *left, *right;
};

struct fisher_entry {
    uint64_t key;
    fisher_tnode *root;
    fisher_entry *next;
};

struct fisher_bound {
    uint64_t key;
    double lp, sp;
    fisher_bound *next;
};

// Records of one size taken from blocks; the list of blocks grows in steps
// of 10 up to 10 x the workspace value.
struct fisher_pool {
    size_t size = 0;
    size_t per_block = 0;
    std::vector<char *> blocks;
    size_t list_cap = 0;
    size_t block = 0;   // the block records are taken from
    size_t used = 0;    // records taken from it
};

struct fisher_stage {
    std::vector<fisher_entry *> slot;
    int lo = FISHER_SLOTS, hi = 0;   // smallest and largest slot in use
};

// The state of one test (not reentrant).
struct fisher_state {
    int workspace = 1;
    bool log = true;
    std::vector<double> lf;          // ln n! for n = 0 .. M + 10
    fisher_pool nodes[2], entries[2], bounds;
    fisher_stage stage[2];
    std::vector<fisher_bound *> cache;
    int fill = 0;                    // the stage table being filled
    uint64_t base_decode = 0, base_encode = 0, base_build = 0;
    neumaier_sum p;
    int64_t enumerations = 0, millions = 0;
    double obs = 0, D = 0, tol = 0, no_bound = 0;
};
extern fisher_state fisher_sys;

// Pools: a new block (0, 909, or 910 with the advice to use a larger
// workspace); a record (null with *rc set); all records given back (the
// first block kept); everything freed.
int fisher_pool_grow(fisher_pool *p);
void *fisher_alloc(fisher_pool *p, int *rc);
void fisher_pool_reset(fisher_pool *p);
void fisher_pool_free(fisher_pool *p);
// Sets up the pools and tables for a test; frees them again.
int fisher_workspace_init(int workspace, bool log);
void fisher_free();

// Adds a path of value x and multiplicity n to the node key of the stage
// table being filled. 0 or 1400, 909, 910 after the message.
int fisher_put_node(uint64_t key, double x, uint64_t n);

// What the past values of a node become after one column: m = f + v; when
// every completion is less probable than the observed table (obs > m +
// lp) n exp(m + g - D) joins the p-value; otherwise, in the last column,
// the node and its larger values are passed over; otherwise, unless the
// shortest-path test says every completion is at least as probable (obs <=
// m + sp), the path is carried to key of the next stage.
struct fisher_visit {
    double f = 0, g = 0, lp = 0, sp = 0;
    uint64_t key = 0;
    bool sp_test = false;
    bool last = false;
};
// Visits the tree node, left subtree, right subtree, with a stack of its
// own (a tree may be a chain of millions of nodes). 0 or the code of
// fisher_put_node or Break.
int fisher_visit_tree(const fisher_tnode *root, const fisher_visit &v);

// Bounds of the completions of remaining row totals x (sorted ascending)
// over the remaining column totals y (sorted ascending), K the sum of
// lf(y): the longest path (K minus the smallest sum of lf of the cells)
// and the shortest (K minus the largest), the latter no_bound when its
// search gave up; 1 after a Break.
double fisher_longest_path(const std::vector<int32_t> &x, const std::vector<int32_t> &y, double K);
int fisher_shortest_path(const std::vector<int32_t> &x, const std::vector<int32_t> &y, double K, double *sp);

// The network over a table of R <= C rows (stride 81, margins filled).
int fisher_network(const int32_t *table, int R, int C);
