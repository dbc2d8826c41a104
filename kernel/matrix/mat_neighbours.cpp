// The estimation-matrix copy as it answers without the label routines, and
// the symmetric eigen decomposition as it answers without the eigen solver.
#include "kernel/matrix/mat_neighbours.h"

#include <string>

#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/kernel_startup.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/output/disp.h"

int emat_materialise(const char *name, double *work)
{
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle h;
    if (mat_lookup(name, &h) == nullptr) {
        interp.output_level = 3;
        disp_text((std::string("matrix ") + name + " not found\n").c_str());
        return 111;
    }
    int32_t ms = ksettings.matsize;
    if (h.rows > ms || h.cols > ms)
        return err_report(908);
    if (mat_copy_out(name, work, ms))
        return 301;
    uint32_t storage = h.storage == MAT_SYMMETRIC ? MAT_SYMMETRIC : MAT_FULL;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (mat_store("<mat1>", storage, work, ms, 0, h.rows - 1, 0, h.cols - 1) == nullptr)
        return 950;
    return ms_set_default_both("<mat1>", MAT_CLASS_GLOBAL);
}

int nmat_symeigen_helper(const char *A, const char *V)
{
    (void)A;
    (void)V;
    return 9802;
}
