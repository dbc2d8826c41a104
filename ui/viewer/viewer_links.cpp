// The link executor.
#include "ui/viewer/viewer_links.h"

#include <QMainWindow>
#include <QStatusBar>

#include <cstdio>
#include <cstring>

#include "include/korva/host/app_link.h"
#include "include/korva/host/dialogs.h"
#include "include/korva/host/logs.h"
#include "include/korva/host/quote.h"
#include "include/korva/host/session.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/viewer.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_history.h"
#include "ui/viewer/viewer_lookup.h"
#include "ui/viewer/viewer_topic_ids.h"

namespace {

// Without a record the box has no owner window.
void error_box(viewer_tw *w, const char *text)
{
    gui_msgbox(GUI_MB_ERROR, w ? w->frame : nullptr, text, nullptr, static_cast<const char *>(nullptr));
}

// Step 1 of a link on the window that follows it.
void begin_on(viewer_tw *w)
{
    w->previous_was_line = 1;
    host_viewer_set_link_running(true);
    w->refresh_enabled = false;
    viewer_view_clear_selection(w);
}

// Takes a null record too: the shared flag is cleared in any case, and only the window's own state
// is skipped.
void end_on(viewer_tw *w)
{
    host_viewer_set_link_running(false);
    if (w) {
        w->refresh_enabled = true;
        viewer_view_state_changed(w);
    }
}

// A Viewer with a name answers only to that name, and one without answers to its number, so "#3"
// finds unnamed Viewer 3. If no record matches, viewer_window_by_name() has the last word, and the
// result can still be null.
viewer_tw *named_viewer(const std::string &name)
{
    viewer_tw *found = nullptr;
    viewer_for_each([&](viewer_tw *o) {
        // The walk cannot be stopped early, so later records are passed over once one matched.
        if (found) return;
        if (!o->name.empty() ? o->name == name : name == "#" + std::to_string(o->number)) found = o;
    });
    return found ? found : viewer_window_by_name(name);
}

// The command kinds 21 to 24: asked first for 22 and 24, then typed.
bool run_command(viewer_tw *w, int kind, const std::string &command)
{
    // A line end would end the typed line there and run what follows it
    // as a second command that nobody saw or confirmed.
    if (command.find_first_of("\r\n") != std::string::npos) {
        error_box(w, "A command link holding a line end is not run.");
        return false;
    }
    if (kind == 22 || kind == 24) {
        char text[1024], detail[512], ok[64], cancel[64];
        host_text("ui_ex", "BTN_OK", ok, sizeof ok);
        host_text("ui_ex", "BTN_CANCEL", cancel, sizeof cancel);
        host_text_printf(text, sizeof text, "ui_ex", "VIEWER_MSGBOX_CONFIRM_EXECUTE_COMMAND_FMT_1", "%s", command.c_str());
        host_text_printf(detail, sizeof detail, "ui_ex", "VIEWER_MSGBOX_CONFIRM_EXECUTE_COMMAND_FMT_2", "%s %s", ok, cancel);
        // Button 0 is OK, the first label passed; any other answer drops the command before a
        // single character is typed.
        if (gui_msgbox(GUI_MB_QUESTION, w->frame, text, detail, ok, cancel, static_cast<const char *>(nullptr)) != 0)
            return false;
    }
    // The prefix depends on which prompt will read the line. At the Kavu prompt a "list" of kind
    // 21 is typed as "kavu korva list"; at the ordinary prompt an "x = 1" of kind 23 is typed as
    // "kavu x = 1". The other combinations already suit their prompt and go in unchanged.
    const bool kavu_prompt = viewer_at_kavu_prompt();
    if (kavu_prompt && (kind == 21 || kind == 22)) host_session_push_text("kavu korva ");
    if (!kavu_prompt && (kind == 23 || kind == 24)) host_session_push_text("kavu ");
    host_session_push_text(command.c_str());
    // The carriage return submits the line, so it has to come after the prefix and the command.
    host_session_push_key(13);
    return false;
}

// Kind 25: a dialog by name, with its message() and name() options.
void open_dialog(const std::string &text)
{
    // A result of 0 means the text named a special dialog that has been dealt with, and nothing is
    // left to parse.
    if (host_viewer_special_dialog(text.c_str()) == 0) return;
    const size_t comma = text.find(',');
    std::string name = text.substr(0, comma);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::string message, dlgname;
    if (comma != std::string::npos) {
        std::string opts = text.substr(comma + 1);
        size_t at = 0;
        while (at < opts.size()) {
            while (at < opts.size() && opts[at] == ' ') ++at;
            if (at >= opts.size()) break;
            const size_t open = opts.find('(', at);
            const size_t blank = opts.find(' ', at);
            // Each option must be a word directly followed by its parenthesis. A bare word, or a
            // blank before the parenthesis as in "message (abc)", ends the link with no dialog
            // opened.
            if (open == std::string::npos || (blank != std::string::npos && blank < open)) return;
            const std::string word = opts.substr(at, open - at);
            // A value ends at the first closing parenthesis, so it cannot contain one itself.
            const size_t close = opts.find(')', open);
            if (close == std::string::npos) return;
            std::string value = opts.substr(open + 1, close - open - 1);
            if (word == "message") {
                viewer_cut_utf8(&value, 254);
                message = value;
            } else if (word == "name") {
                viewer_cut_utf8(&value, VIEWER_NAME_MAX);
                dlgname = value;
            }
            at = close + 1;
        }
    }
    const int rc = host_dialog_open_by_name(name.c_str(), dlgname.empty() ? nullptr : dlgname.c_str(), false,
                                    message.empty() ? nullptr : message.c_str(), nullptr, 0, nullptr);
    if (rc) host_dialog_open_error_box(rc, text.c_str());
}

// The host turns the link text into a file and a place in it; an empty place is passed on as null.
// Nothing is opened when the text names no manual.
void open_manual(viewer_tw *w, int kind, const std::string &text)
{
    std::string file, destination;
    if (!host_viewer_manual_target(kind, text, &file, &destination)) {
        error_box(w, "Invalid manual name.");
        return;
    }
    host_viewer_open_manual(file.c_str(), destination.empty() ? nullptr : destination.c_str(), kind == 28 ? 1 : 2);
}

// Separates the kinds that viewer_show_page() makes a page for from the command kinds 21 to 24,
// which share the same branch of viewer_follow_link().
bool is_page_kind(int kind) { return kind == 10 || kind == 12 || (kind >= 14 && kind <= 20); }

}  // namespace

