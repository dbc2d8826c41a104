// A double into a numeric cell: the one write rule of every storage type,
// shared by the commands, the Kavu data views and the plug-in callbacks.
// e is x's biased exponent (bits 52 to 62); e = 2046 is the missing range,
// whose letter k (".a" is 1) sits in bits 40 to 47.
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_types.h"

struct dsa_store;

// The current integer types: a missing x keeps its letter (k above 26
// gives "."); a magnitude from 2^7, 2^15 or 2^31 gives "."; otherwise x
// truncated toward zero, "." above 100, 32,740 or 2,147,483,620.
int8_t dsa_number_to_byte(double x);
int16_t dsa_number_to_int(double x);
int32_t dsa_number_to_long(double x);
// The current float: a missing x gives the float missing value of its
// letter; e of 1150 or more (magnitude from 2^127, infinities, NaN) the
// float "."; e below 896 (magnitude below 2^-127) 0; otherwise x rounded
// to the nearest float, so that a value just below 2^127 that rounds up
// reads back as ".". 1 when the result is a missing value, else 0.
int dsa_number_to_float(double x, float *out);

// x stored into the cell at `cell` of storage type t: double and old
// double take x as it is; the current types convert as above; the old
// single-missing types keep a narrower range and store their one missing
// value for a missing x and beyond it:
//   old float  e below 903: 0; 903 to 1147: x as a float; from 1148: 2^127
//   old long   e below 1054: x truncated; otherwise 2,147,483,647
//   old int    e below 1038: x truncated to 16 bits; otherwise 32,767
//   old byte   e below 1030: x truncated to 8 bits; otherwise 127
// A string type stores nothing.
void dsa_put_number_at(char *cell, storage_type t, double x);
// The same into numeric cell (v, r) of s, t being v's storage type.
void dsa_put_number(dsa_store *s, int v, uint64_t r, storage_type t, double x);
