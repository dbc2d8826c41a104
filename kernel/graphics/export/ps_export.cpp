// The PostScript and EPS front ends and their options.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/graphics/export/ps_export.h"

#include <string>
#include <vector>

#include "kernel/graphics/export/gr_export_frame.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/export/eps_preview.h"
#include "kernel/graphics/export/gr_export_options.h"
#include "kernel/graphics/export/ps_device.h"
#include "kernel/graphics/translators/tr_page_size.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/output/text/disp.h"

namespace {

// Runs PostScript and EPS exports through the shared export frame and reads their options. The two
// translate functions build a job with ps_job, which stores the chosen record in ps_current, and
// pass it to the frame. The hooks ps_prepare, ps_begin, ps_finish and ps_after take no record
// argument, so they find it through that pointer. Building a job for another record therefore
// redirects these hooks, and two exports can't overlap.
ps_device *ps_current = nullptr;

int ps_prepare()
{
    // The saved settings go in first because the options of this call are then read over them. In
    // the opposite order the settings would overwrite what the user typed.
    ps_device_setup(ps_current);
    return ps_export_options(ps_current);
}

int ps_begin(gr_device *dev, int fd)
{
    ps_current->device = dev;
    ps_current->fd = fd;
    // The record outlives an export, so a failed write or leftover text from the previous run is
    // cleared here. Otherwise the new file would stay empty or begin with old output.
    ps_current->write_failed = false;
    ps_current->out.clear();
    return 0;
}

bool ps_finish() { return ps_flush(ps_current); }

// The preview is the picture of a graph shown in a window: with one open
// the EPS file gets it; a kept graph (no window) is written without one.
int ps_after(gr_device *dev, const char *output)
{
    if (!ps_current->preview) return 0;
    if (dev && dev->win_view) return eps_add_preview(dev, ps_current, output);
    disp_text_at(1, "(note: preview() option ignored because Graph window not open)\n");
    return 0;
}

gr_export_job ps_job(ps_device *record)
{
    ps_current = record;
    gr_export_job job{record->eps ? "EPS" : "PostScript", ps_prepare, ps_begin, ps_device_entry, record, ps_finish};
    job.after = ps_after;
    return job;
}

}  // namespace

int ps_export_options(ps_device *record)
{
    tr_opt_ctx o;
    o.sc = &syntax_global;
    ps_device &d = *record;
    if (int rc = gr_opt_onoff(&o, "logo", 4, &d.prlogo)) return rc;
    if (int rc = gr_opt_onoff(&o, "cmyk", 4, &d.cmyk)) return rc;
    if (int rc = gr_opt_onoff(&o, "korvafonts", 6, &d.korvafonts)) return rc;
    if (int rc = gr_opt_onoff(&o, "usegphsize", 6, &d.usegphsize)) return rc;
    gr_opt_text(&o, "fontdir", 7, &d.fontdir);
    gr_opt_fontfaces(&o, &d.fontface, &d.fontfacesans, &d.fontfaceserif, &d.fontfacemono,
                     &d.fontfacesymbol);
    if (!d.eps) {
        std::string page;
        gr_opt_text(&o, "pagesize", 8, &page);
        if (!page.empty()) {
            // The parser is handed a mutable character buffer, so the option text is copied into a
            // vector and given its own terminating zero.
            std::vector<char> t(page.begin(), page.end());
            t.push_back('\0');
            if (int rc = page_size_parse(t.data(), &d.pagesize, &d.pagewidth, &d.pageheight)) return rc;
        }
        bool given = false;
        if (int rc = gr_opt_real(&o, "lmargin", 2, 0, 20, &d.lmargin, &given)) return rc;
        if (int rc = gr_opt_real(&o, "tmargin", 2, 0, 20, &d.tmargin, &given)) return rc;
    } else {
        if (int rc = gr_opt_onoff(&o, "preview", 3, &d.preview)) return rc;
    }
    gr_export_fields f;
    f.pens = d.pens;
    f.symmag_all = &d.symmag_all;
    f.symmag = d.symmag;
    f.usegphsize = &d.usegphsize;
    f.xsize = &d.xsize;
    f.ysize = &d.ysize;
    f.mag = &d.mag;
    f.xmag = &d.xmag;
    f.ymag = &d.ymag;
    f.orientation = &d.orientation;
    if (int rc = gr_opt_common_tail(&o, f)) return rc;
    // The leftover check comes last, since an option that had not been looked up yet would still
    // count as left over.
    parse_ctx tok{};
    return opt_report_leftover(&tok, o.sc);
}

int translate_gph_ps(int fd, const char *source, const char *output, int mode, ps_device *record)
{
    return gr_export_from_file(fd, source, output, mode, ps_job(record));
}

int translate_graph_eps(gr_device *dev, const char *output, int mode, ps_device *record)
{
    return gr_export_from_graph(dev, output, mode, ps_job(record));
}