bool viewer_at_kavu_prompt() { return host_viewer_kavu_prompt(); }

void viewer_busy_box(viewer_tw *w)
{
    char text[512], detail[512];
    host_text("ui_ex", "VIEWER_MSGBOX_KORVA_BUSY_1", text, sizeof text);
    host_text("ui_ex", "VIEWER_MSGBOX_KORVA_BUSY_2", detail, sizeof detail);
    gui_msgbox(GUI_MB_ERROR, w ? w->frame : nullptr, text, detail, static_cast<const char *>(nullptr));
}

// For example "regress##options|_new, x" gives text "regress", marker "options" and name "_new".
// Without "##" the whole text is kept and both other parts stay empty.
viewer_link_parts viewer_link_split(const std::string &in)
{
    viewer_link_parts p;
    p.text = in;
    // The cut comes before the search, so a marker that lies beyond the length limit is not seen
    // at all.
    viewer_cut_utf8(&p.text, VIEWER_LINK_MAX);
    // The last "##" counts, so an earlier one remains part of the text.
    const size_t at = p.text.rfind("##");
    if (at == std::string::npos) return p;
    std::string part = p.text.substr(at + 2, 262);
    p.text.resize(at);
    // Blank and comma are handled before the bar, so they end the Viewer name as well as the
    // marker.
    const size_t end = part.find_first_of(" ,");
    if (end != std::string::npos) part.resize(end);
    const size_t bar = part.find('|');
    if (bar != std::string::npos) {
        p.name = part.substr(bar + 1);
        viewer_cut_utf8(&p.name, VIEWER_NAME_MAX);
        part.resize(bar);
    }
    viewer_cut_utf8(&part, VIEWER_NAME_MAX);
    p.marker = part;
    return p;
}

