// The ordered level tree, the level arrays of a factor record, the copy of
// a record back into an operator specification, the _fv_base
// characteristic, design-column records and the lookup of a level.
#include <cmath>
#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/fv/fv_internal.h"

// ---- the level tree: a red-black tree keyed by up to eight levels --------------

namespace {

// Compares part by part, the first difference deciding, so (1, 5) sorts before (2, 0). This order
// is the order of all exports.
int key_compare(const int32_t *a, const int32_t *b, int n)
{
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// A nonzero mask entry makes its part match anything; with all parts masked every key is equal.
bool masked_equal(const int32_t *a, const int32_t *b, const uint8_t *mask, int n)
{
    for (int i = 0; i < n; ++i)
        if (!mask[i] && a[i] != b[i]) return false;
    return true;
}

// Lifts x's right child y into x's place; x becomes y's left child and takes over y's former left
// subtree. The key order is unchanged. x must have a right child.
void rotate_left(lvtree *t, lvtree_node *x)
{
    lvtree_node *y = x->right;
    x->right = y->left;
    if (y->left) y->left->parent = x;
    y->parent = x->parent;
    if (!x->parent) t->root = y;
    else if (x == x->parent->left) x->parent->left = y;
    else x->parent->right = y;
    y->left = x;
    x->parent = y;
}

// The mirror image: x's left child is lifted, and x must have one.
void rotate_right(lvtree *t, lvtree_node *x)
{
    lvtree_node *y = x->left;
    x->left = y->right;
    if (y->right) y->right->parent = x;
    y->parent = x->parent;
    if (!x->parent) t->root = y;
    else if (x == x->parent->right) x->parent->right = y;
    else x->parent->left = y;
    y->right = x;
    x->parent = y;
}

// The standard repair after inserting the red node z.
void rebalance(lvtree *t, lvtree_node *z)
{
    while (z->parent && z->parent->red) {
        // g cannot be null: the root is black between insertions, so a red parent is never the
        // root.
        lvtree_node *p = z->parent, *g = p->parent;
        if (p == g->left) {
            lvtree_node *u = g->right;
            if (u && u->red) {
                // With a red uncle, recolouring is enough locally, but g is now red and may clash
                // with its own parent, so the loop goes on from g.
                p->red = u->red = 0;
                g->red = 1;
                z = g;
                continue;
            }
            // An inner grandchild is first rotated to the outside, so that the single rotation at
            // g can finish the repair. p must be read again, since the rotation changed z's
            // parent.
            if (z == p->right) {
                z = p;
                rotate_left(t, z);
                p = z->parent;
            }
            p->red = 0;
            g->red = 1;
            rotate_right(t, g);
        } else {
            lvtree_node *u = g->left;
            if (u && u->red) {
                p->red = u->red = 0;
                g->red = 1;
                z = g;
                continue;
            }
            if (z == p->left) {
                z = p;
                rotate_right(t, z);
                p = z->parent;
            }
            p->red = 0;
            g->red = 1;
            rotate_left(t, g);
        }
    }
    // Recolouring may have reddened the root; blackening it lengthens all paths alike.
    t->root->red = 0;
}

void add_to(lvtree_node *n, double w, double v)
{
    n->w += w;
    n->v += v;
    if (w != 0) n->n++;
}

// Visits every node, because a masked key leaves no order to descend by. hit is only ever set,
// never cleared, so the caller must start it at false.
void masked_add(lvtree_node *n, const int32_t *key, const uint8_t *mask, int nkey, double w, double v, bool *hit)
{
    if (!n) return;
    masked_add(n->left, key, mask, nkey, w, v, hit);
    if (masked_equal(n->key, key, mask, nkey)) {
        add_to(n, w, v);
        *hit = true;
    }
    masked_add(n->right, key, mask, nkey, w, v, hit);
}

void free_nodes(lvtree_node *n)
{
    // Recurses on the left and loops on the right, which bounds the recursion by the left depth.
    // The right link is read before its node is freed.
    while (n) {
        free_nodes(n->left);
        lvtree_node *r = n->right;
        mem_free(n);
        n = r;
    }
}

// Visits the nodes in ascending key order and stops at the first nonzero code from f, which it
// returns.
template <class F>
int walk(const lvtree_node *n, F &f)
{
    if (!n) return 0;
    if (int rc = walk(n->left, f)) return rc;
    if (int rc = f(n)) return rc;
    return walk(n->right, f);
}

}  // namespace

lvtree_node *lvtree_node_new(const int32_t *key, int nkey, int32_t tag, double w, double v)
{
    auto *n = static_cast<lvtree_node *>(mem_alloc(sizeof(lvtree_node)));
    if (!n) return nullptr;
    std::memset(static_cast<void *>(n), 0, sizeof *n);
    // A new node is red, so inserting it leaves the number of black nodes on each path unchanged;
    // the caller then links it and runs rebalance.
    n->red = 1;
    std::memcpy(n->key, key, sizeof(int32_t) * static_cast<size_t>(nkey));
    n->tag = tag;
    n->w = w;
    n->v = v;
    n->n = w != 0 ? 1 : 0;
    return n;
}

// Returns the node of key, adding one with zero sums when it is absent. A null result with rc 0
// means not found under lookup_only; with a nonzero rc the allocation failed.
lvtree_node *lvtree_find_or_add(lvtree *t, const int32_t *key, bool lookup_only, int64_t *nnew, int *rc)
{
    *rc = 0;
    const int nkey = t->nkey;
    lvtree_node *parent = nullptr;
    // at points to the link being followed, so the final store works alike for the root and for a
    // child.
    lvtree_node **at = &t->root;
    while (*at) {
        const int c = key_compare(key, (*at)->key, nkey);
        if (c == 0) return *at;
        parent = *at;
        at = c < 0 ? &(*at)->left : &(*at)->right;
    }
    if (lookup_only) return nullptr;
    lvtree_node *n = lvtree_node_new(key, nkey, 0, 0, 0);
    if (!n) {
        *rc = err_report(950);
        return nullptr;
    }
    n->parent = parent;
    *at = n;
    t->size++;
    // Incremented rather than set, so callers can total over several calls.
    if (nnew) ++*nnew;
    rebalance(t, n);
    return n;
}

int lvtree_add(lvtree *t, const int32_t *key, const uint8_t *mask, int32_t tag, double w, double v,
               bool lookup_only, int64_t *nnew)
{
    const int nkey = t->nkey;
    if (mask) {
        bool masked = false;
        for (int i = 0; i < nkey && !masked; ++i) masked = mask[i] != 0;
        if (masked) {
            bool hit = false;
            // Adds to every node that agrees on the unmasked parts: key (2, 0) with the second
            // part masked reaches (2, 1) and (2, 3) but not (1, 1).
            masked_add(t->root, key, mask, nkey, w, v, &hit);
            // Without a match the key is inserted below as given, its masked parts included.
            if (hit || lookup_only) return 0;
        }
    }
    lvtree_node *parent = nullptr;
    lvtree_node **at = &t->root;
    while (*at) {
        const int c = key_compare(key, (*at)->key, nkey);
        if (c == 0) {
            // tag is used only for a new node; an existing one keeps its own.
            add_to(*at, w, v);
            return 0;
        }
        parent = *at;
        at = c < 0 ? &(*at)->left : &(*at)->right;
    }
    if (lookup_only) return 0;
    lvtree_node *n = lvtree_node_new(key, nkey, tag, w, v);
    if (!n) return err_report(950);
    n->parent = parent;
    *at = n;
    t->size++;
    if (nnew) ++*nnew;
    rebalance(t, n);
    return 0;
}

void lvtree_set_all(lvtree_node *node, double w, double v)
{
    if (!node) return;
    lvtree_set_all(node->left, w, v);
    node->w = w;
    node->v = v;
    node->tag = 0;
    // Marks the node as observed, so that lvtree_export_cells keeps it even without keep_empty.
    node->n = 1;
    lvtree_set_all(node->right, w, v);
}

void lvtree_free(lvtree *t)
{
    // The nodes go but nkey stays, so the emptied tree can be filled again with keys of the same
    // length.
    free_nodes(t->root);
    t->root = nullptr;
    t->size = 0;
}

int lvtree_export_levels(const lvtree *t, fv_fvar *fvar, double total)
{
    auto f = [&](const lvtree_node *n) {
        // Appends after the levels already there, so the caller sets nlevels and allocates the
        // arrays first; a list that outgrows level_cap ends with 171.
        if (fvar->nlevels >= fvar->level_cap) return err_report(171);
        const int i = fvar->nlevels++;
        fvar->levels[i] = n->key[0];
        if (fvar->means) fvar->means[i] = n->w / total;
        if (fvar->freq) fvar->freq[i] = n->w;
        return 0;
    };
    return walk(t->root, f);
}

int lvtree_export_cells(const lvtree *t, fv_iterm *it, double total, bool keep_empty)
{
    auto f = [&](const lvtree_node *n) {
        // A cell is empty when no nonzero weight reached it, so a cell whose weights cancel to 0
        // still counts as filled.
        if (!keep_empty && n->n == 0) return 0;
        const int r = it->nrows++;
        // Rows are FV_PARTS_MAX wide whatever the key length, and unused parts are set to 0. Rows
        // are appended from nrows, so the arrays must already have room for every exported cell.
        int32_t *row = it->levels + static_cast<size_t>(r) * FV_PARTS_MAX;
        std::memset(row, 0, sizeof(int32_t) * FV_PARTS_MAX);
        std::memcpy(row, n->key, sizeof(int32_t) * static_cast<size_t>(t->nkey));
        if (it->row_sum) it->row_sum[r] = n->v / total;
        if (it->row_freq) it->row_freq[r] = n->w;
        return 0;
    };
    return walk(t->root, f);
}

int lvtree_export_cells_marked(const lvtree *t, fv_iterm *it)
{
    auto f = [&](const lvtree_node *n) {
        const int r = it->nrows++;
        int32_t *row = it->levels + static_cast<size_t>(r) * FV_PARTS_MAX;
        std::memset(row, 0, sizeof(int32_t) * FV_PARTS_MAX);
        std::memcpy(row, n->key, sizeof(int32_t) * static_cast<size_t>(t->nkey));
        if (it->omit) it->omit[r] = static_cast<uint8_t>(n->tag);
        // Here v is copied as it is, whereas lvtree_export_cells divides it by a total.
        if (it->row_sum) it->row_sum[r] = n->v;
        if (it->row_freq) it->row_freq[r] = n->w;
        return 0;
    };
    return walk(t->root, f);
}

// ---- records ------------------------------------------------------------------------

int fvterm_alloc_levels(fv_fvar *fvar, int n, bool with_extra)
{
    const char *name = fv_record_name(fvar);
    const int kind = nobj_record(fvar)->kind - FVK_FVAR + FVK_LEVELS;
    // At least one element is allocated, so an empty list still has real arrays, while level_cap
    // records n itself.
    const int cap = n < 1 ? 1 : n;
    auto make = [&](size_t bytes) { return nobj_alloc(name, kind, cap, bytes * static_cast<size_t>(cap)); };
    void *levels = make(sizeof(int32_t));
    // Each allocation runs only if the ones before it succeeded, so a null means stands for a
    // failure anywhere in the chain. The record's own fields are written only after all have
    // succeeded.
    void *freq = levels ? make(sizeof(double)) : nullptr;
    void *omitted = freq ? make(1) : nullptr;
    void *extra = omitted && with_extra ? make(1) : nullptr;
    void *means = omitted && (extra || !with_extra) ? make(sizeof(double)) : nullptr;
    if (!means) {
        nobj_free(levels);
        nobj_free(freq);
        nobj_free(omitted);
        nobj_free(extra);
        return 950;
    }
    for (void *p : {levels, freq, omitted, extra, means})
        if (p) std::memset(p, 0, nobj_record(p)->length);
    fvar->levels = static_cast<int32_t *>(levels);
    fvar->freq = static_cast<double *>(freq);
    fvar->omitted = static_cast<uint8_t *>(omitted);
    // Without with_extra the existing ignore array is left as it was.
    if (with_extra) fvar->ignore = static_cast<uint8_t *>(extra);
    fvar->means = static_cast<double *>(means);
    fvar->level_cap = n;
    fvar->nlevels = 0;
    return 0;
}

int fvspec_from_fvar(fvop_spec *spec, const fv_fvar *fvar)
{
    spec->clear();
    if (fvar->nlevels > FVOP_LEVELS_MAX) {
        err_print("too many levels\n");
        return 198;
    }
    switch (fvar->base_rule) {
    case FVR_FIRST: spec->base.kind = FVB_FIRST; break;
    case FVR_FREQ: spec->base.kind = FVB_FREQ; break;
    case FVR_LAST: spec->base.kind = FVB_LAST; break;
    case FVR_NTH: spec->base.kind = FVB_NTH, spec->base.n = fvar->base_arg; break;
    case FVR_VALUE: spec->base.kind = FVB_VALUE, spec->base.value = fvar->base_arg; break;
    case FVR_NOBASE: spec->base.kind = FVB_NOBASE; break;
    default: break;
    }
    if (fvar->nlevels > 0 && fvar->levels) {
        spec->levels.assign(fvar->levels, fvar->levels + fvar->nlevels);
        // marks always gets the same length as levels, filled with zeros when the record has no
        // omitted array.
        if (fvar->omitted) spec->marks.assign(fvar->omitted, fvar->omitted + fvar->nlevels);
        else spec->marks.assign(static_cast<size_t>(fvar->nlevels), 0);
    }
    spec->levels_given = fvar->levels_fixed ? 1 : 0;
    // The contrast coding goes with the variable wherever its mention is
    // rebuilt (operator lists, copies of terms, interactions); user-defined
    // rows are carried by their owners, so a user coding is not repeated.
    if (fvar->coding != FVC_user) spec->coding = fvar->coding;
    return 0;
}

// Returns the 0-based index of value or -1, unlike base_arg, which counts from 1.
int fvterm_level_lookup(const fv_fvar *fvar, int32_t value)
{
    const int n = fvar->nlevels;
    if (n <= 0 || !fvar->levels) return -1;
    if (fvar->first_consecutive >= 0) {
        // For a run starting at 3 with three levels, value 5 gives index 2, while 6 gives 3 and is
        // refused. The 64-bit subtraction cannot overflow for values far from the run.
        const int64_t i = static_cast<int64_t>(value) - fvar->first_consecutive;
        return i >= 0 && i < n ? static_cast<int>(i) : -1;
    }
    // Up to 16 levels are scanned and need no order; the binary search for longer lists depends on
    // ascending levels.
    if (n <= 16) {
        for (int i = 0; i < n; ++i)
            if (fvar->levels[i] == value) return i;
        return -1;
    }
    int lo = 0, hi = n - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (fvar->levels[mid] == value) return mid;
        if (fvar->levels[mid] < value) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

// Sets the base rule from a text holding a keyword, its abbreviation or an integer. Text that fits
// none of these is ignored with 0, leaving the rule as it was.
int fvar_base_from_char(fv_fvar *fvar, bool check_fixed, const char *text)
{
    const std::string t = text ? text : "";
    // Accepts a leading part of word with at least min characters: f means first and freq means
    // frequent, while fre matches neither and is ignored.
    auto leading = [&](const char *word, size_t min) {
        return t.size() >= min && t.size() <= std::strlen(word) && std::strncmp(word, t.c_str(), t.size()) == 0;
    };
    if (t.empty() || leading("default", 3)) return 0;
    if (leading("first", 1)) {
        fvar->base_rule = FVR_FIRST;
        return 0;
    }
    if (leading("last", 1)) {
        fvar->base_rule = FVR_LAST;
        return 0;
    }
    if (leading("frequent", 4)) {
        fvar->base_rule = FVR_FREQ;
        return 0;
    }
    if (leading("none", 1)) {
        fvar->base_rule = FVR_NOBASE;
        return 0;
    }
    double x;
    // The range check comes before the cast to int32_t, which is undefined for values that do not
    // fit.
    if (num_text_to_double_opt(t.c_str(), &x, true) || !(x < 0x1p1023) || x != std::floor(x) ||
        std::fabs(x) >= 2147483648.0)
        return 0;
    const auto v = static_cast<int32_t>(x);
    // A value outside a fixed list is ignored, since the list may not grow to include it.
    if (check_fixed && fvar->levels_fixed && fvterm_level_lookup(fvar, v) < 0) return 0;
    fvar->base_rule = FVR_VALUE;
    fvar->base_arg = v;
    // The value is merged in as a one-level specification, so that the chosen base is also among
    // the variable's levels.
    fvop_spec one;
    one.levels.assign(1, v);
    one.marks.assign(1, 0);
    return fvar_levels_merge(fvar, &one, false);
}

int fvlist_add_ivar(fvlist *fv, fv_ivar **out)
{
    fv->n_ivars++;
    if (fv->n_ivars > fv->ivar_capacity) return err_report(907);
    // The pointer array is enlarged before the record is allocated, so a failure here leaves no
    // record without an owner.
    if (fv_array_reserve(&fv->ivars, &fv->alloc_ivars, fv->n_ivars, "_ivars", fvlist_slot(fv))) return 950;
    auto *c = static_cast<fv_ivar *>(nobj_alloc("fv_ivar", fv_kind(fv, FVK_IVAR), 0, sizeof(fv_ivar)));
    if (!c) return 950;
    // The record starts with all fields zero and is owned by the list; out, when given, receives
    // only a pointer to it.
    std::memset(static_cast<void *>(c), 0, sizeof *c);
    fv->ivars[fv->n_ivars - 1] = c;
    if (out) *out = c;
    return 0;
}
