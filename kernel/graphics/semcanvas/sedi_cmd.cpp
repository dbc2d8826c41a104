// _sedi and _sembuilder.
#include "kernel/graphics/semcanvas/sedi_cmd.h"

#include <cmath>
#include <cstring>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/gdi/gdi_args.h"
#include "kernel/graphics/semcanvas/sem_canvas.h"
#include "kernel/graphics/semcanvas/sem_host.h"
#include "kernel/graphics/semcanvas/sem_signal.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/output/output_state.h"
#include "kernel/output/text/disp.h"

namespace {

// The separator sets of the bridge's operands.
const char SEP_WORD[] = " \"'`~:;,<>/?!|#$%^&*()-+=[]{}@";
// Unlike the word set, this one leaves out plus and minus, so a signed number such as -1 stays one
// token.
const char SEP_NUMBER[] = " \"'`~:;,<>/?!|#$%^&*()=[]{}@";
// Slashes, dots, hyphens and many other signs don't separate here, so a path or a settings entry
// arrives as one token.
const char SEP_REFERENCE[] = " \"'`:;,={}";

// The section limit is tested after "sedi_" is put in front, so the section word itself may have
// at most 379 characters.
constexpr size_t PREF_NAME_MAX = 384;
constexpr size_t PREF_TEXT_MAX = 5286;
constexpr size_t DIALOG_ARGS_MAX = 5400;

// The next token with its quote removed.
std::string next_word(parse_ctx *pc, const char *seps)
{
    // A quoted token arrives with its opening quote still on it, and only that character is
    // dropped. At the end of the line the result is an empty string.
    const char *t = tok_next(pc, seps);
    return *t == '"' ? std::string(t + 1) : std::string(t);
}

// A number operand: a decimal or hexadecimal literal or a missing value;
// else "<token> not allowed" and 101.
int read_number(parse_ctx *pc, double *out)
{
    const std::string t = next_word(pc, SEP_NUMBER);
    if (t.empty() || num_text_to_double_opt(t.c_str(), out, true)) return err_msg_arg(t.c_str(), 25, 101);
    return 0;
}

// A flag: a number tested against 0 (a missing value sets it).
int read_flag(parse_ctx *pc, uint8_t *out)
{
    double v = 0;
    if (int rc = read_number(pc, &v)) return rc;
    *out = v != 0;
    return 0;
}

// A digits-only word no larger than max; else "<token> not allowed", 101.
int read_digits(parse_ctx *pc, int max, int *out)
{
    const std::string t = next_word(pc, SEP_WORD);
    // Fewer than ten digits keeps the value at or below 999999999, so std::stoi can't overflow.
    // The digit test comes first, so stoi isn't reached for an empty word, a sign or a letter.
    bool digits = !t.empty() && t.size() < 10;
    for (char c : t) digits = digits && c >= '0' && c <= '9';
    if (!digits || std::stoi(t) > max) return err_msg_arg(t.c_str(), 25, 101);
    *out = std::stoi(t);
    return 0;
}

int end_of_line(parse_ctx *pc) { return gdi_parse_nothing(pc); }

void copy_text(char *dst, size_t cap, const std::string &src)
{
    // Text too long for the field is cut to cap - 1 bytes, which leaves room for the terminator;
    // cap must be at least 1.
    const size_t n = std::min(cap - 1, src.size());
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// pref section entry [text] and prefclear section [entry], in the "sedi_"
// sections of the window settings.
int sedi_pref(parse_ctx *pc, bool clear)
{
    const std::string section = "sedi_" + next_word(pc, SEP_REFERENCE);
    const std::string entry = next_word(pc, SEP_REFERENCE);
    // The operands are read in the order they stand on the line, and prefclear has no text operand
    // to read. Any part over its limit returns 1 before the settings are touched.
    const std::string text = clear ? std::string() : next_word(pc, SEP_REFERENCE);
    if (section.size() > PREF_NAME_MAX || entry.size() > PREF_NAME_MAX || text.size() > PREF_TEXT_MAX) return 1;
    if (clear) winpref_delete(section.c_str(), entry.c_str());
    else winpref_set(section.c_str(), entry.c_str(), text.c_str());
    return 0;
}

// showdialog name [words]: the argument text is the builder's name and
// each word after a blank, stopping before one that would pass 5,400
// characters.
int sedi_showdialog(parse_ctx *pc, gr_device *dev)
{
    const std::string name = next_word(pc, SEP_WORD).substr(0, 128);
    std::string args = dev->name;
    for (;;) {
        const char *t = tok_next(pc, TOK_SEP_COMMAND);
        if (*t == '\0') break;
        const std::string w = *t == '"' ? std::string(t + 1) : std::string(t);
        // The limit counts the joining blank: at 5,390 characters a word of 9 still fits, one of
        // 10 doesn't. Reading stops at the first word that doesn't fit, so a shorter one after it
        // isn't added either.
        if (args.size() + 1 + w.size() > DIALOG_ARGS_MAX) break;
        args += ' ';
        args += w;
    }
    // The text editor has its own host call and gets no argument text. For other names the host's
    // result is returned, or 0 when there is no such host call.
    if (name == "sg__textedit") {
        if (sem_host.text_dialog) sem_host.text_dialog(dev, 1, 0, 0);
        return 0;
    }
    return sem_host.open_dialog ? sem_host.open_dialog(dev, name.c_str(), args.c_str()) : 0;
}

int sedi_toolbar(parse_ctx *pc, gr_device *dev)
{
    const std::string word = next_word(pc, SEP_WORD);
    const int kind = sedi_object_kind(word);
    // An unknown type prints an error but returns 0, so the calling program goes on. The kind is
    // reset to 0, while the stored word keeps its earlier value.
    if (kind < 0) {
        dev->sem.toolbar_kind = 0;
        disp_error_kmcl("_sedi toolbar type invalid\n");
        return 0;
    }
    if (word != "none")
        if (int rc = end_of_line(pc)) return rc;
    // The word and kind are stored before the host is called, so a bar that reads them sees the
    // new state. The call is made only for a device with a frame.
    copy_text(dev->sem.toolbar_word, sizeof dev->sem.toolbar_word, word);
    dev->sem.toolbar_kind = kind;
    if (sem_host_has_frame(dev) && sem_host.update_context_bar) sem_host.update_context_bar(dev);
    return 0;
}

// latentsize and observedsize: each operand present a decimal or
// hexadecimal literal, anything else 0.
void read_size_pair(parse_ctx *pc, double *w, double *h)
{
    // This reader never fails: a missing operand, a missing value or unreadable text stores 0, so
    // both sizes are overwritten each time.
    double *dst[2] = {w, h};
    for (double *d : dst) {
        const std::string t = next_word(pc, SEP_NUMBER);
        double v = 0;
        if (num_text_check(t.c_str(), nullptr) == 2 || num_text_to_double_opt(t.c_str(), &v, false)) v = 0;
        *d = v;
    }
}

int sedi_undo_redo(parse_ctx *pc, uint8_t *ok, char *label, size_t cap)
{
    // The whole line is parsed before anything is stored, so a bad flag or extra text leaves the
    // old state and label together. Without a label word the label becomes empty.
    uint8_t flag = 0;
    if (int rc = read_flag(pc, &flag)) return rc;
    const std::string text = next_word(pc, SEP_WORD);
    if (int rc = end_of_line(pc)) return rc;
    *ok = flag;
    copy_text(label, cap, text);
    return 0;
}

int sedi_flag(parse_ctx *pc, uint8_t *field)
{
    // Parsed into a local first, so *field changes only once the line has proved complete.
    uint8_t v = 0;
    if (int rc = read_flag(pc, &v)) return rc;
    if (int rc = end_of_line(pc)) return rc;
    *field = v;
    return 0;
}

int sedi_group(parse_ctx *pc, gr_device *dev)
{
    const std::string t = next_word(pc, SEP_NUMBER);
    double v = 0;
    // Missing values and numbers outside the 32-bit range name no group.
    if (t.empty() || num_text_to_double_opt(t.c_str(), &v, true) || !(v >= -2147483648.0 && v < 2147483648.0))
        return err_msg_arg(t.c_str(), 25, 101);
    if (int rc = end_of_line(pc)) return rc;
    // The fraction is dropped toward zero, 2.9 to 2 and -2.9 to -2. The range test above has to
    // come first, because converting an out-of-range double to an integer is undefined.
    dev->sem.group = static_cast<int32_t>(std::trunc(v));
    if (sem_host_has_frame(dev) && sem_host.update_groups_bar) sem_host.update_groups_bar(dev);
    return 0;
}

int sedi_rename(parse_ctx *pc, gr_device *dev)
{
    // The name is cut to 128 bytes here and again to the size of the device's field. The title is
    // refreshed after the copy so that it can show the new name.
    const std::string name = next_word(pc, SEP_WORD).substr(0, 128);
    // Only the builder device named by the command is renamed, never a
    // graph window of the same name.
    copy_text(dev->name, sizeof dev->name, name);
    if (gr_host.title) gr_host.title(dev);
    return 0;
}

int sedi_estmode(parse_ctx *pc, gr_device *dev)
{
    double v = 0;
    if (int rc = read_number(pc, &v)) return rc;
    if (int rc = end_of_line(pc)) return rc;
    // Only exactly 0 and 1 pass, so the conversion below loses nothing. A missing value gets
    // through read_number and is turned away here with 198.
    if (v != 0 && v != 1) return 198;
    dev->sem.estmode = static_cast<int32_t>(v);
    // The switch and the mode's menu items show the new mode now, not at
    // the window's next repaint or activation.
    if (sem_host_has_frame(dev) && sem_host.update_commands) sem_host.update_commands(dev);
    return 0;
}

// Each branch reads its own operands from where cmd_sedi stopped, after the subcommand and the
// builder's name. A word that matches no branch returns 0 and changes nothing.
int sedi_dispatch(parse_ctx *pc, const std::string &word, gr_device *dev)
{
    gr_sem_fields &sm = dev->sem;
    if (word == "showdialog") return sedi_showdialog(pc, dev);
    if (word == "toolbar") return sedi_toolbar(pc, dev);
    if (word == "cursor") {
        const std::string w = next_word(pc, SEP_WORD);
        if (w == "busy") sedi_set_busy(dev, 1);
        else if (w == "standard") sedi_set_busy(dev, 0);
        else return 199;
        return 0;
    }
    if (word == "selected") return semgui_parse_objects(pc, dev);
    if (word == "latentsize") {
        read_size_pair(pc, &sm.latent_w, &sm.latent_h);
        return 0;
    }
    if (word == "observedsize") {
        read_size_pair(pc, &sm.observed_w, &sm.observed_h);
        return 0;
    }
    if (word == "undo") return sedi_undo_redo(pc, &sm.undo_ok, sm.undo_label, sizeof sm.undo_label);
    if (word == "redo") return sedi_undo_redo(pc, &sm.redo_ok, sm.redo_label, sizeof sm.redo_label);
    if (word == "propsheet_clear" || word == "propsheet_reset") {
        if (int rc = end_of_line(pc)) return rc;
        if (sem_host_has_frame(dev) && sem_host.property_grid_clear)
            sem_host.property_grid_clear(dev, word == "propsheet_reset");
        return 0;
    }
    if (word == "propsheet_add") {
        std::string w[4];
        // Four words are read whatever the line holds: absent ones become empty, and a fifth makes
        // end_of_line return its error. The pointers passed to the host point into w, so they are
        // good only during the call.
        for (std::string &x : w) x = next_word(pc, SEP_WORD);
        if (int rc = end_of_line(pc)) return rc;
        const char *const words[4] = {w[0].c_str(), w[1].c_str(), w[2].c_str(), w[3].c_str()};
        if (sem_host_has_frame(dev) && sem_host.property_pane_update) sem_host.property_pane_update(dev, words);
        return 0;
    }
    if (word == "propsheet_refresh") return end_of_line(pc);
    if (word == "stopbox") {
        // The rest of the line is passed on raw, not as tokens, so quotes and punctuation reach
        // the host unchanged; only leading blanks are skipped.
        const char *rest = pc->position ? pc->position : "";
        while (*rest == ' ') ++rest;
        return sem_host.stopbox ? sem_host.stopbox(dev, rest) : 0;
    }
    if (word == "dirty") return sedi_flag(pc, &sm.dirty);
    if (word == "estimates") {
        const std::string w = next_word(pc, SEP_WORD);
        // A word other than these three leaves the setting as it is. The setting is stored before
        // the end of the line is checked.
        if (w == "none") sm.estimates = 0;
        else if (w == "hide") sm.estimates = 1;
        else if (w == "show") sm.estimates = 2;
        return end_of_line(pc);
    }
    if (word == "estimates_stale") return sedi_flag(pc, &sm.estimates_stale);
    if (word == "group") return sedi_group(pc, dev);
    if (word == "stdized") return sedi_flag(pc, &sm.stdized);
    if (word == "rename") return sedi_rename(pc, dev);
    if (word == "estmode") return sedi_estmode(pc, dev);
    if (word == "modechange") {
        const std::string w = next_word(pc, SEP_WORD);
        if (int rc = end_of_line(pc)) return rc;
        sm.tool = sedi_tool_code(w);
        return 0;
    }
    if (word == "resize") return sedi_flag(pc, &sm.resize);
    return 0;
}

}  // namespace

// Returns 0 for no object, the word's position in the table counted from 1, or -1 for an unknown
// word. The order therefore fixes the codes: "sg__path" stands at index 8 and gives 9. A new word
// needs the loop's bound raised too.
int sedi_object_kind(const std::string &word)
{
    static const char *const WORDS[] = {"sg__latvar",   "sg__obsvar",     "sg__glmresp",  "sg__mllatvar",
                                        "sg__latvarm",  "sg__obsvarm",    "sg__glmrespm", "sg__mllatvarm",
                                        "sg__path",     "sg__cov",        "sg__errvar",   "sg__text",
                                        "sg__area",     "sg__properties"};
    if (word.empty() || word == "none") return 0;
    for (int i = 0; i < 14; ++i)
        if (word == WORDS[i]) return i + 1;
    return -1;
}

gr_device *sedi_find_builder(const char *name)
{
    gr_device *dev = gr_device_find(GR_KIND_SEM, name ? name : "");
    // A device without a screen window counts as not found, so callers can take the window for
    // granted.
    return dev && dev->scr_window ? dev : nullptr;
}

void sedi_set_busy(gr_device *dev, int busy)
{
    gr_sem_fields &sm = dev->sem;
    const uint8_t b = busy ? 1 : 0;
    // Repeating the current state must do nothing: a second busy call would read the already
    // disabled frame and lose the fact that it had been enabled.
    if (sm.busy == b) return;
    sm.busy = b;
    if (sm.cursor_timer && sem_host.timer_kill) sem_host.timer_kill(dev, sm.cursor_timer);
    sm.cursor_timer = 0;
    if (b) {
        // The frame's state is read before it is disabled, and the return to normal enables it
        // only if it was enabled then.
        sedi_window_was_enabled = sem_host.frame_enabled ? static_cast<uint8_t>(sem_host.frame_enabled(dev) != 0) : 0;
        if (sem_host.frame_enable) sem_host.frame_enable(dev, 0);
        if (sem_host.timer_start) sm.cursor_timer = sem_host.timer_start(dev, 1000);
    } else {
        if (sedi_window_was_enabled && sem_host.frame_enable) sem_host.frame_enable(dev, 1);
        sedi_window_was_enabled = sem_host.frame_enabled ? static_cast<uint8_t>(sem_host.frame_enabled(dev) != 0) : 0;
    }
}

int cmd_sedi(int)
{
    parse_ctx *pc = &interp.parse;
    if (sedi_debug == 2 || sedi_debug == 4) {
        // The output level is raised just for the echo of the command line and put back at once,
        // so the command itself runs at the caller's level.
        const uint8_t quiet = out_state.quiet_level;
        out_state.quiet_level = 4;
        disp_text_at(4, std::string(interp.cmdline ? interp.cmdline : "") + "\n");
        out_state.quiet_level = quiet;
        disp_flush();
    }
    const std::string first = next_word(pc, SEP_WORD);
    // cert, debug, pref and prefclear concern no particular builder, so they are handled before a
    // device name is read. cert takes 0 or 1 and debug 0 to 4.
    if (first == "cert" || first == "debug") {
        int v = 0;
        if (int rc = read_digits(pc, first == "cert" ? 1 : 4, &v)) return rc;
        if (int rc = end_of_line(pc)) return rc;
        if (first == "cert") sedi_cert = static_cast<uint8_t>(v);
        else sedi_debug = v;
        return 0;
    }
    if (first == "pref") return sedi_pref(pc, false);
    if (first == "prefclear") return sedi_pref(pc, true);
    const std::string word = first.substr(0, 128);
    const std::string name = next_word(pc, SEP_WORD);
    gr_device *dev = sedi_find_builder(name.c_str());
    // With no builder window of that name the command succeeds silently, and the remaining
    // operands are neither read nor checked.
    if (!dev) return 0;
    return sedi_dispatch(pc, word, dev);
}

int cmd_sembuilder(int)
{
    parse_ctx *pc = &interp.parse;
    const std::string path = next_word(pc, SEP_REFERENCE);
    if (int rc = end_of_line(pc)) return rc;
    // Without a host there is no window to open, so this is tested before the model objects and
    // applies with or without a path.
    if (!sem_host.open_builder) {
        disp_error_kmcl("the SEM Builder is a window of the desktop program; start korva-gui to use it\n");
        return 198;
    }
    // The model objects make and read the diagrams; the window asks them.
    if (sem_model_present()) return sem_host_open_builder(path.c_str()) ? 198 : 0;
    // Without them a diagram file cannot be read, and a new diagram is an
    // empty one that nothing can change.
    if (!path.empty()) {
        sem_model_missing(path + " cannot be opened");
        return 3499;
    }
    // Reached only with no path and no model objects: an empty diagram opens with a note that it
    // can't be changed, and a failure to open it returns 909.
    if (!sem_open_empty_diagram()) return 909;
    disp_text_at(1, "(the SEM model objects are not installed: the diagram cannot be changed)\n");
    return 0;
}
