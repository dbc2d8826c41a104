// Binary transfers of the file command: integers of 1, 2 and 4 bytes (coded
// as the storage types with their missing values, raw signed, or
// unsigned), single and double floating point, and fixed-width strings, in
// the handle's byte order.
#include <bit>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/vm/expr_record.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/file/file_io_items.h"
#include "kernel/programs/file/bin_format.h"
#include "kernel/programs/programs_hooks.h"

namespace {

// A blank is the only separator given here, so a format and its target are each taken as one
// blank-delimited word.
std::string next_word(parse_ctx *pc) { return tok_next(pc, " "); }

int invalid_format(const std::string &token)
{
    err_print(token + ":  invalid binary format\n");
    return 198;
}

// The bytes of an unsigned value in the handle's order.
void put_ordered(uint8_t *out, uint64_t v, int width, uint8_t order)
{
    // Byte i counts from the low end: 0x0102 with width 2 is stored as 02 01 under FH_LOHI and as
    // 01 02 otherwise. Bits above the width are dropped, so a sign-extended negative leaves its
    // two's complement, -2 giving FE FF under FH_LOHI.
    for (int i = 0; i < width; ++i) {
        const uint8_t b = static_cast<uint8_t>(v >> (8 * i));
        out[order == FH_LOHI ? i : width - 1 - i] = b;
    }
}

// The inverse of put_ordered. The result is zero-extended, so decode has to restore the sign of a
// negative integer itself.
uint64_t get_ordered(const uint8_t *in, int width, uint8_t order)
{
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(in[order == FH_LOHI ? i : width - 1 - i]) << (8 * i);
    return v;
}

// A clamp to [lo, hi] after truncation toward zero; a missing value goes to hi.
int64_t clamp_trunc(double x, double lo, double hi)
{
    // The bounds are tested before the cast, because converting a double outside the range of
    // int64_t is undefined.
    if (double_is_missing(x) || x >= hi) return static_cast<int64_t>(hi);
    if (x <= lo) return static_cast<int64_t>(lo);
    return static_cast<int64_t>(std::trunc(x));
}

// The raw bits of x converted for a numeric format.
uint64_t encode(double x, const bin_format &f)
{
    if (f.kind == 'z') {
        // The eight bytes are the double's own bits, so a missing value passes through unchanged.
        if (f.width == 8) return std::bit_cast<uint64_t>(x);
        float v;
        dbl_to_float(x, &v);
        return std::bit_cast<uint32_t>(v);
    }
    // Tested before is_signed, which bin_format_parse leaves at 1 for the coded formats as well.
    if (f.coded) {
        if (f.width == 4) return static_cast<uint32_t>(dbl_to_long(x));
        if (f.width == 2) return static_cast<uint16_t>(dbl_to_int(x));
        return static_cast<uint8_t>(dbl_to_byte(x));
    }
    const double hi = f.width == 4 ? 4294967295.0 : f.width == 2 ? 65535.0 : 255.0;
    if (f.is_signed) {
        // The lower bound is -max, so -128 written as %1bs becomes -127, while 300 and a missing
        // value both become 127 and -3.7 becomes -3.
        const double max = f.width == 4 ? 2147483647.0 : f.width == 2 ? 32767.0 : 127.0;
        return static_cast<uint64_t>(clamp_trunc(x, -max, max));
    }
    return static_cast<uint64_t>(clamp_trunc(x, 0, hi));
}

// Turns the bits from get_ordered back into a number. The raw formats have no missing values: each
// bit pattern is an ordinary number, so byte 0x80 reads as -128 under %1bs and as 128 under %1bu.
double decode(uint64_t v, const bin_format &f)
{
    if (f.kind == 'z') {
        if (f.width == 8) return std::bit_cast<double>(v);
        const float fv = std::bit_cast<float>(static_cast<uint32_t>(v));
        double d = float_to_dbl(fv);
        // A negative value of the missing range keeps its sign.
        if (std::signbit(fv) && !std::signbit(d)) d = -d;
        return d;
    }
    if (f.coded) {
        // Going through the unsigned type of the same width and then the signed one makes the top
        // bit a sign: FFFFFFFF becomes -1, not 4294967295.
        if (f.width == 4) return long_to_dbl(static_cast<int32_t>(static_cast<uint32_t>(v)));
        if (f.width == 2) return int_to_dbl(static_cast<int16_t>(static_cast<uint16_t>(v)));
        return byte_to_dbl(static_cast<int8_t>(static_cast<uint8_t>(v)));
    }
    if (f.is_signed) {
        if (f.width == 4) return static_cast<int32_t>(static_cast<uint32_t>(v));
        if (f.width == 2) return static_cast<int16_t>(static_cast<uint16_t>(v));
        return static_cast<int8_t>(static_cast<uint8_t>(v));
    }
    return static_cast<double>(v);
}

// Takes the value item that follows a format and writes it repeat times. A string format accepts a
// quoted text, a parenthesized expression or another word; a numeric format accepts only a
// parenthesized expression. A result of the wrong type is refused with 109 before anything is
// written.
int write_value(file_handle *h, parse_ctx *pc, const bin_format &f, compiled_expr *rec, int64_t repeat)
{
    file_item value;
    if (int rc = file_next_item(pc, &value)) return rc;
    if (value.text.empty()) return err_report(198);
    if (f.kind == 's') {
        std::string bytes;
        bool flush_after = false;
        if (!file_item_quoted(value.text, &bytes) && value.text[0] == '(') {
            file_value v;
            if (int rc = file_eval_item(pc, value, rec, true, &v)) return rc;
            if (!v.is_string) return err_report(109);
            bytes = std::move(v.bytes);
            flush_after = v.flush_after;
        } else if (!file_item_quoted(value.text, &bytes)) {
            bytes.clear();   // any other word stands for an empty text
        }
        // The width counts bytes: under %5s, "abc" is padded with two NULs and "abcdefg" is cut to
        // "abcde".
        bytes.resize(static_cast<size_t>(f.width), '\0');
        if (file_write_repeated(h, bytes.data(), f.width, repeat)) return err_report(691);
        // The flush an expression asks for comes after its bytes have been written, so that it
        // covers them too.
        if (flush_after && filehandle_flush(h)) return err_report(691);
        return 0;
    }
    if (value.text[0] != '(') return err_report(198);
    file_value v;
    if (int rc = file_eval_item(pc, value, rec, true, &v)) return rc;
    if (v.is_string) return err_report(109);
    uint8_t bytes[8];
    // Eight bytes are enough because bin_format_parse lets no numeric format be wider than 8.
    put_ordered(bytes, encode(v.number, f), f.width, h->byte_order);
    return file_write_repeated(h, bytes, f.width, repeat) ? err_report(691) : 0;
}

// A scalar target's name: the rules of handle names without the "_all" one.
int scalar_target_check(const std::string &name)
{
    int64_t invalid = 0;
    const int64_t n = static_cast<int64_t>(name.size());
    // The limit of 32 counts characters, not bytes, with the invalid ones added to the count. The
    // first character must be a letter or an underscore.
    const bool ok = ustr_count_chars(name.c_str(), n, &invalid) + invalid <= 32 &&
                    !filehandle_name_has_special(name.c_str()) &&
                    (name[0] == '_' || ustr_starts_with_letter(name.c_str(), n) == 1);
    return ok ? 0 : err_name_msg(1, name.c_str());
}

// Reads one value into its target: a macro for a string format, a scalar for a numeric one. The
// name is checked before the read, so a refused name takes nothing from the file. area must hold
// f.width + 1 bytes.
int read_value(file_handle *h, const bin_format &f, const std::string &target, char *area)
{
    if (f.kind == 's') {
        if (int rc = file_macro_target_check(target)) return rc;
        int64_t got = filehandle_read(h, area, f.width, true);
        if (got < 0) return err_report(691);
        area[got] = '\0';   // the value ends at its first NUL
        return mac_store(("_" + target).c_str(), area);
    }
    if (int rc = scalar_target_check(target)) return rc;
    // Stays missing unless the full width arrives: three bytes left for a %4b value are not
    // decoded in part.
    double value = missing_double(0);
    uint8_t bytes[8];
    int64_t got = filehandle_read(h, bytes, f.width, true);
    if (got < 0) return err_report(691);
    if (got == f.width) value = decode(get_ordered(bytes, f.width, h->byte_order), f);
    return programs_scalar_define_num(target.c_str(), value);
}

}  // namespace

