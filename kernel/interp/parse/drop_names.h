// Lists of existing named objects typed after commands such as label list,
// label drop, label save, matrix drop, scalar drop and scalar list: the
// whole list is checked in one pass before the command acts, so that it
// acts on all of the names or on none.
#pragma once

// Result of parse_drop_names besides 0 (names listed, all exist) and a
// return code after its message.
enum : int {
    DROP_NAMES_ALL = -1,     // "_all" was among the items
    DROP_NAMES_EMPTY = -2,   // no items, and an empty list was allowed
};

// True when name may name an object of such a list (or a postfile
// handle): 1 to 32 characters, an invalid byte counting as one, and none of
// the characters \ ! @ # $ % ^ & * ( ) - + = [ ] { } : ; , ' " ~ < > ? / |
// and the period.
bool object_name_ok(const char *name);

// Reads the names on the global command line up to its end or up to one of
// "with", "using", "if", "in", "%", "=", ",". Each item is "_all" or the
// name of an existing object of the kind; what names the objects in the
// not-found message ("value label", "matrix", "scalar"). Afterwards the
// parse position stands just after the last item when stop_at_keyword is
// set, else back where the list began, so that the caller reads the names
// again to act on them.
int parse_drop_names(int kind, bool allow_empty, bool stop_at_keyword, const char *what);
