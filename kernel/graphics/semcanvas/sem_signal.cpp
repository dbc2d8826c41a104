// The builder's signal lines to its model and the settings readers.
#include "kernel/graphics/semcanvas/sem_signal.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/semcanvas/sem_canvas.h"
#include "kernel/interp/core/cmd_quote.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/graphics/semcanvas/sem_host.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/kavu/geometry/geo_plane.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

// Turns canvas gestures and pane input into one-line calls of sg__global.signal and queues them as
// typed input for the interpreter. The senders format an argument, converting client pixels with
// sem_to_model where they are given points, and hand it to semgui_signal, which checks for the
// model, trims, limits the length, composes and pushes the line. Nothing here changes the diagram
// itself; SEM_SENT means only that the line was pushed. The readers at the end fetch settings from
// the class system and have an answer ready for missing items.
int32_t sedi_debug = 0;
uint8_t sedi_cert = 0;
uint8_t sedi_window_was_enabled = 0;

namespace {

// One tool of the canvas: sedi_tool_word and sedi_tool_code map between code and word. A null
// signal or label marks a tool for which the add-object and composite senders have nothing to take
// from that column.
struct tool_row {
    int code;
    const char *word;
    const char *signal;   // add-object signal, or the composite word
    const char *label;
};

// The senders test a code range and then use the row without a null check, so codes 103 to 114
// must each keep a row with a signal. For 103 to 108 that is the verb, for 109 to 114 the first
// word of the argument.
const tool_row TOOLS[] = {
    {100, "Pointer", nullptr, nullptr},
    {101, "Zoom", nullptr, nullptr},
    {102, "Move", nullptr, nullptr},
    {103, "ObservedVariable", "AddObserved", "Add observed variable"},
    {104, "GeneralizedResponseVariable", "AddObserved", "Add observed variable"},
    {105, "LatentVariable", "AddLatent", "Add latent variable"},
    {106, "MultilevelLatentVariable", "AddLatent", "Add latent variable"},
    {107, "Path", "AddPath", "Add path"},
    {108, "Covariance", "AddCov", "Add covariance"},
    {109, "MeasurementModel", "measurement", nullptr},
    {110, "ObservedVariablesSet", "observed", nullptr},
    {111, "LatentVariablesSet", "latent", nullptr},
    {112, "RegressionModel", "regression", nullptr},
    {113, "MultivariateRegression", "mvreg", nullptr},
    {114, "SimultaneousSystem", "simultaneous", nullptr},
    {115, "mSemAddText", nullptr, nullptr},
    {116, "Area", nullptr, nullptr},
};

const tool_row *tool_of(int code)
{
    for (const tool_row &r : TOOLS)
        if (r.code == code) return &r;
    return nullptr;
}

// Control bytes and byte 0xFF. The tab passes, and so does byte 26, which
// the model keeps for the line breaks of a text: neither ends the line or
// starts a macro.
bool has_bad_byte(const char *s)
{
    // Read as unsigned, so bytes from 128 to 254, as in UTF-8 text, pass instead of comparing as
    // negative and below 32.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p)
        if ((*p < 32 && *p != '\t' && *p != SEM_LINE_BREAK) || *p == 127 || *p == 0xFF) return true;
    return false;
}

// Strips spaces only, so tabs at the ends stay. Null or all-space text gives an empty string; "  a
// b " has a = 2 and b = 4, giving the three characters "a b".
std::string trimmed(const char *s)
{
    std::string t = s ? s : "";
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    const size_t b = t.find_last_not_of(' ');
    return t.substr(a, b - a + 1);
}

const char *dev_name(const gr_device *dev) { return dev ? dev->name : ""; }

std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Output beyond 511 bytes is cut, so this suits numbers and short words; text of open length is
// joined as std::string instead.
std::string fmt(const char *format, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

}  // namespace

// Longest signal line, growing with the maxvar setting: 100 variables give 129 * 100 + 216 =
// 13116. Computed in 64 bits and read afresh on each call, so a changed setting takes effect at
// once.
int64_t sem_line_limit()
{
    const int64_t mv = ksettings.maxvar;
    return 129 * mv + 216;
}

// Builds the line in *out, or returns false and leaves *out as it was. All four parts are checked
// for bad bytes before quoting, since a carriage return inside one would end the typed line early.
bool sem_signal_compose(const char *name, const char *verb, const char *arg, const char *desc, std::string *out)
{
    const char *parts[4] = {name ? name : "", verb ? verb : "", arg ? arg : "", desc ? desc : ""};
    for (const char *p : parts)
        if (has_bad_byte(p)) return false;
    // The name, verb and description go between plain quotes, the argument
    // between compound ones, each escaped by the quoting rule.
    std::string quoted[4];
    // Parts 0, 1 and 3 sit between plain quotes and so may not contain a double quote; the
    // argument, part 2, may, as compound quotes can enclose it.
    for (int i : {0, 1, 3})
        if (std::strchr(parts[i], '"') || cmd_quote_text(parts[i], quoted[i]) != 0) return false;
    if (cmd_escape_text(parts[2], quoted[2]) != 0) return false;
    *out = "kavu: sg__global.signal(" + quoted[0] + ", " + quoted[1] + ", `\"" + quoted[2] + "\"', " + quoted[3] + ")";
    return true;
}

// A global of the right name is not enough: it must hold a class or structure, or there is nothing
// on which to call signal.
bool sem_model_present()
{
    const KavuValue *g = kv_find_global("sg__global");
    return g && (g->eltype == KV_CLASS || g->eltype == KV_STRUCT);
}

void sem_model_missing(const std::string &what)
{
    // Written as text: the braces of a file's name are shown as they are.
    const std::string line = "the SEM Builder's model objects are not installed (the Kavu object sg__global)\n" + what + "\n";
    disp_error_kmcl(line.c_str());
}

// Takes the first free name: with Untitled and Untitled1 open, the loop tries both and settles on
// Untitled2. Returns null when the device cannot be opened.
gr_device *sem_open_empty_diagram()
{
    char untitled[256];
    l10n_text("ui_core", "FN_UNTITLED", untitled, sizeof untitled);
    const std::string base = untitled[0] ? untitled : "Untitled";
    std::string name = base;
    for (int n = 1; gr_device_find(GR_KIND_SEM, name.c_str()); ++n)
        name = base + std::to_string(n);
    // A landscape page, white, with nothing on it; its page start opens
    // the builder's window.
    gr_device *saved = gr_current;
    gr_device *dev = gr_open_device(0, 11, 8.5, 255, 255, 255, 100, 0, 3, name.c_str());
    if (!dev) return nullptr;
    // Lets semgui_signal refuse edits of this diagram with a message while the model is absent.
    dev->sem.without_model = 1;
    gr_op_close(dev);
    // The caller's current device is put back, so making a diagram does not redirect later drawing
    // commands.
    gr_current = saved;
    return dev;
}

// The common way out for all senders. SEM_DROPPED means the signal was silently given up (null
// argument, mixed values, too long, no memory); SEM_REFUSED means the model is absent or the text
// cannot be quoted.
int semgui_signal(const char *name, const char *verb, const char *arg, const char *desc, bool typed)
{
    if (!arg) return SEM_DROPPED;
    // Without the model nothing could receive a new diagram's or a file's
    // signal, nor the edits of a diagram opened without it (said once).
    if (!sem_model_present()) {
        // An empty name stands for a signal that belongs to no open diagram, as semgui_signal_new
        // sends; only the Open verb has a file to name in the message.
        if (!name || !name[0]) {
            const std::string v = verb ? verb : "";
            sem_model_missing(v == "Open" ? std::string(arg) + " cannot be opened" : "no diagram can be made");
            return SEM_REFUSED;
        }
        // Only diagrams flagged without_model are stopped here. A signal for another name goes on
        // and is sent even though the model was not found.
        if (gr_device *dev = gr_device_find(GR_KIND_SEM, name); dev && dev->sem.without_model) {
            if (!dev->sem.without_model_told) {
                dev->sem.without_model_told = 1;
                sem_model_missing("the diagram cannot be changed");
            }
            return SEM_REFUSED;
        }
    }
    const std::string a = trimmed(arg);
    // The placeholder for differing values in a selection is not a value; sending it would write
    // that text into the objects.
    if (a.find("<multiple>") != std::string::npos) return SEM_DROPPED;
    const int64_t limit = sem_line_limit();
    const size_t nlen = std::strlen(name ? name : ""), vlen = std::strlen(verb ? verb : "");
    // An early test before any memory is reserved. The 100 leaves room for the fixed text and the
    // description, which are not in the sum: with a limit of 13116, name, verb and argument may
    // total 13015 bytes.
    if (static_cast<int64_t>(nlen + vlen + a.size()) + 100 >= limit) return SEM_DROPPED;
    std::string line;
    try {
        line.reserve(static_cast<size_t>(limit) + 8);
        if (!sem_signal_compose(name, verb, a.c_str(), desc, &line)) {
            // Only text the user typed gets a message; other callers see just the return code.
            if (typed)
                disp_error_kmcl("text not sent: it holds a control character or unbalanced compound quotes\n");
            return SEM_REFUSED;
        }
    } catch (const std::bad_alloc &) {
        return SEM_DROPPED;
    }
    // The escapes may lengthen the line past what the reader takes.
    if (static_cast<int64_t>(line.size()) >= limit) return SEM_DROPPED;
    // The key goes in ahead of the line, so the order of these two pushes matters; sedi_debug at 3
    // or more leaves it out.
    if (sedi_debug < 3) host_push_key(0xFF);
    // Ends the typed line so that it runs. It is added after the length test and is not counted in
    // it.
    line += '\r';
    host_push_text(line.c_str());
    return SEM_SENT;
}

const char *sedi_tool_word(int tool)
{
    const tool_row *r = tool_of(tool);
    return r ? r->word : "";
}

// Case-sensitive match on at most the first 128 bytes; 0, which no tool uses, means the word is
// unknown.
int sedi_tool_code(const std::string &word)
{
    const std::string w = word.substr(0, 128);
    for (const tool_row &r : TOOLS)
        if (w == r.word) return r.code;
    return 0;
}

int sedi_tool_command(gr_device *dev)
{
    return semgui_signal(dev_name(dev), "ModeChange", sedi_tool_word(dev->sem.tool), "");
}

// Asks for the opposite of the current mode: 0 sends "1", any other value sends "0". The estmode
// field is not changed here.
int sedi_estmode_signal(gr_device *dev)
{
    return semgui_signal(dev_name(dev), "EstMode", dev->sem.estmode == 0 ? "1" : "0", "estimation method");
}

// The argument's form depends on the tool: plain variables send the two corners, tools 104 and 106
// add a trailing 1, and the connectors 107 and 108 add a and b. Points that sem_to_model cannot
// convert drop the signal.
int sedi_add_object_signal(gr_device *dev, int x1, int y1, int x2, int y2, int a, int b)
{
    const int tool = dev->sem.tool;
    if (tool < 103 || tool > 108) return SEM_DROPPED;
    const tool_row *r = tool_of(tool);
    double X1, Y1, X2, Y2;
    if (!sem_to_model(dev, x1, y1, &X1, &Y1) || !sem_to_model(dev, x2, y2, &X2, &Y2)) return SEM_DROPPED;
    std::string arg;
    if (tool == 103 || tool == 105) arg = fmt("%lf %lf %lf %lf", X1, Y1, X2, Y2);
    else if (tool == 104 || tool == 106) arg = fmt("%lf %lf %lf %lf 1", X1, Y1, X2, Y2);
    else arg = fmt("%lf %lf %lf %lf %d %d", X1, Y1, X2, Y2, a, b);
    return semgui_signal(dev_name(dev), r->signal, arg.c_str(), r->label);
}

int sedi_add_composite_signal(gr_device *dev, int x, int y)
{
    const int tool = dev->sem.tool;
    if (tool < 109 || tool > 114) return SEM_DROPPED;
    double X, Y;
    if (!sem_to_model(dev, x, y, &X, &Y)) return SEM_DROPPED;
    // For tool 112 at model point (2, 3.5) this gives "regression 2.000000 3.500000".
    const std::string arg = fmt("%s %lf %lf", tool_of(tool)->signal, X, Y);
    return semgui_signal(dev_name(dev), "AddComposite", arg.c_str(), "add composite");
}

int sedi_add_area_signal(gr_device *dev, int x1, int y1, int x2, int y2)
{
    double X1, Y1, X2, Y2;
    if (!sem_to_model(dev, x1, y1, &X1, &Y1) || !sem_to_model(dev, x2, y2, &X2, &Y2)) return SEM_DROPPED;
    const std::string arg = fmt("%lf %lf %lf %lf", X1, Y1, X2, Y2);
    return semgui_signal(dev_name(dev), "AddArea", arg.c_str(), "add area");
}

// The shift is sent as given, without sem_to_model, so the caller must already have it in the
// units the model expects.
int sedi_move_selection_signal(gr_device *dev, double dx, double dy)
{
    const std::string arg = fmt("%lf %lf", dx, dy);
    return semgui_signal(dev_name(dev), "MovedBy", arg.c_str(), "move selection");
}

// Recomputes the curve as if the dragged handle were at the point, and sends that handle's length
// and its angle in degrees. The connector needs its stored points (first_set), which are converted
// from client pixels first.
int sedi_curvature_signal(gr_device *dev, int handle, int connector, int x, int y)
{
    const sem_draw_object *o = sem_object(dev, connector);
    if (!o || !o->first_set) return SEM_DROPPED;
    double p[8];
    for (int i = 0; i < 4; ++i)
        if (!sem_to_model(dev, o->first[2 * i], o->first[2 * i + 1], &p[2 * i], &p[2 * i + 1])) return SEM_DROPPED;
    double dx, dy;
    if (!sem_to_model(dev, x, y, &dx, &dy)) return SEM_DROPPED;
    // Points 0 and 3 are the curve's ends and stay put. Handle 1 replaces p[2] and p[3], any other
    // value p[4] and p[5]; dx and dy hold a position here, not a shift.
    const int slot = handle == 1 ? 1 : 2;
    p[2 * slot] = dx;
    p[2 * slot + 1] = dy;
    double a1 = 0, l1 = 0, a2 = 0, l2 = 0;
    geo_project_handles(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], &a1, &l1, &a2, &l2);
    const double len = slot == 1 ? l1 : l2, angle = (slot == 1 ? a1 : a2) * 180 / 3.141592653589793;
    const std::string arg = fmt("%d %lf %lf", handle, len, angle);
    return semgui_signal(dev_name(dev), "EditBezier", arg.c_str(), "change covariance curvature");
}

