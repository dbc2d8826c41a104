// The graph-file readers: the one behind translate, the input as a graph
// file translated to SVG, EPS and PDF (whatever the bytes, a translation
// either writes its output or fails and leaves none: a bad file writes no
// SVG with a NaN view box or a PDF no reader opens); and the replay behind
// `graph use` and `graph7 using`, the same file shown as an as-is graph
// and drawn on a version-7 page, after which its graphs are freed. A
// graph's waits (its sleep commands, each up to 100 seconds) take no time
// here. Serset 0 exists (a number, a number with missing values and a
// string, five observations), so that the serset commands of a file draw
// from a serset by whatever variables they name.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::dataset_once(uint64_t(1) << 20);
    host.sleep = [](uint32_t) { return 0; };
    static bool serset_made = false;
    if (!serset_made) {
        serset_made = true;
        fuzz::output_sink made;
        for (const char *line : {"set obs 5", "generate double x = _n", "generate y = cond(_n == 3, ., _n * 2)",
                                 "generate str3 s = char(96 + _n)", "serset create x y s, omitnothing",
                                 "serset discard", "drop _all"})
            cmd_exec_builtin_string(line);
        // Its temporary file goes with the process.
        std::atexit([] { serset_drop_all(); });
    }
    fuzz::output_sink sink;
    static const std::string base = "/tmp/korva_fuzz_gph_" + std::to_string(getpid());
    const std::string in = base + ".gph";
    fuzz::write_file(in, std::string(reinterpret_cast<const char *>(data), size));
    for (const char *ext : {".svg", ".eps", ".pdf"}) {
        const std::string out = base + ext;
        unlink(out.c_str());
        const int rc = cmd_exec_builtin_string(("translate \"" + in + "\" \"" + out + "\", replace").c_str());
        if (rc != 0 && exists(out)) __builtin_trap();
        unlink(out.c_str());
    }
    cmd_exec_builtin_string(("_asis use \"" + in + "\"").c_str());
    cmd_exec_builtin_string(("graph7 using \"" + in + "\"").c_str());
    gr_device_free_all();
    unlink(in.c_str());
    return 0;
}
