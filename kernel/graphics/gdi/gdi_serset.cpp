// gdi serset plots, contours and axis scales. Variable numbers are typed
// from 1 and passed on from 0; every plot leaves the serset that was
// current before it current again.
#include "kernel/graphics/gdi/gdi_serset.h"

#include <cstdlib>
#include <cstring>

#include "kernel/data/show/display_cmd.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_serset_draw.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_args.h"
#include "kernel/graphics/scale/natscale.h"
#include "kernel/graphics/scale/tsnatscale.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// The full separator set without the parentheses, so that a key
// "__key(...)" stays one token.
const char GDI_SEP_KEY[] = " \\\"'`~:;,<>/?!@|#$%^&*-+=[]{}";

// Notes the current serset and makes it current again when it goes.
struct serset_keeper {
    // Taken when the keeper is created, so it must be declared before the first call that may
    // select another serset.
    int32_t noted = serset_sys.current;
    ~serset_keeper()
    {
        // Runs on each way out of the enclosing block, early error returns included, and skips the
        // selection when nothing changed.
        if (serset_sys.current != noted) serset_select(noted);
    }
};

int gdi_ints(parse_ctx *pc, int *v, int n)
{
    // Stops at the first token that fails and returns 198, leaving the later elements of v unset,
    // so callers must return without using them.
    for (int i = 0; i < n; ++i)
        if (gdi_int(pc, &v[i])) return 198;
    return 0;
}

int gdi_pointcloud(parse_ctx *pc)
{
    int v[3];
    double b[4];
    if (gdi_ints(pc, v, 3) || gdi_numbers(pc, b, 4)) return 198;
    // The whole line is checked before the device is, so a malformed command fails even when
    // nothing can be drawn.
    if (int rc = gdi_end_of_line(pc)) return rc;
    gr_device *dev = gr_current;
    if (!dev) return 0;
    // The corners are mapped with the device's current transform and rounded; the range test must
    // follow, since it is the device units that have to fit.
    const int32_t box[4] = {gdi_round(gr_map_x(dev, b[0])), gdi_round(gr_map_y(dev, b[1])),
                            gdi_round(gr_map_x(dev, b[2])), gdi_round(gr_map_y(dev, b[3]))};
    if (!gdi_points_fit(box, 4)) return 198;
    gr_pointcloud(dev, v[0], v[1], v[2], box);
    return 0;
}

// scatter (0), scatterline (1).
int gdi_scatter(parse_ctx *pc, int kind)
{
    int v[3];
    if (gdi_ints(pc, v, 3)) return 198;
    if (int rc = gdi_end_of_line(pc)) return rc;
    if (!gr_current) return 0;
    serset_keeper keep;
    // The first number is the serset and is passed as typed; the other two are variables, so typed
    // 1 and 2 become 0 and 1.
    if (kind == 0) gr_serset_points(gr_current, v[0], v[1] - 1, v[2] - 1);
    else gr_serset_line_draw(gr_current, v[0], v[1] - 1, v[2] - 1);
    return 0;
}

int gdi_scattervalue(parse_ctx *pc, bool ext)
{
    int v[4];
    if (gdi_ints(pc, v, 4)) return 198;
    // Created before serset_use so that the return with 111 just below also puts the former serset
    // back.
    serset_keeper keep;
    if (serset_use(v[0])) return 111;
    // The type has to be known before the format is read, because it decides the default format
    // and which kind of format is accepted.
    const storage_type type = serset_var_type(v[3] - 1);
    // Restored here already, so that the parsing that follows runs with the caller's serset
    // current; the keeper then covers the plot itself.
    if (keep.noted != serset_sys.current) serset_select(keep.noted);
    if (type == 0) return 111;
    const bool numeric = type >= ST_DOUBLE && type <= ST_BYTE;
    char fmt[64];
    std::strcpy(fmt, numeric ? "%10.0g" : "%s");
    const std::string t = tok_next(pc, TOK_SEP_COMMAND);
    if (!t.empty()) {
        // An optional format must start with a "%" token, and parse_format_token must return 1 for
        // a numeric variable or 2 for any other. A mismatch, such as a string format for a numeric
        // variable, is error 120.
        if (t != "%" || parse_format_token(pc, fmt, numeric ? 1 : 2, nullptr) != (numeric ? 1 : 2))
            return err_report(120);
        if (int rc = gdi_end_of_line(pc)) return rc;
    }
    if (!gr_current) return 0;
    gr_serset_values(gr_current, v[0], v[1] - 1, v[2] - 1, v[3] - 1, fmt, ext);
    return 0;
}

int gdi_scatterlabel(parse_ctx *pc, bool ext)
{
    int v[4];
    if (gdi_ints(pc, v, 4)) return 198;
    // Read with the key separators so that the parentheses do not split it; with an ordinary set
    // the key parser would not get the complete reference.
    const std::string key = tok_next(pc, GDI_SEP_KEY);
    if (key.empty()) return err_msg_arg("__key()", 26, 100);
    cls_item *labels = nullptr;
    // The key is resolved before the device test, so a bad key is reported even when there is no
    // current device.
    if (int rc = cls_parse_key(&labels, key.c_str())) return err_report(rc);
    if (int rc = gdi_end_of_line(pc)) return rc;
    if (!gr_current) return 0;
    serset_keeper keep;
    gr_serset_labels_draw(gr_current, v[0], v[1] - 1, v[2] - 1, v[3] - 1, labels, ext);
    return 0;
}

