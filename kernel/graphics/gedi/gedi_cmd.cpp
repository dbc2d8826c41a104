// The `_gedi` command: graph programs push the graph editor's state into
// the device of the current graph and its editor frame.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/gdi/gdi_query.h"
#include "kernel/graphics/gedi/gedi.h"
#include "kernel/graphics/gedi/gedi_args.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/text/disp.h"

namespace {

// Takes a `_gedi` line apart by its first word and runs the handler for that word. The handlers
// pull their operands one after another from the single parse context returned here, so the order
// of the reads is the syntax of the subcommand. What they read goes into the device's ged_ fields,
// to a gedi_host hook, or to the preferences, and an unset hook is skipped. A token lives in a
// buffer that the next read overwrites, so a text needed after another read is first copied into a
// std::string.
parse_ctx *pc() { return &interp.parse; }

void frame_command(gr_device *dev, int id)
{
    if (gedi_host.frame_command) gedi_host.frame_command(dev, id);
}

// The editor frame's edit state: 1 editing, 0 not, -1 unknown (no frame,
// or a host that does not tell).
int frame_editing(gr_device *dev)
{
    return gedi_host.frame_editing ? gedi_host.frame_editing(dev) : -1;
}

bool digits_only(const char *t)
{
    if (*t == '\0') return false;
    for (; *t; ++t)
        if (*t < '0' || *t > '9') return false;
    return true;
}

// A digits-only value within lo..hi; else "TOKEN not allowed", 101.
int small_digits(const char *t, int lo, int hi, int *out)
{
    // The length limit keeps atoi far from overflow: at most 9999 reaches it. Leading zeros count,
    // so "0003" gives 3 while "00003" is refused.
    if (!digits_only(t) || std::strlen(t) > 4) return err_msg_arg(t, 25, 101);
    const int v = std::atoi(t);
    if (v < lo || v > hi) return err_msg_arg(t, 25, 101);
    *out = v;
    return 0;
}

// The line, printed at the command level whatever the quiet level.
void echo_line()
{
    const uint8_t saved_quiet = out_state.quiet_level;
    out_state.quiet_level = 4;
    disp_text_at(4, std::string(interp.cmdline ? interp.cmdline : "") + "\n");
    out_state.quiet_level = saved_quiet;
    if (out_state.results_stream) kmcl_flush(out_state.results_stream);
}

// The new level is stored only once the line has proved complete. Since cmd_gedi echoes before it
// dispatches, a line that sets level 2 from 0 is not echoed itself, while the line that goes back
// from 2 to 0 still is.
int sub_debug()
{
    int level = 0;
    if (int rc = small_digits(gedi_token(pc(), GEDI_SEP_WORD), 0, 4, &level)) return rc;
    if (int rc = gedi_end_of_line(pc())) return rc;
    gedi_debug_level = level;
    return 0;
}

// A reference operand that must be given and resolve; the text in *out.
int required_object(std::string *out)
{
    const char *ref = gedi_object_arg();
    // The check also turns down the null that stands for a missing operand, so the assignment
    // below never builds a string from null.
    if (int rc = gedi_object_check(ref)) return rc;
    *out = ref;
    return 0;
}

int sub_browser(gr_device *dev)
{
    const std::string sub = gedi_token(pc(), GEDI_SEP_WORD);
    if (sub == "append") {
        // Here the label comes before the object, while "modify" reads the object first and its
        // text after it.
        const std::string label = gedi_token(pc(), GEDI_SEP_REFERENCE);
        std::string ref;
        if (int rc = required_object(&ref)) return rc;
        int32_t first = 0, second = 0;
        if (gedi_int(pc(), &first) || gedi_int(pc(), &second)) return 198;
        // The hook call carries no reference, so the object is put on the device before the hook
        // runs. By then the operands have been read, and a bad integer leaves the previous object
        // in place.
        dev->ged_browser_object = ref;
        if (gedi_host.browser_append) gedi_host.browser_append(dev, label.c_str(), first, second);
        return 0;
    }
    if (sub == "modify") {
        std::string ref;
        if (int rc = required_object(&ref)) return rc;
        const std::string text = gedi_token(pc(), GEDI_SEP_REFERENCE);
        int32_t value = 0;
        if (gedi_int(pc(), &value)) return 198;
        dev->ged_browser_object = ref;
        if (gedi_host.browser_modify) gedi_host.browser_modify(dev, text.c_str(), value);
        return 0;
    }
    if (sub == "delete") {
        std::string ref;
        if (int rc = required_object(&ref)) return rc;
        dev->ged_browser_object = ref;
        if (gedi_host.browser_remove) gedi_host.browser_remove(dev);
        return 0;
    }
    if (sub == "reinit") {
        if (gedi_host.browser_reinit) gedi_host.browser_reinit(dev);
        return 0;
    }
    if (sub == "refresh") {
        if (gedi_host.browser_refresh) gedi_host.browser_refresh(dev);
        return 0;
    }
    if (sub == "selected") {
        std::string ref;
        if (int rc = required_object(&ref)) return rc;
        dev->ged_browser_object = ref;
        if (gr_host.activate) gr_host.activate(dev);
        return 0;
    }
    if (sub == "altsel") {
        std::string ref;
        // Only checks that the object resolves; the device is left as it was.
        return required_object(&ref);
    }
    return 199;
}

int sub_dragable(gr_device *dev)
{
    const char *t = gedi_token(pc(), GEDI_SEP_WORD);
    int32_t n = 0;
    // The message can still use t here, because gedi_int_text tests the text without reading
    // another token.
    if (!gedi_int_text(t, &n) || n < 0 || n > 3) return err_msg_arg(t, 25, 101);
    if (int rc = gedi_end_of_line(pc())) return rc;
    dev->ged_dragable = n;
    return 0;
}

int sub_extent(gr_device *dev)
{
    const std::string word = gedi_token(pc(), GEDI_SEP_WORD);
    const int kind = gedi_object_kind(word.c_str());
    if (kind < 0) dev->ged_extent_kind = 0;
    const std::string ref = gedi_token(pc(), GEDI_SEP_WORD);
    // An empty object is let through without the check, since an extent with neither word nor
    // object is how the extent is cleared further down.
    if (!ref.empty())
        if (int rc = gedi_object_check(ref.c_str())) return rc;
    int32_t box[4] = {0, 0, 0, 0};
    for (int32_t &b : box) {
        const char *t = gedi_token(pc(), GEDI_SEP_NUMBER);
        double v = 0;
        // The box is kept in 32-bit device units: a missing value or one
        // beyond that range has no place there.
        if (*t == '\0' || num_text_to_double_opt(t, &v, true) || !(v > -2147483649.0 && v < 2147483648.0))
            return err_msg_arg(t, 25, 101);
        // Truncation goes toward zero: 12.9 becomes 12 and -12.9 becomes -12. This is why the
        // range test above admits values down to just above -2147483649: -2147483648.5 truncates
        // to -2147483648, which still fits.
        b = static_cast<int32_t>(std::trunc(v));
    }
    if (int rc = gedi_end_of_line(pc())) return rc;
    // The word, the object and the box reach the device only now, after the whole line has been
    // read, so a bad fourth number cannot leave half a box behind.
    dev->ged_extent_word = word;
    dev->ged_extent_kind = kind;
    dev->ged_object = ref;
    for (int i = 0; i < 4; ++i) dev->ged_extent[i] = box[i];
    dev->ged_extent_valid = 1;
    // This must follow the stores above, because it takes back the valid flag just set. The reset
    // does not touch the word, kind and object; in this case they have just been stored as empty,
    // 0 and empty.
    if (word.empty() && ref.empty()) gedi_extent_reset(dev);
    // The repaint is asked for after the extent state is in place, so that it is drawn from the
    // new values.
    if (gedi_host.invalidate) gedi_host.invalidate(dev);
    // The name becomes part of a command line, so a name that is not a plain object reference
    // sends nothing.
    if (gedi_host.editing && gedi_host.editing() && gedi_object_ref_ok(dev->name)) {
        const std::string line = std::string(".") + dev->name + ".SetRightMenu";
        // The second argument hides the line: at debug level 2 it is 1 and the line is hidden, at
        // level 3 it is 0 and the line shows.
        gedi_queue(line.c_str(), gedi_debug_level < 3);
    }
    dev->ged_dragging = 0;
    return 0;
}

// Numbers of a plot extent: literals or missing values, else 198.
int plot_numbers(double *out, int count)
{
    // Unlike gedi_number, a bad token gives 198 without a message naming it.
    for (int i = 0; i < count; ++i)
        if (num_text_to_double_opt(gedi_token(pc(), GEDI_SEP_NUMBER), &out[i], true)) return 198;
    return 0;
}

// An integer operand that may be left out (or be no integer): -1 then,
// else the 0-based value.
int32_t optional_index()
{
    int32_t v = 0;
    // The token is used up even when it is no integer. A typed 5 gives 4, and an absent operand
    // gives -1, the same value gedi_extent_reset uses for no observation.
    return gedi_int_text(gedi_token(pc(), GEDI_SEP_NUMBER), &v) ? v - 1 : -1;
}

int sub_plotextent(gr_device *dev)
{
    // The operands are the plot kind, a word, the serset, one x and y variable, a second pair
    // unless the plot kind is 1, five numbers and an optional observation. All are read into
    // locals, so a return of 198 leaves the device's extent untouched.
    int32_t plot_kind = 0, serset = 0, xvar = 0, yvar = 0, xvar2 = 0, yvar2 = 0;
    if (gedi_int(pc(), &plot_kind)) return 198;
    const std::string word = gedi_token(pc(), GEDI_SEP_WORD);
    if (gedi_int(pc(), &serset) || gedi_int(pc(), &xvar) || gedi_int(pc(), &yvar)) return 198;
    if (plot_kind != 1 && (gedi_int(pc(), &xvar2) || gedi_int(pc(), &yvar2))) return 198;
    double v[5];
    if (plot_numbers(v, 5)) return 198;
    const int32_t obs = optional_index();
    const int kind = gedi_object_kind(word.c_str());
    dev->ged_object = word;
    // Both an unknown word (-1) and "none" (0) fall back to 2, the code of "scatter", so a plot
    // extent always has a positive kind.
    dev->ged_extent_kind = kind > 0 ? kind : 2;
    dev->ged_extent_valid = 1;
    gr_ged_plot &p = dev->ged_plot;
    p.serset = serset;
    // Variables are typed from 1 and kept from 0, while the serset is kept as typed. With plot
    // kind 1, serset 1 and variables 2 and 3, the fields become serset 1, xvar 1, yvar 2, and -1
    // for both xvar2 and yvar2.
    p.xvar = xvar - 1;
    p.yvar = yvar - 1;
    p.xvar2 = plot_kind != 1 ? xvar2 - 1 : -1;
    p.yvar2 = plot_kind != 1 ? yvar2 - 1 : -1;
    p.xoff = v[0];
    p.xscale = v[1];
    p.yoff = v[2];
    p.yscale = v[3];
    p.msize = v[4];
    p.obs = obs;
    return 0;
}

int sub_mlabelextent(gr_device *dev)
{
    int32_t style = 0, serset = 0, xvar = 0, yvar = 0, xvar2 = 0, yvar2 = 0;
    if (gedi_int(pc(), &style) || gedi_int(pc(), &serset) || gedi_int(pc(), &xvar) || gedi_int(pc(), &yvar))
        return 198;
    // Styles 3 and 4 carry a second pair of variables. This decides how many tokens are consumed,
    // so it has to be settled before the numbers are read.
    const bool ranged = style == 3 || style == 4;
    if (ranged && (gedi_int(pc(), &xvar2) || gedi_int(pc(), &yvar2))) return 198;
    double v[4];
    if (plot_numbers(v, 4)) return 198;
    double label[2] = {0, 0};
    int32_t obs = -1, pos_var = -1;
    // Styles 1 and 3 take two label offsets and an optional observation; styles 2 and 4 take one
    // offset and a required variable. For style 4 with offset 0.5 and variable 5, label_dx is 0.5,
    // label_dy stays 0, label_pos_var is 4 and obs stays -1. Another style reads nothing more and
    // keeps the defaults.
    if (style == 1 || style == 3) {
        if (plot_numbers(label, 2)) return 198;
        obs = optional_index();
    } else if (style == 2 || style == 4) {
        if (plot_numbers(label, 1)) return 198;
        int32_t var = 0;
        if (gedi_int(pc(), &var)) return 198;
        pos_var = var - 1;
    }
    dev->ged_object = "markerlabel";
    // 7 is the code of "markerlabel" in the extent table of gedi_object_kind; the two must stay in
    // step.
    dev->ged_extent_kind = 7;
    dev->ged_extent_valid = 1;
    gr_ged_plot &p = dev->ged_plot;
    p.serset = serset;
    p.xvar = xvar - 1;
    p.yvar = yvar - 1;
    p.xvar2 = ranged ? xvar2 - 1 : -1;
    p.yvar2 = ranged ? yvar2 - 1 : -1;
    p.xoff = v[0];
    p.xscale = v[1];
    p.yoff = v[2];
    p.yscale = v[3];
    p.obs = obs;
    p.label_dx = label[0];
    p.label_dy = label[1];
    p.label_pos_var = pos_var;
    return 0;
}

int sub_mode(gr_device *dev)
{
    int mode = 0;
    // Accepts 1 to 6; 0 is refused with the message for a bad token.
    if (int rc = small_digits(gedi_token(pc(), GEDI_SEP_WORD), 1, 6, &mode)) return rc;
    if (int rc = gedi_end_of_line(pc())) return rc;
    dev->ged_mode = mode;
    return 0;
}

int sub_pointonobject(gr_device *dev)
{
    double x = 0, y = 0;
    if (int rc = gedi_number(pc(), &x)) return rc;
    if (int rc = gedi_number(pc(), &y)) return rc;
    if (int rc = gedi_end_of_line(pc())) return rc;
    frame_command(dev, GEDI_CMD_POINT_ON_OBJECT);
    return 0;
}

int sub_pref(bool clear)
{
    // The prefix keeps these subcommands within sections whose names start with "gedi_". It counts
    // toward the length limit below: its 5 characters leave 379 of the 384 for the typed name.
    const std::string section = std::string("gedi_") + gedi_token(pc(), GEDI_SEP_REFERENCE);
    const std::string entry = gedi_token(pc(), GEDI_SEP_REFERENCE);
    // Clearing reads no third token, so its text is empty and always passes the length test.
    const std::string text = clear ? std::string() : std::string(gedi_token(pc(), GEDI_SEP_REFERENCE));
    if (section.size() > GEDI_PREF_NAME_MAX || entry.size() > GEDI_PREF_NAME_MAX ||
        text.size() > GEDI_PREF_TEXT_MAX)
        return 1;
    if (clear)
        winpref_delete(section.c_str(), entry.empty() ? nullptr : entry.c_str());
    else
        winpref_set(section.c_str(), entry.c_str(), text.c_str());
    return 0;
}

int sub_undo_redo(gr_device *dev, bool undo)
{
    // The flag and the label are stored together after the end of the line is checked, so a
    // rejected line cannot pair a new flag with an old label. The label is a single token, so one
    // with blanks has to be quoted.
    uint8_t ok = 0;
    if (int rc = gedi_flag(pc(), &ok)) return rc;
    const std::string label = gedi_token(pc(), GEDI_SEP_WORD);
    if (int rc = gedi_end_of_line(pc())) return rc;
    (undo ? dev->ged_undo_ok : dev->ged_redo_ok) = ok;
    (undo ? dev->ged_undo_label : dev->ged_redo_label) = label;
    return 0;
}

int sub_rightmenu(gr_device *dev)
{
    const std::string sub = gedi_token(pc(), GEDI_SEP_WORD);
    if (sub == "clear") {
        if (gedi_host.right_menu_clear) gedi_host.right_menu_clear(dev);
        return 0;
    }
    if (sub == "add") {
        int32_t n = 0;
        if (gedi_int(pc(), &n)) return 198;
        const std::string a = gedi_token(pc(), GEDI_SEP_REFERENCE);
        const std::string b = gedi_token(pc(), GEDI_SEP_REFERENCE);
        const std::string c = gedi_token(pc(), GEDI_SEP_REFERENCE);
        // The typed position counts from 1 and the hook's from 0, so 1 is passed as 0. Operands
        // left out arrive as empty strings, not null.
        if (gedi_host.right_menu_add) gedi_host.right_menu_add(dev, n - 1, a.c_str(), b.c_str(), c.c_str());
        return 0;
    }
    if (sub == "show") {
        if (gedi_host.right_menu_show) gedi_host.right_menu_show(dev);
        return 0;
    }
    return 199;
}

int sub_show(gr_device *dev)
{
    if (int rc = gedi_end_of_line(pc())) return rc;
    frame_command(dev, GEDI_CMD_SHOW);
    return 0;
}

int sub_showdialog(gr_device *dev)
{
    std::string name = gedi_token(pc(), GEDI_SEP_WORD);
    // A long name is cut to the limit, while pref refuses one.
    if (name.size() > GEDI_DIALOG_NAME_MAX) name.resize(GEDI_DIALOG_NAME_MAX);
    std::string args;
    if (int rc = required_object(&args)) return rc;
    // The object comes first, then the remaining words are joined to it with single blanks. The
    // loop ends at the first empty token, which may be the end of the line or an empty quoted
    // text.
    for (;;) {
        const std::string word = gedi_token(pc(), GEDI_SEP_WORD);
        if (word.empty()) break;
        // The 1 counts the joining blank. A word that would pass the limit is dropped whole,
        // together with everything after it, and the dialog still opens with the arguments
        // gathered so far.
        if (args.size() + 1 + word.size() > GEDI_DIALOG_ARGS_MAX) break;
        args += ' ';
        args += word;
    }
    void *owner = gedi_host.editor_frame ? gedi_host.editor_frame(dev) : nullptr;
    // The hook's result becomes the result of the command; without a hook the line counts as done.
    return gedi_host.open_dialog ? gedi_host.open_dialog(name.c_str(), args.c_str(), owner) : 0;
}

int sub_toolbar(gr_device *dev)
{
    // The word is kept as typed for the error message, because the prefix is about to be stripped
    // from the working copy.
    const std::string typed = gedi_token(pc(), GEDI_SEP_WORD);
    std::string word = typed;
    uint8_t key = 0, key2 = 0;
    // The longer prefix has to be tested first: "key_2_line" also starts with "key_", and
    // stripping only that would leave "2_line", which is in no table.
    if (word.rfind("key_2_", 0) == 0) {
        key2 = 1;
        word.erase(0, 6);
    } else if (word.rfind("key_", 0) == 0) {
        key = 1;
        word.erase(0, 4);
    }
    const int kind = gedi_toolbar_kind(word.c_str());
    if (kind < 0) {
        // An unknown word still drops the current toolbar kind to 0 before the error; the other
        // toolbar fields keep their values.
        dev->ged_toolbar_kind = 0;
        return err_msg_arg(typed.c_str(), 25, 101);
    }
    // The key object starts from the device's present one, so it changes only when a "key_" word
    // names a new object. The path and index start afresh and stay empty and -1 for "none".
    std::string path, key_object = dev->ged_key_object;
    int32_t index = -1;
    if (word != "none") {
        const char *ref = gedi_object_arg();
        if (int rc = gedi_object_check(ref)) return rc;
        path = ref;
        if (key) {
            // With "key_line" and the object legend, the key object is "legend" and the toolbar
            // object "legend.view". Both copies are made before the index is read, since that read
            // overwrites the text ref points to.
            key_object = ref;
            path += ".view";
        }
        const char *t = gedi_token(pc(), GEDI_SEP_NUMBER);
        // The index may be left out and is then -1; a text that is there but is no integer fails.
        if (*t != '\0' && !gedi_int_text(t, &index)) return 198;
        if (int rc = gedi_end_of_line(pc())) return rc;
    }
    // From here nothing can fail, so the fields change as a set, and the frame is told only after
    // they are complete.
    dev->ged_key = key;
    dev->ged_key2 = key2;
    dev->ged_key_object = key_object;
    dev->ged_toolbar_word = word;
    dev->ged_toolbar_kind = kind;
    dev->ged_toolbar_object = path;
    dev->ged_toolbar_index = index;
    frame_command(dev, GEDI_CMD_TOOLBAR);
    return 0;
}

int sub_cursor(gr_device *dev)
{
    const std::string w = gedi_token(pc(), GEDI_SEP_WORD);
    if (w == "busy") {
        gedi_set_busy(dev, 1);
        return 0;
    }
    if (w == "standard") {
        gedi_set_busy(dev, 0);
        return 0;
    }
    return 199;
}

// pending, dragging, recording: the flag is stored before the end of the
// line is checked.
int sub_flag(uint8_t *field)
{
    uint8_t v = 0;
    if (int rc = gedi_flag(pc(), &v)) return rc;
    *field = v;
    return gedi_end_of_line(pc());
}

int sub_transform(uint8_t *field)
{
    const char *t = gedi_token(pc(), GEDI_SEP_WORD);
    uint8_t v = 0;
    if (std::strcmp(t, "linear") == 0)
        v = 1;
    else if (std::strcmp(t, "log") == 0)
        v = 2;
    else
        return err_msg_arg(t, 25, 101);
    // The field changes only after the end of the line is checked, so a line with extra text keeps
    // the former transform.
    if (int rc = gedi_end_of_line(pc())) return rc;
    *field = v;
    return 0;
}

}  // namespace

