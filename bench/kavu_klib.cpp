// Benchmark of Kavu libraries: the first call of a function from a
// library of 1,024 members (its lookup and load; target under 5 ms), and
// the purge after a statement that autoloaded 1,000 functions (target
// under 1 ms), both with nothing left under the limit (everything freed)
// and with everything fitting.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/compiler/klib_file.h"
#include "kernel/kavu/compiler/kv_autoload.h"
#include "kernel/kavu/vm/kv_clear.h"
#include "kernel/kavu/vm/kv_value.h"

int main()
{
    if (!bench_store_start(1)) return 1;
    char tmpl[] = "/tmp/bench_klib_XXXXXX";
    // mkdtemp() writes the final name into tmpl, which rmdir() uses at the end. After chdir() the
    // library can be created and found by its bare name.
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) return 1;
    const int n = 1024;
    file_out out;
    if (klib_create("lbench.klib", n, &out) != 0 || file_out_commit(&out) != 0) return 1;
    klib_dir *d = new klib_dir;
    const int fd = klib_open(d, "lbench.klib", KLIB_READWRITE, false);
    if (fd < 0) return 1;
    for (int i = 0; i < n; ++i) {
        const std::string name = "bf" + std::to_string(i);
        // Each function is compiled into memory first, because klib_add_function() is given the
        // function found there. bf7(x), for instance, returns x + 7.
        if (kavu_bench_statement("real scalar " + name + "(x) return(x + " + std::to_string(i) + ")") < 0) return 1;
        if (klib_add_function(fd, d, kv_find_function(nullptr, name.c_str(), nullptr), false) != 0) return 1;
    }
    close(fd);
    delete d;
    // Clears what the build left in memory before the timed loads from the library.
    kv_clear_all();
    setv.kavulibs = "lbench";
    auto t0 = std::chrono::steady_clock::now();
    // The member added last. This load is reported apart from the later ones, as it may carry
    // one-time costs.
    KavuValue *f = kv_autoload_function("bf1023", nullptr);
    const double first = seconds_since(t0);
    if (!f) return 1;
    kv_free_function(f);
    double again = 1e9;
    for (int k = 0; k < 5; ++k) {
        t0 = std::chrono::steady_clock::now();
        f = kv_autoload_function("bf1023", nullptr);
        const double t = seconds_since(t0);
        if (!f) return 1;
        // Freed after each round, so that the next one has to load it again.
        kv_free_function(f);
        if (t < again) again = t;
    }
    std::printf("first call of a function from a 1,024-member library (lookup and load): %.3f ms at the first "
                "load of the run, %.3f ms after (target < 5)\n", first * 1e3, again * 1e3);
    kv_clear_all();
    for (int i = 0; i < 1000; ++i)
        if (!kv_autoload_function(("bf" + std::to_string(i)).c_str(), nullptr)) return 1;
    // The purge with the large limit must come first: it leaves the functions loaded for the
    // second purge, which frees them all at limit 0. In the other order the second would find
    // nothing to do.
    perm_settings.kavucache = 100000;
    t0 = std::chrono::steady_clock::now();
    kv_purge_autoloaded();
    const double fits = seconds_since(t0);
    perm_settings.kavucache = 0;
    t0 = std::chrono::steady_clock::now();
    kv_purge_autoloaded();
    const double all = seconds_since(t0);
    std::printf("purge after 1,000 autoloaded functions: all fitting %.3f ms, all freed %.3f ms (target < 1)\n",
                fits * 1e3, all * 1e3);
    // The directory must be empty before rmdir() can remove it.
    unlink("lbench.klib");
    rmdir(tmpl);
    return 0;
}
