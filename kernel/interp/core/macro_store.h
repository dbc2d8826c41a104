// Macros: named texts kept in the named-object store. A stored name that
// begins with "_" is a local of the running level (kind 5,179 + level),
// any other a global (kind 2). The payload is the value and its NUL, the
// attribute word the value length + 1; an empty value means no macro.
// Also the interpreter's stack of work buffers and the capacities L and M.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int MAC_DEFAULT_MAXVAR = 5000;
constexpr int MAC_MAXVAR_MAX = 120000;
constexpr uint64_t MAC_WORKBUF_MIN = 271200;

// Sets L = 129 x maxvar + 216 and M = 129 x maxvar + 200 and reallocates
// the name scratch buffer and the work-buffer stack for them. The stack
// must be empty. 0, or 909 when memory is refused (the old buffers stay).
int mac_capacity_setup(int maxvar);
// Sets the buffers up with the default maxvar when nothing has yet.
int mac_capacity_ensure();
uint64_t mac_line_capacity();    // L
uint64_t mac_capacity();         // M

// The kind a stored name lives in.
int mac_kind_of(const char *stored_name);

int mac_store(const char *name, const char *value);
int mac_store_new(const char *name, const char *value);
char *mac_fetch(const char *name, char *buffer, size_t size);
// The stored value (payload) or null when undefined; no reordering.
const char *mac_value(const char *name);
// The names of the index variables that the by prefix and sortpreserve
// make for the running program: its locals _sortindex and _byindex
// (stored as "__sortindex" and "__byindex"), at most 128 bytes of each;
// empty when the local does not exist.
void mac_by_index_names(std::string *sortindex, std::string *byindex);
void *mac_iterate(void *previous, char *name_out);

// Work buffers, strictly last in first out. workbuf_take gives M bytes,
// workbuf_take_n any size; both print "unexpectedly out of memory" at the
// error level and give null when the stack is full. Release by handing
// back the pointer that was taken.
char *workbuf_take();
char *workbuf_take_n(uint64_t n);
void workbuf_release(char *p);

// Takes a buffer for the life of a scope and releases it on every path.
struct workbuf_scope {
    char *p;
    explicit workbuf_scope(uint64_t n) : p(workbuf_take_n(n)) {}
    ~workbuf_scope() { if (p) workbuf_release(p); }
    workbuf_scope(const workbuf_scope &) = delete;
    workbuf_scope &operator=(const workbuf_scope &) = delete;
};