int gdi_scatterweight(parse_ctx *pc)
{
    int v[4];
    double scale = 0;
    // Four integers come first, then the scale, which may have a fraction.
    if (gdi_ints(pc, v, 4) || gdi_number(pc, &scale)) return 198;
    if (int rc = gdi_end_of_line(pc)) return rc;
    if (!gr_current) return 0;
    serset_keeper keep;
    gr_serset_weighted(gr_current, v[0], v[1] - 1, v[2] - 1, v[3] - 1, scale);
    return 0;
}

int gdi_areas(parse_ctx *pc)
{
    int i[8];
    double r = 0;
    if (gdi_ints(pc, i, 8) || gdi_number(pc, &r)) return 198;
    int i10 = 0;
    // A tenth value is optional. An empty token means the line has ended and i10 keeps its default
    // of 0.
    const char *t = tok_next(pc, GDI_SEP_NUMBER);
    if (*t != '\0') {
        const int kind = int_text_check(t);
        if (kind == 1) return 198;
        if (kind == 0) i10 = gdi_int_value(t);
        else pc->pushed_back = 1;   // not a number: left to the end test
    }
    if (int rc = gdi_end_of_line(pc)) return rc;
    if (!gr_current) return 0;
    serset_keeper keep;
    // The second and third typed numbers change places in the call: typed 1 5 6 7 8 passes 5, 4,
    // 6, 7 as the variables after serset 1.
    gr_areas(gr_current, i[0], i[2] - 1, i[1] - 1, i[3] - 1, i[4] - 1, i[5] != 0, i[6] != 0, i[7] != 0, r,
             i10 != 0);
    return 0;
}

// filledcontour (colours unused) and linecontour.
int gdi_contour(parse_ctx *pc, bool line)
{
    int v[4];
    int flag = 0;
    if (gdi_ints(pc, v, 4)) return 198;
    // The extra integer is read for linecontour alone; typed after filledcontour it is left for
    // the end-of-line test.
    if (line && gdi_int(pc, &flag)) return 198;
    if (int rc = gdi_end_of_line(pc)) return rc;
    if (!gr_current) return 0;
    serset_keeper keep;
    // The variables go in reverse of the typed order: typed 1 2 3 4 passes serset 1 and then
    // variables 3, 2, 1.
    if (line) gr_line_contour(gr_current, v[0], v[3] - 1, v[2] - 1, v[1] - 1, (flag & 0xff) != 0);
    else gr_filled_contour(gr_current, v[0], v[3] - 1, v[2] - 1, v[1] - 1);
    return 0;
}

int gdi_natscale(parse_ctx *pc)
{
    double lo = 0, hi = 0;
    int n = 0;
    if (gdi_number(pc, &lo) || gdi_number(pc, &hi) || gdi_int(pc, &n)) return 198;
    if (int rc = gdi_end_of_line(pc)) return rc;
    // These values stand when n is 1 or less: for 0 10 1 the results are delta 10, max 10, min 0
    // and n 2.
    double delta = hi - lo;
    int k = 2;
    if (n > 1) {
        double nlo = lo, nhi = hi, step = 0;
        k = natscale_search(lo, hi, n, &nlo, &nhi, &step);
        lo = nlo;
        hi = nhi;
        delta = step;
    }
    // Cleared after parsing has succeeded, so a mistyped command leaves the earlier stored results
    // alone. No device is needed for this subcommand.
    ret_clear();
    ret_set_scalar("delta", delta, RESULT_VISIBLE);
    ret_set_scalar("max", hi, RESULT_VISIBLE);
    ret_set_scalar("min", lo, RESULT_VISIBLE);
    ret_set_scalar("n", k, RESULT_VISIBLE);
    return 0;
}

}  // namespace

int gdi_serset_cmd(const std::string &w, bool *handled)
{
    // The subcommand word has been read already; each routine goes on reading its arguments from
    // this shared parse position.
    parse_ctx *pc = &interp.parse;
    *handled = true;
    if (w == "pointcloud") return gdi_pointcloud(pc);
    if (w == "scatter") return gdi_scatter(pc, 0);
    if (w == "scatterline") return gdi_scatter(pc, 1);
    if (w == "scattervalue") return gdi_scattervalue(pc, false);
    if (w == "extscattervalue") return gdi_scattervalue(pc, true);
    if (w == "scatterlabel") return gdi_scatterlabel(pc, false);
    if (w == "extscatterlabel") return gdi_scatterlabel(pc, true);
    if (w == "scatterweight") return gdi_scatterweight(pc);
    if (w == "areas") return gdi_areas(pc);
    if (w == "filledcontour") return gdi_contour(pc, false);
    if (w == "linecontour") return gdi_contour(pc, true);
    if (w == "natscale") return gdi_natscale(pc);
    // The internal command's code is the subcommand's.
    if (w == "tsnatscale") return cmd_tsnatscale(0);
    *handled = false;
    // Zero here does not mean that anything ran; the caller has to look at *handled first.
    return 0;
}
