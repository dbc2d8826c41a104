// LAPACK glue: see the header.
#include "kernel/matrix/ops/lapack_glue.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/dynlib.h"
#include "platform/env.h"

lapack_state lapack;

namespace {

using dgeev_fn = void (*)(const char *jobvl, const char *jobvr, const int *n, double *a, const int *lda, double *wr,
                          double *wi, double *vl, const int *ldvl, double *vr, const int *ldvr, double *work,
                          const int *lwork, int *info, size_t jobvl_len, size_t jobvr_len);

constexpr char LAPACK_LIBRARY[] = "liblapack.so.3";

// Loads the library once. OpenBLAS starts its threads while it loads, from
// OPENBLAS_NUM_THREADS: unless the user has set it, it starts none beyond
// its first (the kernel runs its calls on one thread anyway), and the
// environment is put back afterwards.
bool lapack_load()
{
    if (lapack.tried) return lapack.dgeev != nullptr;
    lapack.tried = 1;
    const bool set_here = plat_env_get("OPENBLAS_NUM_THREADS") == nullptr;
    if (set_here) plat_env_set("OPENBLAS_NUM_THREADS", "1");
    lapack.library = plat_dynlib_open(LAPACK_LIBRARY);
    if (set_here) plat_env_unset("OPENBLAS_NUM_THREADS");
    if (!lapack.library) return false;
    lapack.dgeev = plat_dynlib_symbol(lapack.library, "dgeev_");
    lapack.get_threads = plat_dynlib_symbol(lapack.library, "openblas_get_num_threads");
    lapack.set_threads = plat_dynlib_symbol(lapack.library, "openblas_set_num_threads");
    return lapack.dgeev != nullptr;
}

// OpenBLAS, when it is the LAPACK in use, runs on one thread for the call;
// its own setting comes back afterwards.
class blas_single_thread {
public:
    blas_single_thread()
    {
        get_ = reinterpret_cast<int (*)()>(lapack.get_threads);
        set_ = reinterpret_cast<void (*)(int)>(lapack.set_threads);
        if (get_ && set_) {
            saved_ = get_();
            set_(1);
        }
    }
    ~blas_single_thread()
    {
        if (get_ && set_) set_(saved_);
    }
    blas_single_thread(const blas_single_thread &) = delete;
    blas_single_thread &operator=(const blas_single_thread &) = delete;

private:
    int (*get_)() = nullptr;
    void (*set_)(int) = nullptr;
    int saved_ = 1;
};

}  // namespace

void lapack_message(const char *text)
{
    if (!text) return;
    err_print("lapack: ");
    const char *p = text;
    for (const char *nl; (nl = std::strchr(p, '\n')) != nullptr; p = nl + 1)
        err_print(std::string(p, static_cast<size_t>(nl - p)) + "\n");
    if (*p) err_print(p);
}

// LAPACK's hook for an argument it refuses. The library's own version stops
// the process; this one prints the routine's complaint and returns, so the
// routine returns with INFO < 0 and the caller reports the failure. During
// a call whose caller reads INFO itself (lapack.in_call) it only records
// the position.
extern "C" void xerbla_(const char *srname, const int *info, size_t srname_len)
{
    // Fortran passes the name with its length and no terminator; C callers
    // may pass a terminated name with any length.
    std::string name;
    for (size_t i = 0; srname && i < srname_len && i < 32 && srname[i]; ++i) name += srname[i];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const int pos = info ? *info : 0;
    lapack.bad_argument = pos > 0 ? pos : 1;
    if (lapack.in_call) return;
    char text[128];
    std::snprintf(text, sizeof text, "On entry to %s parameter number %d had an illegal value\n", name.c_str(), pos);
    lapack_message(text);
}

void *lapack_routine(const char *symbol)
{
    if (!lapack_load()) return nullptr;
    return plat_dynlib_symbol(lapack.library, symbol);
}

int lapack_break_after()
{
    // A Break pressed during the call is taken now, so that it stops the
    // caller instead of the line after it.
    win_poll_now();
    return interp.break_flag;
}

int lapack_eigenvalues(int32_t n, double *a, int32_t lda, double *wr, double *wi, double *work, int32_t lwork)
{
    if (interp_poll_break()) return interp.break_flag;
    if (!lapack_load()) {
        lapack_message((std::string(LAPACK_LIBRARY) + " could not be loaded\n").c_str());
        err_print("error in calling eigenvalue routine\n");
        return 9507;
    }
    lapack.bad_argument = 0;
    int info = 0;
    {
        const blas_single_thread one;
        const int nn = n, la = lda, lw = lwork, ldv = n > 0 ? n : 1;
        double unused = 0;
        reinterpret_cast<dgeev_fn>(lapack.dgeev)("N", "N", &nn, a, &la, wr, wi, &unused, &ldv, &unused, &ldv, work, &lw, &info, 1, 1);
    }
    if (lapack_break_after()) return interp.break_flag;
    if (info > 0) {
        err_print("error in eigenvalue computation\n");
        return 9507;
    }
    // A refusal reported below DGEEV leaves its INFO at 0: it is a failure
    // all the same.
    if (info < 0 || lapack.bad_argument) {
        err_print("error in calling eigenvalue routine\n");
        return 9507;
    }
    return 0;
}
