// Stand-ins for the column order and the empty-column note; see
// fv_seams.h.
#include "kernel/matrix/fv/fv_seams.h"

#include <string>

#include "kernel/interp/interp_state.h"
#include "kernel/output/disp.h"

// Gives the plain column order, in which columns are not grouped, and prints the note for a factor
// level or column that has no observations.
int fvlist_column_order(const fvlist *, bool with_cons, bool cons_last, int from, int32_t *table, int ncols,
                        int32_t *counts)
{
    for (int g = 0; g < 11; ++g) counts[g] = 0;
    int k = 0;
    if (with_cons && !cons_last) table[k++] = ncols + 1;
    for (int j = from; j < ncols; ++j) table[k++] = j + 1;
    counts[0] = k;
    // With ncols 3 and from 1, a last constant gives 2, 3, 4 and counts[0] = 2; a first one gives
    // 4, 2, 3 and counts[0] = 3.
    if (with_cons && cons_last) {
        table[k++] = ncols + 1;
        counts[10] = 1;
    }
    return 0;
}

void fv_note_no_obs(const char *name)
{
    interp.output_level = 1;
    disp_set_style();
    disp_text_mode("{p 0 6 2}", 1);
    disp_text((std::string("note: ") + name + " identifies no observations in the sample").c_str());
    disp_text_mode("{p_end}\n", 1);
}
