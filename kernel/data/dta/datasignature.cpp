// Data signatures and _datasignature.
#include "kernel/data/dta/datasignature.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Fixed constants of the signature. Signatures stored with datasets are
// compared across runs, so these never change: the rotations of the first
// and second pass, the byte that pads buffers to whole 8-byte units, and
// the bit permutation behind the half-word table (bit i of a half-word
// moves to position (7 i + 3) mod 16).
constexpr int ROTATE_1 = 5;
constexpr int ROTATE_2 = 11;
constexpr uint8_t FILLER = 0xA5;

using perm_table = std::array<uint16_t, 65536>;

// The table is filled once, on the first call, and reused afterwards. Since 7 and 16 share no
// factor, the sixteen bits land on sixteen different places and no two half-words get the same
// entry. Bit 0 goes to 3 and bit 1 to 10, so half-word 0x0003 becomes 0x0408.
const perm_table &half_word_table()
{
    static const perm_table t = [] {
        perm_table p{};
        for (uint32_t h = 0; h < 65536; ++h) {
            uint16_t out = 0;
            for (int i = 0; i < 16; ++i)
                if (h >> i & 1) out |= (uint16_t)(1u << ((7 * i + 3) % 16));
            p[h] = out;
        }
        return p;
    }();
    return t;
}

// A byte buffer padded with the filler to a multiple of 8 bytes; an empty
// one has no storage.
struct sig_buffer {
    std::vector<uint8_t> bytes;
    void set_length(size_t n)
    {
        // Rounds n up to whole units: 0 gives 0 bytes, 1 to 8 give 8, and 9 gives 16. assign
        // rewrites the full length, so nothing mix left behind for the previous observation
        // survives.
        bytes.assign((n + 7) / 8 * 8, FILLER);
    }
};

// Words are assembled lowest byte first, so neither the host's byte order nor the alignment of p
// affects the arithmetic.
uint32_t load32(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
void store32(uint8_t *p, uint32_t w)
{
    p[0] = (uint8_t)w;
    p[1] = (uint8_t)(w >> 8);
    p[2] = (uint8_t)(w >> 16);
    p[3] = (uint8_t)(w >> 24);
}

// The mixing step over a set of buffers: the whole sequence of 32-bit
// words rotated right by s bits, every half-word permuted, and the words
// summed.
uint32_t mix(std::vector<sig_buffer> &set, int s, const perm_table &T)
{
    // s must lie between 1 and 31, because a shift by 32 is undefined. The low s bits of a word
    // enter the top of the next, across buffer boundaries too: with s = 5 the words 1, 0 become 0,
    // 0x08000000.
    uint32_t carry = 0;
    uint8_t *first = nullptr;
    for (sig_buffer &b : set) {
        for (size_t i = 0; i < b.bytes.size(); i += 4) {
            uint8_t *p = &b.bytes[i];
            if (!first) first = p;
            const uint32_t w = load32(p);
            store32(p, (w >> s) | carry);
            carry = w << (32 - s);
        }
    }
    // The bits that fell off the last word close the ring here. The first word's top s bits are
    // still zero after its shift, so an OR is enough. When all buffers are empty, first stays null
    // and the sum is 0.
    if (first) store32(first, load32(first) | carry);
    uint32_t sum = 0;
    for (sig_buffer &b : set) {
        for (size_t i = 0; i < b.bytes.size(); i += 2) {
            const uint16_t h = (uint16_t)(b.bytes[i] | b.bytes[i + 1] << 8);
            const uint16_t t = T[h];
            b.bytes[i] = (uint8_t)t;
            b.bytes[i + 1] = (uint8_t)(t >> 8);
        }
        for (size_t i = 0; i < b.bytes.size(); i += 4) sum += load32(&b.bytes[i]);
    }
    return sum;
}

// Spreads each checksum over its own four bytes with running sums modulo 256, forward and then
// back; the two never mix with each other. The value 1 has bytes 1,0,0,0, which become 1,1,1,1
// going forward and 4,3,2,1 going back, so the result is 0x01020304.
void final_mix(uint32_t *c1, uint32_t *c2)
{
    uint8_t b[8];
    for (int i = 0; i < 4; ++i) {
        b[i] = (uint8_t)(*c1 >> (8 * i));
        b[4 + i] = (uint8_t)(*c2 >> (8 * i));
    }
    for (int h = 0; h < 8; h += 4) {
        b[h + 1] += b[h];
        b[h + 2] += b[h + 1];
        b[h + 3] += b[h + 2];
        b[h + 2] += b[h + 3];
        b[h + 1] += b[h + 2];
        b[h] += b[h + 1];
    }
    *c1 = load32(b);
    *c2 = load32(b + 4);
}

// Reads the selection as a byte, so select_var must name a byte variable; 0 takes every
// observation without touching s.
bool selected(const dsa_store *s, int select_var, int64_t i)
{
    return select_var == 0 || dsa_get_byte(s, select_var, (uint64_t)i) != 0;
}

void unknown_type_lines()
{
    err_print("system failure: unknown GSO type.\n");
    err_print("error follows saying insufficient memory,\n");
    err_print("but error is really unknown GSO type.\n");
}

}  // namespace

