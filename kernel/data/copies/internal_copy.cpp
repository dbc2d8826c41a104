// The internal save and reload of the copies of preserve and snapshots.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/copies/internal_copy.h"

#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/dta/save_cmd.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/dta/use_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/store/program_lookup.h"

namespace {

// Runs f with the display threshold and the recent-files marker of the
// internal copies, both put back afterwards.
template <typename F>
int quietly(uint8_t threshold, F f)
{
    const uint8_t saved_quiet = interp.quiet_level;
    const int32_t saved_marker = save_internal_marker;
    interp.quiet_level = threshold;
    save_internal_marker = -2;
    int rc = f();
    interp.quiet_level = saved_quiet;
    save_internal_marker = saved_marker;
    return rc;
}

}  // namespace

int internal_copy_save(const char *file)
{
    // The save takes its target from using_name, so the path goes there first. The field is not
    // put back: whatever the caller's own syntax parse left in it is gone afterwards.
    str_copy_n(syntax_global.using_name, file, SYNTAX_USING_SIZE);
    return quietly(3, [] { return save_data_to(1, 1, 1, 0, 1); });
}

int internal_copy_load(const char *file, const char *failed_kmcl)
{
    str_copy_n(syntax_global.using_name, file, SYNTAX_USING_SIZE);
    // The caller's own display level, read before quietly replaces it with 5; it decides below
    // whether the failure message is flushed.
    const uint8_t shown = interp.quiet_level;
    int rc = quietly(5, [] {
        dataset_clear(1);
        int r = data_load_dta(1, 1, 0);
        if (r) r = data_load_dta(1, 1, 0);
        return r;
    });
    if (rc) {
        // By now quietly has put the caller's level back, so this message is not subject to the 5
        // that silences both load attempts.
        err_print_kmcl(failed_kmcl);
        if (shown <= 3) disp_flush();
        // A failed load may have filled part of the dataset, so it is emptied again.
        dataset_clear(1);
    }
    return rc;
}

void internal_copy_identity(const char *file, const char *date)
{
    mac_store("S_FN", "");
    mac_store("S_FNDATE", "");
    // The title name and both macros are cleared first, so an empty file or date leaves no
    // identity from the previous dataset behind.
    dataset_file_name[0] = '\0';
    if (file[0]) mac_store("S_FN", file);
    str_copy_n(dataset_file_name, file, sizeof dataset_file_name);
    if (date[0]) mac_store("S_FNDATE", date);
    window_title_update(1);
}
