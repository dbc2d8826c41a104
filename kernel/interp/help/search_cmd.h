// _search (also lookup): keyword search of the documentation's index files
// and, on request, of the web; and the search page that a help link falls
// back to when a topic has no help.
#pragma once
#include <string>

// The search page for "words[, all net local]": the number of entries
// shown, or the web search's result raised to at least 1 when the web was
// searched too; 0 when the options do not parse.
int search_page(const char *text);

// A page's text split into its words and the rest (from the comma that
// starts the options on, or empty). Words given as one string token, in
// double quotes or compound quotes, are the token's text without its
// quotes (a comma among them included), and head is the token as given;
// otherwise the words run to the first comma and head is them as given.
void search_page_split(const std::string &text, std::string *words, std::string *head, std::string *rest);

// The web half of the search, which the network commands provide and set
// at start-up. Without them (null) the web is not searched: nothing is
// printed for it and the search page counts its site as 0.
struct search_web_hooks {
    // Sends the keywords to the search site and prints the reply; 0 or a
    // return code (as net search).
    int (*search)(bool window, const std::string &keywords, const std::string &site, const char *letters, bool any,
                  bool errnone) = nullptr;
    // Shows the net page of a link's text; the page's site number.
    int (*link_page)(const char *text, int run) = nullptr;
};
extern search_web_hooks search_web_hook;
