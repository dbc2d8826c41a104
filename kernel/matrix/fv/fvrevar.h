// fvrevar: a varlist's design columns as variables. Every column that is
// not a plain variable gets a temporary holding its values, found again by
// later calls through its "fvrevar" or "tsrevar" characteristic (the
// column's text) as long as it was filled over the observations asked for.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/parse/fv/fvlist.h"

// The name to use for design column j of fv: the variable itself, a
// temporary made earlier for the same text, or a new one (named from stub
// and the call's counter when a stub is given). 0 or a return code.
int fvrevar_create(fvlist *fv, int j, std::string *out, const char *stub, int *counter);
// Under tsonly: the column's name with only its operated variables
// replaced by temporaries.
int fvname_with_levelops(fvlist *fv, int j, std::string *out, const char *stub, int *counter);
// The name of a part's variable, or of a temporary holding its operated
// values when it has a time-series operator.
int revar_operated_name(int var, const ts_operator *op, bool has_op, std::string *out, const char *stub,
                        int *counter);
// A temporary holding var under op; text (the operated name, L.x) becomes
// the temporary's name. 0 or a return code.
int tsrevar_make_temp(const ts_operator *op, int var, std::string *text, const char *stub, int *counter);
