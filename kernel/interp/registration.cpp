#include "kernel/interp/registration.h"

#include "kernel/interp/help/help_lookup.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/output/renderer_sources.h"

void interp_register()
{
    renderer_sources.help_alias = help_alias_lookup;
    renderer_sources.c_value_text = creturn_value_text;
}
