// Download sites' tables of contents (korva.toc) and package descriptions
// (.pkg): their readers, the records they fill, the fetching of a package
// description from the current site and the page of a site. The tracking
// file korva.trk is read with the same package reader in tracking mode.
//
// Both formats are 8-bit text read line by line; a line longer than 199
// characters is cut at 199 and the rest of it skipped, tabs count as
// blanks, and a line's kind is its first character.
#pragma once
#include <string>
#include <cstdint>

#include "kernel/interp/core/files/textline_reader.h"

constexpr int PKG_LINE_MAX = 199;
constexpr int TOC_POOL_SIZE = 50000;
constexpr int TOC_ENTRIES_MAX = 500;
constexpr int TOC_DESC_MAX = 50;
constexpr int PKG_POOL_SIZE = 8400;
constexpr int PKG_FILES_MAX = 100;
constexpr int PKG_DESC_MAX = 100;
constexpr int PKG_NAME_MAX = 79;   // characters of a package or link name

// Kinds of a table-of-contents entry.
enum : uint8_t { TOC_DIR = 0, TOC_PKG = 1, TOC_LINK = 2 };

// A table of contents. Texts live in the pool; a reference is an offset
// into it, -1 for none.
struct toc_desc {
    int version = 1;
    int pool_use = 0;
    int n_entries = 0;
    int n_desc = 0;
    int desc[TOC_DESC_MAX];
    uint8_t kind[TOC_ENTRIES_MAX];
    int name[TOC_ENTRIES_MAX];
    int description[TOC_ENTRIES_MAX];
    int target[TOC_ENTRIES_MAX];   // links: the site linked to
    char pool[TOC_POOL_SIZE];
    bool off = false;

    const char *text(int ref) const { return ref < 0 ? "" : pool + ref; }
};

// The table of contents of the current site.
extern toc_desc net_toc;

// A package description or tracking entry; it lives on the caller's
// stack and allocates nothing.
struct pkg_desc {
    int version = 1;
    int entry = 0;        // position in korva.trk, 0 when not from there
    int serial = -1;      // the U value
    int pool_use = 0;
    int n_files = 0;
    int n_desc = 0;
    int source = -1;      // the site or folder the package comes from
    int name = -1;        // the package file name with its extension
    int files[PKG_FILES_MAX];       // installed names
    int site_names[PKG_FILES_MAX];  // the name on the site when it differs, else -1
    uint8_t kinds[PKG_FILES_MAX];   // 1 installable, 0 ancillary
    int desc[PKG_DESC_MAX];
    int temp[PKG_FILES_MAX];        // -1 to skip, else the number its download is named after
    char date[12] = {};
    char pool[PKG_POOL_SIZE];

    const char *text(int ref) const { return ref < 0 ? "" : pool + ref; }
};

// Reading modes of pkg_read.
enum { PKG_MODE_PACKAGE = 0, PKG_MODE_TRACKING = 1 };

// The platform words of g and G lines besides the built-in ones; empty
// unless set.
extern char pkg_platform_extra[64];

// Reads a whole table of contents: 0, or 610 for a version above 3.
int toc_read(toc_desc *toc, textline_reader *reader);
// The number of a "v n" line, 0 when the rest is no positive integer.
int toc_version(const char *line);
// Reads one .pkg file (mode 0) or one tracking entry (mode 1): 0 at an "e"
// line, -1 at the end of the input, or a return code (601, 610, 640, 641,
// 692) after its message.
int pkg_read(pkg_desc *pkg, textline_reader *reader, int mode);
// Copies a text into the pool: its reference, or -1 when it does not fit.
int pkg_pool_copy(pkg_desc *pkg, const char *text);
// An f or F line's file (kind from the extension unless always): 0 or 640.
int pkg_add_file(pkg_desc *pkg, const char *name, bool always_installable);
// A g or G line (rest: the text after the letter and its blank): 0, 640 or
// 641; lines for other platforms are passed over.
int pkg_add_platform_file(pkg_desc *pkg, char letter, const char *rest);
// Fetches and reads a package description from the current site.
int pkg_fetch(const char *name, pkg_desc *pkg);
// Prints the name highlighted, without its ".pkg".
void pkg_name_disp(int version, const char *name);

// Whether a text from a package (a file name, a site path) can stand in a
// link of a package page as itself: no quote, brace, control byte or mark
// of the old help markup that would end the link or its argument early.
// A text that cannot is shown without its link.
bool pkg_link_safe(const std::string &text);
// The page of the current site; 0 or the Break code.
int site_page(const toc_desc *toc);
// True for a platform word of this program.
bool pkg_platform_matches(const char *word);
