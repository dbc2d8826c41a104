// Class arrays: the node tree, element access, texts of elements, copies
// and the brace initializer.
#include "kernel/programs/cls/cls_array.h"

#include <cstring>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/cls/cls_value.h"

namespace {

// Stores the elements of a class array in a tree of ten-slot nodes and finds an element by
// splitting its index into decimal digits, one digit per level. Arrays grow and take new items in
// cls_array_put, which set, push, pop and the brace parser go through; reads go through
// cls_array_slot. The state is node0 (the root), size (how many indices the tree spans: 0, 10, 100
// and so on) and nels (the highest index in use, -1 when empty). node0 and size must change
// together, or a lookup would descend the wrong number of levels.
cls_item **node_slots(cls_item *node)
{
    return static_cast<cls_item **>(cls_payload(node));
}

// The caller has to set the node's count to 1, because the slot or array that takes it counts it.
// Callers read the new slots at once and treat null as empty.
int new_node(cls_item **out)
{
    return cls_alloc_item(CLS_ARRAYNODE, nullptr, CLS_KEYS_PER_NODE * sizeof(cls_item *), nullptr, out);
}

// Null stands both for nothing and for an item of another kind; a caller that must tell 4010 from
// 4020 has to look at the item again.
cls_array *array_of(cls_item *it)
{
    it = cls_follow_quiet(it);
    return cls_kind_of(it) == CLS_ARRAY ? cls_arr(it) : nullptr;
}

// Frees a subtree depth first: child nodes recurse, elements lose one count. A failure does not
// stop the walk; the first nonzero code is kept and returned after the node itself is freed.
int release_node(cls_item *node)
{
    int rc = 0;
    cls_item **s = node_slots(node);
    for (int k = 0; k < CLS_KEYS_PER_NODE; ++k) {
        cls_item *it = s[k];
        // The slot is emptied before the release, so nothing that looks at this node meanwhile can
        // reach an item that is going away.
        s[k] = nullptr;
        if (!it)
            continue;
        int r = cls_kind_of(it) == CLS_ARRAYNODE ? release_node(it) : cls_release(it);
        if (!rc)
            rc = r;
    }
    cls_free_item(node);
    return rc;
}

// A copy of a node: interior nodes copied, elements shared.
int copy_node(cls_item *node, cls_item **out)
{
    if (int rc = new_node(out))
        return rc;
    (*out)->rct = 1;
    cls_item **from = node_slots(node), **to = node_slots(*out);
    for (int k = 0; k < CLS_KEYS_PER_NODE; ++k) {
        cls_item *it = from[k];
        if (!it)
            continue;
        if (cls_kind_of(it) == CLS_ARRAYNODE) {
            cls_item *child = nullptr;
            if (int rc = copy_node(it, &child)) {
                // The failed child has already cleaned up after itself, so this gives back the
                // elements counted so far in this node and the subtrees already copied.
                release_node(*out);
                *out = nullptr;
                return rc;
            }
            to[k] = child;
            continue;
        }
        // The copy takes what the key points at, so the count below goes to the target and not to
        // the key; a key without a target leaves the slot empty.
        if (cls_kind_of(it) == CLS_KEY)
            it = cls_key_target(it);
        to[k] = it;
        if (it)
            ++it->rct;
    }
    return 0;
}

// The end of a quoted text starting at p ('"' or '`"'), or null.
const char *quote_end(const char *p)
{
    return tok_quoted_end(p);
}

// The end of a bracketed element starting at p ("["), with quotes matched
// and brackets of every kind balanced inside; null when unclosed.
const char *bracket_end(const char *p)
{
    // One counter serves the three bracket kinds. For "[1,(2,3)]" it runs 1, 2, 1, 0 and the
    // result points just after the last bracket.
    int depth = 0;
    while (*p) {
        if (*p == '"' || (p[0] == '`' && p[1] == '"')) {
            const char *q = quote_end(p);
            if (!q)
                return nullptr;
            // A quoted stretch is jumped over whole, so a bracket inside quotes does not change
            // the depth.
            p = q;
            continue;
        }
        if (*p == '[' || *p == '(' || *p == '{')
            ++depth;
        else if (*p == ']' || *p == ')' || *p == '}') {
            if (--depth == 0)
                return p + 1;
        }
        ++p;
    }
    return nullptr;
}

}  // namespace

