// How the idle worker threads of the thread pools a program loads wait for
// their next task. By default both pools spin: OpenMP's threads for a while
// after every parallel region, OpenBLAS's (when Debian routes LAPACK and
// BLAS to it) for about a tenth of a second after every call. On a machine
// busier than its cores the spinning threads take the processor time that
// the threads still working need, so a command on 8 processors can run far
// slower than on one. The program therefore asks both pools to sleep at
// once when idle, unless the user has chosen how they wait:
//   OMP_WAIT_POLICY=PASSIVE, unless OMP_WAIT_POLICY or GOMP_SPINCOUNT is set;
//   OPENBLAS_THREAD_TIMEOUT=4 (the shortest spin it allows), unless
//   OPENBLAS_THREAD_TIMEOUT or GOTO_THREAD_TIMEOUT is set.
// The variables stay set, so programs the session starts inherit them.
//
// The OpenMP runtime reads its environment while it loads, before main()
// runs, and the C library takes its view of the environment from the
// loader only after that point, so no setenv() made in the process reaches
// the runtime. The program therefore starts itself again at once, with the
// variables added, before any library has been initialised: an executable
// names thread_wait_preinit in its .preinit_array, which the dynamic loader
// runs before the initialisers of every shared library:
//
//   THREAD_WAIT_AT_LOAD();   // at namespace scope in the file holding main()
//
// When the environment has them all, under valgrind (which would lose the
// program started again), or when the program cannot be started again (no
// /proc), it goes on as it is.
#pragma once

// The .preinit_array entry: argv and envp are the loader's, the C library
// not yet initialised. Returns only when the program goes on as it is.
void thread_wait_preinit(int argc, char **argv, char **envp);

#define THREAD_WAIT_AT_LOAD()                                                                          \
    __attribute__((section(".preinit_array"), used)) static void (*const thread_wait_entry)(int, char **, \
                                                                                            char **) = \
        thread_wait_preinit
