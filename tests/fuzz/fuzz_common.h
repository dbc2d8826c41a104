// Shared set-up of the fuzz targets: the kernel state the readers need is
// made once per process, and every input runs with the output going to a
// capture stream that is released afterwards, so nothing piles up between
// inputs.
#pragma once
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/interp/core/files/adopath.h"
#include "platform/fs.h"

namespace fuzz {

// Blocks above this size are refused, as on a machine with little memory:
// the language may build values of up to 2 GB ("x" * 2e9), which is its
// behaviour and not a fault, but would exceed the fuzzer's memory limit.
constexpr size_t BLOCK_LIMIT = size_t(256) << 20;

inline void *limited_pages(size_t len)
{
    return len > BLOCK_LIMIT ? nullptr : mem_default_source()->pages_alloc(len);
}

// The capped block source, macro storage and the interpreter switches the
// unit tests use. Expressions may write files (filewrite()): the process
// works in a folder of its own, and a file may grow to 64 MiB at most (a
// longer write fails as a full disk would; the fuzzer's own log stays far
// below that).
inline void init_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The areas' hooks and built-in handlers, as the program has them.
    areas_register();
    static char folder[] = "/tmp/korva-fuzz-files.XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        __builtin_trap();
    // The files inputs wrote go at the end of the run.
    std::atexit([] { plat_remove_tree(folder, [](const char *name) { return unlink(name); }); });
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit fsize{};
    getrlimit(RLIMIT_FSIZE, &fsize);
    if (fsize.rlim_cur == RLIM_INFINITY || fsize.rlim_cur > (rlim_t(64) << 20))
        fsize.rlim_cur = rlim_t(64) << 20;
    setrlimit(RLIMIT_FSIZE, &fsize);
    static mem_source limited = *mem_default_source();
    limited.pages_alloc = limited_pages;
    mem_set_source(&limited);
    mac_capacity_ensure();
    interp.version = 1510;
    interp.exec_switch = 1;
    interp.output_level = 2;
    interp.quiet_level = 0;
}

// Captures the output of one input for its lifetime.
struct output_sink {
    kmcl_capture cap;
    output_sink() { kmcl_capture_begin(&cap); }
    ~output_sink() { kmcl_capture_end(&cap); }
};

// The input as a C string; embedded NULs end it, as they would in a line.
inline std::string text_of(const uint8_t *data, size_t size)
{
    std::string s(reinterpret_cast<const char *>(data), size);
    size_t nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
    return s;
}

// Once per process: a command-line buffer and a started current dataset
// that holds at most max_obs observations, as on a small machine.
inline void dataset_once(uint64_t max_obs)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!interp.cmdline) {
        static std::string line(mac_line_capacity(), '\0');
        interp.cmdline = line.data();
        interp.line_cap = mac_line_capacity();
    }
    dsa_system_init();
    dsa_store *s = dsa_create(1, 0);
    if (!s || dsa_start(s) != 0)
        __builtin_trap();
    s->_N_max = max_obs;
}

// Empties the dataset after an input's commands.
inline void dataset_reset()
{
    dataset_clear(1);
    data_changed_count() = 0;
}

inline void write_file(const std::string &path, const std::string &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The ado-path searched from the process's own folder (as its base), once,
// for the targets whose files are found along it.
inline void adopath_here_once()
{
    static bool ready = false;
    if (ready) return;
    ready = true;
    adopath_init();
    char here[4096];
    if (!getcwd(here, sizeof here))
        __builtin_trap();
    sysdirs.base = std::string(here) + "/";
    sysdirs.macro_ready = false;
}

}  // namespace fuzz