int cls_new_array(cls_item **out, const char *name)
{
    // With size 0 and no root, the first cls_array_put builds the first node; nels -1 makes the
    // element count, nels + 1, come out as 0.
    cls_array a{CLS_KEYS_PER_NODE, 0, -1, 0, nullptr};
    return cls_alloc_item(CLS_ARRAY, name, sizeof a, &a, out);
}

// The slot returned may itself hold null, so callers test both the pointer and what it points at.
cls_item **cls_array_slot(cls_array *a, int64_t i)
{
    if (!a || i < 0 || i > a->nels || !a->node0)
        return nullptr;
    int64_t b = a->size;
    cls_item *node = a->node0;
    // With size 1000 and i = 345, b becomes 100 and child 3 is taken, leaving 45; then b becomes
    // 10 and child 4 is taken, leaving 5, which is the slot in the last node.
    while (b > CLS_KEYS_PER_NODE) {
        b /= CLS_KEYS_PER_NODE;
        node = node_slots(node)[i / b];
        i %= b;
        if (!node)
            return nullptr;
    }
    return &node_slots(node)[i];
}

int cls_array_put(cls_array *a, int64_t i, cls_item *item)
{
    // Counting comes first so that the error paths can simply release the item, and so that
    // storing an item into the slot it already occupies does not drop its count to zero on the
    // way.
    if (item)
        ++item->rct;
    if (i < 0 || i > CLS_ARRAY_INDEX_MAX) {
        cls_release(item);
        return 4001;
    }
    // Growth adds a level on top: the old root becomes child 0 of the new one, so existing
    // elements keep their indices. Index 25 in an empty array takes size from 0 to 10 to 100. If a
    // later node cannot be allocated, the steps already done leave a valid, larger tree.
    while (i >= a->size) {
        cls_item *root = nullptr;
        if (int rc = new_node(&root)) {
            cls_release(item);
            return rc;
        }
        root->rct = 1;
        node_slots(root)[0] = a->node0;
        a->node0 = root;
        a->size = (a->size > 1 ? a->size : 1) * CLS_KEYS_PER_NODE;
    }
    int64_t b = a->size, k = i;
    cls_item *node = a->node0;
    while (b > CLS_KEYS_PER_NODE) {
        b /= CLS_KEYS_PER_NODE;
        // A reference into the parent's slot, so creating the child also links it in.
        cls_item *&child = node_slots(node)[k / b];
        if (!child) {
            if (int rc = new_node(&child)) {
                cls_release(item);
                return rc;
            }
            child->rct = 1;
        }
        node = child;
        k %= b;
    }
    cls_item *&slot = node_slots(node)[k];
    cls_item *old = slot;
    slot = item;
    // Storing null does not raise nels, even though the tree may have grown for it.
    if (item && i > a->nels)
        a->nels = (int32_t)i;
    return cls_release(old);
}

int cls_array_set(cls_item *array, int64_t i, cls_item *item)
{
    cls_item *a = cls_follow_quiet(array);
    if (!a) {
        cls_unlink(item);
        return 4010;
    }
    if (cls_kind_of(a) != CLS_ARRAY) {
        cls_unlink(item);
        return 4020;
    }
    return cls_array_put(cls_arr(a), i, item);
}

cls_item *cls_array_elem(cls_item *array, int64_t i)
{
    cls_item **s = cls_array_slot(array_of(array), i);
    return s ? *s : nullptr;
}

cls_item **cls_array_slot_of_item(cls_item *array, int64_t i)
{
    if (cls_kind_of(array) != CLS_ARRAY)
        return nullptr;
    return cls_array_slot(cls_arr(array), i);
}

