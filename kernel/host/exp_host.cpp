// The desktop's entry to the expression builder's window hooks.
#include "include/korva/host/exp_host.h"

#include "kernel/dialogs/expbuilder/exp_builder.h"

exp_host_hooks &host_exp_hooks() { return exp_host; }
