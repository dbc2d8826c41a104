// The transport-file readers: the input is written as a transport file and
// as the formats.xpf beside it, then loaded with fdause (the first member,
// a member by name, without value labels) and described with fdadescribe.
// A load either succeeds or fails with an empty dataset; no NAMESTR length
// sizes a buffer beyond the file.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

void run(const std::string &line, bool loads)
{
    const int rc = cmd_exec_builtin_string(line.c_str());
    const dsa_store *s = dsa_sys.cur;
    if (loads && rc != 0 && s && (s->K != 0 || dsa_nobs(s) != 0)) __builtin_trap();
    fuzz::dataset_reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::dataset_once(uint64_t(1) << 20);
    fuzz::output_sink sink;
    static const std::string dir = "xpt" + std::to_string(getpid());
    static const bool made = mkdir(dir.c_str(), 0700) == 0 || true;
    (void)made;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    fuzz::write_file(dir + "/t.xpt", bytes);
    fuzz::write_file(dir + "/formats.xpf", bytes);
    run("fdause " + dir + "/t, clear", true);
    run("fdause " + dir + "/t, clear member(second) novallabels", true);
    run("fdadescribe " + dir + "/t", false);
    return 0;
}
