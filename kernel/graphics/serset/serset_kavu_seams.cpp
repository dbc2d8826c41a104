// The Kavu globals are absent in this build: no name finds a Kavu matrix.
#include "kernel/graphics/serset/serset_kavu_seams.h"

#include <string>

#include "kernel/interp/core/err_msg.h"

int serset_kavu_matrix(const char *name, kavu_matrix_view *out)
{
    *out = kavu_matrix_view{};
    err_print(std::string("Kavu matrix ") + name + " not found\n");
    return 198;
}
