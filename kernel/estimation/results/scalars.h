// Global scalars: named numbers and strings kept between commands as
// objects of kind 15 (a global matrix of the same name is dropped when one
// is defined, and the other way round), their accessors and the scalar
// command with define, dir, drop and list.
//
// A numeric scalar's payload is one double (attribute 0). A string scalar's
// payload is a whole string value: the short form (a 0 byte, the text, its
// NUL) or the long form (a value header with the shared mark set, then its
// bytes inline); the attribute holds the record's size, never 0.
#pragma once
#include <cstdint>

#include "kernel/data/store/strval.h"

// 0 with the value; 109 for a string scalar, 111 for none (messages when
// report is set).
int scalar_get_num(const char *name, double *out, bool report);
int scalar_define_num(const char *name, double value);
// A null value drops the scalar. 0 or 950.
int scalar_define_str(const char *name, strval value);
// A new string value (pool -1) holding the scalar's text; 111, 109, 950.
int scalar_get_strval(strval *out, const char *name, bool report);
// The text of a string scalar, at most 2,045 bytes and a NUL (buf has
// 2,046 bytes); errors as scalar_get_strval with report.
int scalar_text(char *buf, const char *name);