// The angle comes in radians and leaves in degrees: a quarter turn, pi / 2, is sent as 90.000000.
int sedi_move_attachment(gr_device *dev, int endpoint, double angle)
{
    const std::string arg = fmt("%d %lf", endpoint, angle * 180 / 3.141592653589793);
    return semgui_signal(dev_name(dev), "MoveEndpoint", arg.c_str(), "move attachment point");
}

int sedi_move_endpoint_signal(gr_device *dev, double position)
{
    const std::string arg = fmt("%lf", position);
    return semgui_signal(dev_name(dev), "MoveLineEndpoint", arg.c_str(), "move attachment point");
}

int semgui_signal_new() { return semgui_signal("", "New", "", ""); }

int semgui_group(gr_device *dev, int group)
{
    const std::string arg = fmt("%d", group);
    return semgui_signal(dev_name(dev), "GroupID", arg.c_str(), "group selected");
}

// Numbers 3 and 7 give " 3 7", whose leading space semgui_signal trims. A count of 0 still sends
// an empty argument, which tells the model that nothing is selected.
int semgui_send_selection(gr_device *dev, const int32_t *numbers, int count)
{
    const int64_t limit = sem_line_limit();
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string piece = fmt(" %d", numbers[i]);
        if (static_cast<int64_t>(text.size() + piece.size()) >= limit) break;
        text += piece;
    }
    return semgui_signal(dev_name(dev), "Selected", text.c_str(), "select objects");
}

