// net search: keywords sent to the web index of community-contributed
// packages (an HTTP GET of the search site's websee.cgi) and its reply
// shown as KMCL with remote links; and the Viewer's view of one file (a
// help file, a KMCL file or any text, from a path, a URL or the ado path),
// written to the current output stream.
#pragma once
#include <string>

// The body of net search, reading the rest of the command line.
int net_search();
// Sends the query and prints the reply: 0, 111 (no match with errnone),
// the error reply's code, a download code or the Break code.
int search_web(bool window, const std::string &keywords, const std::string &site, const char *letters, bool any,
               bool errnone);
// Joins the words of a keyword text (up to a comma) into the query's k
// value, every byte outside the unreserved set percent-encoded. 0 or 198
// after the message.
int search_keywords(std::string *out, const std::string &keywords);
// Prints an error reply ("++ code" and a message) from its first block and
// the rest of the open file; its code.
int search_web_error(const char *block, int length, int fd);
// Shows the file of a view request. The Break flag or a return code.
int help_file_find(const char *request);
// Prints the request after a failure.
void view_request_echo(const char *request);
