// Moving the four stored model kinds (current anova "yanova", version-10
// anova "anova", current manova "zmanova", version-10 manova "manova") to a
// pair of Kavu values and back.
//
// The pair: r, a real row vector, and s, a string row vector of 4 byte
// strings. r[0] is the layout number (3 for the current kinds, 2 for the
// version-10 ones; one less is the older layout with 16-bit fields, which
// is read and converted), r[1] the object's attribute (ncols + constant),
// r[2] its second attribute word (the model kind: 18, 14, 19, 16), r[3] the
// missing value, r[4] the byte order of the integers inside the strings (2
// little-endian as written here, 1 big-endian), r[5] nvars of the payload.
//
// Anova kinds (r of 20): r[6] term bytes, r[7] ybar, r[8] depvar, r[9]
// nvars, r[10] cap, r[11] nterms, r[12] ncols, r[13] constant, r[14]
// centre, r[15] sstype, r[16] aw_norm (version 10; 0 otherwise), r[17] 0,
// r[18] terms_cap, r[19] matsize; s = depname, vars (i32 each), kinds, the
// term area.
//
// Manova kinds (r of 23 + ndeps): r[6] ndeps, r[7] term bytes, r[8] ndeps,
// r[9] depcap, r[10] nvars, r[11] cap, r[12] nterms, r[13] ncols, r[14]
// kept, r[15] nobs, r[16] constant, r[17] centre, r[18] sstype, r[19]
// aw_norm (version 10; 0 otherwise), r[20] 0, r[21] terms_cap, r[22]
// matsize, then ybar of each dependent variable; s = vars, kinds, the term
// area (cells' columns as stored: counted from ndeps), depvars.
//
// An import checks every field and every term record before it makes
// anything: numbers must be finite integers of their field's range, sizes
// must agree with the strings, term records must have their exact lengths,
// variable positions, kind and operator bytes, error-term links and cell
// columns inside the model, and the variable numbers must name variables of
// the dataset. A refused pair gives 459 and leaves the store as it was.
#pragma once
#include <cstdint>

struct KavuValue;
struct anova_model;
struct anova10_model;
struct manova_model;
struct manova10_model;

// Export: stored is the object's payload, m the record loaded from it; r
// and s get their new shapes and contents. 0 (the Break flag), 459 for an
// attribute that is negative or differs from ncols + constant, or the Break
// flag with the Kavu error word 3900 when a value cannot get its memory.
int anova_model_to_kavu(const void *stored, KavuValue *r, KavuValue *s, const anova_model *m);
int anova10_model_to_kavu(const void *stored, KavuValue *r, KavuValue *s, const anova10_model *m);
int manova_model_to_kavu(const void *stored, KavuValue *r, KavuValue *s, const manova_model *m);
int manova10_model_to_kavu(const void *stored, KavuValue *r, KavuValue *s, const manova10_model *m);

// Import: makes the object called name (estimation kind) from r and s. 0
// (the Break flag) when it was made; 110 when an object of that name
// exists, 459 for a pair that does not fit, 610 for a layout newer than
// this build reads, 950 when memory fails, 9887 (anova) or 9287 (manova)
// after a message for a current-kind pair of a layout before 2.
int anova_model_from_kavu(const char *name, const KavuValue *r, const KavuValue *s);
int anova10_model_from_kavu(const char *name, const KavuValue *r, const KavuValue *s);
int manova_model_from_kavu(const char *name, const KavuValue *r, const KavuValue *s);
int manova10_model_from_kavu(const char *name, const KavuValue *r, const KavuValue *s);

// The import of the kind that r[2] names (18, 14, 19, 16); 459 for any
// other word.
int anova_kavu_import(const char *name, const KavuValue *r, const KavuValue *s);
// The export of the object called name of the estimation kind: its model
// loaded by its kind's load and handed to the kind's export. 111 when there
// is no such object, 459 when it is not one of the four model kinds or its
// model does not load.
int anova_kavu_export(const char *name, KavuValue *r, KavuValue *s);
