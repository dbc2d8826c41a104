// gdi(), _gedi() and _sedi() references and the dirty flag of a graph.
#include "kernel/graphics/gdi/gdi_query.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/gedi/gedi.h"
#include "kernel/graphics/export/gr_jitter.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/interp/core/win_prefs.h"

namespace {

// Answers text queries from graph programs about drawing state, editor state and stored
// preferences, and reads or resets a graph's dirty member. State queries go to one of two devices:
// gr_query_param mostly reads gr_current, while gedi_query looks up the window device of the
// current graph's name. Queries with arguments are cut by gr_first_word, which hands the remaining
// text to the next step, and preference lookups end in gr_pref_read. Answers are strings, numbers
// passing through this helper first, and an unrecognised name usually gives an empty string rather
// than an error. The dirty flag lives in the class system and is found by the device's name.
std::string gr_number(double v)
{
    char buf[64];
    format_number_g18(buf, v);
    std::string s = buf;
    // Blanks around the formatted number are cut: "  0.5 " has a = 2 and b = 4, so three
    // characters from position 2 remain. Text of blanks alone gives an empty string.
    const size_t a = s.find_first_not_of(' ');
    const size_t b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

const char *gr_transform_name(int t) { return t == 1 ? "linear" : t == 2 ? "ln" : "unknown"; }

// The item of ".<name>.dirty" when the device names a graph and the member
// resolves to a number.
cls_item *gr_dirty_item(const gr_device *dev)
{
    // Without a name the reference would have an empty first part, so an unnamed device counts as
    // having no dirty member.
    if (!dev || dev->name[0] == '\0') return nullptr;
    char ref[GR_FONT_SLOT + 16];
    std::snprintf(ref, sizeof ref, ".%s.dirty", dev->name);
    cls_item *it = cls_find_followed(ref);
    return cls_kind_of(it) == CLS_DOUBLE ? it : nullptr;
}

// Up to two words of a preference reference, split at blanks, quotes,
// colons, semicolons, commas, "=" and braces.
std::vector<std::string> gr_pref_words(const std::string &rest)
{
    static const char seps[] = " \"'`:;,={}";
    std::vector<std::string> words;
    size_t i = 0;
    // Runs of separators count as one, and scanning stops after the second word, so later words
    // are ignored. For example, graph = "scheme" extra gives graph and scheme.
    while (words.size() < 2 && i < rest.size()) {
        while (i < rest.size() && std::strchr(seps, rest[i])) ++i;
        const size_t start = i;
        while (i < rest.size() && !std::strchr(seps, rest[i])) ++i;
        // Trailing separators leave i equal to start, and no empty word is added for them.
        if (i > start) words.push_back(rest.substr(start, i - start));
    }
    return words;
}

// Reads the preference: the stored text, or dflt when none is stored.
std::string gr_pref_read(const char *prefix, const std::string &rest, const char *dflt)
{
    const std::vector<std::string> w = gr_pref_words(rest);
    // With no words at all the section is the bare prefix and the entry is empty. With prefix
    // "gedi_" and the words graph and scheme, the section is gedi_graph and the entry scheme.
    const std::string section = std::string(prefix) + (w.empty() ? std::string() : w[0]);
    const std::string entry = w.size() > 1 ? w[1] : std::string();
    // The buffer starts as zeros and its size is passed along, since the result is read back as a
    // zero-terminated string.
    std::vector<char> out(5000, '\0');
    winpref_get(section.c_str(), entry.c_str(), dflt, out.data(), static_cast<int>(out.size()));
    return out.data();
}

// The word after the first (of the full separator set) and the rest.
std::string gr_first_word(const std::string &text, std::string *rest)
{
    // Only blanks split here, unlike in gr_pref_words. For " pref a b" the word is pref and the
    // rest is " a b"; the leading blank left in the rest is skipped by the next call.
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) {
        *rest = "";
        return "";
    }
    size_t b = text.find(' ', a);
    if (b == std::string::npos) b = text.size();
    *rest = text.substr(b);
    // The rest has already been written by now, so rest must not point to the same string as text,
    // or the word would be cut from changed text.
    return text.substr(a, b - a);
}

// browser nameof OBJECT: the display path under which the editor's object
// browser lists the object ("." is the graph itself; any other reference
// must resolve in the class system); empty where no browser lists it.
std::string gedi_browser_name(gr_device *dev, const std::string &rest)
{
    std::string object;
    const std::string word = gr_first_word(rest, &object);
    if (word != "nameof") return "";
    // A separate string takes the remainder because object is the input of this call; what follows
    // the object's name is dropped.
    std::string tail;
    object = gr_first_word(object, &tail);
    // A token quoted on both sides loses both quotes, and one with just an opening quote loses
    // that one. The size test keeps a lone quote out of the first branch, where the length would
    // underflow.
    if (object.size() >= 2 && object.front() == '"' && object.back() == '"') object = object.substr(1, object.size() - 2);
    else if (!object.empty() && object.front() == '"') object.erase(0, 1);
    if (object.empty()) return "";
    if (object == ".") object = dev->name;
    else if (!cls_find_followed(object.c_str())) return "";
    if (!gedi_host.browser_path) return "";
    // The callback gets just the device and a buffer, so the object must be stored on the device
    // before the call.
    dev->ged_browser_object = object;
    std::vector<char> out(1 << 16, '\0');
    gedi_host.browser_path(dev, out.data(), static_cast<int>(out.size()));
    return out.data();
}

}  // namespace

