// Business-calendar files: the input is written to a .krbcal file of this
// process and loaded with every message on; a calendar that builds is then
// converted both ways over its range and the two directions must agree.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "kernel/expr/dates/bcal.h"
#include "kernel/interp/core/nobj_store.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::output_sink sink;
    static const std::string path = "/tmp/korva_fuzz_bcal_" + std::to_string(getpid()) + ".krbcal";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (void *old = nobj_find_payload("fuzzcal", NOBJ_BCAL)) nobj_free(old);
    bcal_load(path.c_str(), "fuzzcal", true, size % 2 == 0);
    const bcal *cal = static_cast<const bcal *>(nobj_find_payload("fuzzcal", NOBJ_BCAL));
    if (cal && cal->ready) {
        // At most 20,000 days from the start of the range.
        int32_t last = cal->max_cdate;
        if (last - cal->min_cdate > 20000) last = cal->min_cdate + 20000;
        for (int32_t d = cal->min_cdate; d <= last; ++d) {
            const int32_t b = bcal_bofd(cal, d);
            if (b != BCAL_NODATE && bcal_dofb(cal, b) != d) __builtin_trap();
        }
    }
    if (void *p = nobj_find_payload("fuzzcal", NOBJ_BCAL)) nobj_free(p);
    return 0;
}