int cls_array_count(cls_item *array)
{
    cls_array *a = array_of(array);
    return a ? a->nels : -1;
}

int cls_array_push(cls_item *array, cls_item *item)
{
    cls_item *a = cls_follow_quiet(array);
    if (!a)
        return 4010;
    // On this error and the one above the item is left to the caller, whereas cls_array_set
    // unlinks it.
    if (cls_kind_of(a) != CLS_ARRAY)
        return 4020;
    return cls_array_put(cls_arr(a), (int64_t)cls_arr(a)->nels + 1, item);
}

void cls_array_pop(cls_item *array)
{
    // Drops the last position, empty or not: nels goes down by exactly one, and holes below it
    // stay part of the array.
    cls_array *a = array_of(array);
    if (!a || a->nels < 0)
        return;
    const int32_t at = a->nels;
    cls_array_put(a, at, nullptr);
    a->nels = at - 1;
}

int cls_array_push_string(cls_item *array, const char *text)
{
    cls_item *s = nullptr;
    if (int rc = cls_new_string(nullptr, text, &s))
        return rc;
    int rc = cls_array_push(array, s);
    if (rc)
        cls_unlink(s);
    return rc;
}

int cls_array_set_string(cls_item *array, int64_t i, const char *text)
{
    cls_array *a = array_of(array);
    if (!a)
        return cls_follow_quiet(array) ? 4020 : 4010;
    // An element that is a string, directly or through a key, keeps its item and gets the new
    // text, so an array made by cls_array_share_copy that holds the same item sees the change.
    // Another kind is replaced by a new string.
    cls_item *e = cls_follow_quiet(cls_array_elem(array, i));
    if (cls_kind_of(e) == CLS_STRING)
        return cls_set_string(e, text);
    cls_item *s = nullptr;
    if (int rc = cls_new_string(nullptr, text, &s))
        return rc;
    return cls_array_put(a, i, s);
}

std::string cls_item_text(cls_item *item, int64_t i)
{
    // The index matters only when the item is an array, and just one level is opened: an element
    // that is itself an array gives "".
    cls_item *it = cls_follow_quiet(item);
    if (cls_kind_of(it) == CLS_ARRAY)
        it = cls_follow_quiet(cls_array_elem(it, i));
    if (cls_kind_of(it) == CLS_STRING)
        return static_cast<const char *>(cls_payload(it));
    if (cls_kind_of(it) == CLS_DOUBLE) {
        char buf[64];
        format_number_g18(buf, cls_get_double(it));
        return buf;
    }
    return std::string();
}

int cls_array_index_of(cls_item *array, const char *text)
{
    if (cls_kind_of(array) != CLS_ARRAY)
        return -1;
    const int n = cls_arr(array)->nels;
    for (int k = 0; k <= n; ++k) {
        cls_item **s = cls_array_slot(cls_arr(array), k);
        // An empty slot reads as "", so searching for "" finds the first hole. An element that is
        // an array is compared by the text of its own element 0.
        if (cls_item_text(s ? *s : nullptr, 0) == text)
            return k;
    }
    return -1;
}

int cls_array_index_of_ref(cls_item *array, const char *text)
{
    return cls_array_index_of(cls_follow_quiet(array), text);
}

cls_item **cls_array_find_name(cls_item *array, const char *name, int count, int *index)
{
    if (index)
        *index = -1;
    if (cls_kind_of(array) != CLS_ARRAY || !name || !name[0])
        return nullptr;
    cls_array *a = cls_arr(array);
    if (count < 0)
        count = a->nels + 1;
    // A count beyond the end is harmless, since cls_array_slot gives null past nels.
    for (int k = 0; k < count; ++k) {
        cls_item **s = cls_array_slot(a, k);
        if (!s || !*s || std::strcmp(cls_name_of(*s), name) != 0)
            continue;
        // Left for later steps such as the built-in _lref, which names an element by holder and
        // index. A failed search leaves both as they were.
        cls.holder = array;
        cls.index = k;
        if (index)
            *index = k;
        return s;
    }
    return nullptr;
}

