// Stand-ins for the texts of terms and the names of design columns.
#include "kernel/matrix/fv/fv_neighbours.h"

int fvterm_text(const fv_term *, std::string *out)
{
    out->clear();
    return 0;
}

int fvcol_name(const fv_ivar *, std::string *out, bool, bool)
{
    out->clear();
    return 0;
}
