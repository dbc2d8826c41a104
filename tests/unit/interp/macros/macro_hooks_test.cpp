// Macro functions and special references whose facts live above the
// language work only when their areas registered them: an empty slot
// turns a function into "unknown" and a reference into "".
#include "kernel/interp/macros/macro_hooks.h"

#include <gtest/gtest.h>

#include "kernel/winhost/area_registration.h"

TEST(MacroHooks, EveryMacroFunctionSlotIsFilled)
{
    areas_register();
    for (int s = 0; s < MACFN_COUNT; ++s)
        EXPECT_NE(macfn_pieces[s], nullptr) << "macro function slot " << s;
}

TEST(MacroHooks, TheSpecialReferencesReachTheirAreas)
{
    areas_register();
    EXPECT_NE(macro_hook.class_text, nullptr);
    EXPECT_NE(macro_hook.class_return_clear, nullptr);
    EXPECT_NE(macro_hook.est_matrix_exists, nullptr);
    EXPECT_NE(macro_hook.gdi_query, nullptr);
    EXPECT_NE(macro_hook.gedi_query, nullptr);
    EXPECT_NE(macro_hook.sedi_query, nullptr);
}