std::string gr_query_param(const std::string &name)
{
    // Handled before gr_current is looked at, so it is answered even when there is no current
    // device.
    if (name == "topwindow") {
        gr_device *top = gr_active_device(1);
        if (!top) return "";
        return top->name[0] ? std::string(top->name) : std::string("__BLANK");
    }
    gr_device *dev = gr_current;
    // With no current device the answer is "1" whatever the name, including names not known below.
    if (!dev) return "1";
    const gr_state &st = dev->st;
    if (name == "xalpha") return gr_number(st.xalpha);
    if (name == "xbeta") return gr_number(st.xbeta);
    if (name == "yalpha") return gr_number(st.yalpha);
    if (name == "ybeta") return gr_number(st.ybeta);
    if (name == "gbeta") return gr_number(st.gbeta);
    if (name == "jitterseed") return gr_number(st.jitterseed);
    // Calls the seed generator instead of reading the device state, unlike jitterseed above.
    if (name == "newjitterseed") return gr_number(jitter_seed_new());
    if (name == "xmetric") return gr_number(st.x_extent);
    if (name == "ymetric") return gr_number(st.y_extent);
    if (name == "xsize") return gr_number(st.xsize);
    if (name == "ysize") return gr_number(st.ysize);
    if (name == "xtransform") return gr_transform_name(st.xtransform);
    if (name == "ytransform") return gr_transform_name(st.ytransform);
    // An axis counts as reversed when its first bound is greater than its second: bounds 10 and 0
    // give "1", equal bounds give "0".
    if (name == "xreverse") return st.xbounds[0] > st.xbounds[1] ? "1" : "0";
    if (name == "yreverse") return st.ybounds[0] > st.ybounds[1] ? "1" : "0";
    if (name == "xcur") return gr_number(dev->pend.cur_x);
    if (name == "ycur") return gr_number(dev->pend.cur_y);
    if (name == "x0text") return gr_number(dev->pend.x0text);
    if (name == "y0text") return gr_number(dev->pend.y0text);
    if (name == "x1text") return gr_number(dev->pend.x1text);
    if (name == "y1text") return gr_number(dev->pend.y1text);
    if (name == "maybedraw") return st.maybe_draw == 1 ? "yes" : st.maybe_draw == 0 ? "no" : "";
    // The state holds the opposite sense, no_record, so zero reads back as "yes".
    if (name == "record") return st.no_record == 0 ? "yes" : "no";
    if (name == "alignstroke") {
        switch (st.line.alignstroke) {
        case 0: return "default";
        case 1: return "center";
        case 2: return "outside";
        default: return "unknown";
        }
    }
    return "";
}

std::string gedi_query(const std::string &text)
{
    const std::string graph = current_graph_name();
    gr_device *dev = gr_find_device(graph.c_str(), GR_KIND_WINDOW);
    if (!dev) return "";
    if (text == "mode") return gr_number(dev->ged_mode);
    if (text == "dragable") return gr_number(dev->ged_dragable);
    if (text == "dragging") return gr_number(dev->ged_dragging);
    // A recording that is still pending reads as "0".
    if (text == "recording") return dev->ged_recording && !dev->ged_pending ? "1" : "0";
    std::string rest;
    const std::string first = gr_first_word(text, &rest);
    if (first == "browser") return gedi_browser_name(dev, rest);
    if (first == "pref") return gedi_pref_get(rest);
    return "";
}

std::string gedi_pref_get(const std::string &rest) { return gr_pref_read("gedi_", rest, ""); }
std::string sedi_pref_get(const std::string &rest) { return gr_pref_read("sedi_", rest, ""); }

std::string sedi_pref_exists(const std::string &rest)
{
    // Passed as the default, so getting it back means nothing was stored. An empty default could
    // not tell an absent entry from one stored as empty text.
    static const char NONE[] = "_THISKORVAREGKEYDOESNOTEXIST_";
    return gr_pref_read("sedi_", rest, NONE) == NONE ? "0" : "1";
}

std::string sedi_query(const std::string &text)
{
    std::string rest;
    const std::string first = gr_first_word(text, &rest);
    if (first == "pref") return sedi_pref_get(rest);
    if (first == "ispref") return sedi_pref_exists(rest);
    return "";
}

bool graph_is_dirty(const gr_device *dev)
{
    cls_item *it = gr_dirty_item(dev);
    // Just the exact value 1 counts as dirty; a graph without a numeric dirty member is reported
    // as not dirty.
    return it && cls_get_double(it) == 1.0;
}

void graph_clear_dirty(const gr_device *dev)
{
    if (cls_item *it = gr_dirty_item(dev)) cls_set_double(it, 0);
}
