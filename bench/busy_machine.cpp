// Benchmark of parallel commands on a machine busier than its cores: the
// korva executable runs a do-file that times each command with processors 1
// and with processors 8, rounds interleaved (the order of the two swapped
// every round), while this program keeps twice as many busy processes
// running as the machine has cores. The commands:
//   _cluster, L2 average on 1,000 observations of 10 doubles (3 rounds) and
//     on 2,000 (1 round: cubic work, seconds a run);
//   kavu: z = x :+ y on 4,000 x 4,000 reals, five times a timing;
//   replace g = x * y + 1, sort x and summarize x y over 5,000,000
//     observations.
// Prints each command's median time at 1 and at 8 processors and their
// ratio; the target is a ratio of at most 1 (8 processors no slower than
// one) at that load. The load is started once the data are made and ended
// (killed and reaped) when korva ends; each busy process also ends by
// itself when this program dies or after ten minutes.
//
//   build/bench_busy_machine [korva executable [load per core [only]]]
//
// The executable defaults to the korva beside this program; a load per
// core of 0 measures the idle machine; only, when given, keeps the
// commands whose names contain it (an earlier build may take minutes on
// the others).
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_util.h"

namespace {

// A timed block of the do-file: the command run at each processors count,
// with untimed set-up before and clean-up after it; reps runs of the
// command make one timing.
struct timed_cmd {
    const char *name, *setup, *command, *cleanup;
    int rounds, reps;
};

std::string do_file(int procs, const std::string &only)
{
    const char *link = "_cluster x1-x10, L2 average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)";
    const std::vector<std::vector<timed_cmd>> phases = {
        {{"average linkage, 1,000 obs", "preserve\nquietly keep in 1/1000", link, "restore", 3, 1},
         {"average linkage, 2,000 obs", "", link, "drop id ord hgt pht", 1, 1},
         {"kavu z = x :+ y, 4000 x 4000", "", "kavu: z = x :+ y", "", 3, 5}},
        {{"replace, 5e6 obs", "", "replace g = x * y + 1", "", 3, 1},
         {"sort x, 5e6 obs", "sort id", "sort x", "", 3, 1},
         {"summarize x y, 5e6 obs", "", "summarize x y", "", 3, 1}}};
    const char *data[2] = {"set seed 12345\nset obs 2000\n"
                           "forvalues j = 1/10 {\n    generate double x`j' = runiform()\n}\n"
                           "kavu: x = runiform(4000, 4000)\nkavu: y = runiform(4000, 4000)\n",
                           "clear\nset seed 54321\nset obs 5000000\n"
                           "generate long id = _n\ngenerate double x = runiform()\n"
                           "generate double y = rnormal()\ngenerate double g = 0\n"};
    std::string d = "set more off\n";
    for (size_t ph = 0; ph < phases.size(); ++ph) {
        d += data[ph];
        // The load starts when this line is read and has a few seconds to
        // take hold before the first timing.
        d += "display \"READY\"\nsleep 3000\n";
        for (const timed_cmd &c : phases[ph]) {
            if (!only.empty() && std::string(c.name).find(only) == std::string::npos) continue;
            for (int r = 0; r < c.rounds; ++r)
                for (int k = 0; k < 2; ++k) {
                    const int p = (k == 0) == (r % 2 == 0) ? 1 : procs;
                    d += "set processors " + std::to_string(p) + "\n";
                    if (*c.setup) d += std::string(c.setup) + "\n";
                    d += "timer clear 1\ntimer on 1\n";
                    for (int j = 0; j < c.reps; ++j) d += std::string("quietly ") + c.command + "\n";
                    d += "timer off 1\nquietly timer list 1\n";
                    d += std::string("display \"T|") + c.name + "|" + std::to_string(p == 1 ? 1 : 8) +
                         "|\" %14.6f r(t1)\n";
                    if (*c.cleanup) d += std::string(c.cleanup) + "\n";
                }
        }
    }
    d += "exit, clear\n";
    return d;
}

// One busy process: it spins until killed, until its parent is gone, or
// for ten minutes at most.
pid_t busy_process(pid_t parent)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    const auto t0 = std::chrono::steady_clock::now();
    volatile double x = 1;
    for (;;) {
        for (int i = 0; i < 1000000; ++i) x = x * 1.0000001 + 1e-9;
        if (getppid() != parent || seconds_since(t0) > 600) _exit(0);
    }
}

