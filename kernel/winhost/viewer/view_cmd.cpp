// view, _view, the interface's help request and the outside launches.
#include "kernel/winhost/viewer/view_cmd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/help/help_lookup.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/winhost/commands.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/maker_sites.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "platform/fs.h"
#include "platform/process.h"

// Shared by all entry points here. While link_running is set, a second request is turned away, so
// each path out of viewer_open_topic that sets it must clear it again. When the open_topic hook is
// set, it takes the request instead and the flag is not touched.
viewer_link_state viewer_links;

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;
// Texts longer than these limits are cut without a message, not refused.
constexpr size_t LINK_TEXT_MAX = 255;
constexpr size_t DISPATCH_TEXT_MAX = 254;
constexpr size_t HELP_REQUEST_MAX = 1023;

// The kind is what viewer_link_dispatch returns for the word. Several words may share one kind, as
// "web" and "browse" do.
struct verb {
    const char *word;
    int kind;
    bool terminal;   // one of the verbs the terminal follows
};
// In the order the Viewer's link dispatch compares them.
const verb verbs[] = {
    {"adorm", 10, false},      {"back", 11, false},          {"clearmore", 8, false},
    {"netfrom_d", 4, false},   {"nfdialog", 4, false},       {"rnethelp", 18, false},
    {"korva", 21, false},      {"kavucmd", 23, false},       {"manpage", LINK_MANPAGE, true},
    {"mansection", LINK_MANSECTION, true}, {"file", PAGE_FILE, true}, {"view", PAGE_FILE, true},
    {"help", PAGE_HELP, true}, {"search", PAGE_SEARCH, true}, {"news", PAGE_NEWS, true},
    {"browse", LINK_BROWSER, true}, {"browser", LINK_BROWSER, true}, {"web", LINK_BROWSER, true},
    {"net", PAGE_NET, true},   {"ado", PAGE_ADO, true},      {"update", PAGE_UPDATE, true},
    {"view_d", 7, false},      {"vdialog", 7, false},        {"help_d", 2, false},
    {"cdialog", 2, false},     {"search_d", 5, false},       {"sdialog", 5, false},
    {"net_d", 3, false},       {"nsdialog", 3, false},       {"ado_d", 1, false},
    {"asdialog", 1, false},    {"update_d", 6, false},       {"ufdialog", 6, false},
    {"netpref_d", 26, false},  {"dialog", 25, false},
};

// Names are compared after lowering, so entries must be lower case. Each one is also the stem of
// its PDF file.
const char *const manual_names[] = {"bayes", "d",  "dsge", "erm", "fmm", "fn", "g",  "gsm", "gsu",
                                    "gsw",   "i",  "irt",  "m",   "me",  "mi", "mv", "p",   "pss",
                                    "r",     "sem", "sp",  "st",  "svy", "te", "ts", "u",   "xt"};

void error_line(const std::string &text) { disp_text_at(LEVEL_ERROR, text + "\n"); }

// Bytes of a path that may stand in a file address as they are.
std::string file_address(const std::string &path)
{
    // Every other byte becomes a percent sign and two hex digits: a blank (0x20) gives %20. A "#"
    // in the path becomes %23, so it cannot be taken for the start of the destination that
    // viewer_open_manual appends.
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/._~-", c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// The PDF reader is missing or does not start.
void reader_required()
{
    error_line(l10n_ui_ex(0, "VIEWER_MSGBOX_PDF_READER_REQUIRED"));
    char detail[1024];
    const std::string anchor = std::string("<a href=\"") + KORVA_PDF_TIPS_URL + "\">" + KORVA_PDF_TIPS_URL + "</a>";
    // The localized text is copied as data, never used as a format, because it may hold a "%s" of
    // its own. That mark is replaced by the link below; a text without it gets the link at its
    // end.
    std::snprintf(detail, sizeof detail, "%s", l10n_ui_ex(1, "VIEWER_MSGBOX_FOR_DETAILS_SEE"));
    std::string text = detail;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, anchor);
    else text += " " + anchor;
    error_line(text);
}

// The manual kinds: "name [page]" or "name [section]".
void open_manual_link(int kind, const std::string &text)
{
    std::string file, destination;
    if (!viewer_manual_target(kind, text, &file, &destination)) {
        error_line("Invalid manual name.");
        return;
    }
    viewer_open_manual(file.c_str(), destination.empty() ? nullptr : destination.c_str(),
                       kind == LINK_MANPAGE ? 1 : 2);
}

// A page into the terminal's page device (a help topic without help says
// so on its page).
bool show_page(int kind, const std::string &text)
{
    return viewer_generate_page(&viewer_links.window, kind, text.c_str(), 0) > 0;
}

}  // namespace