bool bin_format_parse(const char *text, int64_t string_max, bin_format *out)
{
    const char *p = text;
    // An empty text fails at the first test, so the character after its terminator is never looked
    // at.
    if (*p++ != '%' || !std::isdigit(static_cast<unsigned char>(*p))) return false;
    int64_t width = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        width = width * 10 + (*p++ - '0');
        // Checked after every digit, so a long run of digits is refused before width can overflow.
        if (width > string_max) return false;
    }
    bin_format f{static_cast<int32_t>(width), ' ', 1, 0};
    // If the text ends after the digits, kind is the terminator and the last branch returns
    // without reading on.
    const char kind = *p++;
    if (kind == 'b') {
        if (*p == 's') {
            ++p;
        } else if (*p == 'u') {
            f.is_signed = 0;
            ++p;
        } else {
            f.coded = 1;
        }
        if (width != 1 && width != 2 && width != 4) return false;
    } else if (kind == 'z') {
        f.kind = 'z';
        if (width != 4 && width != 8) return false;
    } else if (kind == 's') {
        f.kind = 's';
        if (width < 1) return false;
    } else {
        return false;
    }
    // Refuses anything after the format. "%4bx" gets this far as a coded format, since its x is
    // neither suffix, and fails here.
    if (*p != '\0') return false;
    *out = f;
    return true;
}

