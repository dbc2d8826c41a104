// The using side of _merge and _append: the input is written to a file and
// merged (on a key, by position, with update) into and appended to a small
// master dataset with numeric, string and strL variables. Whatever the
// bytes, a command either succeeds or fails leaving the master as it was:
// the same variables, observations and values.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

// A text of every cell of the current dataset, for the comparison before
// and after a failed command.
std::string fingerprint()
{
    const dsa_store *s = dsa_sys.cur;
    std::string out = std::to_string(s->K) + "/" + std::to_string(dsa_nobs(s)) + ":";
    for (uint32_t v = 1; v <= s->K; ++v) {
        out += dsa_slot(s->nam, v - 1);
        out += "=";
        for (uint64_t r = 1; r <= dsa_nobs(s); ++r) {
            int64_t n = 0;
            bool binary = false;
            const storage_type t = s->typ[v - 1];
            if (storage_type_is_numeric(t)) {
                out.append(dsa_cell_at(s, (int)v, r), (size_t)storage_type_width(t));
            } else {
                const char *p = dsa_str_cell_bytes(s, (int)v, r, &n, &binary);
                out.append(p, (size_t)n);
            }
            out += "|";
        }
    }
    return out;
}

void master()
{
    fuzz::dataset_reset();
    cmd_exec_builtin_string("set obs 3");
    cmd_exec_builtin_string("gen long id = _n");
    cmd_exec_builtin_string("gen double d = .");
    cmd_exec_builtin_string("gen str3 s = \"m\"");
    cmd_exec_builtin_string("gen strL t = \"\"");
    cmd_exec_builtin_string("sort id");
}

void run(const std::string &line)
{
    master();
    const std::string before = fingerprint();
    const int rc = cmd_exec_builtin_string(line.c_str());
    if (rc != 0 && fingerprint() != before) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::dataset_once(uint64_t(1) << 22);
    fuzz::output_sink sink;
    static const std::string path = "/tmp/korva_fuzz_merge_" + std::to_string(getpid()) + ".dta";
    fuzz::write_file(path, std::string(reinterpret_cast<const char *>(data), size));
    const std::string q = "\"" + path + "\"";
    run("_merge id using " + q + ", update replace");
    run("_merge using " + q + ", nolabel");
    run("_append using " + q);
    fuzz::dataset_reset();
    return 0;
}
