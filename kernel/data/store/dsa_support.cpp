// Memory blocks and message printing of the dataset store.
#include "kernel/data/store/dsa_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "platform/clock.h"

// Wraps the kernel's memory blocks, styled message printing, number formatting and clock for the
// dataset store. Messages pass through one helper that sets the output level, and text results
// come back as strings that own their characters.
void *dsa_blk_alloc(size_t bytes) { return mem_alloc(bytes); }
void dsa_blk_free(void *p) { mem_free(p); }

// Level 3 gives the error style and 1 the text style; mode 1 obeys directives, mode 0 prints
// literally. The level stays set in the shared interpreter state.
static int print_at(uint8_t level, const char *text, int mode)
{
    interp.output_level = level;
    return disp_text_mode(text, mode);
}

int dsa_err(const char *kmcl) { return print_at(3, kmcl, 1); }
int dsa_txt(const char *kmcl) { return print_at(1, kmcl, 1); }
int dsa_err_plain(const char *text) { return print_at(3, text, 0); }
int dsa_txt_plain(const char *text) { return print_at(1, text, 0); }

std::string dsa_fmt(const char *f, ...)
{
    char small[512];
    va_list ap;
    va_start(ap, f);
    int n = std::vsnprintf(small, sizeof small, f, ap);
    va_end(ap);
    if (n < 0) return std::string();
    // The length excludes the NUL, so 511 characters still fit here and 512 take the second pass.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
    std::string out(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up the argument list, so it is started afresh.
    va_start(ap, f);
    std::vsnprintf(out.data(), out.size(), f, ap);
    va_end(ap);
    out.resize(n);
    return out;
}

std::string dsa_bytes_kmg(uint64_t n)
{
    char buf[32];
    return format_bytes_kmg(buf, n);
}

std::string dsa_num_gc(double v)
{
    const char *t = dfmt_number("%20.0gc", v, 0);
    while (*t == ' ') ++t;
    return t;
}

std::string dsa_uint_text(uint64_t v)
{
    char buf[40];
    return uint_text_rjust(buf, 0, v);
}

int32_t dsa_clock_ms() { return static_cast<int32_t>(plat_clock_ms()); }
