// Stripes made from element texts for the tests of the factor-variable
// side of stripes.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_text.h"

// A new stripe (name, kind) holding the elements, each read by the stripe
// grammar of version 15.10; null when an element does not parse.
inline ms_stripe *test_stripe(const char *name, int kind, const std::vector<std::string> &elements)
{
    ms_drop(name, kind, 0);
    ms_stripe *ms = ms_create(name, kind, static_cast<int32_t>(elements.size()));
    ms_eldesc *desc = ms_desc_new();
    if (!ms || !desc) return nullptr;
    for (const std::string &e : elements) {
        parse_ctx ctx{};
        if (ms_desc_parse(&ctx, desc, e.c_str(), 1510, 1, 0, 1) || ms_append_desc(ms, desc)) {
            ms_desc_free(desc);
            ADD_FAILURE() << "element " << e;
            return nullptr;
        }
    }
    ms_desc_free(desc);
    return ms;
}

// The stripe's elements as text, blank-separated (equations shown).
inline std::string test_stripe_text(const ms_stripe *ms)
{
    std::vector<char> buf(8192);
    EXPECT_EQ(ms_elements_text(ms, 0, ms->nel, 3, 0, 1, 0, buf.data(), static_cast<int64_t>(buf.size())), 0);
    return buf.data();
}