int cls_array_release_nodes(cls_item *array)
{
    if (cls_kind_of(array) != CLS_ARRAY)
        return 4303;
    cls_array *a = cls_arr(array);
    if (!a)
        return 4010;
    // The array is made empty before anything is released, so code reached by a release finds an
    // empty array and not a half-freed tree.
    cls_item *root = a->node0;
    a->node0 = nullptr;
    a->size = 0;
    a->nels = -1;
    return root ? release_node(root) : 0;
}

int cls_array_share_copy(cls_item **out, cls_item *array)
{
    *out = nullptr;
    cls_array *a = array_of(array);
    if (!a)
        return 4020;
    cls_item *copy = nullptr;
    if (int rc = cls_new_array(&copy, nullptr))
        return rc;
    cls_array *c = cls_arr(copy);
    if (a->node0) {
        if (int rc = copy_node(a->node0, &c->node0)) {
            cls_unlink(copy);
            return rc;
        }
    }
    // Set after the nodes are copied, so a copy that failed is still an empty array when it is
    // unlinked.
    c->keys_per_node = a->keys_per_node;
    c->size = a->size;
    c->nels = a->nels;
    *out = copy;
    return 0;
}

namespace {

// Brace lists inside brace lists, each parsed by a call of its own.
int init_depth = 0;
// The 201st nested list is refused with 4000, before an array is allocated for it.
constexpr int INIT_DEPTH_MAX = 200;

// Ties the depth to the scope, so each early return of the parser lowers it again.
struct init_level {
    init_level() { ++init_depth; }
    ~init_level() { --init_depth; }
};

}  // namespace

// Walks the list one element at a time. "1, ,[a,b]}" puts 1 at index 0, leaves index 1 empty and
// evaluates "a,b" for index 2.
int cls_parse_array_init(const char *text, cls_item **out, const char **end)
{
    *out = nullptr;
    init_level level;
    if (init_depth > INIT_DEPTH_MAX)
        return err_report(4000);
    cls_item *arr = nullptr;
    if (int rc = cls_new_array(&arr, nullptr))
        return err_report(rc);
    // Elements run their own commands: the text is kept in a copy.
    const std::string copy = text;
    const char *p = copy.c_str();
    int64_t index = 0;
    auto fail = [&](int rc) {
        cls_force_unlink(arr);
        return rc;
    };
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0')
            return fail(err_report(4030));
        const char *b = p, *e;
        if (*p == '"' || (p[0] == '`' && p[1] == '"') || *p == '[') {
            e = *p == '[' ? bracket_end(p) : quote_end(p);
            if (!e)
                return fail(err_report(4030));
            // Text between the closing quote or bracket and the next separator is passed over.
            // Quotes stay part of the element; brackets are cut off below.
            p = e;
            while (*p && *p != ',' && *p != '}')
                ++p;
            if (*b == '[') {
                ++b;
                --e;
            }
        } else {
            while (*p && *p != ',' && *p != '}')
                ++p;
            e = p;
        }
        if (*p == '\0')
            return fail(err_report(4030));
        std::string elem = text_trim(std::string_view(b, (size_t)(e - b)), TEXT_BLANKS_TABS);
        // A blank element stores nothing but still uses up its index. "1,}" therefore has a count
        // of 1, and "}" alone gives an empty array.
        if (!elem.empty()) {
            cls_item *v = nullptr;
            if (int rc = cls_value_from_text(elem.c_str(), 0, nullptr, false, &v))
                return fail(rc);
            if (int rc = cls_array_put(cls_arr(arr), index, v)) {
                cls_discard(v);
                return fail(err_report(rc));
            }
        }
        ++index;
        const char sep = *p++;
        if (sep == '}')
            break;
    }
    *out = arr;
    // The position was found in the copy, so its offset is carried over to the caller's text.
    if (end)
        *end = text + (p - copy.c_str());
    return 0;
}
