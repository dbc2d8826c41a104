// Class items and the object table. Every value of the class language is
// one cls_item: a heap block holding the chain links, a header word (payload
// length, kind and three flags), a reference count, an optional 128-byte
// name and the payload. Top-level named items live in a hash table of
// 7,919 chains; every other item is on one list with a sentinel head. An
// item lives while something counts it: a key item, an array slot or an
// instance or classtype field. The null reference (nullptr) is "no item".
//
// Identities are the items' addresses, printed with "%llx". A key text
// "__key(<hex>)" reaches its item only through the registration (a named
// object of kind 40 named "K<hex>") made when the text was handed out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Kinds of items (bits 25-28 of the header).
enum cls_kind : int {
    CLS_DOUBLE = 1,
    CLS_STRING = 2,
    CLS_CLASS = 3,       // an object instance
    CLS_CODE = 4,        // reserved, never created
    CLS_KEY = 5,         // a reference to another item
    CLS_ARRAY = 6,
    CLS_CLASSTYPE = 7,   // a class definition
    CLS_ATTRIBUTE = 8,   // reserved
    CLS_CONTEXT = 9,     // reserved
    CLS_ARRAYNODE = 10,  // an interior block of an array
    CLS_ENCODING = 11,   // reserved
    CLS_TMPSTRING = 12,  // a saved copy of a text
    CLS_BLOB = 13,       // an opaque 8-byte machine value
};

constexpr uint32_t CLS_LENGTH_MASK = 0x1FFFFFFu;   // bits 0-24
constexpr uint32_t CLS_LENGTH_MAX = 0x1FFFFFFu;    // 33,554,431 bytes
constexpr uint32_t CLS_KEY_REGISTERED = 1u << 29;
constexpr uint32_t CLS_TOP_LEVEL = 1u << 30;
constexpr uint32_t CLS_NAMED = 1u << 31;
constexpr int CLS_NAME_SIZE = 128;                  // name field, 127 characters and a NUL
constexpr int CLS_BUCKETS = 7919;
constexpr int CLS_KEY_NOBJ_KIND = 40;               // key registrations in the named-object store
constexpr int CLS_RETURN_NOBJ_KIND = 39;            // the pending return text "cret"
constexpr size_t CLS_ITEM_HEAD = 24;                // links, header and count

struct cls_item {
    cls_item *prev;
    cls_item *next;
    uint32_t header;
    int32_t rct;
};
static_assert(sizeof(cls_item) == CLS_ITEM_HEAD, "an item head is 24 bytes");

// Payload of an instance (kind 3).
struct cls_instance {
    int32_t num_attribs;       // instance members
    int32_t num_dynamics;      // members added at run time
    cls_item *attrib_array;    // element i: the value of instance member i (unnamed)
    cls_item *dynamic_array;   // named key items, one per run-time member
    cls_item *classtype;
};

// Payload of a classtype (kind 7); the item is named with the class name.
struct cls_classtype {
    int32_t num_inherits;
    int32_t num_class_attribs;
    cls_item *inherits_array;      // the classtypes named in inherit()
    cls_item *class_attrib_array;  // named key items: the classwide members
    cls_item *prototype;           // instance whose attrib_array holds named key items with the defaults
};

// Payload of an array (kind 6): a tree of array nodes of keys_per_node slots.
struct cls_array {
    int32_t keys_per_node;   // 10 for every array
    int32_t size;            // slots the tree addresses: 0, 10, 100, ...
    int32_t nels;            // highest index holding an element; -1 when empty
    int32_t pad;
    cls_item *node0;         // root node or nothing
};

// ---- reading an item ---------------------------------------------------------
inline int cls_kind_of(const cls_item *it) { return it ? (int)((it->header >> 25) & 0xF) : 0; }
inline uint32_t cls_length_of(const cls_item *it) { return it ? it->header & CLS_LENGTH_MASK : 0; }
inline bool cls_is_named(const cls_item *it) { return it && (it->header & CLS_NAMED); }
// The name ("" for an unnamed item or nothing).
const char *cls_name_of(const cls_item *it);
// The payload (null for nothing).
void *cls_payload(cls_item *it);
inline cls_instance *cls_inst(cls_item *it) { return static_cast<cls_instance *>(cls_payload(it)); }
inline cls_classtype *cls_ctype(cls_item *it) { return static_cast<cls_classtype *>(cls_payload(it)); }
inline cls_array *cls_arr(cls_item *it) { return static_cast<cls_array *>(cls_payload(it)); }
// The target of a key item.
cls_item *cls_key_target(cls_item *key);
void cls_set_key_target(cls_item *key, cls_item *target);
// The 64-bit identity of an item.
inline unsigned long long cls_identity(const cls_item *it)
{
    return (unsigned long long)(uintptr_t)it;
}

// ---- the pending return value (kept here with the rest of the state) -------
struct cls_return_slot {
    int32_t state = 0;           // 0 nothing, 1 number, 2 text, 3 item
    double number = 0;
    char *text = nullptr;        // payload of the named object "cret" (kind 39)
    cls_item *item = nullptr;    // counted once while held
};

