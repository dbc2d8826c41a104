// _search (also lookup): keyword search of the documentation's index files
// and, on request, of the web; and the search page that a help link falls
// back to when a topic has no help.
#pragma once
#include <string>

// The search page for "words[, all net local]": the number of entries
// shown, or the web search's result raised to at least 1 when the web was
// searched too; 0 when the options do not parse.
int search_page(const char *text);
