// Shared pieces of the smoothing and filter commands; see smooth_common.h.
#include "kernel/estimation/smooth/smooth_common.h"

#include <string>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

// Reads runs of a variable into a vector, turns string variables away with code 7, softens
// empty-sample codes under by, and drives loops over blocks of items. The helpers keep no state of
// their own: the data come from dsa_sys and the by phase from interp.
void smooth_read(int v, int64_t first, int64_t last, std::vector<double> *out)
{
    out->assign(last >= first ? static_cast<size_t>(last - first + 1) : 0, 0.0);
    if (last >= first) dsa_read_numbers(dsa_sys.cur, v, first, last, out->data());
}

int smooth_require_numeric(int v)
{
    if (storage_type_is_numeric(dsa_sys.cur->typ[v - 1])) return 0;
    const std::string name(dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT);
    disp_text_at(3, "'" + name + "' found where numeric variable expected\n");
    return 7;
}

int smooth_by_quiet(int rc)
{
    // The negative code is turned into 2000 first, so that the by test below quiets it as well;
    // outside by it leaves as 2000.
    if (rc < 0) rc = 2000;
    if (interp.by_phase != 0 && (rc == 2000 || rc == 2001)) return 0;
    return rc;
}

void smooth_for_blocks(int64_t n, int64_t block, int32_t T, void (*body)(int64_t, int64_t, bool, void *),
                       void *data)
{
    if (n <= 0) return;
    if (block <= 0) block = n;
    // Rounded up so that a short last block is kept: n = 600 with block = 256 gives 3 blocks, the
    // last one running from 512 to 600.
    const int64_t blocks = (n + block - 1) / block;
#if KORVA_PARALLEL
    if (T > 1 && blocks > 1) {
#pragma omp parallel for num_threads(T) schedule(dynamic, 1)
        for (int64_t k = 0; k < blocks; ++k) {
            const int64_t lo = k * block, hi = lo + block < n ? lo + block : n;
            body(lo, hi, omp_get_thread_num() == 0, data);
        }
        return;
    }
#endif
    (void)T;
    for (int64_t k = 0; k < blocks; ++k) {
        const int64_t lo = k * block, hi = lo + block < n ? lo + block : n;
        body(lo, hi, true, data);
    }
}
