// Shared pieces of the smoothing and filter commands; see smooth_common.h.
#include "kernel/estimation/smooth/smooth_common.h"

#include <string>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"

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
    if (rc < 0) rc = 2000;
    if (interp.by_phase != 0 && (rc == 2000 || rc == 2001)) return 0;
    return rc;
}
