// Equation specifications of the current estimation results: "#n", an
// equation name (bare or in double quotes) or an equation's numeric value,
// turned into a 0-based equation index, and an index back into a name. The
// "_bn" family reads the one-element-per-equation stripe "_bn", the
// "colnames" family the full coefficient stripe; both also accept the
// values kept in the row vector "_bv" of the current matrix class.
#pragma once

struct parse_ctx;

constexpr int EQ_NOT_FOUND = -1;
constexpr int EQ_LAST = 120000;       // the last equation, where the caller may accept it
constexpr int EQ_NAME_SIZE = 1340;    // out texts of the namers

char *bn_eqname(int col, char *out);
int eq_index_bn(parse_ctx *tok, const char *eqref);
char *colnames_eqname(int i, char *out);
int eq_index_colnames(parse_ctx *tok, const char *eqref);
