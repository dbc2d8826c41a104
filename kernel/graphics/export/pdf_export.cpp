// Graph2pdf and gph2pdf.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/graphics/export/pdf_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <string>

#include "kernel/docs/pdf/pdf_cmap.h"
#include "kernel/docs/pdf/pdf_save.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_decode.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/export/gr_export_options.h"
#include "kernel/graphics/export/pdf_font_table.h"
#include "kernel/graphics/export/pdf_graph_device.h"
#include "kernel/graphics/translators/tr_page_size.h"
#include "kernel/graphics/translators/translate_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"

// Replays a graph into a new PDF document and saves it, taking the graph from a device's kept list
// or from a graph file. Both entry points check their input and meet in pdf_export_run, which
// reads the options, creates the document, loads the added fonts, replays and saves, in that
// order. The options and the current document live in the shared pdf_dev record. The library's
// callback only notes an error in pdf_export_error, so the steps that follow a group of library
// calls must test that record themselves.
pdf_export_error_state pdf_export_error;

void pdf_export_error_handler(HPDF_STATUS error, HPDF_STATUS detail, void *)
{
    // The first error wins: later ones neither replace its codes nor print another message.
    if (pdf_export_error.raised) return;
    pdf_export_error.raised = true;
    pdf_export_error.error = error;
    pdf_export_error.detail = detail;
    if (error == 0x105D) err_print("Font cannot be embedded\n");
    else if (error == 0x105F) err_print("Unsupported truetype font format\n");
    else if (error == 0x1060) err_print("Invalid truetype font file\n");
}

int pdf_export_save(HPDF_Doc doc, const std::string &name)
{
    // The document goes to a new file beside the target, which replaces the
    // target only when it is complete: a failed save, or one that Break
    // ended (1, without a message), leaves a file of that name as it was.
    if (pdf_export_error.raised) return pdf_export_failed();
    const int saved = pdf_save_whole(doc, name, true);
    if (saved == 3) return 1;
    if (saved != 0) return pdf_export_failed();
    return 0;
}

int pdf_export_failed()
{
    err_print("unable to save PDF file\n");
    return 691;
}

HPDF_Doc pdf_export_new_document()
{
    // Cleared before HPDF_New, because the handler is active from that call on. A record left
    // raised by an earlier run would make the handler ignore new errors and make this run fail at
    // its first test.
    pdf_export_error = pdf_export_error_state{};
    HPDF_Doc doc = HPDF_New(pdf_export_error_handler, nullptr);
    if (!doc) {
        pdf_export_failed();
        return nullptr;
    }
    pdf_use_utf8_cmaps(doc);
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    return doc;
}

namespace {

int pdf_onoff(tr_opt_ctx *o, const char *name, int min, uint8_t *flag) { return gr_opt_onoff(o, name, min, flag); }

// The name is widened to PATH_BUF_SIZE because the home marker is expanded in place and the result
// can be longer than the input. Returning through c_str drops the zero padding again. A null
// output becomes an empty name.
std::string pdf_expand(const char *output)
{
    std::string n = output ? output : "";
    n.resize(PATH_BUF_SIZE, '\0');
    path_expand_home(n.data(), 0);
    return n.c_str();
}

// The replay into the PDF device and the save: of the graph file open on
// fd (named source in the reader's messages), else of dev's own list.
int pdf_export_run(gr_device *dev, int fd, const char *source, const char *output)
{
    pdf_device_setup();
    if (int rc = pdf_export_options()) return rc;
    // Tested after the options, so a bad option is reported ahead of a missing output name.
    if (!output || !*output) {
        err_print("must specify output file\n");
        return 198;
    }
    HPDF_Doc hdoc = pdf_export_new_document();
    if (!hdoc) return 691;
    PdfDocument doc;
    doc.hdoc = hdoc;
    // Frees the document on every return below, unwinding its pages first while they still exist.
    // The guard is declared after doc and is therefore destroyed before it, which keeps the page
    // list valid here.
    struct doc_free {
        PdfDocument *d;
        ~doc_free()
        {
            for (HPDF_Page page : d->pages) pdf_page_unwind(d->hdoc, page);
            HPDF_Free(d->hdoc);
            d->hdoc = nullptr;
        }
    } freer{&doc};
    HPDF_Font head = nullptr;
    // The document can exist and the record still be raised, by the settings made after HPDF_New.
    if (pdf_export_error.raised) return pdf_export_failed();
    const int frc = pdf_fonts_load(&doc, pdf_dev.addfonts, pdf_dev.autofont != 0, 25, &head);
    // Tested before frc, because pdf_fonts_load answers a library error with 691 and no message;
    // pdf_export_failed prints it.
    if (pdf_export_error.raised) return pdf_export_failed();
    if (frc) return frc;
    pdf_dev.doc = &doc;
    pdf_dev.page = nullptr;
    int rc;
    // A negative fd selects the device's own list; translate_graph_pdf passes -1 for this.
    if (fd >= 0) {
        rc = gr_replay_file(dev, fd, pdf_device_entry, &pdf_dev, source);
    } else {
        rc = gr_replay_list_into(dev, pdf_device_entry, &pdf_dev);
        if (rc == GR_REPLAY_LOST) {
            err_print("could not read from Graph window\n");
            rc = 692;
        } else {
            rc = gph_read_error(rc, nullptr);
        }
    }
    // pdf_dev outlives this call but doc is a local, so the pointers and the marker forms made for
    // this document are dropped before any return below can free it.
    pdf_dev.doc = nullptr;
    pdf_dev.page = nullptr;
    pdf_dev.marker_doc = nullptr;
    pdf_dev.marker_forms.clear();
    // A library error takes precedence over the replay's own code.
    if (pdf_export_error.raised) return pdf_export_failed();
    // A failed replay writes nothing: the target, not yet written, is left
    // as it was.
    if (rc) return rc;
    // The save needs the expanded path, while the closing report names the file as the user typed
    // it.
    if (int src = pdf_export_save(hdoc, pdf_expand(output))) return src;
    return report_file_written(output, "PDF");
}

}  // namespace