int datasignature_compute(datasignature_result *out, const int32_t *vars, int count, int64_t first, int64_t last,
                          int select_var, bool second_pass, bool with_names)
{
    const perm_table &T = half_word_table();
    *out = datasignature_result{};
    out->vars = count;
    const dsa_store *s = dsa_sys.cur;
    // With no variables only the observation count is worked out; both checksums and the names sum
    // stay 0, even when names were asked for.
    if (count == 0) {
        for (int64_t i = first; i <= last; ++i) out->obs += selected(s, select_var, i);
        return 0;
    }
    try {
        // Fields of buffer 0 (their offsets in the record and widths) and
        // the strL variables, each in list order.
        std::vector<uint32_t> offsets, widths;
        std::vector<uint8_t> fixed_string;
        std::vector<int> strls;
        size_t length0 = 0;
        // Fixed-width fields share buffer 0 and each strL gets a buffer of its own behind it.
        // Moving a strL past a fixed-width variable in the list therefore leaves the checksums
        // alone, while swapping two fixed-width variables changes the bytes that are mixed.
        for (int k = 0; k < count; ++k) {
            const int v = vars[k];
            const storage_type t = s->typ[v - 1];
            if (t == ST_STRL) {
                strls.push_back(v);
                continue;
            }
            offsets.push_back(s->off[v - 1]);
            widths.push_back((uint32_t)storage_type_width(t));
            fixed_string.push_back(storage_type_is_str(t) ? 1 : 0);
            length0 += widths.back();
        }
        std::vector<sig_buffer> set(1 + strls.size());
        uint32_t c1 = 0, c2 = 0;
        for (int64_t i = first; i <= last; ++i) {
            if (!selected(s, select_var, i)) continue;
            win_poll(winpoll.pollrate[0]);
            // Must be repeated for each observation, because mix works in place and has
            // overwritten both data and padding.
            set[0].set_length(length0);
            const char *rec = dsa_record(s, (uint64_t)i);
            size_t at = 0;
            for (size_t f = 0; f < offsets.size(); ++f) {
                uint8_t *dst = set[0].bytes.data() + at;
                std::memcpy(dst, rec + offsets[f], widths[f]);
                if (fixed_string[f]) {
                    // Bytes behind a str# value's terminator do not count.
                    if (uint8_t *z = static_cast<uint8_t *>(std::memchr(dst, 0, widths[f])))
                        std::memset(z, 0, widths[f] - (size_t)(z - dst));
                }
                at += widths[f];
            }
            for (size_t j = 0; j < strls.size(); ++j) {
                // A cell without a stored value keeps kind 2 and length 0, so it signs the same as
                // an empty text.
                const Dsablob *n = dsa_get_strl_cell(s, strls[j], (uint64_t)i);
                const GSO *g = n && !strl_is_status(n) && n->rec ? n->rec->gso : nullptr;
                uint8_t kind = 2;
                int64_t len = 0;
                const char *payload = "";
                if (g) {
                    if (g->type != GSO_TEXT && g->type != GSO_BINARY) {
                        unknown_type_lines();
                        return 909;
                    }
                    // The kind byte in front keeps a text and a binary value with equal bytes
                    // apart. A text's stored length includes its terminator, which is left out:
                    // "abc" with storlen 4 gives 3 bytes, or 4 with the kind byte, padded to 8.
                    kind = g->type == GSO_BINARY ? 1 : 2;
                    len = g->type == GSO_BINARY ? g->storlen : (g->storlen > 0 ? g->storlen - 1 : 0);
                    payload = gso_data(const_cast<GSO *>(g));
                }
                set[1 + j].set_length(1 + (size_t)len);
                set[1 + j].bytes[0] = kind;
                std::memcpy(set[1 + j].bytes.data() + 1, payload, (size_t)len);
            }
            // Each observation is mixed from a fresh start and its sum added modulo 2^32, so
            // sorting the data differently leaves both checksums as they were.
            const uint32_t k1 = mix(set, ROTATE_1, T);
            c1 += k1;
            if (second_pass) {
                // This pass starts from the bytes the first pass has already rewritten, so the two
                // calls cannot change places.
                c2 += mix(set, ROTATE_2, T);
            } else {
                const uint32_t b0 = k1 & 0xFF, b1 = k1 >> 8 & 0xFF, b2 = k1 >> 16 & 0xFF, b3 = k1 >> 24;
                c2 += (b0 * 256 + b3) + (b2 * 256 + b1);
            }
            ++out->obs;
        }
        final_mix(&c1, &c2);
        out->checksum1 = c1;
        out->checksum2 = c2;
        if (with_names) {
            // The names are joined in list order, so the same variables listed in another order
            // can give another names sum. Adding the two halves of the 32-bit sum keeps it at or
            // below 131070.
            std::string names;
            for (int k = 0; k < count; ++k) names += dsa_slot(s->nam, (uint32_t)(vars[k] - 1));
            std::vector<sig_buffer> one(1);
            one[0].set_length(names.size());
            std::memcpy(one[0].bytes.data(), names.data(), names.size());
            const uint32_t a = mix(one, ROTATE_1, T);
            out->names = (a >> 16) + (a & 0xFFFF);
        }
    } catch (...) {
        // A failed allocation ends here. The checksums are stored only after the loop, so they are
        // still 0 if it was cut short, but obs may already have advanced.
        return 909;
    }
    return 0;
}

