// The text translators' settings records and their persistence.
#include "kernel/graphics/translators/tr_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/interp/core/names.h"
#include "kernel/winhost/win_prefs.h"

txt_settings tr_kmcl2txt, tr_kmcl2log, tr_viewer2txt, tr_results2txt;

txt_settings *tr_txt_record(int kind)
{
    switch (kind) {
    case 1: return &tr_kmcl2txt;
    case 2: return &tr_kmcl2log;
    case 13: return &tr_viewer2txt;
    case 14: return &tr_results2txt;
    default: return nullptr;
    }
}

void translator_defaults_txt(txt_settings *r, bool log)
{
    r->lmargin = log ? 0 : 6;
    r->linesize = 79;
    r->pagelines = 60;
    r->logo = r->header = r->cmdnumber = log ? 0 : 1;
    r->headertext[0] = r->user[0] = r->projecttext[0] = '\0';
}

void tr_text_copy(char dst[TR_TEXT_SIZE], const char *text)
{
    size_t n = std::strlen(text);
    if (n > (size_t)TR_TEXT_MAX) {
        n = TR_TEXT_MAX;
        // Back to the start of the character that the cut would split.
        size_t start = n;
        while (start > 0 && ((unsigned char)text[start] & 0xC0) == 0x80) --start;
        n = start;
    }
    std::memcpy(dst, text, n);
    dst[n] = '\0';
}

bool tr_load_int(const char *section, const char *name, int32_t *out)
{
    char v[80];
    winpref_get(section, name, "", v, sizeof v);
    if (v[0] == '\0' || int_text_check(v) != 0) return false;
    const long long x = std::strtoll(v, nullptr, 10);
    if (x < INT32_MIN || x > INT32_MAX) return false;
    *out = (int32_t)x;
    return true;
}

bool tr_load_real(const char *section, const char *name, double *out)
{
    char v[80];
    winpref_get(section, name, "", v, sizeof v);
    if (v[0] == '\0') return false;
    const char *exp = nullptr;
    const int k = num_text_check(v, &exp);
    if (k == 0) {
        std::string t = v;
        if (exp) t[(size_t)(exp - v)] = 'e';
        *out = std::strtod(t.c_str(), nullptr);
        return true;
    }
    if (k == 1) {
        num_from_text(out, v);
        return true;
    }
    return false;
}

bool tr_load_flag(const char *section, const char *name, uint8_t *out)
{
    int32_t v = 0;
    if (!tr_load_int(section, name, &v)) return false;
    *out = v > 0 ? 1 : 0;
    return true;
}

void tr_load_text(const char *section, const char *name, char dst[TR_TEXT_SIZE])
{
    char v[TR_TEXT_SIZE];
    winpref_get(section, name, "", v, sizeof v);
    tr_text_copy(dst, v);
}

void tr_save_int(const char *section, const char *name, int32_t v)
{
    char t[32];
    std::snprintf(t, sizeof t, "%d", v);
    winpref_set(section, name, t);
}

void tr_save_real(const char *section, const char *name, double v)
{
    char t[64];
    std::snprintf(t, sizeof t, "%.3f", v);
    winpref_set(section, name, t);
}

void translator_settings_load_log(txt_settings *r, const char *section)
{
    tr_load_int(section, "lmargin", &r->lmargin);
    tr_load_int(section, "linesize", &r->linesize);
    tr_load_int(section, "pagelines", &r->pagelines);
    tr_load_flag(section, "header", &r->header);
    tr_load_flag(section, "cmdnumber", &r->cmdnumber);
    tr_load_flag(section, "logo", &r->logo);
    tr_load_text(section, "headertext", r->headertext);
    tr_load_text(section, "user", r->user);
    tr_load_text(section, "projecttext", r->projecttext);
}

void translator_settings_save_log(const txt_settings *r, const char *section)
{
    tr_save_int(section, "lmargin", r->lmargin);
    tr_save_int(section, "linesize", r->linesize);
    tr_save_int(section, "pagelines", r->pagelines);
    tr_save_int(section, "header", r->header);
    tr_save_int(section, "cmdnumber", r->cmdnumber);
    tr_save_int(section, "logo", r->logo);
    winpref_set(section, "headertext", r->headertext);
    winpref_set(section, "user", r->user);
    winpref_set(section, "projecttext", r->projecttext);
}
