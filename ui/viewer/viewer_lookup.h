// The Viewer's lookup dialogs: keyword search, command lookup, search of
// the installed programs, download site, update site and file to view.
// Each remembers its last text and turns the typed text into the argument
// of the link kind that follows it.
#pragma once
#include <cstdint>
#include <string>

class QDialog;
class QWidget;
struct viewer_tw;

struct viewer_lookup_state {
    std::string keywords, command, adosearch, site, file;
    uint8_t net_preselect = 0;
    bool site_set = false;   // the site starts as the maker's address
    // Tests answer a dialog in place of the user: run gets the dialog,
    // set up and not shown, and returns its result code. Null: exec().
    int (*run)(QDialog *dialog) = nullptr;
};
extern viewer_lookup_state viewer_lookup;

// Results of the keyword-search dialog.
enum : int { LOOKSRCH_NONE = 0, LOOKSRCH_DOCS = 1, LOOKSRCH_NET = 2, LOOKSRCH_ALL = 3 };

// The text of an accepted generic dialog: blanks trimmed, one pair of
// enclosing double quotes taken off; false for an empty text.
bool viewer_lookup_clean(const std::string &typed, std::string *out);
// The search argument of a keyword-search result ("%s, local", "%s, net",
// or the keywords alone).
std::string viewer_keyword_argument(const std::string &keywords, int result);
// Typed keywords or a typed command as the link's text takes them: as
// typed when they hold no comma, quote mark or control byte, else as one
// string token by the quoting rule. False, after the refusal box (owner
// w's frame or the main window), for a text no token carries whole.
bool viewer_lookup_words(viewer_tw *w, const std::string &typed, std::string *words);

// The dialogs: true (14 for the keyword search) with the link argument in
// *text; false (0) when cancelled or left empty. The search of the
// installed programs, the two sites and the file to view put the typed
// text in the argument as one string token by the quoting rule, the
// keyword search and the command lookup by viewer_lookup_words; a text it
// cannot carry is refused with a box, and the dialog gives false.
int viewer_keyword_search_dialog(viewer_tw *w, std::string *text, bool net);
bool viewer_command_dialog(viewer_tw *w, std::string *text);
bool viewer_adosearch_dialog(viewer_tw *w, std::string *text);
bool viewer_netfrom_dialog(viewer_tw *w, std::string *text);
bool viewer_updfrom_dialog(viewer_tw *w, std::string *text);
bool viewer_view_dialog(viewer_tw *w, std::string *text);

// File and folder choosers of the Browse buttons; true with the path.
bool viewer_browse_file(std::string *path, QWidget *owner);
bool viewer_browse_folder(std::string *path, QWidget *owner);
