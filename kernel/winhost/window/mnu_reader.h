// The menu-definition files: "korva.mnu" along the ado-path and the files
// it includes add the items of the Data, Graphics, Statistics, User, Import
// and Export menus (and the Data Editor's user menu). Each line is a
// comment ("*"), a separator (a token of two or more "-"), a conditional
// block ("#if UNIX {"; WINDOWS and MACINTOSH blocks are parsed without
// effect), an include ("#include name" or "#include [name]", optional), a
// submenu ("description [tag] {" up to its "}") or an item ("description
// action"). Descriptions are keys of the "menu" texts. Every failure is an
// error box; of the boxes about lines only the first of a load is shown.
#pragma once
#include <string>

struct textfile_reader;

constexpr int MNU_LINE_SIZE = 10584;          // line buffer bytes
constexpr int MNU_LINE_MAX = MNU_LINE_SIZE - 2;
constexpr size_t MNU_DESCRIPTION_MAX = 255;
constexpr size_t MNU_TAG_MAX = 255;
constexpr size_t MNU_ACTION_MAX = 5291;
constexpr size_t MNU_INCLUDE_NAME_MAX = 128;
constexpr int MNU_MAX_FILES = 10;             // the main file and nine includes
constexpr int MNU_MAX_BLOCKS = 100;           // submenus and conditional blocks open at once

// The state of one load, shared by the main file and its includes.
struct mnu_reader {
    bool error_shown = false;     // later line messages are not shown
    void *current = nullptr;      // the menu that receives items (none at the top)
    bool active = true;           // clear: lines are parsed, nothing is added
    textfile_reader *file = nullptr;
    int line_no = 0;
    int depth = 1;
    int blocks = 0;               // blocks open one inside the other
    bool more = true;             // cleared at the end of a file or a read error
    bool full = false;            // the user-menu table is full
    std::string path;             // the current file, as found
    char line[MNU_LINE_SIZE] = {};
};

// Builds the menus from the definition files. 0, or 1 on failure (the
// menus built so far stay).
int mnu_load();
// Finds name.mnu along the ado-path into path; 0 when found, else 1 after
// reporting the missing file unless optional.
int mnu_find_file(std::string &path, const char *name, bool optional);
// Reads the current file's lines to its end or, nested, to the "}" that
// closes the block. 0 or 1.
int mnu_read_lines(mnu_reader *r, bool nested);
// Handles the line just read: 0 done, 1 error (stop), 2 a "}".
int mnu_parse_line(mnu_reader *r);
// Reads the following block with nothing added; its error code, else result.
int mnu_skip_block(mnu_reader *r, int result);
// An item, or a separator when description and action are both null.
// 0, or 1 when the table is full.
int mnu_add_item(mnu_reader *r, const char *description, const char *action, void *menu);
// The submenu of a line: at the top level the main-window menu of the tag,
// below it a new popup labelled with the description. Null when none.
void *mnu_add_menu(mnu_reader *r, const char *description, const char *tag, void *parent);
// An error box of the parts joined by blanks (empty parts left out); with a
// reader only the first of the load is shown.
void mnu_error(mnu_reader *r, const std::string &first, const std::string &second = {},
               const std::string &third = {});
