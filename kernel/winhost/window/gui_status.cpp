// Status bar and current directory.
#include "kernel/winhost/window/gui_status.h"

#include <unicode/ustring.h>

#include <cstring>

#include "kernel/output/text/utf8_text.h"
#include "kernel/winhost/window/app_link.h"
#include "platform/paths.h"

bool main_frame_exists() { return app_link.main_frame != nullptr; }

void gui_status_set_text(const char *text)
{
    // A terminal has no status bar: the text goes nowhere.
    if (main_frame_exists() && app_link.status_text)
        app_link.status_text(text ? text : "");
}

static bool to_wide(std::u16string *out, const char *text, int64_t len)
{
    UErrorCode err = U_ZERO_ERROR;
    int32_t need = 0;
    u_strFromUTF8(nullptr, 0, &need, text, (int32_t)len, &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return false;
    out->assign((size_t)need, u'\0');
    err = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar *>(out->data()), need, nullptr, text, (int32_t)len, &err);
    return U_SUCCESS(err);
}

void gui_cstring_from_utf8(std::u16string *out, const char *text, int flag)
{
    (void)flag;
    out->clear();
    if (!text)
        return;
    int64_t len = (int64_t)std::strlen(text);
    if (to_wide(out, text, len) && (!out->empty() || len == 0))
        return;
    std::string fixed((size_t)len * 3 + 4, '\0');
    int64_t n = ustr_fix_invalid(text, len, fixed.data(), (int64_t)fixed.size(), nullptr);
    if (n < 0 || !to_wide(out, fixed.data(), n))
        out->clear();
}

char *win_getcwd(char *buffer)
{
    if (!buffer)
        return nullptr;
    // The text takes at most 5,285 bytes of the 5,286 and the rest is
    // zero-filled; a folder the system cannot tell (deleted, too long)
    // leaves the empty text.
    std::memset(buffer, 0, 5286);
    std::string cwd;
    if (plat_getcwd(cwd) != 0 || cwd.size() >= 5286)
        return nullptr;
    std::memcpy(buffer, cwd.c_str(), cwd.size());
    return buffer;
}