// Looks up the options one at a time; the number after a name is its shortest accepted
// abbreviation, so "usegphsize" with 6 can be given as "usegph". The first failure returns at
// once, and the values read before it stay in pdf_dev.
int pdf_export_options()
{
    tr_opt_ctx o;
    o.sc = &syntax_global;
    pdf_device &d = pdf_dev;
    if (int rc = pdf_onoff(&o, "logo", 4, &d.prlogo)) return rc;
    if (int rc = pdf_onoff(&o, "cmyk", 4, &d.cmyk)) return rc;
    gr_opt_text(&o, "fontdir", 7, &d.fontdir);
    if (int rc = pdf_addfonts_option(&d.addfonts)) return rc;
    if (int rc = pdf_onoff(&o, "windowfont", 10, &d.windowfont)) return rc;
    if (int rc = pdf_onoff(&o, "autofont", 8, &d.autofont)) return rc;
    if (int rc = pdf_onoff(&o, "korvafonts", 6, &d.korvafonts)) return rc;
    if (int rc = pdf_onoff(&o, "usegphsize", 6, &d.usegphsize)) return rc;
    gr_opt_fontfaces(&o, &d.fontface, &d.fontfacesans, &d.fontfaceserif, &d.fontfacemono,
                     &d.fontfacesymbol);
    {
        std::string ps;
        gr_opt_text(&o, "pagesize", 8, &ps);
        // Without a page size the record keeps the size, width and height it already has.
        if (!ps.empty()) {
            std::string buf = ps;
            buf.push_back('\0');
            if (int rc = page_size_parse(buf.data(), &d.pagesize, &d.pagewidth, &d.pageheight)) return rc;
        }
    }
    bool given = false;
    if (int rc = gr_opt_real(&o, "lmargin", 2, 0, 20, &d.lmargin, &given)) return rc;
    if (int rc = gr_opt_real(&o, "tmargin", 2, 0, 20, &d.tmargin, &given)) return rc;
    if (int rc = gr_opt_real(&o, "xsize", 2, 0.5, 20, &d.xsize, &given)) return rc;
    // An explicit width overrides the graph's own size. This must follow the reading of usegphsize
    // above, so that giving both options ends with usegphsize at 0.
    if (given) {
        d.xsize_given = 1;
        d.usegphsize = 0;
    }
    if (int rc = gr_opt_real(&o, "ysize", 2, 0.5, 20, &d.ysize, &given)) return rc;
    if (given) {
        d.ysize_given = 1;
        d.usegphsize = 0;
    }
    if (int rc = gr_opt_integer(&o, "mag", 3, &d.mag, &given)) return rc;
    if (int rc = gr_opt_integer(&o, "xmag", 3, &d.xmag, &given)) return rc;
    if (int rc = gr_opt_integer(&o, "ymag", 3, &d.ymag, &given)) return rc;
    gr_export_fields f;
    f.pens = d.pens;
    f.symmag_all = &d.symmag_all;
    f.symmag = d.symmag;
    f.usegphsize = &d.usegphsize;
    f.xsize = &d.xsize;
    f.ysize = &d.ysize;
    f.orientation = &d.orientation;
    if (int rc = gr_opt_common_tail(&o, f)) return rc;
    parse_ctx tok{};
    // Comes last, because an option can be called unknown only after every known one has been
    // looked up.
    return opt_report_leftover(&tok, o.sc);
}

int translate_graph_pdf(gr_device *dev, const char *output)
{
    if (!dev) {
        err_print("could not find Graph window\n");
        return 693;
    }
    // An empty or lost list is answered here, before any option is read or a document is created.
    if (dev->dl.mode == DL_MODE_EMPTY) {
        err_print("no Graph window open\n");
        return 601;
    }
    if (dev->dl.mode == DL_MODE_LOST) {
        err_print("could not read from Graph window\n");
        return 692;
    }
    return pdf_export_run(dev, -1, nullptr, output);
}

int translate_gph_pdf(int fd, const char *source, const char *output)
{
    // A negative fd must stop here, since pdf_export_run would take it as a request to replay the
    // device's own list.
    if (fd < 0) {
        err_print("could not initialize input file\n");
        return 603;
    }
    // Replaying a file still needs a device to run on; the static one serves when no device is
    // active.
    gr_device *dev = gr_active_device(1);
    if (!dev) dev = gr_static_device();
    return pdf_export_run(dev, fd, source, output);
}