int semgui_set_variable(gr_device *dev, const char *text)
{
    if (!dev) return SEM_DROPPED;
    std::vector<char> buf(5292, '\0');
    // Copying one byte less than the zero-filled buffer keeps the terminator; longer text is cut
    // at 5291 bytes.
    std::strncpy(buf.data(), text ? text : "", buf.size() - 1);
    if (buf[0] != '\0') {
        // The term is rewritten in place, so the canonical form is what gets sent. Empty text
        // skips this check and is sent as it is.
        const int rc = dev->sem.estmode == 1 ? ms_canon_term(buf.data()) : ms_canon_term_plain(buf.data());
        if (rc != 0) {
            sem_host_error_box(dev, l10n_ui_ex(0, "SEM_MSGBOX_INVALID_VARNAME"));
            return SEM_REFUSED;
        }
    }
    return semgui_signal(dev->name, "SetVariable", buf.data(), "set observed variable", true);
}

// Only the name is checked, not the prefix: name "x1" with prefix "2" sends "2.x1". An empty name
// is allowed.
int semgui_signal_var(gr_device *dev, const char *name, const char *prefix)
{
    if (!dev) return SEM_DROPPED;
    const std::string n = name ? name : "";
    if (!n.empty() && (n.find(' ') != std::string::npos || name_check(n.c_str(), false) != 0)) {
        sem_host_error_box(dev, l10n_ui_ex(0, "SEM_MSGBOX_INVALID_NAME"));
        return SEM_REFUSED;
    }
    const std::string arg = prefix && *prefix ? std::string(prefix) + "." + n : n;
    return semgui_signal(dev->name, "SetVariable", arg.c_str(), "set observed variable", true);
}

