// The one place that reaches every area: through their registration
// headers only.
#include "kernel/winhost/area_registration.h"

#include "kernel/interp/registration.h"
#include "kernel/data/registration.h"
#include "kernel/data/store/registration.h"
#include "kernel/dialogs/registration.h"
#include "kernel/estimation/registration.h"
#include "kernel/graphics/registration.h"
#include "kernel/java/registration.h"
#include "kernel/kavu/registration.h"
#include "kernel/docs/registration.h"
#include "kernel/expr/registration.h"
#include "kernel/interp/core/registration.h"
#include "kernel/matrix/registration.h"
#include "kernel/programs/registration.h"
#include "kernel/winhost/cmd_table.h"
#include "kernel/winhost/registration.h"

// Installs the command table and then runs each area's registration routine from the lowest floor
// to the top one, so what a higher area adds comes after the registrations of the floors below it.
// A static flag limits this to the first call.
void areas_register()
{
    static bool done = false;
    if (done)
        return;
    // Set before the routines run, so a call made from inside one of them returns at once instead
    // of starting the round again.
    done = true;
    cmd_table_install();
    // Lowest floor first.
    core_register();
    data_store_register();
    expr_register();
    interp_register();
    programs_register();
    matrix_register();
    data_register();
    estimation_register();
    java_register();
    docs_register();
    kavu_register();
    graphics_register();
    dialogs_register();
    winhost_register();
}
