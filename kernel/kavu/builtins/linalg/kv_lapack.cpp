// LAPACK calls of Kavu built-ins: see the header.
#include "kernel/kavu/builtins/linalg/kv_lapack.h"

#include <cstring>
#include <string>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/matrix/ops/lapack_glue.h"

// Looks up LAPACK symbols, guards each call and turns its outcome into an error word. A kvl_call
// scope clears the refusal flag and drops the library to one thread. The flag outlives the scope,
// so kvl_after can run once the threads are restored, but it must come before the next scope
// clears it.
void *kvl_routine(const char *symbol)
{
    void *f = lapack_routine(symbol);
    if (!f) {
        lapack_message((std::string("liblapack.so.3 lacks ") + symbol + "\n").c_str());
        kv_vm.error_word = 3930;
    }
    return f;
}

kvl_call::kvl_call()
{
    lapack.bad_argument = 0;
    auto get = reinterpret_cast<int (*)()>(lapack.get_threads);
    auto set = reinterpret_cast<void (*)(int)>(lapack.set_threads);
    if (get && set) {
        const int now = get();
        // Already one thread: nothing to set or restore.
        if (now != 1) {
            saved_ = now;
            set(1);
        }
    }
}

kvl_call::~kvl_call()
{
    auto set = reinterpret_cast<void (*)(int)>(lapack.set_threads);
    // saved_ stays -1 when the constructor changed nothing, and then nothing is restored.
    if (set && saved_ >= 0) set(saved_);
}

int kvl_after(int info)
{
    // Break is tested first, so it wins over a refused argument.
    if (lapack_break_after()) {
        kv_vm.error_word = 1;
        return 1;
    }
    if (info < 0 || lapack.bad_argument) {
        kv_vm.error_word = 3930;
        return 3930;
    }
    return 0;
}

int kvl_block_size(const char *name, int n1, int n2)
{
    using ilaenv_fn = int (*)(const int *, const char *, const char *, const int *, const int *, const int *,
                              const int *, size_t, size_t);
    auto f = reinterpret_cast<ilaenv_fn>(lapack_routine("ilaenv_"));
    if (!f) return 1;
    const int ispec = 1, none = -1;
    return f(&ispec, name, " ", &n1, &n2, &none, &none, std::strlen(name), 1);
}
