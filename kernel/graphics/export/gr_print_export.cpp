// Metafile and printing front ends.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/graphics/export/gr_print_export.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_decode.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/export/gr_export_options.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/screen/scr_print.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"

namespace {

// The pens and magnifications of a metafile's options: checked, and kept
// nowhere since this build writes no metafile.
struct gr_option_pens {
    int32_t pens[10][4] = {};
    int32_t symmag_all = 100;
    int32_t symmag[7] = {100, 100, 100, 100, 100, 100, 100};
};

// The shared options from xsize on (xsize, ysize, the magnifications, the
// scheme, the marker magnifications, pen colours and thicknesses) into the
// given fields, then the report of options left over.
int gr_opt_tail_and_leftover(tr_opt_ctx *o, gr_export_fields f)
{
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
// replace is refused with file_open's message; a new name must be one that
// can be created (file_open's message when not), and the empty file made
// for the test is removed again. An existing file under replace stays as
// it is until the output is complete.
int gr_output_check(std::string *name, int mode)
{
    std::string n = *name;
    n.resize(PATH_BUF_SIZE, '\0');
    path_expand_home(n.data(), 0);
    *name = n.c_str();
    // A FIFO is no file to print into (its open would wait for a reader).
    if (file_names_fifo(name->c_str())) return file_not_regular(name->c_str());
    if (gr_file_exists(*name) && (mode & FOPEN_REPLACE)) return 0;
    const bool existed = gr_file_exists(*name);
    std::string buf = *name;
    buf.resize(PATH_BUF_SIZE, '\0');
    const int fd = file_open(buf.data(), existed ? mode : mode & ~FOPEN_REPLACE);
    if (fd < 0) return -fd;
    file_close(fd);
    if (!existed) file_unlink(name->c_str());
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
    o.sc = &syntax_global;
    gr_wmf_settings w = gr_wmf_prefs;
    gr_option_pens p;
    std::string face;
    gr_opt_text(&o, "fontface", 8, &face);
    if (int rc = gr_opt_onoff(&o, "usegphsize", 6, &w.usegphsize)) return rc;
    bool given = false;
    if (int rc = gr_opt_integer(&o, "resx", 4, &w.resx, &given)) return rc;
    if (int rc = gr_opt_integer(&o, "resy", 4, &w.resy, &given)) return rc;
    gr_export_fields f;
    f.pens = p.pens;
    f.symmag_all = &p.symmag_all;
    f.symmag = p.symmag;
    f.usegphsize = &w.usegphsize;
    f.xsize = &w.xsize;
    f.ysize = &w.ysize;
    f.mag = &w.mag;
    f.xmag = &w.xmag;
    f.ymag = &w.ymag;
    return gr_opt_tail_and_leftover(&o, f);
}

int print_export_options(scr_output_settings *out)
{
    tr_opt_ctx o;
    o.sc = &syntax_global;
    if (int rc = gr_opt_onoff(&o, "logo", 4, &out->logo)) return rc;
    if (int rc = gr_opt_onoff(&o, "usegphsize", 6, &out->usegphsize)) return rc;
    bool given = false;
    if (int rc = gr_opt_real(&o, "lmargin", 2, 0, 20, &out->lmargin, &given)) return rc;
    if (int rc = gr_opt_real(&o, "tmargin", 2, 0, 20, &out->tmargin, &given)) return rc;
    gr_export_fields f;
    f.pens = out->pens;
    f.symmag_all = &out->symmag_all;
    f.symmag = out->symmag;
    f.usegphsize = &out->usegphsize;
    f.xsize = &out->xsize;
    f.ysize = &out->ysize;
    f.mag = &out->mag;
    f.xmag = &out->xmag;
    f.ymag = &out->ymag;
    return gr_opt_tail_and_leftover(&o, f);
}

namespace {

// The output and the options of a metafile translator checked, and then
// the answer that no metafile can be made here.
int metafile_refused(const char *output, int mode)
{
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

}  // namespace

int translate_gph_metafile(int fd, const char *output, int mode, bool)
{
    if (fd < 0) {
        err_print("could not initialize input file\n");
        return 603;
    }
    return metafile_refused(output, mode);
}

int translate_graph_metafile(const char *output, int mode, bool)
{
    // The front-most Graph window's drawing: its options and output are
    // checked as for a graph file, and then, as there, no metafile can be
    // made here.
    gr_device *dev = gr_active_device(1);
    if (!dev || !dev->win_view || dev->dl.mode == DL_MODE_EMPTY) return gr_no_window();
    if (dev->dl.mode == DL_MODE_LOST) {
        err_print("could not read from Graph window\n");
        return 692;
    }
    return metafile_refused(output, mode);
}

namespace {

// One print job of dev: the printing preferences with this call's options,
// the printer file (when output names one) checked and made absolute, the
// drawing replayed by replay into the job, and the job ended. A job that
// cannot start or whose replay fails writes no printer file.
template <class Replay>
int gr_print_job(gr_device *dev, const char *output, int mode, Replay replay)
{
    scr_device *s = scr_get(dev);
    // The job draws with the printing preferences changed by this call's
    // options; the device goes back to its own settings when the job is
    // over or cannot start.
    auto not_printing = [s] {
        s->output_file.clear();
        s->printing = 0;
        scr_settings_init(s);
    };
    s->printing = 1;
    scr_settings_init(s);
    if (int rc = print_export_options(&s->out)) {
        not_printing();
        return rc;
    }
    scr_output_apply(s);
    std::string name = output ? output : "";
    if (!name.empty()) {
        if (int rc = gr_output_check(&name, mode)) {
            not_printing();
            return rc;
        }
        std::string abs = name;
        abs.resize(PATH_BUF_SIZE, '\0');
        path_make_absolute(abs.data());
        name = abs.c_str();
    }
    s->output_file = name;
    if (gr_print_begin(dev)) {
        not_printing();
        err_print("could not initialize printer\n");
        return 693;
    }
    const int rc = replay();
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

}  // namespace

int translate_graph_prn(const char *output, int mode)
{
    // The front-most Graph window's drawing; the terminal host, whose
    // devices have no window, has none to print.
    gr_device *dev = gr_active_device(1);
    if (!dev || !dev->win_view || dev->dl.mode == DL_MODE_EMPTY) return gr_no_window();
    if (dev->dl.mode == DL_MODE_LOST) {
        err_print("could not read from Graph window\n");
        return 692;
    }
    return gr_print_job(dev, output, mode, [dev] {
        const int rc = gr_replay_list_into(dev, dev->default_cb, dev->default_ctx);
        if (rc == GR_REPLAY_LOST) {
            err_print("could not read from Graph window\n");
            return 692;
        }
        return gph_read_error(rc, nullptr);
    });
}

int translate_gph_prn(int fd, const char *source, const char *output, int mode)
{
    if (fd < 0) {
        err_print("could not initialize input file\n");
        return 603;
    }
    gr_device *dev = gr_active_device(1);
    if (!dev) dev = gr_static_device();
    return gr_print_job(dev, output, mode,
                        [&] { return gr_replay_file(dev, fd, dev->default_cb, dev->default_ctx, source); });
}
