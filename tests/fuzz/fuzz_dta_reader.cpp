// The dataset file reader: the input is written to a file and loaded with
// use, as a whole, in part (in range) and as a subset of variables. Whatever
// the bytes, a load either succeeds or fails with an empty dataset; it never
// reads or writes outside its buffers.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kernel/data/dsa_store.h"
#include "kernel/data/dsa_vars.h"
#include "kernel/interp/prefix_cmds.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

void run(const std::string &line)
{
    int rc = cmd_exec_builtin_string(line.c_str());
    const dsa_store *s = dsa_sys.cur;
    // A failed load leaves nothing behind.
    if (rc != 0 && s && (s->K != 0 || dsa_nobs(s) != 0)) __builtin_trap();
    dataset_clear(1);
    dsa_sys.data_changed = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    static bool store = false;
    if (!store) {
        store = true;
        if (!interp.cmdline) {
            static std::string line(mac_line_capacity(), '\0');
            interp.cmdline = line.data();
        }
        dsa_system_init();
        dsa_store *s = dsa_create(1, 0);
        if (!s || dsa_start(s) != 0) __builtin_trap();
        // At most 4 million observations, as on a small machine: a file of
        // no variables may claim billions, which costs time but no bytes.
        s->_N_max = uint64_t(1) << 22;
    }
    fuzz::output_sink sink;
    static const std::string path = "/tmp/korva_fuzz_dta_" + std::to_string(getpid()) + ".dta";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const std::string q = "\"" + path + "\"";
    run("use " + q + ", clear");
    run("use " + q + " in 2/3, clear");
    run("use _all using " + q + " in 2, clear");
    return 0;
}