// Runs in a fixed order: claim the running flag, pick the Viewer, work out the kind, run a lookup
// dialog if the kind asks for one, then act. Each exit after the claim passes through end_on().
// The caller must go on with *ref, not with its old pointer, as a Viewer name in the link can
// switch records.
bool viewer_follow_link(viewer_tw **ref, const char *text_in, int kind)
{
    viewer_tw *w = *ref;
    w->previous_was_line = 1;
    if (host_viewer_link_running()) return false;
    begin_on(w);
    viewer_link_parts parts = viewer_link_split(text_in ? text_in : "");
    // A link that names the Viewer it was followed in stays there, as does one without a name.
    if (!parts.name.empty() && parts.name != w->name) {
        viewer_tw *target = nullptr;
        // "_new" and "_nonew" choose a window but are not names, so they are never stored as the
        // name of a record.
        const bool unnamed = parts.name == "_new" || parts.name == "_nonew";
        if (parts.name == "_nonew") {
            target = viewer_active_record();
            if (!target) target = textwin_new_viewer();
        } else if (!w->fresh) {
            // The old window is released here because the link goes on in another record;
            // begin_on() below claims the flag again for that one.
            end_on(w);
            if (parts.name != "_new") target = named_viewer(parts.name);
            if (!target) {
                target = textwin_new_viewer();
                if (target && !unnamed) target->name = parts.name;
            }
        } else {
            target = w;
            if (!unnamed) w->name = parts.name;
        }
        if (!target) {
            end_on(w);
            return false;
        }
        // Writing the reference tells viewer_open_topic() which record's history to truncate, or
        // which unused record to free.
        w = *ref = target;
        begin_on(w);
    }
    w->fresh = 0;
    std::string text = parts.text;
    // A negative kind means the text still has to be classified. The dispatcher gets the text by
    // address, so it can change it as well as return the kind. Text of blanks alone is refused
    // before that.
    if (kind < 0) {
        std::string trimmed = text;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        if (trimmed.find_first_not_of(' ') == std::string::npos) {
            end_on(w);
            return false;
        }
        kind = host_viewer_link_dispatch(&text, kind == -2, true);
    }
    // While a graph is being edited, kinds 10 and 15 to 25 are refused; help (12) and search (14)
    // pass this test.
    if (gui_graph_editor_editing() && (kind == 10 || (kind >= 15 && kind <= 25))) {
        char msg[512];
        host_text("ui_ex", "VIEWER_MSGBOX_KORVA_BUSY_EDITING_GRAPH", msg, sizeof msg);
        error_box(w, msg);
        end_on(w);
        return false;
    }
    // The lookup dialogs give the text of the kind that follows them.
    if (kind >= 1 && kind <= 7) {
        int next = 0;
        bool chosen = false;
        switch (kind) {
        // The keyword dialog returns 14 on success, hence the comparison in cases 3 and 5. Case 3
        // always starts on the net choice, while case 5 starts on whatever was left in
        // net_preselect.
        case 1: chosen = viewer_adosearch_dialog(w, &text), next = 16; break;
        case 2: chosen = viewer_command_dialog(w, &text), next = 12; break;
        case 3: chosen = viewer_keyword_search_dialog(w, &text, true) == 14, next = 14; break;
        case 4: chosen = viewer_netfrom_dialog(w, &text), next = 15; break;
        case 5: chosen = viewer_keyword_search_dialog(w, &text, viewer_lookup.net_preselect) == 14, next = 14; break;
        case 6: chosen = viewer_updfrom_dialog(w, &text), next = 17; break;
        case 7: chosen = viewer_view_dialog(w, &text), next = 19; break;
        }
        if (!chosen) {
            end_on(w);
            return false;
        }
        kind = next;
    } else if (kind == 26) {
        gui_general_prefs(GUI_PREFS_PAGE_INTERNET);
        end_on(w);
        return false;
    } else if (kind == 27) {
        // Searches for the remembered keywords straight away, with no dialog, and then continues
        // as an ordinary search page.
        viewer_lookup.net_preselect = 0;
        if (!viewer_lookup_words(w, viewer_lookup.keywords, &text)) {
            end_on(w);
            return false;
        }
        kind = 14;
    }
    bool shown = false;
    switch (kind) {
    case 8:
        // A space ends the "more" pause that waits for a key.
        host_session_push_key(' ');
        break;
    case 9:
        host_viewer_open_browser(text.c_str());
        break;
    case 11:
        // The link has to be ended first, because the history step refuses to move while one is
        // running. Returning false also keeps viewer_open_topic() from dropping the entries ahead,
        // which Forward needs after a step back.
        end_on(w);
        if (w->view && w->back_enabled) viewer_history_back(w);
        return false;
    case 25:
        open_dialog(text);
        break;
    case 28:
    case 29:
        open_manual(w, kind, text);
        break;
    default: {
        if (kind == 10) {
            char msg[512];
            host_text("ui_ex", "VIEWER_MSGBOX_CONFIRM_UNINSTALL_PACKAGE", msg, sizeof msg);
            // Any answer but button 0 leaves the switch with shown still false, so the package
            // stays and the link ends normally.
            if (gui_msgbox(GUI_MB_QUESTION, w->frame, msg, nullptr, static_cast<const char *>(nullptr)) != 0) break;
        }
        // Catches the numbers no branch handles, such as 0, 13 or 30, before they could be taken
        // for a command.
        if (kind != 10 && kind != 12 && (kind < 14 || kind > 24)) {
            char msg[64];
            std::snprintf(msg, sizeof msg, "Unknown link type: %d", kind);
            error_box(w, msg);
            break;
        }
        const bool busy = host_session_busy();
        // Help and search pages are made even while the kernel works. The other kinds wait for it
        // to be idle, or for the Kavu prompt, where a line can be typed.
        if (busy && !viewer_at_kavu_prompt() && kind != 12 && kind != 14) {
            viewer_busy_box(w);
            break;
        }
        // Only this call can make the function return true; a command typed into the session
        // counts as no page shown.
        if (is_page_kind(kind)) shown = viewer_show_page(w, kind, text, parts.marker);
        else run_command(w, kind, text);
        break;
    }
    }
    end_on(w);
    return shown;
}