int cmd_gedi(int)
{
    if (gedi_debug_level == 2 || gedi_debug_level == 4) echo_line();
    const std::string word = gedi_token(pc(), GEDI_SEP_WORD);
    if (word == "debug") return sub_debug();
    gr_device *dev = gedi_device();
    // With no graph window for the current graph the line succeeds without being examined further,
    // so graph programs can run unchanged without a window. An unknown subcommand therefore gives
    // 199 only when there is a device; "debug" is handled above because it needs none.
    if (!dev) return 0;
    if (word == "browser") return sub_browser(dev);
    if (word == "dragable") return sub_dragable(dev);
    if (word == "extent") return sub_extent(dev);
    // Accepted for its syntax only; no state changes.
    if (word == "gridinit") return gedi_end_of_line(pc());
    if (word == "mode") return sub_mode(dev);
    if (word == "plotextent") return sub_plotextent(dev);
    if (word == "mlabelextent") return sub_mlabelextent(dev);
    if (word == "pointonobject") return sub_pointonobject(dev);
    if (word == "pref") return sub_pref(false);
    if (word == "prefclear") return sub_pref(true);
    if (word == "redo") return sub_undo_redo(dev, false);
    if (word == "rightmenu") return sub_rightmenu(dev);
    if (word == "show") return sub_show(dev);
    if (word == "showdialog") return sub_showdialog(dev);
    // Both words send the frame's Start/Stop toggle; a frame already in
    // the asked state is left alone, so that a second starteditor does not
    // stop the editor (nor a second stopeditor start it).
    if (word == "starteditor") {
        // An unknown state (-1) also sends the toggle, here and for stopeditor; only a frame known
        // to be in the asked state is skipped.
        if (frame_editing(dev) != 1) frame_command(dev, GEDI_CMD_START_STOP);
        return 0;
    }
    if (word == "stopeditor") {
        // The dirty mark is cleared before the toggle goes out, and also when the editor is
        // already stopped.
        graph_clear_dirty(dev);
        if (frame_editing(dev) != 0) frame_command(dev, GEDI_CMD_START_STOP);
        return 0;
    }
    if (word == "toolbar") return sub_toolbar(dev);
    if (word == "cursor") return sub_cursor(dev);
    if (word == "pending") return sub_flag(&dev->ged_pending);
    if (word == "dragging") return sub_flag(&dev->ged_dragging);
    if (word == "recording") return sub_flag(&dev->ged_recording);
    if (word == "undo") return sub_undo_redo(dev, true);
    if (word == "xtransform") return sub_transform(&dev->ged_xtransform);
    if (word == "ytransform") return sub_transform(&dev->ged_ytransform);
    if (word == "dirtychanged") {
        if (gr_host.title) gr_host.title(dev);
        return 0;
    }
    return 199;
}
