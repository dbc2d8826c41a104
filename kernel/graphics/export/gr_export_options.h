// The option vocabulary shared by the graph export front ends: on/off
// words, texts, sizes, the colour scheme, marker magnifications, pen
// colours and thicknesses. Each reader takes its option from the options
// of the current `translate` command; the front end calls them in its
// fixed order and ends with the leftover report.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/graphics/translators/tr_options.h"

// The fields of an export record that the shared options reach.
struct gr_export_fields {
    int32_t (*pens)[4] = nullptr;     // ten entries: red, green, blue, thickness; 0 the background
    int32_t *symmag_all = nullptr;
    int32_t *symmag = nullptr;        // seven kinds: O o S T d p x
    uint8_t *usegphsize = nullptr;
    double *xsize = nullptr, *ysize = nullptr;
    int32_t *mag = nullptr, *xmag = nullptr, *ymag = nullptr;   // read after ysize when set
    int32_t *orientation = nullptr;   // read last when set: 0 portrait, 1 landscape
};

// An on/off option: exactly "on" or "off"; 100 after "on or off required"
// for another word; untouched when absent or given with empty parentheses.
int gr_opt_onoff(tr_opt_ctx *o, const char *name, int min, uint8_t *flag);
// A text option: at most 245 bytes of its argument; untouched when absent.
void gr_opt_text(tr_opt_ctx *o, const char *name, int min, std::string *field);
// The five font-face options (fontface, fontfacesans, fontfaceserif,
// fontfacemono, fontfacesymbol), in that order.
void gr_opt_fontfaces(tr_opt_ctx *o, std::string *face, std::string *sans, std::string *serif, std::string *mono,
                      std::string *symbol);
// The scheme option: 0 with *scheme the scheme's index, or -1 when absent;
// 198 after 'scheme "..." invalid'.
int gr_opt_scheme(tr_opt_ctx *o, int *scheme);
// A real option within low..high: 0 and the value when absent or valid,
// 198 after the number or range message.
int gr_opt_real(tr_opt_ctx *o, const char *name, int min, double low, double high, double *field, bool *given);
// An integer option: 0 with *given and the value, 0 when absent or given
// with empty parentheses, 198 after '"..." found where integer expected'.
int gr_opt_integer(tr_opt_ctx *o, const char *name, int min, int32_t *value, bool *given);
// A colour value: three integers 0-255 separated by single blanks.
int rgb_option_parse(int32_t entry[4], const char *name, const char *text);
// The options from xsize on, in their fixed order: xsize, ysize, (mag,
// xmag, ymag), scheme, symmag_all, the seven symmag kinds, the pen colours,
// the background colour, the pen thicknesses (and orientation).
int gr_opt_common_tail(tr_opt_ctx *o, const gr_export_fields &f);