bool viewer_special_topic(int id)
{
    struct topic {
        int id;
        const char *text;
        int kind;
    };
    // Kind 12 is a help page; 7, 5 and 2 the view, search and command
    // lookup dialogs; 17 the update page; 20 the news.
    static const topic topics[] = {
        {VIEWER_TOPIC_LOG_VIEW, "", 7},
        {VIEWER_TOPIC_FILE_VIEW, "", 7},
        {VIEWER_TOPIC_ADVICE, "advice", 12},
        {VIEWER_TOPIC_CONTENTS, "contents", 12},
        {VIEWER_TOPIC_SEARCH, "", 5},
        {VIEWER_TOPIC_COMMAND, "", 2},
        {VIEWER_TOPIC_WHATSNEW, "whatsnew", 12},
        {VIEWER_TOPIC_UPDATE, "", 17},
        {VIEWER_TOPIC_NET, "net_mnu", 12},
        {VIEWER_TOPIC_NEWS, "news", 20},
        {VIEWER_TOPIC_SEM, "sem", 12},
        {VIEWER_TOPIC_DTA_CONTENTS, "dta_contents", 12},
        {VIEWER_TOPIC_SEM_EXAMPLES, "sempath_examples", 12},
        {VIEWER_TOPIC_RESOURCES, "resources", 12},
        {VIEWER_TOPIC_GRAPH_EDITOR, "graph_editor", 12},
        {VIEWER_TOPIC_VIEWER_ADVICE, "advice", 12},
    };
    const topic *t = nullptr;
    for (const topic &c : topics)
        if (c.id == id) t = &c;
    // An id is refused only when it is neither in the table nor one of the two manuals, which have
    // no table row since they need no Viewer.
    if (!t && id != VIEWER_TOPIC_PDF_DOC && id != VIEWER_TOPIC_SEM_MANUAL) return false;
    if (host_viewer_link_running()) return true;
    if (id == VIEWER_TOPIC_PDF_DOC || id == VIEWER_TOPIC_SEM_MANUAL) {
        // The manuals open in the PDF reader, not in a Viewer.
        if (id == VIEWER_TOPIC_PDF_DOC) host_viewer_open_manual("i.pdf", "iCONTENTS", 2);
        else host_viewer_open_manual("sem.pdf", "semBuilder", 2);
        return true;
    }
    // The new record has no window yet. If the link fails or its dialog is cancelled,
    // viewer_open_topic() frees it, so it must not be used after that call.
    viewer_tw *w = textwin_new_viewer();
    if (!w) return true;
    // Viewing a file offers the open log's name this once.
    const host_log_state log = host_log_unnamed();
    // Only the view dialog (7) reads the remembered file name, so the swap is limited to it and to
    // the case of an open log.
    const bool offer_log = t->kind == 7 && log.open;
    const std::string remembered = viewer_lookup.file;
    if (offer_log) viewer_lookup.file = log.filename;
    viewer_open_topic(w, t->text, t->kind);
    // Puts the earlier name back whatever the dialog left there, so neither the log's name nor a
    // choice made in this dialog is offered next time.
    if (offer_log) viewer_lookup.file = remembered;
    return true;
}

