// Metafile and printing front ends.
#include "kernel/graphics/export/gr_print_export.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/export/gr_export_options.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/screen/scr_print.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/opt_lookup.h"
#include "kernel/programs/adopath.h"
#include "kernel/programs/file/file_open.h"
#include "kernel/programs/path_rules.h"

namespace {

// The pens and magnifications the shared options write into; the
// renderer draws with the scheme of the preferences.
struct gr_option_pens {
    int32_t pens[10][4] = {};
    int32_t symmag_all = 100;
    int32_t symmag[7] = {100, 100, 100, 100, 100, 100, 100};
};

int gr_opt_mags(tr_opt_ctx *o, int32_t *mag, int32_t *xmag, int32_t *ymag)
{
    bool given = false;
    if (int rc = gr_opt_integer(o, "mag", 3, mag, &given)) return rc;
    if (int rc = gr_opt_integer(o, "xmag", 3, xmag, &given)) return rc;
    return gr_opt_integer(o, "ymag", 3, ymag, &given);
}

int gr_opt_tail_and_leftover(tr_opt_ctx *o, double *xsize, double *ysize, uint8_t *usegphsize)
{
    gr_option_pens p;
    gr_export_fields f;
    f.pens = p.pens;
    f.symmag_all = &p.symmag_all;
    f.symmag = p.symmag;
    f.usegphsize = usegphsize;
    f.xsize = xsize;
    f.ysize = ysize;
    if (int rc = gr_opt_common_tail(o, f)) return rc;
    parse_ctx tok{};
    return opt_report_leftover(&tok, o->sc);
}

bool gr_file_exists(const std::string &name)
{
    struct stat st;
    return ::stat(name.c_str(), &st) == 0;
}

// The output check of a file not yet written: an existing file without
// replace is refused with file_open's message, and nothing is created,
// truncated or removed.
int gr_output_check(std::string *name, int mode)
{
    std::string n = *name;
    n.resize(PATH_BUF_SIZE, '\0');
    path_expand_home(n.data(), 0);
    *name = n.c_str();
    if (!(mode & FOPEN_REPLACE) && gr_file_exists(*name)) {
        std::string buf = *name;
        buf.push_back('\0');
        const int fd = file_open(buf.data(), mode);
        if (fd >= 0) {
            file_close(fd);
            return 0;
        }
        return -fd;
    }
    return 0;
}

int gr_no_window()
{
    err_print("no Graph window open\n");
    return 601;
}

}  // namespace

int metafile_export_options()
{
    tr_opt_ctx o;
    o.sc = &interp.syntax;
    gr_wmf_settings w = gr_wmf_prefs;
    std::string face;
    gr_opt_text(&o, "fontface", 8, &face);
    if (int rc = tr_opt_onoff(&o, "usegphsize", 6, &w.usegphsize)) return rc;
    bool given = false;
    if (int rc = gr_opt_integer(&o, "resx", 4, &w.resx, &given)) return rc;
    if (int rc = gr_opt_integer(&o, "resy", 4, &w.resy, &given)) return rc;
    if (int rc = gr_opt_mags(&o, &w.mag, &w.xmag, &w.ymag)) return rc;
    return gr_opt_tail_and_leftover(&o, &w.xsize, &w.ysize, &w.usegphsize);
}

int print_export_options()
{
    tr_opt_ctx o;
    o.sc = &interp.syntax;
    gr_page_settings &p = gr_print_prefs;
    if (int rc = tr_opt_onoff(&o, "logo", 4, &p.prlogo)) return rc;
    if (int rc = tr_opt_onoff(&o, "usegphsize", 6, &p.usegphsize)) return rc;
    bool given = false;
    if (int rc = gr_opt_real(&o, "lmargin", 2, 0, 20, &p.lmargin, &given)) return rc;
    if (int rc = gr_opt_real(&o, "tmargin", 2, 0, 20, &p.tmargin, &given)) return rc;
    if (int rc = gr_opt_mags(&o, &p.mag, &p.xmag, &p.ymag)) return rc;
    return gr_opt_tail_and_leftover(&o, &p.xsize, &p.ysize, &p.usegphsize);
}

int translate_gph_metafile(int fd, const char *output, int mode, bool)
{
    if (fd < 0) {
        err_print("could not initialize input file\n");
        return 603;
    }
    if (!output || !*output) {
        err_print("must specify output file\n");
        return 198;
    }
    if (int rc = metafile_export_options()) return rc;
    std::string name = output;
    if (int rc = gr_output_check(&name, mode)) return rc;
    err_print("could not initialize metafile\n");
    return 693;
}

int translate_graph_metafile(const char *, int, bool) { return gr_no_window(); }

int translate_graph_prn(const char *, int) { return gr_no_window(); }

int translate_gph_prn(int fd, const char *output, int mode)
{
    if (fd < 0) {
        err_print("could not initialize input file\n");
        return 603;
    }
    gr_device *dev = gr_active_device(1);
    if (!dev) dev = gr_static_device();
    // The options change the printing preferences for this job only.
    const gr_page_settings saved = gr_print_prefs;
    struct prefs_back {
        const gr_page_settings &s;
        ~prefs_back() { gr_print_prefs = s; }
    } back{saved};
    if (int rc = print_export_options()) return rc;
    std::string name = output ? output : "";
    if (!name.empty()) {
        if (int rc = gr_output_check(&name, mode)) return rc;
        std::string abs = name;
        abs.resize(PATH_BUF_SIZE, '\0');
        path_make_absolute(abs.data());
        name = abs.c_str();
    }
    scr_device *s = scr_get(dev);
    s->output_file = name;
    if (gr_print_begin(dev)) {
        s->output_file.clear();
        err_print("could not initialize printer\n");
        return 693;
    }
    const int rc = gr_replay_file(dev, fd, dev->default_cb, dev->default_ctx);
    if (rc != 0) {
        // An aborted job writes no printer file: a file of that name is
        // the user's and stays.
        gr_print_end(dev, true);
        s->output_file.clear();
        return rc;
    }
    const bool failed = gr_print_end(dev, false);
    s->output_file.clear();
    if (failed) {
        err_print("error sending to printer\n");
        return 693;
    }
    return 0;
}