void end_load(std::vector<pid_t> *load)
{
    for (pid_t p : *load) kill(p, SIGKILL);
    for (pid_t p : *load) waitpid(p, nullptr, 0);
    load->clear();
}

std::string load_average()
{
    char buf[128] = {};
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(buf, sizeof buf, f)) buf[0] = 0;
        std::fclose(f);
    }
    std::string s = buf;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string korva;
    if (argc > 1) {
        korva = argv[1];
    } else {
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) return 1;
        self[n] = 0;
        korva = std::string(self, std::strrchr(self, '/') - self) + "/korva";
    }
    const double per_core = argc > 2 ? std::atof(argv[2]) : 2.0;
    const std::string only = argc > 3 ? argv[3] : "";
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int procs = std::min(8, cores);
    const int busy = static_cast<int>(per_core * cores + 0.5);
    bench_print_load();
    std::printf("korva: %s\n%d cores; load: %d busy processes; processors 1 against %d\n", korva.c_str(), cores,
                busy, procs);
    const char *wait = std::getenv("OMP_WAIT_POLICY");
    const char *spin = std::getenv("GOMP_SPINCOUNT");
    std::printf("OMP_WAIT_POLICY %s, GOMP_SPINCOUNT %s in this environment\n", wait ? wait : "unset",
                spin ? spin : "unset");

    const std::string path = "/tmp/korva_busy_" + std::to_string(getpid()) + ".do";
    if (FILE *f = std::fopen(path.c_str(), "w")) {
        std::fputs(do_file(procs, only).c_str(), f);
        std::fclose(f);
    } else {
        return 1;
    }
    std::fflush(stdout);
    FILE *run = popen(("'" + korva + "' -q < " + path + " 2>&1").c_str(), "r");
    if (!run) return 1;
    std::vector<pid_t> load;
    std::vector<std::string> loads;
    std::map<std::string, std::vector<double>> times[2];
    std::vector<std::string> order;
    char line[4096];
    while (std::fgets(line, sizeof line, run)) {
        if (std::strncmp(line, "READY", 5) == 0) {
            end_load(&load);
            for (int i = 0; i < busy; ++i) load.push_back(busy_process(getpid()));
            continue;
        }
        if (std::strncmp(line, "T|", 2) != 0) {
            if (std::strncmp(line, "r(", 2) == 0) std::printf("korva: %s", line);
            continue;
        }
        char *name = line + 2, *bar = std::strchr(name, '|');
        if (!bar) continue;
        *bar = 0;
        const int p = std::atoi(bar + 1);
        const char *t = std::strchr(bar + 1, '|');
        if (!t) continue;
        if (!times[0].count(name) && !times[1].count(name)) order.push_back(name);
        times[p == 1 ? 0 : 1][name].push_back(std::atof(t + 1));
        loads.push_back(load_average());
        std::printf("  %-30s processors %d %10.3f s   load %s\n", name, p, std::atof(t + 1), loads.back().c_str());
        std::fflush(stdout);
    }
    end_load(&load);
    pclose(run);
    std::remove(path.c_str());

    std::printf("load averages while timing: %s ... %s\n", loads.empty() ? "-" : loads.front().c_str(),
                loads.empty() ? "-" : loads.back().c_str());
    std::printf("%-30s %12s %12s %8s   (medians; target ratio at most 1)\n", "command", "processors 1",
                "processors 8", "ratio");
    for (const std::string &name : order) {
        const double t1 = times[0][name].empty() ? -1 : median(times[0][name]);
        const double t8 = times[1][name].empty() ? -1 : median(times[1][name]);
        std::printf("%-30s %10.3f s %10.3f s %8.2f%s\n", name.c_str(), t1, t8, t1 > 0 ? t8 / t1 : 0.0,
                    t1 > 0 && t8 > t1 ? "   (slower at 8)" : "");
    }
    return 0;
}
