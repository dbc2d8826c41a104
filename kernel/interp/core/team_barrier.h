// A barrier for a team of threads that meets it many times a command (a
// sweep's steps, twice a pivot): a thread that waits spins briefly (a
// step's work is tens of microseconds, less than the OpenMP runtime's own
// barrier takes to wake a sleeping thread, and its threads sleep at once
// when idle), then sleeps until the last thread arrives, so that on a
// machine busier than its cores the waiting threads leave their processors
// to the team's late threads instead of taking turns with them. Every
// write a thread made before it arrived is seen by every thread after the
// barrier.
#pragma once
#include <atomic>
#include <cstdint>

struct team_barrier {
    std::atomic<int32_t> arrived{0};
    std::atomic<uint32_t> round{0};
    int32_t size = 1;

    // spins: the pauses before sleeping; a team whose threads wait while
    // one of them does a longer serial part between its barriers spins
    // longer, so that they are still awake when it arrives.
    void wait(int spins = 2000)
    {
        const uint32_t r = round.load(std::memory_order_acquire);
        if (arrived.fetch_add(1, std::memory_order_acq_rel) + 1 == size) {
            arrived.store(0, std::memory_order_relaxed);
            round.store(r + 1, std::memory_order_release);
            round.notify_all();
            return;
        }
        for (int spin = 0; round.load(std::memory_order_acquire) == r; ++spin) {
            if (spin >= spins) {
                round.wait(r, std::memory_order_acquire);
                return;
            }
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }
};