// The class system's state: one per kernel.
struct cls_state {
    cls_item *buckets[CLS_BUCKETS] = {};
    cls_item *unnamed_head = nullptr;    // sentinel: a bare list node
    cls_item *unnamed_tail = nullptr;
    int32_t depth = 0;                   // member-nesting depth
    uint8_t temp_names_used = 0;         // a top-level "__" name entered the table
    cls_item *context = nullptr;         // current object (instance or prototype)
    cls_item *context_classtype = nullptr;
    char class_name[129] = {};           // class that supplied the running member program
    int32_t logging = 0;                 // 0 off, 1 on, 2 allon
    cls_item *undo_list = nullptr;       // global undo list (starts empty)
    // Side results of the last resolution.
    cls_item *holder = nullptr;          // key or array passed last
    int32_t index = -1;                  // element index within the holder, -1 for a key
    cls_item *container = nullptr;       // array in which a subscripted element was missing
    // The array and index of the element a subscript reached last: an
    // instance member also has its object's array as holder, but is no
    // element of an array the user made.
    cls_item *element_holder = nullptr;
    int32_t element_index = -1;
    int32_t find_rc = 0;                 // a subscript's error (printed), 0 none
    cls_item *copy_source = nullptr;     // source of the copy whose oncopy runs
    uint8_t ref_assign = 1;              // the value is a fresh item (cleared by ref)
    uint8_t macro_expanding = 0;         // cls_macro_expand is evaluating
    cls_return_slot ret;
    uint64_t generation = 0;             // raised by every free-all
    std::vector<cls_item *> defining;    // classtypes whose definitions are being read
    std::string member_text;             // texts the built-in members return
    char profiler_class[129] = {};       // class name the profiler charges
};
extern cls_state cls;

// ---- creation, counting and destruction ---------------------------------------
// Creates an item; for CLS_KEY data is the target itself. The new item has
// count 0 and goes into the name table when named at depth 0, else onto the
// unnamed list. 0, 4052 (payload too long) or 950; prints nothing.
int cls_alloc_item(int kind, const char *name, uint32_t length, const void *data, cls_item **out);
// A key item (named or not) that refers to target, the target counted once.
int cls_new_key(const char *name, cls_item *target, cls_item **out);
// A string item holding text.
int cls_new_string(const char *name, const char *text, cls_item **out);
int cls_new_double(const char *name, double x, cls_item **out);
// Drops one count; the item is destroyed when none is left. A classtype
// only loses the count: it goes when it is dropped by name.
int cls_release(cls_item *it);
// Destroys an item whose count is 0 or less.
int cls_unlink(cls_item *it);
int cls_force_unlink(cls_item *it);
// Destroys a value nobody holds (count 0 or less); classtypes and held
// items are left alone. For results that turn out not to be wanted.
void cls_discard(cls_item *it);
// Runs the destructor of an instance and releases its parts.
int cls_destroy_instance(cls_item *it);
// Takes the item out of its chain and frees its block (the payload is not
// looked at).
void cls_free_item(cls_item *it);

// ---- lookups and accessors --------------------------------------------------------
// Looks a name up in the table; *kind 0 accepts any kind and receives the
// kind found. Gives the payload (null when absent) with the item and length.
void *cls_find_global(const char *name, int *kind, uint32_t *length, cls_item **item);
// The first table item of that name (any kind), or nothing.
cls_item *cls_global(const char *name);
// Follows the key chain from it (recording each key as the holder).
cls_item *cls_follow(cls_item *it);
// The same without touching the resolver's side results.
cls_item *cls_follow_quiet(cls_item *it);
void cls_item_info(cls_item **ref, int *kind, uint32_t *length, const char **name);
void cls_item_info_raw(cls_item *it, int *kind, uint32_t *length, const char **name);
double cls_get_double(cls_item *it);
const char *cls_get_string(cls_item *it);
int cls_set_double(cls_item *it, double x);
int cls_set_string(cls_item *it, const char *text);
int cls_set_blob(cls_item *it, uint64_t value);
bool cls_get_blob(cls_item *it, uint64_t *value);
void cls_value_out(double *number, const char **text, void *payload, int kind);
// Gives target the value of source, keeping the target's identity.
int cls_rekey(cls_item *source, cls_item *target);
// Marks the item and registers its key text; 0 or 950.
int cls_register_key(cls_item *it);
// The item registered under an identity, or nothing.
cls_item *cls_registered(unsigned long long identity);
// "__key(<hex>)" of an item.
std::string cls_key_text(const cls_item *it);
// Drops a global name (a classtype only when nothing else counts it).
int cls_drop_global(const char *name, bool report);
// Destroys every item.
void cls_free_all();
// Empties the name table and makes a new sentinel; -950 when it cannot.
int cls_table_clear();
// Start-up of the class system.
int cls_system_init();
// At the end of a program level: drops the table items whose names are
// temporary names made after the counter.
void cls_release_level(int32_t saved_counter);

// ---- kinds and type words ---------------------------------------------------------
// "double", "string", ... for 1 to 13; "" otherwise.
const char *cls_kind_name(int kind);
// "double"/"number" 1, "string" 2, "class" 3, "code" 4, "array" 6 (0);
// anything else kind 0 and 198 (nothing printed).
int cls_type_keyword(int *kind, const char *word);

// ---- saved texts -----------------------------------------------------------------------
// A "tmpstring" item holding a copy of text (null on failure, reported).
cls_item *cls_save_tmpstring(const char *text);
// Copies the text back into dest (cap bytes) and releases the item.
int cls_restore_tmpstring(char *dest, size_t cap, cls_item *saved);
