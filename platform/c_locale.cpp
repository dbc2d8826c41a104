#include "platform/c_locale.h"

#include <locale.h>

#include <cstring>

namespace {

// The "C" locale as an object a thread can take; made once, kept for the
// process's life (threads hold it).
locale_t c_locale_object()
{
    static const locale_t made = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return made;
}

void numeric_back_to_c()
{
    // setlocale with a null name only reads the name it keeps.
    const char *now = setlocale(LC_NUMERIC, nullptr);
    if (!now || std::strcmp(now, "C") != 0)
        setlocale(LC_NUMERIC, "C");
}

void thread_takes_c()
{
    const locale_t c = c_locale_object();
    if (c != (locale_t)0 && uselocale((locale_t)0) != c)
        uselocale(c);
}

}  // namespace

void c_locale_hold()
{
    numeric_back_to_c();
    thread_takes_c();
}

c_locale_foreign::c_locale_foreign()
{
    uselocale(LC_GLOBAL_LOCALE);
}

c_locale_foreign::~c_locale_foreign()
{
    c_locale_hold();
}