// Wraps viewer_follow_link() with the bookkeeping of history and records. When it returns false,
// the record passed in has been freed if it had neither a view nor a frame and was not a template,
// so the caller must not touch such a record again.
bool viewer_open_topic(viewer_tw *w, const char *text, int kind)
{
    if (!w) return false;
    viewer_tw *used = w;
    // Read before the link runs, because viewer_show_page() clears the flag when a reload
    // succeeds.
    const bool reloading = w->reload != 0;
    const bool shown = viewer_follow_link(&used, text, kind);
    // The history cut is that of the Viewer that showed the page, which need not be the one where
    // the link was clicked.
    if (shown && !reloading) viewer_history_truncate(used);
    if (!shown) {
        // A record made for this link alone, which never got a window.
        if (used != w && !used->view && !used->frame && !viewer_is_template(used)) viewer_tw_free(used);
        if (!w->view && !w->frame && !viewer_is_template(w)) viewer_tw_free(w);
    }
    return shown;
}

// The token is usable only after true. On false the user has already been told, so a caller can
// simply give up.
bool viewer_file_token(const std::string &path, std::string *token, QWidget *owner)
{
    if (host_quote_literal(path, *token) == 0) return true;
    gui_unquotable_text_box(owner, path);
    return false;
}

std::string viewer_link_description(const char *text_in, int kind)
{
    const std::string text = text_in ? text_in : "";
    // Indexed directly by kind for 1 to 8; the null in front only fills place 0, which the range
    // test below keeps from being read.
    static const char *const fixed[] = {nullptr,
                                        "dialog (ado search)",
                                        "dialog (command)",
                                        "dialog (net search)",
                                        "dialog (net from)",
                                        "dialog (search)",
                                        "dialog (update from)",
                                        "dialog (view)",
                                        "clear --more-- condition"};
    if (kind < 0) return std::string();
    if (kind >= 1 && kind <= 8) return fixed[kind];
    switch (kind) {
    case 10: return "adorm " + text;
    case 11: return "back";
    case 12: return "help " + text;
    case 14: return "search " + text;
    case 15: return "net " + text;
    case 16: return "ado " + text;
    case 17: return "update " + text;
    case 18: return "rnethelp " + text;
    case 19: return "view " + text;
    case 20: return "news";
    case 23: return text;
    case 25: return "dialog " + text;
    case 26: return "dialog (Internet Preferences)";
    case 28: return "manpage " + text;
    case 29: return "mansection " + text;
    // Kinds without a verb of their own show the text as it is, for instance a web address (9) or
    // the commands 21, 22 and 24.
    default: return text;
    }
}

void viewer_history_command(viewer_tw *w, const char *text, int kind, int pane)
{
    if (pane < 0 || pane > 2) return;
    // Only pane 0 describes a link. For kind -1 the description is empty, which clears the message
    // when the pointer leaves a link.
    const std::string shown = pane == 0 ? viewer_link_description(text, kind) : std::string(text ? text : "");
    if (!w) {
        if (pane == 0) {
            // The Results' link under the pointer is described over the
            // main window's own text (the working folder, the kernel's
            // notes), which shows again once the pointer is off the link.
            auto *main = qobject_cast<QMainWindow *>(gui_main_frame());
            if (!main) return;
            if (shown.empty())
                main->statusBar()->clearMessage();
            else if (main->statusBar()->currentMessage() != QString::fromStdString(shown))
                main->statusBar()->showMessage(QString::fromStdString(shown));
        } else {
            gui_results_status_text(QString::fromStdString(shown), pane);
        }
        return;
    }
    auto *frame = qobject_cast<QMainWindow *>(w->frame);
    if (!frame || pane != 0) return;
    QStatusBar *bar = frame->statusBar();
    // Pointer movement can ask for the same text over and over, so an equal one is not set again.
    // Two long texts that differ only after byte 254 count as equal, and the first stays.
    if (bar->currentMessage().toUtf8().left(254) == QByteArray::fromStdString(shown).left(254)) return;
    bar->showMessage(QString::fromStdString(shown));
}
