// What the factor-variable list needs from the names of design columns and
// the texts of terms, which come with the design columns: until then a
// term and a column have no text.
#pragma once
#include <string>

#include "kernel/matrix/fv/fvlist.h"

// The source text of a term (i.a, ib(freq).g, a#c.x); 0 or 1000.
int fvterm_text(const fv_term *term, std::string *out);
// The name of a design column (2.a, 1b.a#2.b, co.x); 0 or 1000.
int fvcol_name(const fv_ivar *col, std::string *out, bool show_omit, bool show_bn);
