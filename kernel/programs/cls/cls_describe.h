// Two diagnostic views of class items, reached through class inspect:
// the internals of any item stored in r(), and a formatted listing of an
// instance or classtype with its members. Identities show as "%llx".
#pragma once

// Stores the description of the item named by the reference in r().
int cls_describe(const char *name);
// Prints the listing of an instance or classtype; an empty name prints
// nothing.
int cls_inspect(const char *name);
