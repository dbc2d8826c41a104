// Programmed dialogs: the wdctl, wdlg and wdupdate commands, the control
// list and the rules between the controls and their macros.
#include "kernel/winhost/window/wdlg_dialog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/run_nesting.h"
#include "kernel/output/text/disp.h"
#include "kernel/winhost/commands.h"

// Builds a list of dialog controls, shows it through the host's hooks and carries values between
// the controls and their macros. Each wdctl line that defines a control is parsed and appended to
// wdlg_st, the state shared by the routines here. wdlg reads the title and geometry, fills the
// views from the macros, calls the show hook, then empties the list, so the controls must be
// defined again before the next dialog. While on_screen is set, the wdlg_on_* routines turn user
// actions into macro values, and a button runs its macro as a command whose code becomes the
// dialog's result.
wdlg_state wdlg_st;
wdlg_host_hooks wdlg_host;

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int ERR_NOT_ALLOWED = 25, ERR_ALREADY_DEFINED = 42;
constexpr int BATCH_IGNORED = 8002;

int not_allowed(const std::string &word) { return err_msg_arg(word.c_str(), ERR_NOT_ALLOWED, 101); }

// The next blank-delimited word; a quoted one keeps its opening quote.
std::string next_word() { return tok_next(&interp.parse, " "); }

// Skips the rest of the line (a refused command reads no further).
void skip_rest() { interp.parse.position += std::strlen(interp.parse.position); }

// An integer with an optional sign; false for anything else (overflow too).
bool parse_int(const std::string &t, int *out)
{
    if (t.empty())
        return false;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size())
        return false;
    // strtol skips leading blanks and stops quietly at trailing text, so the digits are checked
    // first: "12a" is refused instead of read as 12.
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9')
            return false;
    // strtol reports overflow through errno, which must be cleared beforehand. The range test is
    // still needed where long is wider than int: 3000000000 fits a 64-bit long but is refused. On
    // failure *out keeps its old value.
    errno = 0;
    const long v = std::strtol(t.c_str(), nullptr, 10);
    if (errno || v < INT_MIN || v > INT_MAX)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// The next word as an integer: 198 when missing, "<word> not found" 111
// when not an integer.
int read_int(int *out)
{
    const std::string t = next_word();
    if (t.empty())
        return err_report(198);
    if (!parse_int(t, out))
        return err_not_found(t.c_str());
    return 0;
}

