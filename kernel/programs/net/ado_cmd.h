// The ado command: lists (dir), describes and uninstalls the packages
// recorded in an ado folder's korva.trk, selected by entry number ([n]),
// serial ([*n]) or package name and filtered by find(); and the page of a
// package description that net describe shares. Its Viewer entry writes
// to the current output stream.
#pragma once
#include <string>

#include "kernel/programs/net/pkg_files.h"

// Flags of pkg_page.
enum : int {
    PKGPAGE_FULL = 1,        // the full page with headed sections
    PKGPAGE_INSTALLED = 2,   // the INSTALLED ON section
    PKGPAGE_SITE = 4,        // a package on a site: install and get hints, remote help links
    PKGPAGE_NO_NUMBER = 8,   // no "[n] " prefix
    PKGPAGE_DESC_LINK = 16,  // one-entry form: the title links to ado describe
    PKGPAGE_UNINSTALL = 32,  // full page: the uninstall link
};

struct pkg_selector {
    int entry = -1;
    int serial = -1;
    std::string name;
    std::string site;
};

// The Viewer's ado pages (uninstall: the adorm links).
int ado_show_page(const char *text, int uninstall, int run);
// Mode 3 the command, 1 listing pages, 2 uninstall pages.
int ado_dispatch(int mode, int run);
int ado_list(bool describe);
int ado_uninstall();
int pkg_selector_parse(pkg_selector *sel, bool required);
int pkg_name_check(std::string *out, const char *text);
bool pkg_selector_match(const pkg_desc *pkg, const pkg_selector *sel);
bool pkg_find_match(const pkg_desc *pkg, const std::string &find);
// Finds the one entry a selector names in folder's korva.trk. 0 or 111.
int trk_find_one(pkg_desc *pkg, const pkg_selector *sel, const char *folder);
// Shows a package; 0 or the Break code.
int pkg_page(const pkg_desc *pkg, int flags);
// A command link: "{command argument:text}", or "@command:argument!text@"
// for a version 1 package; a help link "{help topic:text}" or
// "@topic!text@".
void link_cmd(int version, const char *command, const std::string &argument, const std::string &text);
void link_help(int version, const std::string &topic, const std::string &text);
