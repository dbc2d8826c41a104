// The reader of the value-label file formats.xpf: a transport file whose
// numeric variable carries a value label, written once with fdasave, is
// loaded with fdause while the input stands as the formats.xpf beside it.
// A load either succeeds or fails with an empty dataset; no width of the
// FMTNAME, START, LABEL, END or TYPE variables reads outside a row.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::dataset_once(uint64_t(1) << 20);
    fuzz::output_sink sink;
    static const std::string dir = "xpf" + std::to_string(getpid());
    static bool made = false;
    if (!made) {
        // The member: yn with the value label yesno, whose transport name
        // the formats file's rows must give.
        made = mkdir(dir.c_str(), 0700) == 0 || true;
        cmd_exec_builtin_string("set obs 2");
        cmd_exec_builtin_string("generate yn = _n - 1");
        cmd_exec_builtin_string("_label define yesno 0 \"No\" 1 \"Yes\"");
        cmd_exec_builtin_string("_label values yn yesno");
        if (cmd_exec_builtin_string(("fdasave " + dir + "/t, replace").c_str()) != 0) __builtin_trap();
        fuzz::dataset_reset();
    }
    fuzz::write_file(dir + "/formats.xpf", std::string(reinterpret_cast<const char *>(data), size));
    const int rc = cmd_exec_builtin_string(("fdause " + dir + "/t, clear").c_str());
    const dsa_store *s = dsa_sys.cur;
    if (rc != 0 && s && (s->K != 0 || dsa_nobs(s) != 0)) __builtin_trap();
    fuzz::dataset_reset();
    return 0;
}
