// The value stream of fputmatrix() and fgetmatrix(): one Kavu value with
// every value its pointers reach, written once each (later references by
// number, so sharing and cycles come back), structs with a description of
// their members, in either byte order. The writer writes format 1 in this
// machine's byte order (the older format 0 while debugging flag 2 is set);
// the reader reads formats 0 and 1 in both orders.
//
// Nesting (a pointer chain of any length, which the writer itself makes)
// is kept on heap stacks, never on the machine stack. Before a block of
// data is allocated the reader checks that the rest of the file can hold
// it, so a few bytes cannot ask for terabytes.
//
// Statuses: 0 success, 2 a kind that cannot be written or read, 3 a failed
// write or a short read, 4 no memory, 5 a malformed stream, 6 an unknown
// object number, 7 a function, 8 nothing at all to read, 9 a size that
// overflows, 10 a view of time-series-operated variables that cannot be
// refreshed, 11 a name of 34 or more bytes in format 0, 12 a newer format
// or version.
#pragma once
#include <string>

struct KavuValue;

int kv_fputmatrix_write(int fd, KavuValue *v);
// On success *out is the value read (refcount 0) and *name the top-level
// object's name; on failure *out is null and nothing is left allocated.
int kv_fgetmatrix_read(int fd, KavuValue **out, std::string *name, bool strict);
