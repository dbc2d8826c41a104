// The net and news commands: browsing download sites (URLs or absolute
// local folders with a korva.toc), describing their packages, installing
// and getting them, the two destination folders, the periodicals' archives
// and the news file; and the Viewer's entries for net pages and remote help
// files, which write to the current output stream.
#pragma once
#include <string>

// The subcommand dispatcher over interp.parse: run 1 for typed commands, 0
// when a Viewer page is shown again; page_text is the Viewer page's
// command text (null for typed commands), rewritten to reload the page's
// site.
int net_dispatch(int run, std::string *page_text);
// The Viewer's net pages (and, with the text news, the news page): the
// page's site number.
int net_link_page(const char *text, int run);
// The Viewer's page of a remote help file.
int net_show_page(const char *text);
// When the Viewer shows a net page again it hands back the page's site
// number, so that the page runs against the site it was made from.
void net_page_site_restore(int number);
// Makes a site current, reading its table of contents; with show, renders
// its page. 0 or a return code.
int net_load_site(const char *site, bool show);
// Checks a file or URL argument (a leading double quote dropped): 0 with
// the text in out, else 198 after the message.
int path_arg_check(std::string *out, const char *text);
// A package argument: a URL or absolute path gives the site and the file
// name, else the text is the name. 0, or 198 after the message.
int pkg_argument_parse(const char *token, std::string *site, std::string *name);
// Sets the ado folder to PLUS unless net set ado gave one.
void net_default_ado_dir();
// The news page. 0 or a return code.
int news_page();
