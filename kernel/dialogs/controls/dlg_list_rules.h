// The rules of the list-like controls that need no window: how an append
// grows a combo box's value, how its edit field joins a picked item to its
// text in append mode, the style names of a font family in their order, a
// list box's value of several selections, and the tree a level-marked or
// parent-marked list makes.
#pragma once
#include <optional>
#include <string>
#include <vector>

// The longest value of a combo box or a list item in characters.
constexpr int DLG_COMBO_CHARS = 2064;

// Characters of a UTF-8 text.
int dlg_utf8_chars(const std::string &text);
// value followed by as many characters of piece as keep the whole within
// limit characters (none at or past the limit); never cut inside a
// character.
std::string dlg_append_within(const std::string &value, const std::string &piece, int limit);
// The text of an edit field in append mode after the text b was set into
// it while it held a: a unchanged when they are equal, else a, one blank
// unless a already ends with one, and b.
std::string dlg_append_join(const std::string &a, const std::string &b);
// The styles of family (compared without regard to case) among entries of
// the form "family;style", which are ordered by family, with the canonical
// styles moved to the front in their order when more than one was found.
std::vector<std::string> dlg_font_styles(const std::vector<std::string> &entries, const std::string &family);
// Texts joined by single blanks.
std::string dlg_join_blanks(const std::vector<std::string> &texts);

// One element of a tree's contents list read as "[k]text"; false (with the
// reason) when it is not of that form or k is greater than index. k is
// read whole, however far below 0 it lies.
bool dlg_tree_entry(const std::optional<std::string> &element, int index, long long *k, std::string *text,
                    const char **reason);
// The items the elements make, in list order: index and parent index (-1:
// the top level). With idx_by_parent k is the parent's position counted
// from 1 (0: the top level; a parent without an item puts the entry at
// the top level); else k is the entry's level and the parent is the
// nearest earlier element of level k - 1 (none, or an element before it
// that does not parse: no item). A malformed element ends the list;
// *stopped tells whether that happened and *reason why.
struct dlg_tree_item {
    int index = 0;
    int parent = -1;
    std::string text;
};
std::vector<dlg_tree_item> dlg_tree_plan(const std::vector<std::optional<std::string>> &elements, bool idx_by_parent,
                                         bool *stopped, const char **reason);
// The value an entry stands for when it has no values element: its text
// after the first "]".
std::string dlg_tree_bare(const std::string &text);