// Handles the line item by item, a format taking the value after it. Each value is written before
// the next item is parsed, so an error later in the line leaves the earlier values written.
int file_binary_write(file_handle *h, parse_ctx *pc)
{
    expr_record_holder holder;
    if (!holder.rec) return err_report(950);
    // One byte less than the macro capacity, which leaves room for the terminating NUL.
    const int64_t string_max = static_cast<int64_t>(mac_capacity()) - 1;
    int64_t repeat = 1;
    for (;;) {
        file_item item;
        if (int rc = file_next_item(pc, &item)) return rc;
        if (item.text.empty()) break;
        if (item.text[0] == '%') {
            bin_format f;
            if (!bin_format_parse(item.text.c_str(), string_max, &f)) return invalid_format(item.text);
            if (int rc = write_value(h, pc, f, holder.rec, repeat)) return rc;
            // A _dup counts for the next value only; without this reset it would also repeat the
            // values after it.
            repeat = 1;
        } else {
            std::string word;
            bool has_arg;
            int64_t arg;
            if (int rc = file_item_word_arg(item.text, &word, &has_arg, &arg)) return rc;
            if (word != "_dup" || !has_arg || arg < 0) return err_report(198);
            if (int rc = file_repeat_times(&repeat, arg)) return rc;
        }
        if (interp.break_flag) return 1;
    }
    return interp_break_code();
}

// Reads pairs of a format and a target until the line ends. Once the buffer exists, errors leave
// the loop by break rather than return, so the end-of-file result is set and the handle's error
// state examined on those paths too.
int file_binary_read(file_handle *h, parse_ctx *pc)
{
    const int64_t string_max = static_cast<int64_t>(mac_capacity()) - 1;
    // One buffer serves all string reads: bin_format_parse caps the width at string_max, and the
    // extra byte takes the NUL that read_value adds.
    workbuf_scope area(static_cast<uint64_t>(string_max) + 1);
    if (!area.p) return 9710;
    int rc = 0;
    for (;;) {
        const std::string token = next_word(pc);
        if (token.empty()) break;
        if (token[0] != '%') {
            rc = err_report(198);
            break;
        }
        bin_format f;
        if (!bin_format_parse(token.c_str(), string_max, &f)) {
            rc = invalid_format(token);
            break;
        }
        const std::string target = next_word(pc);
        if (target.empty()) {
            rc = err_report(198);
            break;
        }
        if ((rc = read_value(h, f, target, area.p))) break;
        if (interp.break_flag) {
            rc = 1;
            break;
        }
    }
    file_set_eof_result(h);
    // An I/O error on the handle takes precedence over any other code. When rc is already 691,
    // read_value has reported it, and a second message is avoided.
    if (h->io_error) return rc == 691 ? rc : err_report(691);
    return rc ? rc : interp_break_code();
}
