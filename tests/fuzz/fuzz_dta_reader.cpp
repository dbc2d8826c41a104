// The dataset file reader: the input is written to a file and loaded with
// use, as a whole, in part (in range) and as a subset of variables. Whatever
// the bytes, a load either succeeds or fails with an empty dataset; it never
// reads or writes outside its buffers.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

void run(const std::string &line)
{
    int rc = cmd_exec_builtin_string(line.c_str());
    const dsa_store *s = dsa_sys.cur;
    // A failed load leaves nothing behind.
    if (rc != 0 && s && (s->K != 0 || dsa_nobs(s) != 0)) __builtin_trap();
    fuzz::dataset_reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    // At most 4 million observations, as on a small machine: a file of
    // no variables may claim billions, which costs time but no bytes.
    fuzz::dataset_once(uint64_t(1) << 22);
    fuzz::output_sink sink;
    static const std::string path = "/tmp/korva_fuzz_dta_" + std::to_string(getpid()) + ".dta";
    fuzz::write_file(path, std::string(reinterpret_cast<const char *>(data), size));
    const std::string q = "\"" + path + "\"";
    run("use " + q + ", clear");
    run("use " + q + " in 2/3, clear");
    run("use _all using " + q + " in 2, clear");
    return 0;
}
