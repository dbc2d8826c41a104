// The KMCL directive interpreter and the vocabulary of the language.
#include "kernel/output/kmcl/kmcl_directives.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_layout.h"
#include "kernel/output/kmcl/kmcl_links.h"
#include "kernel/output/kmcl/kmcl_markup.h"
#include "kernel/output/kmcl/kmcl_stream.h"

namespace {

// A directive's implementation returns 0 once it has carried the directive out and 1 to have it
// shown as written. The int is the arg of its vocabulary entry, which lets several names share one
// function.
typedef int (*dir_fn)(kmcl_args *, int);

struct dir_entry {
    const char *name;
    dir_fn fn;
    int arg;
};

// --- directives carried out here ---

int dir_comment(kmcl_args *, int) { return 0; }

// The dots count outside a paragraph, where they disarm the pending newline so that the end of the
// source line adds no line break. Inside a paragraph they are accepted and change nothing.
int dir_dots(kmcl_args *a, int)
{
    if (kmcl_args_none(a))
        return 1;
    if (a->stream->mode != KMCL_MODE_PARA)
        a->stream->newline_armed = 0;
    return 0;
}

// Valid just at the outermost level (depth 1): a mode change from inside another directive's text
// would alter the mode that the outer directive is still working in.
int dir_asis(kmcl_args *a, int)
{
    if (a->stream->depth != 1 || kmcl_args_none(a))
        return 1;
    kmcl_set_mode(a->stream, KMCL_MODE_ASIS);
    return 0;
}

// Closes an open paragraph. Outside paragraph mode, inside nested text or with arguments it is
// refused, so the text shows as written.
int dir_p_end(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (s->mode != KMCL_MODE_PARA || s->depth != 1 || kmcl_args_none(a))
        return 1;
    // This must be cleared before the mode change, which would otherwise still find the paragraph
    // marked fresh; kmcl_dir_syntab uses the same order.
    s->paragraph_fresh = 0;
    kmcl_set_mode(s, KMCL_MODE_LINES);
    return 0;
}

int dir_newpage(kmcl_args *a, int)
{
    if (kmcl_args_none(a))
        return 1;
    return kmcl_add_marker(a->stream, "\f", 1);
}

// Assigns the whole style word instead of merging into it, so font bits such as bold or underline,
// which live in the same word, are dropped along with the display style. The value 2 is the one
// that {txt} passes to kmcl_set_style.
int dir_reset(kmcl_args *a, int)
{
    if (kmcl_args_none(a))
        return 1;
    a->stream->style = 2;
    return 0;
}

// Holds the code-page switch at 1 for the duration of kmcl_char. The earlier value is put back,
// not 0, so a call made while the switch is already on leaves it on.
int dir_char(kmcl_args *a, int)
{
    int saved = kmcl_chars.codepage_switch;
    kmcl_chars.codepage_switch = 1;
    int r = kmcl_char(a, 0);
    kmcl_chars.codepage_switch = saved;
    return r;
}

// Link directives: arg = kind | target rule << 8 | bold << 16; kinds 0 and
// 1 below 8 bits stand for the stream's korva and kavucmd kinds.
constexpr int LINK_KORVA = 250, LINK_KAVUCMD = 251;
// Packs a link entry's three settings into one int: the kind in bits 0-7, the target rule in bits
// 8-15 and bold in bit 16. L(12, R, 1) for {helpb} thus differs from L(12, R) for {help} by
// 0x10000 alone. A kind must stay below 256 or it would spill into the rule.
constexpr int L(int kind, int rule, int bold = 0) { return kind | rule << 8 | bold << 16; }

// Unpacks what L() packed and passes the parts to kmcl_link_directive.
int dir_link(kmcl_args *a, int arg)
{
    int kind = arg & 0xFF;
    if (kind == LINK_KORVA)
        kind = a->stream->korva_link_kind;
    else if (kind == LINK_KAVUCMD)
        kind = a->stream->kavucmd_link_kind;
    return kmcl_link_directive(a, kind, (arg >> 8) & 0xFF, (arg >> 16) & 1);
}

// Refuses the font-face directives while the stream does not allow symbols or is already busy with
// a face; otherwise which (0 to 3 in the vocabulary) is handed on to select the face.
int dir_face_gated(kmcl_args *a, int which)
{
    if (!a->stream->symbols_allowed || a->stream->face_busy)
        return 1;
    return kmcl_dir_face_alias(a, which);
}

constexpr int R = KMCL_TARGET_REQUIRED, N = KMCL_TARGET_NONE, O = KMCL_TARGET_OPTIONAL;

// Names are matched exactly and with case. A name must have at most 14 bytes, 13 if it is also to
// work with a leading "?", since kmcl_directive refuses longer ones before it looks here. Synonyms
// are separate rows with the same function and arg. If a name were entered twice, the first row
// would win, because the index is filled with emplace.
const dir_entry vocabulary[] = {
    {"res", kmcl_set_style, 1}, {"result", kmcl_set_style, 1}, {"yellow", kmcl_set_style, 1},
    {"ye", kmcl_set_style, 1},
    {"txt", kmcl_set_style, 2}, {"text", kmcl_set_style, 2}, {"green", kmcl_set_style, 2},
    {"gr", kmcl_set_style, 2},
    {"err", kmcl_set_style, 4}, {"error", kmcl_set_style, 4}, {"red", kmcl_set_style, 4},
    {"re", kmcl_set_style, 4},
    {"com", kmcl_set_style, 5}, {"command", kmcl_set_style, 5}, {"inp", kmcl_set_style, 5},
    {"input", kmcl_set_style, 5}, {"white", kmcl_set_style, 5}, {"wh", kmcl_set_style, 5},
    {"cmd", kmcl_set_style, 7}, {"hilite", kmcl_set_style, 7}, {"hi", kmcl_set_style, 7},
    {"reset", dir_reset, 0},
    {"bf", kmcl_set_font, KMCL_ST_BOLD}, {"it", kmcl_set_font, KMCL_ST_ITALIC},
    {"sf", kmcl_set_font, 0}, {"rm", kmcl_set_font, 0},
    {"ul", kmcl_dir_ul, 0},
    {"sup", kmcl_dir_supsub, KMCL_ST_SUP}, {"super", kmcl_dir_supsub, KMCL_ST_SUP},
    {"superscript", kmcl_dir_supsub, KMCL_ST_SUP},
    {"sub", kmcl_dir_supsub, KMCL_ST_SUB}, {"subscript", kmcl_dir_supsub, KMCL_ST_SUB},
    {"fontface", kmcl_dir_fontface, 0},
    {"krSans", dir_face_gated, 0}, {"krSerif", dir_face_gated, 1}, {"krMono", dir_face_gated, 2},
    {"krSymbol", dir_face_gated, 3},
    {"c", dir_char, 0}, {"char", dir_char, 0},
    {"*", dir_comment, 0},
    {"...", dir_dots, 0},
    {".-", kmcl_dir_rule_line, 0},
    {"asis", dir_asis, 0},
    {"k6hlp", kmcl_dir_k6hlp, 0},
    {"p", kmcl_dir_p, 0},
    {"pstd", kmcl_dir_preset, 0}, {"psee", kmcl_dir_preset, 1}, {"phang", kmcl_dir_preset, 2},
    {"pmore", kmcl_dir_preset, 3}, {"pin", kmcl_dir_preset, 3}, {"phang2", kmcl_dir_preset, 4},
    {"pmore2", kmcl_dir_preset, 5}, {"pin2", kmcl_dir_preset, 5}, {"phang3", kmcl_dir_preset, 6},
    {"pmore3", kmcl_dir_preset, 7}, {"pin3", kmcl_dir_preset, 7},
    {"p_end", dir_p_end, 0},
    {"break", kmcl_dir_break, 0},
    {"bind", kmcl_dir_bind, 0},
    {"space", kmcl_dir_space, 0},
    {"tab", kmcl_dir_tab, 0},
    {"col", kmcl_dir_col, 0},
    {"center", kmcl_dir_center, 0}, {"centre", kmcl_dir_center, 0},
    {"rcenter", kmcl_dir_center, 1}, {"rcentre", kmcl_dir_center, 1},
    {"right", kmcl_dir_right, 0},
    {"lalign", kmcl_dir_align, 0}, {"ralign", kmcl_dir_align, 1},
    {"dup", kmcl_dir_dup, 0},
    {"hline", kmcl_dir_hline, 0},
    {"title", kmcl_dir_title, 0},
    {"dlgtab", kmcl_dir_dlgtab, 0},
    {"p2colset", kmcl_dir_p2colset, 0}, {"p2colreset", kmcl_dir_p2colreset, 0},
    {"p2col", kmcl_dir_p2col, 0}, {"synopt", kmcl_dir_p2col, 0},
    {"p2coldent", kmcl_dir_p2coldent, 0},
    {"p2line", kmcl_dir_p2line, 0},
    {"p2linedent", kmcl_dir_p2linedent, 0}, {"synoptline", kmcl_dir_p2linedent, 0},
    {"synoptset", kmcl_dir_synoptset, 0}, {"synopthdr", kmcl_dir_synopthdr, 0},
    {"syntab", kmcl_dir_syntab, 0},
    {"cmdab", kmcl_dir_cmdab, 0},
    {"opt", kmcl_dir_opt, 0}, {"opth", kmcl_dir_opt, 1},
    {"manhelp", kmcl_dir_manhelp, 0}, {"manhelpi", kmcl_dir_manhelp, 1},
    {"manlink", kmcl_dir_manlink, 0}, {"manlinki", kmcl_dir_manlink, 1},
    {"depvar", kmcl_dir_placeholder, 0}, {"depvars", kmcl_dir_placeholder, 1},
    {"depvarlist", kmcl_dir_placeholder, 2}, {"indepvars", kmcl_dir_placeholder, 3},
    {"newvar", kmcl_dir_placeholder, 4}, {"var", kmcl_dir_placeholder, 5},
    {"varname", kmcl_dir_placeholder, 5}, {"vars", kmcl_dir_placeholder, 6},
    {"varlist", kmcl_dir_placeholder, 6},
    {"dtype", kmcl_dir_fixed, 0}, {"ifin", kmcl_dir_fixed, 1}, {"weight", kmcl_dir_fixed, 2},
    {"marker", kmcl_dir_marker, 0},
    {"newpage", dir_newpage, 0},
    {"findalias", kmcl_dir_findalias, 0},
    {"ccl", kmcl_dir_ccl, 0},
    {"viewerdialog", kmcl_dir_viewer, KMCL_EV_VIEWER_DIALOG},
    {"viewerjumpto", kmcl_dir_viewer, KMCL_EV_VIEWER_JUMPTO},
    {"vieweralsosee", kmcl_dir_viewer, KMCL_EV_VIEWER_ALSOSEE},
    {"help", dir_link, L(12, R)}, {"helpb", dir_link, L(12, R, 1)},
    {"search", dir_link, L(14, R)}, {"net", dir_link, L(15, R)}, {"ado", dir_link, L(16, R)},
    {"rnethelp", dir_link, L(18, R)}, {"view", dir_link, L(19, R)},
    {"browse", dir_link, L(9, R)}, {"adorm", dir_link, L(10, R)},
    {"dialog", dir_link, L(25, R)}, {"manpage", dir_link, L(28, R)},
    {"mansection", dir_link, L(29, R)},
    {"korva", dir_link, L(LINK_KORVA, R)}, {"kavucmd", dir_link, L(LINK_KAVUCMD, R)},
    {"update", dir_link, L(17, O)},
    {"news", dir_link, L(20, N)}, {"back", dir_link, L(11, N)},
    {"clearmore", dir_link, L(8, N)},
    {"ado_d", dir_link, L(1, N)}, {"asdialog", dir_link, L(1, N)},
    {"cdialog", dir_link, L(2, N)}, {"help_d", dir_link, L(2, N)},
    {"net_d", dir_link, L(3, N)}, {"nsdialog", dir_link, L(3, N)},
    {"netfrom_d", dir_link, L(4, N)}, {"nfdialog", dir_link, L(4, N)},
    {"sdialog", dir_link, L(5, N)}, {"search_d", dir_link, L(5, N)},
    {"update_d", dir_link, L(6, N)}, {"ufdialog", dir_link, L(6, N)},
    {"view_d", dir_link, L(7, N)}, {"vdialog", dir_link, L(7, N)},
    {"netpref_d", dir_link, L(26, N)},
};

// Built on the first call and kept for the life of the program. The keys are views of the string
// literals and the values point into the vocabulary array, so nothing is copied.
const std::unordered_map<std::string_view, const dir_entry *> &vocabulary_index()
{
    static const std::unordered_map<std::string_view, const dir_entry *> index = [] {
        std::unordered_map<std::string_view, const dir_entry *> m;
        for (const dir_entry &e : vocabulary)
            m.emplace(e.name, &e);
        return m;
    }();
    return index;
}

// --- entities ---

struct entity_src {
    const char *name;
    // The character's letter in the Symbol font; code below is its Unicode code point.
    uint8_t symbol;
    uint32_t code;
};

// Names are case-sensitive: alpha is 945 and Alpha is 913. Codes must stay at or below 0xFFFF,
// because encode_utf8 has no four-byte form; the largest here is 9830.
const entity_src entity_table[] = {
    {"alpha", 97, 945}, {"beta", 98, 946}, {"gamma", 103, 947}, {"delta", 100, 948},
    {"epsilon", 101, 949}, {"zeta", 122, 950}, {"eta", 104, 951}, {"theta", 113, 952},
    {"iota", 105, 953}, {"kappa", 107, 954}, {"lambda", 108, 955}, {"mu", 109, 956},
    {"nu", 110, 957}, {"xi", 120, 958}, {"omicron", 111, 959}, {"pi", 112, 960},
    {"rho", 114, 961}, {"sigma", 115, 963}, {"tau", 116, 964}, {"upsilon", 117, 965},
    {"phi", 102, 966}, {"chi", 99, 967}, {"psi", 121, 968}, {"omega", 119, 969},
    {"Alpha", 65, 913}, {"Beta", 66, 914}, {"Gamma", 71, 915}, {"Delta", 68, 916},
    {"Epsilon", 69, 917}, {"Zeta", 90, 918}, {"Eta", 72, 919}, {"Theta", 81, 920},
    {"Iota", 73, 921}, {"Kappa", 75, 922}, {"Lambda", 76, 923}, {"Mu", 77, 924},
    {"Nu", 78, 925}, {"Xi", 88, 926}, {"Omicron", 79, 927}, {"Pi", 80, 928},
    {"Rho", 82, 929}, {"Sigma", 83, 931}, {"Tau", 84, 932}, {"Upsilon", 85, 933},
    {"Phi", 70, 934}, {"Chi", 67, 935}, {"Psi", 89, 936}, {"Omega", 87, 937},
    {"sigmaf", 86, 962}, {"thetasym", 74, 977}, {"upsih", 161, 978}, {"piv", 118, 982},
    {"bull", 183, 8226}, {"hellip", 188, 8230}, {"prime", 162, 8242}, {"Prime", 178, 8243},
    {"frasl", 164, 8260}, {"weierp", 195, 8472}, {"image", 193, 8465}, {"real", 194, 8476},
    {"reg", 210, 174}, {"copy", 211, 169}, {"trade", 212, 8482}, {"alefsym", 192, 8501},
    {"larr", 172, 8592}, {"uarr", 173, 8593}, {"rarr", 174, 8594}, {"darr", 175, 8595},
    {"harr", 171, 8596}, {"crarr", 191, 8629}, {"lArr", 220, 8656}, {"uArr", 221, 8657},
    {"rArr", 222, 8658}, {"dArr", 223, 8659}, {"hArr", 219, 8660}, {"fnof", 166, 402},
    {"forall", 34, 8704}, {"part", 182, 8706}, {"exist", 36, 8707}, {"empty", 198, 8709},
    {"nabla", 209, 8711}, {"isin", 206, 8712}, {"notin", 207, 8713}, {"prod", 213, 8719},
    {"sum", 229, 8721}, {"minus", 45, 8722}, {"plusmn", 177, 177}, {"lowast", 42, 8727},
    {"radic", 214, 8730}, {"prop", 181, 8733}, {"infin", 165, 8734}, {"ang", 208, 8736},
    {"and", 217, 8743}, {"or", 218, 8744}, {"cap", 199, 8745}, {"cup", 200, 8746},
    {"int", 242, 8747}, {"there4", 92, 8756}, {"sim", 126, 8764}, {"cong", 64, 8773},
    {"asymp", 187, 8776}, {"equiv", 186, 8801}, {"sub", 204, 8834}, {"sup", 201, 8835},
    {"nsub", 203, 8836}, {"sube", 205, 8838}, {"supe", 202, 8839}, {"oplus", 197, 8853},
    {"otimes", 196, 8855}, {"perp", 94, 8869}, {"sdot", 215, 8901}, {"loz", 224, 9674},
    {"spades", 170, 9824}, {"clubs", 167, 9827}, {"hearts", 169, 9829}, {"diams", 168, 9830},
    {"euro", 160, 8364}, {"amp", 38, 38}, {"lt", 60, 60}, {"gt", 62, 62},
    {"le", 163, 8804}, {"ge", 179, 8805}, {"ne", 185, 8800},
    {"degree", 176, 176},
};

// Second names for entities. Each name on the right must exist in entity_table, or in an earlier
// row here, because entity_index looks it up with at(), which throws for an unknown key.
const struct {
    const char *alias, *name;
} entity_aliases[] = {
    {"bullet", "bull"}, {"ellipsis", "hellip"}, {"imaginary", "image"}, {"copyright", "copy"},
    {"trademark", "trade"}, {"function", "fnof"}, {"element", "isin"}, {"plusminus", "plusmn"},
    {"sqrt", "radic"}, {"infinity", "infin"}, {"angle", "ang"}, {"intersect", "cap"},
    {"union", "cup"}, {"integral", "int"}, {"therefore", "there4"}, {"subset", "sub"},
    {"superset", "sup"}, {"nsubset", "nsub"}, {"subsete", "sube"}, {"supersete", "supe"},
    {"orthog", "perp"}, {"dot", "sdot"}, {"lozenge", "loz"}, {"diamond", "loz"},
    {"diamonds", "diams"}, {"Euro", "euro"},
};

// Writes one code point as UTF-8 with a closing NUL. For alpha, 945 is 0x3B1: the upper bits give
// 0xC0 | 0x0E = 0xCE and the low six give 0x80 | 0x31 = 0xB1.
void encode_utf8(uint32_t cp, char out[5])
{
    int n = 0;
    if (cp < 0x80) {
        out[n++] = (char)cp;
    } else if (cp < 0x800) {
        out[n++] = (char)(0xC0 | (cp >> 6));
        out[n++] = (char)(0x80 | (cp & 0x3F));
    } else {
        // Three bytes cover 0x800 to 0xFFFF: bull, 8226 or 0x2022, becomes E2 80 A2. With the NUL
        // that is four of the five bytes in out.
        out[n++] = (char)(0xE0 | (cp >> 12));
        out[n++] = (char)(0x80 | ((cp >> 6) & 0x3F));
        out[n++] = (char)(0x80 | (cp & 0x3F));
    }
    out[n] = 0;
}

// Built once, in two passes: the table's own entities first, then the aliases, which copy a
// finished definition and so need the first pass complete.
const std::unordered_map<std::string_view, kmcl_entity_def> &entity_index()
{
    static const std::unordered_map<std::string_view, kmcl_entity_def> index = [] {
        std::unordered_map<std::string_view, kmcl_entity_def> m;
        for (const entity_src &e : entity_table) {
            kmcl_entity_def d{e.name, e.symbol, {}};
            encode_utf8(e.code, d.text);
            m.emplace(e.name, d);
        }
        for (const auto &al : entity_aliases) {
            // This is a copy, so giving it the alias as its name leaves the original entry alone,
            // and the insertion below cannot disturb it.
            kmcl_entity_def d = m.at(al.name);
            d.name = al.alias;
            m.emplace(al.alias, d);
        }
        return m;
    }();
    return index;
}

}  // namespace

