#include "platform/thread_wait.h"

#include <cstring>
#include <unistd.h>

namespace {

// Whether the environment block names the variable (as "NAME=...").
bool has(char **envp, const char *name)
{
    const size_t n = std::strlen(name);
    for (char **e = envp; *e; ++e)
        if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return true;
    return false;
}

}  // namespace

void thread_wait_preinit(int, char **argv, char **envp)
{
    if (!argv || !envp) return;
    char omp[] = "OMP_WAIT_POLICY=PASSIVE";
    // OpenBLAS spins for 2^n clock ticks before it sleeps; 4 is its least n.
    char blas[] = "OPENBLAS_THREAD_TIMEOUT=4";
    // A spin count of the user's own also decides how OpenMP's threads wait.
    const bool add_omp = !has(envp, "OMP_WAIT_POLICY") && !has(envp, "GOMP_SPINCOUNT");
    const bool add_blas = !has(envp, "OPENBLAS_THREAD_TIMEOUT") && !has(envp, "GOTO_THREAD_TIMEOUT");
    if (!add_omp && !add_blas) return;
    // Under valgrind the program started again would run outside it.
    for (char **e = envp; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) == 0 && std::strstr(*e, "vgpreload")) return;
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return;
    self[len] = 0;
    size_t count = 0;
    while (envp[count]) ++count;
    // On the stack: the C library's allocator is not to be relied on yet.
    char **env = static_cast<char **>(__builtin_alloca((count + 3) * sizeof(char *)));
    std::memcpy(env, envp, count * sizeof(char *));
    if (add_omp) env[count++] = omp;
    if (add_blas) env[count++] = blas;
    env[count] = nullptr;
    // The same program with the same arguments; returns only on failure.
    execve(self, argv, env);
}