// Splits the text at blanks into a manual name and one more word; anything after that is dropped.
// On an unknown name it returns false and leaves both outputs untouched.
bool viewer_manual_target(int kind, const std::string &text, std::string *file, std::string *destination)
{
    std::string first, second;
    {
        const std::string t = text_trim(text);
        const size_t b = t.find(' ');
        first = t.substr(0, b);
        if (b != std::string::npos) {
            second = text_trim(t.substr(b));
            const size_t e = second.find(' ');
            if (e != std::string::npos) second.resize(e);
        }
    }
    std::string lower = first;
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string name = lower;
    // A name such as "G-2" counts as manual "g", so only the letter before the dash picks the
    // file.
    if (name.size() >= 2 && name[1] == '-') name.resize(1);
    bool valid = false;
    for (const char *m : manual_names) valid = valid || name == m;
    if (!valid) return false;
    *file = name + ".pdf";
    destination->clear();
    // A page is passed on as typed: "R 45" gives r.pdf and "45". A section gets the full lowered
    // name in front, dash part included: "G-2 axis" gives g.pdf and "g-2axis".
    if (!second.empty()) *destination = kind == LINK_MANPAGE ? second : lower + second;
    return true;
}

// Splits off the first word, returns the kind of the matching verb and replaces the text with what
// that kind needs. The comparison is whole-word and case-sensitive, and without all_verbs only the
// verbs marked for the terminal count.
int viewer_link_dispatch(std::string *text, bool view_default, bool all_verbs)
{
    std::string t = text_trim(*text);
    if (t.size() > DISPATCH_TEXT_MAX) t.resize(DISPATCH_TEXT_MAX);
    const size_t b = t.find(' ');
    const std::string word = t.substr(0, b);
    const std::string rest = b == std::string::npos ? std::string() : text_trim(t.substr(b));
    for (const verb &v : verbs) {
        if (word != v.word || (!all_verbs && !v.terminal)) continue;
        switch (v.kind) {
        case 10:
        case PAGE_SEARCH:
        case PAGE_FILE:
        case 25:
        case LINK_MANPAGE:
        case LINK_MANSECTION:
            // These verbs need an argument. Standing alone, the word itself is looked up as a help
            // topic, so "search" opens the help for search.
            if (rest.empty()) {
                *text = word;
                return PAGE_HELP;
            }
            *text = rest;
            return v.kind;
        case PAGE_NEWS:
        case 11:
        case 26:
            text->clear();
            return v.kind;
        default:
            // Of the kinds left over, those up to 8 drop whatever follows the verb, as "view_d"
            // (7) does, while higher ones such as "rnethelp" (18) keep it.
            if (v.kind <= 8) text->clear();
            else *text = rest;
            return v.kind;
        }
    }
    *text = t;
    // No verb matched, so the whole trimmed text, first word included, is taken as a file name or
    // a help topic, depending on the caller.
    return view_default ? PAGE_FILE : PAGE_HELP;
}

// A kind of 0 or more is used as given. A negative one means the text still has to be dispatched:
// -2 reads plain text as a file, other negative values as a help topic.
bool viewer_open_topic(const char *text_in, int kind)
{
    if (viewer_links.open_topic) {
        // The link is the running command's own (view, help, typed or run
        // at once for the interface): the host's Viewer follows it as if
        // the session waited, the busy bytes lowered for the duration, so
        // that its busy rule refuses only what another command would
        // interrupt.
        const uint8_t busy = interp.busy, main_busy = interp.main_busy, gui_command = interp.gui_command;
        interp.busy = interp.main_busy = interp.gui_command = 0;
        const bool shown = viewer_links.open_topic(text_in, kind);
        interp.busy = busy;
        interp.main_busy = main_busy;
        interp.gui_command = gui_command;
        return shown;
    }
    if (viewer_links.link_running) return false;
    viewer_links.link_running = true;
    std::string text = text_in ? text_in : "";
    if (text.size() > LINK_TEXT_MAX) text.resize(LINK_TEXT_MAX);
    // The part after the last "##" names a line and a Viewer; the terminal
    // shows pages from their top in its one window.
    const size_t marker = text.rfind("##");
    // For example, "regress##options" is shortened to "regress" before the verb is looked up.
    if (marker != std::string::npos) text.resize(marker);
    bool shown = false;
    // An empty text is refused only when the kind must come from it; with a kind given it goes on
    // to the page generator.
    if (kind < 0 && text_trim(text).empty()) {
        viewer_links.link_running = false;
        return false;
    }
    if (kind < 0) kind = viewer_link_dispatch(&text, kind == -2);
    // Only generated pages can make the result true. Browser and manual links return false even
    // when the outside program was started.
    switch (kind) {
    case LINK_BROWSER:
        viewer_launch_browser(text.c_str());
        break;
    case LINK_MANPAGE:
    case LINK_MANSECTION:
        open_manual_link(kind, text);
        break;
    default:
        shown = show_page(kind, text);
        break;
    }
    viewer_links.link_running = false;
    return shown;
}

