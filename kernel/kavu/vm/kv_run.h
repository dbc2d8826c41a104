// The interpreter loop of the Kavu virtual machine and the statement runner.
#pragma once
#include <cstdint>

struct KavuValue;

// Runs function f with its n arguments on top of the stack; see the
// machine's register rules in kv_vm.h.
void kv_run(KavuValue *f, int32_t n);
// Runs the statement function of the current nesting level; the command's
// return code.
int kv_run_statement();

// The machine's registers set as a statement starts: no error, no running
// built-in, call depth -1, the member-call flag on and the version of the
// interpreter (at least 8.9).
void kv_vm_begin_statement();
// Frees every in-use value record that nothing references.
void kv_sweep_unreferenced();

// Calls user function f with the n arguments on top (registers saved,
// Break polled); the result replaces them.
void kv_call_function(KavuValue *f, int32_t n);
