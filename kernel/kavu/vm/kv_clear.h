// Clearing Kavu memory: every function and global that can go
// (kv_clear_all, used by kavu clear, clear all and set maxvar), and the
// automatically loaded functions nothing holds (kv_clear_autoloaded, used
// by discard and clear all). While a statement runs, what lies on the
// value stack or is still referenced stays.
#pragma once

#include <cstdint>

struct KavuValue;

void kv_clear_all();
void kv_clear_autoloaded();
// Drops one named global or function: freed when nothing else holds it
// (true); otherwise it loses its name and one reference (false).
bool kv_drop_named(KavuValue *v);
// True when the value lies on the value stack of a running statement.
bool kv_on_stack(const KavuValue *v);
// The functions an ado-file compiled for its own use, filed under the
// file's name (scope): each is called with every one's name and bytes
// (record and code); kv_drop_scope_functions drops them (kv_drop_named)
// when no Kavu statement runs.
void kv_scope_functions(const char *scope, void (*each)(void *ctx, const char *fn, int64_t bytes), void *ctx);
void kv_drop_scope_functions(const char *scope);