void viewer_launch_browser(const char *address_in)
{
    const std::string address = text_trim(address_in ? address_in : "");
    // An address is handed over as one argument; one that begins with "-"
    // would be read as an option of the opener.
    if (address.empty() || address[0] == '-') {
        error_line("Could not launch browser.");
        return;
    }
    std::string opener;
    if (!plat_find_program("xdg-open", opener)) {
        error_line("Could not find browser.");
        error_line("Make sure korva.html exists in " + sysdirs.korva + ".");
        return;
    }
    // The address is one element of the argument list, so blanks inside it do not split it.
    if (plat_spawn({opener, address}) != 0) error_line("Could not launch browser.");
}

void viewer_open_manual(const char *file, const char *destination, int destination_kind)
{
    char folder[PATH_BUF_SIZE];
    char path[PATH_BUF_SIZE];
    if (sysdirs.korva.empty()) std::snprintf(folder, sizeof folder, "docs");
    else if (path_join(folder, sysdirs.korva.c_str(), "docs") != 0) folder[0] = 0;
    if (path_join(path, folder, file ? file : "") != 0) path[0] = 0;
    // Tested before the opener is looked for, so that a missing manual is not reported as a
    // missing PDF reader.
    if (!path[0] || !plat_file_opens(path)) {
        error_line(std::string("Manual not found: ") + path);
        return;
    }
    std::string opener;
    if (!plat_find_program("xdg-open", opener)) {
        reader_required();
        return;
    }
    std::string target = path;
    if (destination && destination[0])
        target = file_address(path) + (destination_kind == 1 ? "#page=" : "#nameddest=") + destination;
    if (plat_spawn({opener, target}) != 0) reader_required();
}

// Takes its topic from the current parse position, which is how help_show_topic hands one over. It
// returns 1 when nothing was attempted, in batch mode or while another link is running, and 0
// otherwise, whether or not a page was shown.
int viewer_help_command()
{
    if (ksettings.batch_mode) return 1;
    if (viewer_links.link_running) {
        error_line(l10n_ui_ex(0, "VIEWER_MSGBOX_HELP_SYSTEM_BUSY_1"));
        error_line(l10n_ui_ex(1, "VIEWER_MSGBOX_HELP_SYSTEM_BUSY_2"));
        return 1;
    }
    const uint8_t busy = interp.busy;
    interp.busy = 0;
    const std::string rest = text_trim(interp.parse.position ? interp.parse.position : "");
    // The rest was copied above, so the position can move to the end of the line, marking the
    // arguments as consumed.
    if (interp.parse.position) interp.parse.position += std::strlen(interp.parse.position);
    if (rest.empty()) viewer_open_topic("contents", PAGE_HELP);
    else viewer_open_topic(rest.c_str(), -1);
    interp.busy = busy;
    return 0;
}

void help_show_topic(const char *topic)
{
    std::string text = topic ? topic : "";
    if (text.size() > HELP_REQUEST_MAX) text.resize(HELP_REQUEST_MAX);
    // The help command reads and advances the shared parse state, so that state is saved whole,
    // pointed at the local text and put back. Without this the running command would lose its
    // place in its own line.
    parse_save saved;
    std::memcpy(&saved, &interp.parse, sizeof saved);
    parse_ctx_point(&interp.parse, text.data());
    viewer_help_command();
    std::memcpy(&interp.parse, &saved, sizeof saved);
}

// Works like viewer_help_command, but plain text names a file (-2), batch mode is an error, and a
// busy help system gives a note and a result of 0.
int cmd_view_topic(int)
{
    if (ksettings.batch_mode) return err_report(8002);
    if (viewer_links.link_running) {
        disp_text_at(LEVEL_TEXT, "help system busy -- cannot complete request\n");
        return 0;
    }
    const uint8_t busy = interp.busy;
    interp.busy = 0;
    parse_ctx *pc = &interp.parse;
    const std::string rest = text_trim(pc->position ? pc->position : "");
    if (pc->position) pc->position += std::strlen(pc->position);
    if (rest.empty()) viewer_open_topic("contents", PAGE_HELP);
    else viewer_open_topic(rest.c_str(), -2);
    // The saved value is put back rather than a fixed one, since the command may have been started
    // while busy was already set.
    interp.busy = busy;
    return 0;
}

int cmd_view(int)
{
    const char *rest = interp.parse.position ? interp.parse.position : "";
    std::string line;
    // Only building the line is guarded: a failure there gives error 950, while the helper's own
    // result is returned unchanged.
    try {
        line = std::string("_view_helper ") + rest;
    } catch (...) {
        return err_report(950);
    }
    return cmd_exec_builtin_string(line.c_str());
}
