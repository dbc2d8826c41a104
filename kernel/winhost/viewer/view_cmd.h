// view and _view, help requests from outside the command loop, and the
// launches of outside programs that links need (the web browser and the
// PDF reader of the manuals). On the terminal a link text is followed
// through a small verb table: help, search, net, ado, update, news and view
// (or file) make pages, browse opens an address in the browser, manpage and
// mansection open a manual; a text without one of these verbs is a file.
#pragma once
#include <string>

#include "kernel/winhost/viewer/viewer_pages.h"

// The link kinds of the verbs the terminal follows.
enum : int {
    LINK_BROWSER = 9,
    LINK_MANPAGE = 28,
    LINK_MANSECTION = 29,
};

struct viewer_link_state {
    bool link_running = false;   // a link is being followed
    term_viewer window;          // the terminal's page device
    // A host with Viewer windows follows links itself (in its active
    // Viewer); unset: the terminal's page device.
    bool (*open_topic)(const char *text, int kind) = nullptr;
};
extern viewer_link_state viewer_links;

// The kind of a typed link text, the text rewritten to its argument: the
// first word compared with the verbs (case included); without a verb the
// text is viewed as a file (view_default) or asked help for. The terminal
// knows only the verbs it follows; all_verbs takes every link verb of the
// Viewer (commands, dialogs, the uninstall page, back, ...).
int viewer_link_dispatch(std::string *text, bool view_default, bool all_verbs = false);
// Follows a link (a negative kind: the verb decides, -2 meaning view for
// an unknown verb); true when a page was shown. A host's Viewer follows
// it with the busy bytes lowered: the link is the running command's own.
bool viewer_open_topic(const char *text, int kind);

// The file and destination of a manual link (kind 28 "name page", 29
// "name section"): the name lower-cased, cut to its first letter when its
// second is "-"; the destination the page, or the lower-cased name and the
// section. False for a name that is no manual.
bool viewer_manual_target(int kind, const std::string &text, std::string *file, std::string *destination);

// Opens an address in the web browser (xdg-open, the address one
// argument); an address that begins with "-" is refused.
void viewer_launch_browser(const char *address);
// Opens a PDF manual of the installation's "docs" folder, at a page (kind
// 1) or a named destination (kind 2) when one is given.
void viewer_open_manual(const char *file, const char *destination, int destination_kind);

// The interface's help request on the global parse context: 1 in batch
// mode or when refused, else 0.
int viewer_help_command();
// A help topic shown from outside the command loop: the first 1,023 bytes
// of the text, with the global parse context kept.
void help_show_topic(const char *topic);
