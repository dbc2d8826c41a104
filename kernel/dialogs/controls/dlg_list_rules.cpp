// The window-free rules of the list-like controls; see dlg_list_rules.h.
#include "kernel/dialogs/controls/dlg_list_rules.h"

#include <cstdlib>
#include <strings.h>

#include "kernel/dialogs/controls/dlg_control_windows.h"
#include "kernel/interp/core/names.h"

int dlg_utf8_chars(const std::string &text)
{
    int n = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted. The two bytes C3 A9 give 1:
    // C3 masks to C0 and counts, A9 masks to 80 and does not.
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string dlg_append_within(const std::string &value, const std::string &piece, int limit)
{
    // With limit 2064 and a value of 2060 characters, four characters of piece fit. A value
    // already over the limit comes back whole, not trimmed.
    const int room = limit - dlg_utf8_chars(value);
    if (room <= 0)
        return value;
    return value + dlg_first_characters(piece, room);
}

std::string dlg_append_join(const std::string &a, const std::string &b)
{
    if (a == b)
        return a;
    std::string out = a;
    // An empty a gets the blank too, so "" joined with "x" gives " x".
    if (out.empty() || out.back() != ' ')
        out += ' ';
    return out + b;
}

std::vector<std::string> dlg_font_styles(const std::vector<std::string> &entries, const std::string &family)
{
    std::vector<std::string> styles;
    for (const std::string &e : entries) {
        const size_t semi = e.find(';');
        // An entry without a semicolon is all family name, and its style is the empty text.
        const std::string fam = e.substr(0, semi);
        const int cmp = strcasecmp(fam.c_str(), family.c_str());
        // Stopping here relies on the entries being sorted without regard to case; a match after a
        // greater family would be missed.
        if (cmp > 0)
            break;
        if (cmp == 0)
            styles.push_back(semi == std::string::npos ? std::string() : e.substr(semi + 1));
    }
    if (styles.size() > 1) {
        static const char *const canonical[] = {"Regular", "Roman",  "Italic",      "Oblique",
                                                "Bold",    "Bold Italic", "Bold Oblique"};
        size_t front = 0;
        // Each canonical style found is swapped into the next front slot: Bold, Regular, Italic
        // becomes Regular, Bold, Italic and then Regular, Italic, Bold. The match is exact in
        // case. Swapping can reorder the other styles: Light, Medium, Bold becomes Bold, Medium,
        // Light.
        for (const char *c : canonical) {
            for (size_t k = front; k < styles.size(); ++k) {
                if (styles[k] == c) {
                    std::swap(styles[k], styles[front]);
                    ++front;
                    break;
                }
            }
        }
    }
    return styles;
}

std::string dlg_join_blanks(const std::vector<std::string> &texts)
{
    std::string out;
    for (size_t k = 0; k < texts.size(); ++k) {
        if (k)
            out += ' ';
        out += texts[k];
    }
    return out;
}

bool dlg_tree_entry(const std::optional<std::string> &element, int index, long long *k, std::string *text,
                    const char **reason)
{
    // On each failure *k and *text are left as they were; only *reason is set.
    if (!element || element->empty() || (*element)[0] != '[') {
        *reason = "treeview content value not begin with [\n";
        return false;
    }
    const size_t close = element->find(']');
    if (close == std::string::npos) {
        *reason = "index for treeview content value not end with ]\n";
        return false;
    }
    // For "[12]abc" the bracket is at 3, so two characters from position 1 give "12".
    const std::string number = element->substr(1, close - 1);
    if (number.empty() || int_text_check(number.c_str()) != 0) {
        *reason = "index for treeview content value is not an integer\n";
        return false;
    }
    // Saturated far outside the list's range, never narrowed.
    const long long n = std::strtoll(number.c_str(), nullptr, 10);
    // Both readings of k need this bound: a parent counted from 1 must come before the entry, and
    // a level can't exceed the number of earlier elements. The first element can therefore not use
    // 1.
    if (n > index) {
        *reason = "parent node for treeview content value not correctly specified\n";
        return false;
    }
    *k = n;
    *text = element->substr(close + 1);
    return true;
}

std::vector<dlg_tree_item> dlg_tree_plan(const std::vector<std::optional<std::string>> &elements, bool idx_by_parent,
                                         bool *stopped, const char **reason)
{
    std::vector<dlg_tree_item> items;
    // Marks the elements that became items, so that no item names a parent that was left out.
    std::vector<bool> made(elements.size(), false);
    *stopped = false;
    *reason = nullptr;
    for (int i = 0; i < (int)elements.size(); ++i) {
        long long k = 0;
        std::string text;
        if (!dlg_tree_entry(elements[i], i, &k, &text, reason)) {
            *stopped = true;
            // The items made before the malformed element are still returned.
            return items;
        }
        int parent = -1;
        if (k != 0) {
            if (idx_by_parent) {
                // The parent's position counted from 1; one without an item
                // leaves the entry at the top level.
                parent = k > 0 && k <= i ? (int)(k - 1) : -1;
                if (parent >= 0 && !made[parent])
                    parent = -1;
            } else {
                // The nearest earlier element one level up.
                parent = -1;
                // For levels 0, 1, 2, 1 the last entry looks back past 2 and 1 and takes element 0
                // as its parent.
                for (int j = i - 1; j >= 0; --j) {
                    long long kj = 0;
                    std::string tj;
                    const char *why = nullptr;
                    if (!dlg_tree_entry(elements[j], j, &kj, &tj, &why))
                        break;
                    // kj is at most j, so kj + 1 cannot overflow.
                    if (kj + 1 == k) {
                        parent = j;
                        break;
                    }
                }
                // Just this entry is dropped and the list goes on. For levels 0, 0, 2, 3 the third
                // has no parent of level 1, and the fourth is dropped too because its parent was
                // not made.
                if (parent < 0 || !made[parent])
                    continue;
            }
        }
        made[i] = true;
        // The index stays the position in the list, so dropped entries leave gaps in it.
        items.push_back({i, parent, text});
    }
    return items;
}

std::string dlg_tree_bare(const std::string &text)
{
    const size_t close = text.find(']');
    return close == std::string::npos ? text : text.substr(close + 1);
}
