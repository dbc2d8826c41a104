// The SVG front ends and their options.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/graphics/export/svg_export.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/export/gr_export_frame.h"
#include "kernel/graphics/export/gr_export_options.h"
#include "kernel/graphics/export/svg_device.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"

namespace {

// Turns a graph file, a kept graph or an in-memory request into an SVG document by replaying a
// display list through svg_device_entry. The two translate functions hand gr_export_job a set of
// callbacks: one loads the saved settings and lays the typed options over them, one binds the
// output, one drains it. svg_render_text makes the same steps itself, without options, against a
// memory file that it reads back. All of them share the single record svg_dev, so settings must be
// copied before options or the colour mode are applied, and one export must end before the next
// begins.
int svg_onoff(tr_opt_ctx *o, const char *name, int min, uint8_t *flag) { return gr_opt_onoff(o, name, min, flag); }

bool svg_number_text(std::string t, double *v)
{
    while (!t.empty() && t.back() == ' ') t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    // Text of blanks alone is refused here, so a bare unit such as "px", which leaves nothing once
    // the unit is cut, is an invalid size and not zero.
    if (t.empty()) return false;
    const char *exp = nullptr;
    const int k = num_text_check(t.c_str(), &exp);
    if (k == 2) return false;
    if (k == 1) {
        num_from_text(v, t.c_str());
    } else {
        // The exponent is located as an offset into t because c is a separate copy. It is
        // rewritten as 'e', the decimal exponent letter that strtod accepts.
        std::string c = t;
        if (exp) c[static_cast<size_t>(exp - t.c_str())] = 'e';
        char *end = nullptr;
        *v = std::strtod(c.c_str(), &end);
        // strtod stops at the first character it cannot use, so anything left over makes the whole
        // text invalid: "12abc" is refused rather than read as 12.
        if (!end || *end) return false;
    }
    // A missing value is no size: the document would carry no number.
    return *v < MATH_MISSING && *v > -MATH_MISSING;
}

int svg_prefix_option(tr_opt_ctx *o)
{
    // Cleared first, so that an absent or refused option leaves no prefix from an earlier export.
    svg_dev.pathprefix.clear();
    std::string t;
    gr_opt_text(o, "pathprefix", 5, &t);
    if (t.empty()) return 0;
    int64_t invalid = 0;
    const int64_t chars = ustr_count_chars(t.c_str(), static_cast<int64_t>(t.size()), &invalid);
    static const char refused[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";
    // The prefix goes into id attributes: a control character or a byte
    // that is not UTF-8 would leave a document no reader accepts.
    const bool unreadable = invalid > 0 || std::any_of(t.begin(), t.end(), [](char c) {
                                // The cast matters where char is signed: the byte 0xC3 that begins
                                // "é" would read as -61, pass as a control character and refuse a
                                // valid prefix.
                                return static_cast<unsigned char>(c) < 32;
                            });
    // The limit counts characters, not bytes, with each invalid byte added to the count. t is not
    // empty here, so t[0] can be read.
    const bool bad = chars + invalid > SVG_PREFIX_MAX || t.find_first_of(refused) != std::string::npos ||
                     unreadable || !(t[0] == '_' || ustr_starts_with_letter(t.c_str(), -1) == 1);
    if (bad) {
        err_print("'" + t + "' is an invalid path prefix\n");
        return 198;
    }
    svg_dev.pathprefix = t;
    return 0;
}

}  // namespace

// Reads the option's text, cuts a unit from its end and converts the rest; without a unit the
// value counts as pixels. "5 in" splits at 'i' into "5 " and "in", the blank is trimmed by
// svg_number_text, and the result is 5 with return value 2. *value is written only on success.
int svg_size_option(const char *name, double *value)
{
    tr_opt_ctx o;
    o.sc = &syntax_global;
    std::string arg;
    {
        std::string buf(246, '\0');
        parse_ctx tok{};
        const char *r = opt_string_arg(&tok, o.sc, name, 3, buf.data(), 246, 2);
        const int idx = interp.opt_last_matched;
        // The matched index counts from 1, with 0 for no match, hence the test before the
        // subtraction.
        if (!r || idx == 0 || !(o.sc->option_flags[idx - 1] & OPT_USED)) return 0;
        arg = buf.c_str();
    }
    if (arg.empty()) return 0;
    auto bad = [&] {
        err_print("'" + arg + "' is an invalid " + name + "\n");
        return -1;
    };
    std::string t = arg;
    int unit = 1;
    size_t at = t.find('p');
    if (at != std::string::npos) {
        const std::string u = t.substr(at);
        if (u != "px" && u != "pixels") return bad();
        t.erase(at);
    } else if ((at = t.find('i')) != std::string::npos) {
        const std::string u = t.substr(at);
        if (u != "in" && u != "inches") return bad();
        t.erase(at);
        unit = 2;
    }
    double v = 0;
    if (!svg_number_text(t, &v)) return bad();
    *value = v;
    return unit;
}

// Stops at the first option that fails and returns its code; the options before it have by then
// already changed svg_dev.
int svg_export_options()
{
    tr_opt_ctx o;
    o.sc = &syntax_global;
    svg_device &d = svg_dev;
    if (int rc = svg_onoff(&o, "usegphsize", 6, &d.usegphsize)) return rc;
    gr_opt_fontfaces(&o, &d.fontface, &d.fontfacesans, &d.fontfaceserif, &d.fontfacemono,
                     &d.fontfacesymbol);
    if (int rc = svg_onoff(&o, "ignorefont", 7, &d.ignorefont)) return rc;
    if (int rc = svg_onoff(&o, "bgfill", 5, &d.bgfill)) return rc;
    if (int rc = svg_onoff(&o, "scalestrokewidth", 8, &d.scalestrokewidth)) return rc;
    if (int rc = svg_onoff(&o, "baselineshift", 4, &d.baselineshift)) return rc;
    if (int rc = svg_onoff(&o, "nbsp", 4, &d.nbsp)) return rc;
    if (int rc = svg_onoff(&o, "clipstroke", 7, &d.clipstroke)) return rc;
    {
        parse_ctx tok{};
        d.verbose = opt_switch(&tok, o.sc, "verbose", 4, 0) == 1;
    }
    if (int rc = svg_prefix_option(&o)) return rc;
    double v = 0;
    int u = svg_size_option("width", &v);
    // svg_size_option has already printed its message when it returns -1; here that only becomes
    // the return code. With 0 the record keeps its unset size.
    if (u < 0) return 198;
    if (u > 0) {
        d.width_opt = v;
        d.width_unit = u;
    }
    u = svg_size_option("height", &v);
    if (u < 0) return 198;
    if (u > 0) {
        d.height_opt = v;
        d.height_unit = u;
    }
    gr_export_fields f;
    f.pens = d.pens;
    f.symmag_all = &d.symmag_all;
    f.symmag = d.symmag;
    f.usegphsize = &d.usegphsize;
    f.xsize = &d.xsize;
    f.ysize = &d.ysize;
    if (int rc = gr_opt_common_tail(&o, f)) return rc;
    parse_ctx tok{};
    // Must stay last: an option that its reader has not yet taken would be reported as left over.
    return opt_report_leftover(&tok, o.sc);
}

namespace {

int svg_prepare()
{
    svg_settings_copy();
    return svg_export_options();
}

// Drops pending text and the failure flag of the export before, since svg_dev outlives each export
// and a flag left set would stop all writing.
int svg_begin(gr_device *dev, int fd)
{
    svg_dev.device = dev;
    svg_dev.output = fd;
    svg_dev.write_failed = false;
    svg_dev.out.clear();
    return 0;
}

bool svg_finish() { return svg_flush(&svg_dev); }

}  // namespace

int translate_gph_svg(int fd, const char *source, const char *output, int mode)
{
    gr_export_job job{"SVG", svg_prepare, svg_begin, svg_device_entry, &svg_dev, svg_finish};
    return gr_export_from_file(fd, source, output, mode, job);
}

int translate_graph_svg(gr_device *dev, const char *output, int mode)
{
    gr_export_job job{"SVG", svg_prepare, svg_begin, svg_device_entry, &svg_dev, svg_finish};
    return gr_export_from_graph(dev, output, mode, job);
}

int svg_render_text(gr_device *dev, std::string *text, int color_mode)
{
    // Cleared before the first return, so that a failure at any point leaves the caller an empty
    // text.
    text->clear();
    if (!dev || dev->dl.mode == DL_MODE_EMPTY || dev->dl.mode == DL_MODE_LOST) return 1;
    // The device writes to a descriptor, so a memory file lets it run unchanged and leaves nothing
    // in the file system.
    const int fd = memfd_create("korva-svg", MFD_CLOEXEC);
    if (fd < 0) return 1;
    svg_settings_copy();
    // Set after the settings copy, which fills the same record and could otherwise replace it.
    svg_dev.color_mode = color_mode;
    svg_begin(dev, fd);
    int rc = gr_replay_list_into(dev, svg_device_entry, &svg_dev);
    // The flush has to come before the length is taken, because the tail of the document may still
    // be in svg_dev.out.
    const bool flushed = svg_finish();
    rc = rc == GR_REPLAY_LOST || !flushed || svg_dev.write_failed ? 1 : 0;
    if (rc == 0) {
        const off_t n = lseek(fd, 0, SEEK_END);
        // A document of no bytes counts as a failure. The rewind is needed because the position
        // stands at the end, where read would return nothing.
        if (n <= 0 || lseek(fd, 0, SEEK_SET) != 0) {
            rc = 1;
        } else {
            text->resize(static_cast<size_t>(n));
            size_t got = 0;
            // read may deliver less than asked, so it is repeated until the text is full; an early
            // end or an error shows up as a short count below.
            while (got < text->size()) {
                const ssize_t k = read(fd, text->data() + got, text->size() - got);
                if (k <= 0) break;
                got += static_cast<size_t>(k);
            }
            if (got != text->size()) rc = 1;
        }
    }
    close(fd);
    // The descriptor is closed, and its number may be reused by the next file opened, so the
    // shared record must not keep it.
    svg_dev.device = nullptr;
    svg_dev.output = -1;
    if (rc != 0) text->clear();
    return rc;
}
