// graph7 [varlist] [if] [in] [weight] [, type options ysize() xsize()
// saving()]: the front end of the version-7 graph command. A bare graph7
// redraws the last graph; the plot type is the first type switch given,
// else a histogram for one variable and a twoway plot otherwise.
#include "kernel/graphics/legacy/graph7_cmd.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/legacy/gr7_bar.h"
#include "kernel/graphics/legacy/gr7_hist.h"
#include "kernel/graphics/legacy/gr7_oneway.h"
#include "kernel/graphics/legacy/gr7_boxplot.h"
#include "kernel/graphics/legacy/gr7_matrix.h"
#include "kernel/graphics/legacy/gr7_files.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/graphics/legacy/gr7_star.h"
#include "kernel/graphics/legacy/gr7_pie.h"
#include "kernel/graphics/legacy/gr7_twoway.h"
#include "kernel/graphics/screen/scr_render.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/flow/line_directives.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/interp/core/files/file_open.h"

graph7_page graph7_state;

namespace {

// The arguments of the last graph7 command that had any, and the line a
// bare graph7 reparses.
std::string g7_last_args;
bool g7_have_last = false;
std::vector<char> g7_recall_line;

// The plot types in the order their switches decide.
int g7_dispatch()
{
    parse_ctx *tok = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    static const struct {
        const char *name;
        int min;
        int (*plot)();
    } types[] = {{"twoway", 1, graph7_twoway}, {"oneway", 1, graph7_oneway}, {"matrix", 1, graph7_matrix},
                 {"box", 1, graph7_box},       {"bar", 2, graph7_bar},       {"pie", 1, graph7_pie},
                 {"star", 2, graph7_star},     {"histogram", 2, graph7_histogram}};
    for (const auto &t : types)
        if (opt_switch(tok, sc, t.name, t.min, 0) == 1) return t.plot();
    return sc->var_count == 1 ? graph7_histogram() : graph7_twoway();
}

}  // namespace

int cmd_graph7(int recall)
{
    parse_ctx *tok = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    if (recall && interp.by_phase < 2) {
        const char *p = tok->position ? tok->position : "";
        while (*p == ' ') ++p;
        if (*p) {
            g7_last_args = p;
            g7_have_last = true;
        } else if (g7_have_last) {
            const std::string line = "graph " + g7_last_args;
            if (!interp.from_program) history_push(line.c_str());
            g7_recall_line.assign(g7_last_args.begin(), g7_last_args.end());
            g7_recall_line.push_back('\0');
            parse_ctx_point(tok, g7_recall_line.data());
        }
    }
    {
        const char *p = tok->position ? tok->position : "";
        while (*p == ' ') ++p;
        // The word using ends at a blank, the options' comma or the end.
        if (std::strncmp(p, "using", 5) == 0 && (p[5] == ' ' || p[5] == ',' || p[5] == '\0'))
            return graph7_using();
    }
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->tsops_setting = 0;
    sc->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW;
    sc->weight_setting = SYNTAX_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->by_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, sc)) return rc;
    // Every plot type draws numbers: a string variable in the varlist is a
    // type mismatch, as in the text plot.
    for (int k = 0; k < sc->var_count; ++k)
        if (!storage_type_is_numeric(dsa_sys.cur->typ[sc->varlist[k] - 1])) return err_report(109);
    for (int k = 0; k < 2; ++k) {
        const int v = varname_error_pending(ST_DOUBLE, false);
        if (v < 0) return -v;
        graph7_state.scratch[k] = v;
    }
    if (int rc = syntax_tsop_to_temp(sc)) return rc;
    graph7_state.ysize = 4;
    graph7_state.xsize = 6;
    if (int rc = gr7_mag_option(tok, sc, "ysize", &graph7_state.ysize)) return rc;
    if (int rc = gr7_mag_option(tok, sc, "xsize", &graph7_state.xsize)) return rc;
    bool saving = false;
    if (!gr7_legacy.open) {
        char file[SYNTAX_USING_SIZE] = {};
        const int s = opt_file_arg(tok, sc, 2, file, "saving", true);
        gr7_save_close(false);
        if (s) {
            if (interp.by_phase) return err_report(190);
            if (int rc = gr7_save_open(file, s == 2)) return rc;
            saving = true;
        }
    }
    int rc = g7_dispatch();
    // A plot that failed before it began its page leaves the save file
    // open; a failed plot's file is dropped.
    if (saving && gr7_legacy.save.fd >= 0 && !gr7_legacy.open) {
        const int frc = gr7_save_close(rc == 0);
        if (!rc) rc = frc;
    }
    // A page opened before this command (by gph open) stays open after
    // it: its window shows now what the plot drew, not when the page ends.
    if (gr7_legacy.open && gr_current) gr_blit_window(gr_current);
    if (interp.by_phase && interp.results_stream) kmcl_more_wait(interp.results_stream);
    return rc;
}
