// Clearing Kavu memory: every function and global that can go
// (kv_clear_all, used by kavu clear, clear all and set maxvar), and the
// automatically loaded functions nothing holds (kv_clear_autoloaded, used
// by discard and clear all). While a statement runs, what lies on the
// value stack or is still referenced stays.
#pragma once

struct KavuValue;

void kv_clear_all();
void kv_clear_autoloaded();
// Drops one named global or function: freed when nothing else holds it
// (true); otherwise it loses its name and one reference (false).
bool kv_drop_named(KavuValue *v);
// True when the value lies on the value stack of a running statement.
bool kv_on_stack(const KavuValue *v);