int cmd_datasignature(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    parse_ctx tok{};
    const bool use_default = opt_switch(&tok, sc, "default", 1, 1) != 0;
    const bool esample = opt_find(&tok, sc, "esample", 1, false) != 0;
    const bool fast = opt_find(&tok, sc, "fast", 1, false) != 0;
    const bool names = opt_switch(&tok, sc, "names", 1, 1) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    // Without a variable list and without the default option the signature covers no variables,
    // and just counts observations.
    const int count = !use_default && !sc->has_varlist ? 0 : sc->var_count;
    int select = 0;
    dsa_store *s = dsa_sys.cur;
    if (esample) {
        if (sc->has_if) {
            err_print("if may not be combined with option esample\n");
            return 198;
        }
        select = varname_find_last_e();
        if (select == 0) {
            err_print("e(sample) not found\n");
            return 111;
        }
        // The selection is read with dsa_get_byte, which would misread a wider variable.
        if (s->typ[select - 1] != ST_BYTE) return err_report(9222);
    } else if (sc->has_if) {
        // A negative result is an error code with its sign turned. The current store is fetched
        // again after the call before the new variable is filled. Only first..last is written,
        // which is the range datasignature_compute reads.
        select = varname_error_pending(ST_BYTE, true);
        if (select < 0) return -select;
        s = dsa_sys.cur;
        for (int64_t i = sc->first; i <= sc->last; ++i)
            dsa_put_byte(s, select, (uint64_t)i, expr_eval_obs(sc, sc->if_expr, i) != 0 ? 1 : 0);
    }
    // Cleared only after parsing and selection have succeeded, so an error up to here leaves the
    // earlier r() results in place.
    ret_clear();
    datasignature_result r;
    if (datasignature_compute(&r, sc->varlist, count, sc->first, sc->last, select, !fast, names))
        return err_report(909);
    // Observations 10, variables 2, names sum 77 and checksums 5 and 6 give "10:2(77):5:6", or
    // "10:2:5:6" without names. The longest possible text is well under 128 bytes.
    char text[128];
    if (names)
        std::snprintf(text, sizeof text, "%lld:%d(%u):%u:%u", (long long)r.obs, r.vars, r.names, r.checksum1,
                      r.checksum2);
    else
        std::snprintf(text, sizeof text, "%lld:%d:%u:%u", (long long)r.obs, r.vars, r.checksum1, r.checksum2);
    ret_set_macro("datasignature", text, RESULT_VISIBLE);
    disp_text_at(0, std::string("  ") + text + "\n");
    return 0;
}