// The length of the longest prefix of at most max bytes that ends on a
// UTF-8 character boundary.
size_t utf8_cut(const std::string &s, size_t max)
{
    if (s.size() <= max)
        return s.size();
    size_t n = max;
    // s[n] is the first byte left out. If it is a continuation byte (10xxxxxx), the cut would
    // split a character, so n moves back to the lead byte. With a two-byte character at bytes 38
    // and 39 and max 39, the result is 38.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// A label or text argument: 198 when missing.
int read_text(std::string *out)
{
    const std::string t = next_word();
    // An empty quoted text still carries its opening quote at this point, so it passes and becomes
    // an empty label.
    if (t.empty())
        return err_report(198);
    *out = wdlg_clean_text(t.c_str());
    return 0;
}

// A macro name: 198 when missing, the name check's code when invalid.
int read_name(std::string *out)
{
    std::string t = next_word();
    if (t.empty())
        return err_report(198);
    if (int rc = name_check(t.c_str(), true))
        return rc;
    *out = wdlg_clean_text(t.c_str());
    return 0;
}

// Reads x, y, width and height in that order, in layout units, and stops at the first bad one.
// Values already read stay in c, which wdctl appends to the list only after the whole line has
// parsed.
int read_geometry(wdlg_control *c)
{
    if (int rc = read_int(&c->x))
        return rc;
    if (int rc = read_int(&c->y))
        return rc;
    if (int rc = read_int(&c->width))
        return rc;
    return read_int(&c->height);
}

// dst must hold WDLG_NAME_MAX + 1 bytes. The strings passed here come from wdlg_clean_text,
// already cut at a character boundary, so the limit does not split a character.
void copy_field(char *dst, const std::string &s)
{
    const size_t n = std::min(s.size(), WDLG_NAME_MAX);
    std::memcpy(dst, s.data(), n);
    dst[n] = '\0';
}

// The defined flags are what button_role tests for duplicates and -1 means that no control has the
// role, so the two sets are reset together.
void forget_buttons()
{
    wdlg_st.default_defined = wdlg_st.help_defined = wdlg_st.escape_defined = 0;
    wdlg_st.default_index = wdlg_st.help_index = wdlg_st.escape_index = -1;
}

// Old records stay in the array until later wdctl lines overwrite them. The roles must go with the
// count, or a new list would have its "default" refused as already defined.
void clear_list()
{
    wdlg_st.count = 0;
    forget_buttons();
}

// A button's "default", "help" or "escape": at most once per list.
int button_role(const std::string &word, wdlg_control *c)
{
    // The word selects the flag, the index and the option bit together, so one duplicate test and
    // one recording step serve the three roles.
    int *defined = nullptr, *index = nullptr;
    int32_t bit = 0;
    if (word == "default") {
        defined = &wdlg_st.default_defined, index = &wdlg_st.default_index, bit = WDLG_OPT_DEFAULT;
    } else if (word == "help") {
        defined = &wdlg_st.help_defined, index = &wdlg_st.help_index, bit = WDLG_OPT_HELP;
    } else if (word == "escape") {
        defined = &wdlg_st.escape_defined, index = &wdlg_st.escape_index, bit = WDLG_OPT_ESCAPE;
    } else {
        return not_allowed(word);
    }
    if (*defined)
        return err_msg_arg(word.c_str(), ERR_ALREADY_DEFINED, 110);
    // Recorded at once: a later failing word leaves it for the control
    // that next takes this place in the list.
    *defined = 1;
    *index = wdlg_st.count;
    c->options |= bit;
    return 0;
}

// The separator of "parse(c)": the word is "parse(" and what follows it.
int read_parse_option(const std::string &word, wdlg_control *c)
{
    // The first 6 characters are "parse(". For "parse(,)" the rest is ",)" and the comma becomes
    // the separator; the unsigned cast keeps a byte above 127 from being stored as a negative
    // number.
    const std::string rest = word.substr(6);
    if (rest.size() == 2 && rest[1] == ')') {
        c->options = static_cast<unsigned char>(rest[0]);
        return 0;
    }
    // "parse( )": the blank was taken as the word's end.
    const char *p = interp.parse.position;
    // The tests run left to right, so no byte past the line's terminator is read. The parenthesis
    // must end the word: "parse( )x" is refused. The position then moves over the blank and the
    // parenthesis.
    if (rest.empty() && p[0] == ' ' && p[1] == ')' && (p[2] == '\0' || p[2] == ' ')) {
        interp.parse.position += 2;
        c->options = ' ';
        return 0;
    }
    return not_allowed(word);
}

// Fills c from the rest of the line in the field order of its kind: a static has its name before
// the geometry, an edit has geometry then name, and the others have a text, the geometry and then
// the name. The meaning of options also depends on the kind: an alignment code, flag bits, a
// maximum length or a separator byte.
int read_control(const std::string &kw, wdlg_control *c)
{
    static const struct {
        const char *word;
        int32_t type;
    } kinds[] = {
        {"static", WDLG_STATIC}, {"button", WDLG_BUTTON},   {"check", WDLG_CHECK},
        {"radbegin", WDLG_RADBEGIN}, {"radio", WDLG_RADIO}, {"radend", WDLG_RADEND},
        {"edit", WDLG_EDIT},     {"scombo", WDLG_SCOMBO},   {"ssimple", WDLG_SSIMPLE},
        {"msimple", WDLG_MSIMPLE}, {"mcombo", WDLG_MCOMBO},
    };
    // Zero stands for "no match" after the search, so no control type may have the code 0.
    c->type = 0;
    for (const auto &k : kinds)
        if (kw == k.word)
            c->type = k.type;
    if (!c->type)
        return not_allowed(kw);

    std::string text, name;
    switch (c->type) {
    case WDLG_STATIC: {
        if (int rc = read_name(&name))
            return rc;
        if (int rc = read_geometry(c))
            return rc;
        static const struct {
            const char *word;
            int32_t code;
        } aligns[] = {
            {"left", WDLG_ALIGN_LEFT},          {"right", WDLG_ALIGN_RIGHT},
            {"center", WDLG_ALIGN_CENTER},      {"fill", WDLG_ALIGN_FILL},
            {"blackframe", WDLG_ALIGN_BLACKFRAME}, {"grayframe", WDLG_ALIGN_GRAYFRAME},
            {"whiteframe", WDLG_ALIGN_WHITEFRAME},
        };
        const std::string opt = next_word();
        if (!opt.empty()) {
            bool found = false;
            for (const auto &a : aligns)
                if (opt == a.word) {
                    c->options = a.code;
                    found = true;
                }
            if (!found)
                return not_allowed(opt);
            const std::string more = next_word();
            if (!more.empty())
                return not_allowed(more);
        }
        break;
    }
    case WDLG_BUTTON:
    case WDLG_CHECK:
    case WDLG_RADBEGIN:
    case WDLG_RADIO:
    case WDLG_RADEND:
        if (int rc = read_text(&text))
            return rc;
        if (int rc = read_geometry(c))
            return rc;
        if (int rc = read_name(&name))
            return rc;
        // Reads options to the end of the line. For checks and radios the later of "left" and
        // "right" wins; a button takes only role words, and may hold more than one role.
        for (std::string opt = next_word(); !opt.empty(); opt = next_word()) {
            if (c->type == WDLG_BUTTON) {
                if (int rc = button_role(opt, c))
                    return rc;
            } else if (opt == "left") {
                c->options |= WDLG_OPT_LABEL_LEFT;
            } else if (opt == "right") {
                c->options &= ~WDLG_OPT_LABEL_LEFT;
            } else {
                return not_allowed(opt);
            }
        }
        break;
    case WDLG_EDIT:
        if (int rc = read_geometry(c))
            return rc;
        if (int rc = read_name(&name))
            return rc;
        for (std::string opt = next_word(); !opt.empty(); opt = next_word()) {
            if (opt == "maxlen") {
                int n = 0;
                if (int rc = read_int(&n))
                    return rc;
                // For an edit, options holds the length itself, not flag bits.
                c->options = n;
            } else if (opt == "password") {
                // Changing the type here does not leave the loop, so "maxlen" may stand before or
                // after "password".
                c->type = WDLG_PASSWORD;
            } else {
                return not_allowed(opt);
            }
        }
        break;
    default:  // the four combos
        if (int rc = read_text(&text))
            return rc;
        if (int rc = read_geometry(c))
            return rc;
        if (int rc = read_name(&name))
            return rc;
        // A blank separates the items unless parse(c) replaces it; if that is given twice, the
        // last one stays. The text read above is the name of the macro that holds the items, not a
        // label.
        c->options = ' ';
        for (std::string opt = next_word(); !opt.empty(); opt = next_word()) {
            if (opt.compare(0, 6, "parse(") != 0)
                return not_allowed(opt);
            if (int rc = read_parse_option(opt, c))
                return rc;
        }
        break;
    }
    copy_field(c->macro, name);
    copy_field(c->text, text);
    return 0;
}

void store_macro(const char *name, const std::string &value) { mac_store(name, value.c_str()); }

bool is_radio(int32_t type) { return type == WDLG_RADBEGIN || type == WDLG_RADIO || type == WDLG_RADEND; }
// Relies on the four combo codes being consecutive, with WDLG_SCOMBO lowest and WDLG_MCOMBO
// highest.
bool is_combo(int32_t type) { return type >= WDLG_SCOMBO && type <= WDLG_MCOMBO; }

// The radio buttons of the group that holds index, in order.
std::vector<int> radio_group(int index)
{
    // Walks back to the group's radbegin, or stops where the control before is not a radio or is
    // the radend of an earlier group. With radbegin, radio and radend at 4, 5 and 6, index 5 goes
    // back to 4 and the loop below collects 4, 5, 6.
    int first = index;
    while (first > 0 && wdlg_st.controls[first].type != WDLG_RADBEGIN &&
           is_radio(wdlg_st.controls[first - 1].type) && wdlg_st.controls[first - 1].type != WDLG_RADEND)
        --first;
    std::vector<int> group;
    // A group without a radend ends before the next radbegin, at the first control that is not a
    // radio, or at the end of the list.
    for (int i = first; i < wdlg_st.count && is_radio(wdlg_st.controls[i].type); ++i) {
        if (i > first && wdlg_st.controls[i].type == WDLG_RADBEGIN)
            break;
        group.push_back(i);
        if (wdlg_st.controls[i].type == WDLG_RADEND)
            break;
    }
    return group;
}

// Selects the position (1-based) in the group.
void select_in_group(const std::vector<int> &group, int position)
{
    for (size_t k = 0; k < group.size(); ++k)
        wdlg_st.views[group[k]].checked = static_cast<int>(k + 1) == position;
}

// Looks at the first byte only: "1", "yes" and "-1" are on, while "0", "01" and an empty or
// undefined macro are off.
bool check_value_on(const std::string &v) { return !v.empty() && v[0] != '0'; }

// views[i] belongs to controls[i], so the sizes must match before a view is indexed. A mismatch
// discards every view; a refresh during a dialog finds equal sizes and keeps them.
void ensure_views()
{
    if (static_cast<int>(wdlg_st.views.size()) != wdlg_st.count)
        wdlg_st.views.assign(wdlg_st.count, wdlg_view{});
}

// Loads each view from its macro in list order. Checks, combos and complete radio groups also
// write the value back, so the macro agrees with the screen before the user touches anything: a
// check whose macro holds "yes" gets "1".
void set_views_from_macros()
{
    ensure_views();
    std::vector<int> group;
    for (int i = 0; i < wdlg_st.count; ++i) {
        const wdlg_control &c = wdlg_st.controls[i];
        wdlg_view &v = wdlg_st.views[i];
        const std::string value = wdlg_macro_value(c.macro);
        switch (c.type) {
        case WDLG_CHECK: {
            const bool on = check_value_on(value);
            v.checked = on;
            store_macro(c.macro, on ? "1" : "0");
            break;
        }
        case WDLG_STATIC:
            // A static with the fill style, or with a code from WDLG_ALIGN_BLACKFRAME up, takes no
            // text from its macro.
            if (c.options != WDLG_ALIGN_FILL && c.options < WDLG_ALIGN_BLACKFRAME)
                v.text = value;
            break;
        case WDLG_EDIT:
        case WDLG_PASSWORD:
            v.text = value;
            break;
        case WDLG_SCOMBO:
        case WDLG_SSIMPLE:
        case WDLG_MSIMPLE:
        case WDLG_MCOMBO:
            // Two macros are involved: c.text names the one with the item list, and c.macro the
            // one with the current value, which need not be among the items.
            v.items = wdlg_split_list(wdlg_macro_value(c.text), static_cast<char>(c.options));
            v.text = value;
            store_macro(c.macro, v.text);
            break;
        case WDLG_RADBEGIN:
            group.clear();
            group.push_back(i);
            break;
        case WDLG_RADIO:
            group.push_back(i);
            break;
        // The group is settled here because its size is known only now, and only the radend's
        // macro is read. The position is kept within 1 to n: in a group of three, "7" selects the
        // third button and stores "3", while "0", "x" or an undefined macro selects the first.
        case WDLG_RADEND: {
            group.push_back(i);
            const int n = static_cast<int>(group.size());
            int pos = 1;
            if (parse_int(value, &pos))
                pos = std::max(1, std::min(pos, n));
            else
                pos = 1;
            select_in_group(group, pos);
            store_macro(c.macro, std::to_string(pos));
            group.clear();
            break;
        }
        default:
            break;
        }
    }
}

// The handlers that take an index test it here first. Outside a dialog the views are empty, so an
// index that fits the list could still lie beyond them.
bool valid_index(int index) { return wdlg_st.on_screen && index >= 0 && index < wdlg_st.count; }

}  // namespace