// The name need not end in a NUL, as length bounds it; length 0 finds nothing. The result points
// into the static index, so it stays valid and the caller must not free it.
const kmcl_entity_def *kmcl_entity_find(const char *name, int length)
{
    const auto &idx = entity_index();
    auto it = idx.find(std::string_view(name, (size_t)length));
    return it == idx.end() ? nullptr : &it->second;
}

// Isolates the name, then tries it as an entity or looks it up in the vocabulary. The directive's
// own result is returned unchanged, so a known name with bad arguments also shows as written.
int kmcl_directive(kmcl_stream *s, const char *start, const char *end)
{
    // Directives nested deeper than any real text needs show as written,
    // so that a long run of nested braces cannot exhaust the stack.
    if (s->depth > KMCL_MAX_DEPTH)
        return 1;
    const char *p = start;
    while (p < end && *p == ' ')
        p++;
    const char *q = p;
    // The name stops at the first ":" or blank, and that byte is left for the argument cursor: in
    // "col 5:x" the name is "col" and the arguments start at " 5:x".
    while (q < end && *q != ':' && *q != ' ')
        q++;
    int len = (int)(q - p);
    // The length still includes a leading "?" or "&". {?vieweralsosee} has exactly 14 bytes and
    // passes.
    if (len < 1 || len > 14)
        return 1;
    bool optional = false;
    // A leading "?" marks the directive as optional: if the name turns out to be unknown,
    // kmcl_optional_text deals with it instead of the braces showing. A "?" alone is refused, as
    // no name would remain.
    if (*p == '?') {
        if (len == 1)
            return 1;
        optional = true;
        p++;
        len--;
    }
    // The cursor starts at q, which the removal of "?" did not move, so arguments read the same
    // with and without it.
    kmcl_args a{s, q, end};
    // Tested after the "?" is removed, so that {?&name} works as well. Entities never reach the
    // vocabulary, which is why {&sub} and {sub} can mean different things.
    if (*p == '&') {
        if (!s->symbols_allowed)
            return 1;
        const kmcl_entity_def *e = kmcl_entity_find(p + 1, len - 1);
        if (e)
            return kmcl_entity(&a, e->symbol, e->text);
        return optional ? kmcl_optional_text(&a) : 1;
    }
    const auto &idx = vocabulary_index();
    auto it = idx.find(std::string_view(p, (size_t)len));
    if (it != idx.end())
        return it->second->fn(&a, it->second->arg);
    return optional ? kmcl_optional_text(&a) : 1;
}