const char *semgui_item_string(cls_item *it)
{
    return cls_kind_of(it) == CLS_STRING ? cls_get_string(it) : nullptr;
}

const char *semgui_setting_string(const char *path)
{
    return path ? semgui_item_string(cls_find_followed(path)) : nullptr;
}

// Returns -1 when the path finds nothing, 0 when it is not an array and 1 when it was read.
// Results are appended to the vectors, either of which may be null.
int semgui_array_texts(const char *path, std::vector<std::string> *out, std::vector<bool> *is_string)
{
    cls_item *arr = path ? cls_find_followed(path) : nullptr;
    if (!arr) return -1;
    int kind = 0;
    uint32_t length = 0;
    const char *name = nullptr;
    cls_item_info_raw(arr, &kind, &length, &name);
    if (kind != CLS_ARRAY) return 0;
    const int last = cls_array_count(arr);
    // Index 0 and the count itself are both visited, so a count of 3 appends four entries. Both
    // vectors grow together, and the flag tells an empty string from an element that is no string.
    for (int i = 0; i <= last; ++i) {
        cls_item *e = cls_array_elem(arr, i);
        const char *s = semgui_item_string(e ? cls_follow_quiet(e) : nullptr);
        if (out) out->push_back(s ? s : "");
        if (is_string) is_string->push_back(s != nullptr);
    }
    return 1;
}

bool semgui_isexog()
{
    cls_item *it = cls_find_followed(".__SEMG.dbsettings.isexog");
    if (!it || cls_kind_of(it) != CLS_STRING) return false;
    const char *s = cls_get_string(it);
    return s && int_text_check(s) == 0 && std::strtol(s, nullptr, 10) == 1;
}

// Not the negation of semgui_isexog: a missing or non-string setting counts as zero here, while
// "2" or text that fails int_text_check gives false from both.
bool semgui_isexog_zero()
{
    cls_item *it = cls_find_followed(".__SEMG.dbsettings.isexog");
    if (!it || cls_kind_of(it) != CLS_STRING) return true;
    const char *s = cls_get_string(it);
    if (!s) return true;
    return int_text_check(s) == 0 && std::strtol(s, nullptr, 10) == 0;
}

// Exact, case-sensitive comparison; a missing setting gives false.
bool semgui_familylink()
{
    cls_item *it = cls_find_followed(".__SEMG.dbsettings.familylink");
    if (!it || cls_kind_of(it) != CLS_STRING) return false;
    const char *s = cls_get_string(it);
    return s && std::strcmp(s, "multinomial logit") == 0;
}