// Multiplying before dividing loses less to truncation: 3 units at a base width of 7 give 21 / 5 =
// 4, where 7 / 5 first would give 3.
int wdlg_px_x(int units) { return units * wdlg_st.base_width / 5; }
int wdlg_px_y(int units) { return units * wdlg_st.base_height / 8; }

std::string wdlg_clean_text(const char *text)
{
    std::string s = text ? text : "";
    // The cut counts quotes and ampersands that are dropped below, so the result may be shorter
    // than the limit but never longer.
    s.resize(utf8_cut(s, WDLG_NAME_MAX));
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"')
            continue;
        if (s[i] == '&') {
            // Taking the pair first keeps one "&" and skips its partner: "Save && E&xit" becomes
            // "Save & Exit". A lone "&" at the end is dropped too.
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

std::string wdlg_title_text(const char *token)
{
    std::string s = token ? token : "";
    if (!s.empty() && s[0] == '"')
        s.erase(0, 1);
    // The quote is removed before the cut, so it uses up none of the limit.
    s.resize(utf8_cut(s, WDLG_TITLE_MAX));
    return s;
}

std::vector<std::string> wdlg_split_list(const std::string &list, char sep)
{
    std::vector<std::string> items;
    size_t start = 0;
    // With sep ',' the list "a,,b" gives "a", an empty item and "b"; "a,b," gives only "a" and
    // "b", because nothing follows the last separator. An empty list gives no items.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == sep) {
            items.push_back(list.substr(start, i - start));
            start = i + 1;
        }
    if (start < list.size())
        items.push_back(list.substr(start));
    return items;
}

std::string wdlg_macro_value(const char *name)
{
    const char *v = name && *name ? mac_value(name) : nullptr;
    if (!v)
        return std::string();
    std::string s = v;
    s.resize(utf8_cut(s, WDLG_VALUE_MAX));
    return s;
}

int wdlg_refresh(bool messages)
{
    if (!wdlg_st.on_screen) {
        if (!messages)
            return 0;
        // The message is sent at the text level whatever level is in force, and the caller's level
        // is put back after it.
        const uint8_t level = interp.output_level;
        interp.output_level = LEVEL_TEXT;
        disp_text("There is no dialog to update.\n");
        interp.output_level = level;
        return 651;
    }
    set_views_from_macros();
    if (wdlg_host.refresh)
        wdlg_host.refresh();
    return 0;
}

void wdlg_on_check(int index)
{
    if (!valid_index(index) || wdlg_st.controls[index].type != WDLG_CHECK)
        return;
    const wdlg_control &c = wdlg_st.controls[index];
    // The macro's value is flipped, not the view's, so a value that a command has set since the
    // last refresh counts. An undefined macro is off, and the first click stores "1".
    const bool on = !check_value_on(wdlg_macro_value(c.macro));
    wdlg_st.views[index].checked = on;
    store_macro(c.macro, on ? "1" : "0");
}

void wdlg_on_radio(int index)
{
    if (!valid_index(index) || !is_radio(wdlg_st.controls[index].type))
        return;
    const std::vector<int> group = radio_group(index);
    int pos = 1;
    for (size_t k = 0; k < group.size(); ++k)
        if (group[k] == index)
            pos = static_cast<int>(k + 1);
    select_in_group(group, pos);
    // The position goes to the macro named by the clicked button, while a refresh reads the one
    // named by the radend. The buttons of a group must therefore name the same macro for the
    // choice to last through a refresh.
    store_macro(wdlg_st.controls[index].macro, std::to_string(pos));
}

void wdlg_on_edit(int index, const char *text)
{
    if (!valid_index(index))
        return;
    const wdlg_control &c = wdlg_st.controls[index];
    if (c.type != WDLG_EDIT && c.type != WDLG_PASSWORD && !is_combo(c.type))
        return;
    std::string s = text ? text : "";
    s.resize(utf8_cut(s, WDLG_EDIT_MAX));
    wdlg_st.views[index].text = s;
    store_macro(c.macro, s);
}

std::string wdlg_on_combo_choice(int index, const char *item)
{
    if (!valid_index(index) || !is_combo(wdlg_st.controls[index].type))
        return std::string();
    const wdlg_control &c = wdlg_st.controls[index];
    wdlg_view &v = wdlg_st.views[index];
    std::string s = item ? item : "";
    // The two multiple-choice kinds add the item after a blank, whatever separator the list uses:
    // "a" and then "b" gives "a b". The other two kinds replace the value.
    if (c.type == WDLG_MSIMPLE || c.type == WDLG_MCOMBO) {
        if (!v.text.empty())
            s = v.text + " " + s;
    }
    s.resize(utf8_cut(s, WDLG_EDIT_MAX));
    v.text = s;
    store_macro(c.macro, s);
    return s;
}

int wdlg_on_button(int index)
{
    if (!valid_index(index) || wdlg_st.controls[index].type != WDLG_BUTTON)
        return 0;
    // This is a copy, so the command may redefine its own macro while it runs.
    const std::string command = wdlg_macro_value(wdlg_st.controls[index].macro);
    int rc = 0;
    // The level lasts until the function returns. When its rc is not zero, the command is not run
    // and that code becomes the result.
    const run_nest_level level;
    if (level.rc) {
        // The size must be strictly less than line_cap because the terminator is copied as well.
        // An empty macro runs nothing and gives 0.
        rc = level.rc;
    } else if (!command.empty() && interp.cmdline && command.size() < interp.line_cap) {
        // The line runs as the executor runs one after expansion; the line
        // that showed the dialog is put back afterwards.
        const std::string saved_line = interp.cmdline;
        // Kept as an offset so that the position can be worked out again from interp.cmdline after
        // the command.
        const ptrdiff_t offset = interp.parse.position - interp.cmdline;
        parse_save saved_parse;
        parse_ctx_save(&interp.parse, &saved_parse);
        char saved_word[sizeof interp.command_word];
        std::memcpy(saved_word, interp.command_word, sizeof saved_word);

        std::memcpy(interp.cmdline, command.c_str(), command.size() + 1);
        parse_ctx_point(&interp.parse, interp.cmdline);
        const char *word = tok_next(&interp.parse, TOK_SEP_COMMAND);
        // strncpy leaves no terminator when the word has 128 bytes or more, so byte 128 is set by
        // hand; command_word must hold at least 129 bytes.
        std::strncpy(interp.command_word, word, 128);
        interp.command_word[128] = '\0';
        rc = cmd_dispatch_builtin();
        cmd_drop_temporaries();
        disp_flush();

        // The text goes back before the parse context that refers to it, and the position is set
        // last so that the offset decides it.
        std::memcpy(interp.cmdline, saved_line.c_str(), saved_line.size() + 1);
        parse_ctx_restore(&interp.parse, &saved_parse);
        interp.parse.position = interp.cmdline + offset;
        std::memcpy(interp.command_word, saved_word, sizeof saved_word);
    }
    // Each click replaces the previous code, so wdlg returns that of the last button pressed.
    wdlg_st.result = rc;
    // If the dialog has gone while the command ran, there is nothing left to refresh or close.
    if (!wdlg_st.on_screen)
        return 0;
    wdlg_refresh(false);
    // A command closes the dialog by ending with a code from 3000 to 3099: 3001 closes it and is
    // what wdlg returns, while 111 leaves it open.
    if (rc >= 3000 && rc <= 3099) {
        if (wdlg_host.close)
            wdlg_host.close();
        return 1;
    }
    return 0;
}

// A negative corner may be stored; wdlg raises it to 0 both when it reports the position and when
// "." uses it again.
void wdlg_on_move(int x, int y)
{
    wdlg_st.last_x = static_cast<int16_t>(x);
    wdlg_st.last_y = static_cast<int16_t>(y);
}

int wdctl()
{
    if (ksettings.batch_mode) {
        skip_rest();
        return err_report(BATCH_IGNORED);
    }
    // The views and the host's reports refer to controls by index, so the list must not change
    // while a dialog shows it.
    if (wdlg_st.on_screen) {
        err_print("You cannot define dialog controls while a dialog is on the screen\n");
        return 198;
    }
    const std::string kw = next_word();
    if (kw.empty())
        return err_report(198);
    if (kw == "clear") {
        const std::string more = next_word();
        if (!more.empty())
            return not_allowed(more);
        clear_list();
        return 0;
    }
    // Tested after "clear", so a full list can still be emptied, and before parsing, so the append
    // below stays inside the array.
    if (wdlg_st.count >= WDLG_MAX_CONTROLS) {
        err_print(std::string(err_msg_entry(13)) + "dialog controls\n");
        return 1000;
    }
    wdlg_control c;
    if (int rc = read_control(kw, &c))
        return rc;
    wdlg_st.controls[wdlg_st.count++] = c;
    return 0;
}

int wdupdate()
{
    if (ksettings.batch_mode) {
        skip_rest();
        return err_report(BATCH_IGNORED);
    }
    return wdlg_refresh(true);
}

int wdlg()
{
    if (ksettings.batch_mode) {
        skip_rest();
        return err_report(BATCH_IGNORED);
    }
    // 1.
    const std::string first = next_word();
    // Handled before the on_screen test because an update needs a dialog that is showing. A quoted
    // word keeps its opening quote, so a dialog titled "update" in quotes does not match.
    if (first == "update")
        return wdlg_refresh(true);
    if (wdlg_st.on_screen) {
        err_print("There is already a dialog on the screen\n");
        return 198;
    }
    if (first.empty()) {
        err_print("You must specify a title for the dialog\n");
        return 198;
    }
    // 2.
    const std::string title = wdlg_title_text(first.c_str());
    // The dots need their own flags, since 0 is also a position the user may type.
    bool x_dot = false, y_dot = false;
    int x = 0, y = 0, width = 0, height = 0;
    {
        std::string t = next_word();
        if (t == ".")
            x_dot = true;
        else if (t.empty())
            return err_report(198);
        else if (!parse_int(t, &x))
            return err_not_found(t.c_str());
        t = next_word();
        if (t == ".")
            y_dot = true;
        else if (t.empty())
            return err_report(198);
        else if (!parse_int(t, &y))
            return err_not_found(t.c_str());
    }
    if (int rc = read_int(&width))
        return rc;
    if (int rc = read_int(&height))
        return rc;
    const std::string more = next_word();
    if (!more.empty())
        return not_allowed(more);

    // 3. The layout units and the parent.
    if (wdlg_host.base_units) {
        int bw = 0, bh = 0;
        wdlg_host.base_units(&bw, &bh);
        // Both units must be positive, or the earlier pair stays. This has to come before the
        // wdlg_px_x and wdlg_px_y calls, which read them.
        if (bw > 0 && bh > 0)
            wdlg_st.base_width = bw, wdlg_st.base_height = bh;
    }
    const int pw = wdlg_px_x(width), ph = wdlg_px_y(height);
    int parent_w = 0, parent_h = 0;
    if (wdlg_host.parent_size)
        wdlg_host.parent_size(&parent_w, &parent_h);
    // 4. Position: "." centres over the parent on the first dialog, and
    // takes the last dialog's place after it.
    if (x_dot)
        x = wdlg_st.first_dialog ? (wdlg_st.last_x = (parent_w - pw) / 2) : wdlg_st.last_x;
    if (y_dot)
        y = wdlg_st.first_dialog ? (wdlg_st.last_y = (parent_h - ph) / 2) : wdlg_st.last_y;
    // A parent 800 wide and a dialog 300 wide give x = 250; a parent of 200 gives -50, raised to 0
    // here. Without a parent_size hook the parent counts as 0 by 0, and centring ends at 0 as
    // well.
    x = std::max(x, 0);
    y = std::max(y, 0);
    // Cleared even when the position was typed, so a "." in the next dialog takes that place
    // instead of centring.
    wdlg_st.first_dialog = 0;
    wdlg_st.last_x = x;
    wdlg_st.last_y = y;

    // 5. and 6. The dialog and its loop; the polls do not pump meanwhile.
    const int32_t window_dialog = winpoll.window_dialog;
    winpoll.window_dialog = 2;
    // Must be set before show, which runs the dialog's loop: the handlers ignore the user's
    // actions while it is 0. The result is reset so that a dialog closed without a button returns
    // 0.
    wdlg_st.on_screen = 1;
    wdlg_st.result = 0;
    wdlg_st.views.clear();
    set_views_from_macros();
    if (wdlg_host.show)
        wdlg_host.show(title.c_str(), x, y, pw, ph);
    // 7.
    wdlg_st.on_screen = 0;
    winpoll.window_dialog = window_dialog;
    wdlg_st.views.clear();
    clear_list();
    // 8.
    result_clear_all();
    // Read after the loop, so moves reported through wdlg_on_move are included. The stored results
    // were cleared only now because the buttons' commands may have left their own.
    const double rx = std::max(wdlg_st.last_x, 0), ry = std::max(wdlg_st.last_y, 0);
    ret_set_scalar("x", rx, RESULT_VISIBLE);
    ret_set_scalar("y", ry, RESULT_VISIBLE);
    legacy_result_set(1, rx);
    legacy_result_set(2, ry);
    return wdlg_st.result;
}

int cmd_wdctl(int) { return wdctl(); }
int cmd_wdlg(int) { return wdlg(); }
int cmd_wdupdate(int) { return wdupdate(); }
