// The one place that reaches every area: through their registration
// headers only.
#include "kernel/interp/core/area_registration.h"

#include "kernel/interp/registration.h"
#include "kernel/data/registration.h"
#include "kernel/estimation/registration.h"
#include "kernel/graphics/registration.h"
#include "kernel/java/registration.h"
#include "kernel/kavu/registration.h"
#include "kernel/winhost/registration.h"

// Runs the areas' registration routines once per process, interpreter first and window host last.
void areas_register()
{
    static bool done = false;
    if (done)
        return;
    // Set before the calls, so a nested areas_register made during registration returns at once.
    done = true;
    interp_register();
    data_register();
    estimation_register();
    java_register();
    kavu_register();
    graphics_register();
    winhost_register();
}
