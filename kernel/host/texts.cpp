// The desktop's entries to the interface texts.
#include "include/korva/host/texts.h"

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/settings/l10n_texts.h"

char *host_text(const char *kind, const char *key, char *out, size_t size) { return l10n_text(kind, key, out, size); }

char *host_text_format(char *out, size_t size, const char *kind, const char *key, const char *conversions,
                       va_list args)
{
    return l10n_quote_format(out, size, kind, key, conversions, args);
}

const char *host_text_error(int rc) { return err_plain_text(rc); }

const std::string &host_text_locale() { return l10n.locale_id; }
char *host_text_printf(char *out, size_t size, const char *kind, const char *key, const char *conversions, ...)
{
    va_list args;
    va_start(args, conversions);
    char *done = l10n_quote_format(out, size, kind, key, conversions, args);
    va_end(args);
    return done;
}
