// Saved window fonts and the default main-window placement.
#include "kernel/winhost/window/win_fonts.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/interp/core/win_prefs.h"

namespace {

// A value of the settings file is outside input: one that is not a whole
// decimal number from lo to hi takes the field's default.
int32_t read_num(const char *section, const char *name, int32_t dflt, long long lo, long long hi)
{
    char buf[64];
    if (!winpref_get(section, name, nullptr, buf, sizeof buf)) return dflt;
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(buf, &end, 10);
    if (end == buf || errno == ERANGE) return dflt;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end || v < lo || v > hi) return dflt;
    return (int32_t)v;
}

constexpr long long BYTE_MAX = 255, WIDE_MIN = INT32_MIN, WIDE_MAX = INT32_MAX;
// The largest character height a window's font can have, in pixels:
// beyond what the font boxes offer at any screen resolution.
constexpr long long HEIGHT_MAX = 2048;
// Weights run from 0 (any) to 1000 (heaviest).
constexpr long long WEIGHT_MAX = 1000;

uint8_t read_byte(const char *section, const char *name, int32_t dflt)
{
    return (uint8_t)read_num(section, name, dflt, 0, BYTE_MAX);
}

int32_t read_height(const char *section, int32_t dflt)
{
    // 0 asks for no size at all: the default stands for it.
    const int32_t h = read_num(section, "Height", dflt, -HEIGHT_MAX, HEIGHT_MAX);
    return h == 0 ? dflt : h;
}

void write_num(const char *section, const char *name, int32_t v)
{
    winpref_set(section, name, std::to_string(v).c_str());
}

}  // namespace

bool win_read_logfont(const char *section, win_logfont *out)
{
    char buf[256];
    winpref_get(section, "Exists", "NotExists", buf, sizeof buf);
    if (std::strcmp(buf, "Exists") != 0) return true;
    win_logfont f;
    char face[256];
    winpref_get(section, "Facename", "Terminal", face, sizeof face);
    f.face = face;
    f.pitch_and_family = read_byte(section, "Pitchandfamily", 53);
    f.quality = read_byte(section, "Quality", 0);
    f.clip_precision = read_byte(section, "Clipprecision", 0);
    f.out_precision = read_byte(section, "Outprecision", 0);
    f.charset = read_byte(section, "Charset", 1);
    f.strikeout = read_byte(section, "Strikeout", 0);
    f.underline = read_byte(section, "Underline", 0);
    f.italic = read_byte(section, "Italic", 0);
    f.weight = read_num(section, "Weight", 300, 0, WEIGHT_MAX);
    f.orientation = read_num(section, "Orientation", 0, WIDE_MIN, WIDE_MAX);
    f.escapement = read_num(section, "Escapement", 0, WIDE_MIN, WIDE_MAX);
    f.width = read_num(section, "Width", 10, WIDE_MIN, WIDE_MAX);
    f.height = read_height(section, -12);
    *out = f;
    return false;
}

void win_save_logfont(const char *section, const win_logfont *f)
{
    if (!f) return;
    winpref_batch_begin();
    winpref_set(section, "Exists", "Exists");
    winpref_set(section, "Facename", f->face.c_str());
    // The byte fields are written unsigned: a charset of 255 stays 255.
    write_num(section, "Pitchandfamily", f->pitch_and_family);
    write_num(section, "Quality", f->quality);
    write_num(section, "Clipprecision", f->clip_precision);
    write_num(section, "Outprecision", f->out_precision);
    write_num(section, "Charset", f->charset);
    write_num(section, "Strikeout", f->strikeout);
    write_num(section, "Underline", f->underline);
    write_num(section, "Italic", f->italic);
    write_num(section, "Weight", f->weight);
    write_num(section, "Orientation", f->orientation);
    write_num(section, "Escapement", f->escapement);
    write_num(section, "Width", f->width);
    write_num(section, "Height", f->height);
    winpref_batch_end();
}

win_default_rect win_default_placement(int sw, int sh, double dpi, int w, int h)
{
    const double s = dpi > 0 ? dpi / 96.0 : 1.0;
    win_default_rect r;
    r.large = sw >= 1152 * s && sh > 800 * s;
    if (r.large) {
        r.width = w + (int)((2 * 230 + 21) * s);
        r.height = h + (int)(248 * s);
    } else {
        r.width = w + (int)((2 * 170 + 17) * s);
        r.height = (int)(715 * s);
        if (sh < 720 * s)
            r.height -= (int)(125 * s);
        else if (sh < 768 * s)
            r.height -= (int)(75 * s);
    }
    r.x = (sw - r.width) / 2;
    r.y = (sh - r.height) / 2 - (r.large ? 0 : (int)(25 * s));
    if (r.x < 0) r.x = 0;
    if (r.y < 0) r.y = 0;
    return r;
}
