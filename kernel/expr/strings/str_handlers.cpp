// The evaluator's calls of the byte, file and Unicode string functions.
#include "kernel/expr/strings/str_handlers.h"

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/strings/file_funcs.h"
#include "kernel/expr/strings/str_classic.h"
#include "kernel/expr/strings/str_names.h"
#include "kernel/expr/unicode/ustr_funcs.h"

namespace {

// Connects operation codes of the expression evaluator to the string kernels. Each handler takes
// its arguments from the frame's two stacks, strings at f->s and numbers at f->n, and leaves its
// result on the stack of the result's kind. Most rows adapt a kernel through the h_str or h_num
// template; proper and inlist have handlers written out because their kernels do not fit that
// shape. str_fn_install passes the whole table to the evaluator's registry. MISS is the missing
// value handed to a kernel when an optional numeric argument was not given.
constexpr double MISS = 0x1p1023;

// proper(s): the kernel changes a copy in place.
int h_proper(expr_frame *f, const int32_t *)
{
    const int k = f->e->pool_id;
    // f->s addresses the topmost live string, not the free slot above it, so the argument is read
    // without moving the pointer and the result can later take over the same slot.
    strval s = *f->s;
    // bif_proper writes into the buffer it is given and returns nothing, so the handler has to
    // supply a new value of the same type and length for it to work on. An empty argument gives
    // the empty value of its type.
    strval r = str_of_type(k, strval_type(s), strval_data(s), strval_length(s));
    // The release comes after the copy has read the bytes of s and before the null check, so the
    // argument is given up exactly once whether or not the copy succeeded.
    strval_free(k, s);
    if (!r) {
        // The slot still holds the value released above, so it is popped; otherwise the stack
        // would keep a reference to a string that this handler has already given up.
        --f->s;
        // A nonzero return reports the failure, here that no memory was left for the copy. In this
        // case no result has been put on the stack.
        return 1;
    }
    // The length is taken from the copy. It is 0 for an empty value, in which case the loop in
    // bif_proper does not run. In a binary value the recasing ends at the first zero byte, and the
    // bytes after it stay as they were copied.
    bif_proper(const_cast<char *>(strval_data(r)), strval_length(r));
    *f->s = r;
    // The stack depth is unchanged: one string was taken and one string stands in its place.
    return 0;
}

// inlist(s, a1, ..., ak) on strings: the count is the operand.
int h_inlist_str(expr_frame *f, const int32_t *operands)
{
    const int k = f->e->pool_id;
    // The count includes s itself: inlist(s, a1, a2) has an operand of 3. It comes from the
    // compiled operands and not from the stack, because the number of arguments differs from call
    // to call.
    const int count = operands[0];
    // The array bounds the call at 255 strings including s, so the operand must not be larger than
    // that.
    strval v[255] = {};
    // Reads from the top of the stack downwards, so the topmost string becomes v[0], the value
    // that bif_inlist_str looks for. With a count of 3, v[0], v[1] and v[2] come from f->s[0],
    // f->s[-1] and f->s[-2]. Code that pushes the arguments must therefore leave s on top.
    for (int i = 0; i < count; ++i) v[i] = f->s[-i];
    // All the strings are popped at once. The handler still has them in v, which is what the
    // comparison and the releases below use.
    f->s -= count;
    const double r = bif_inlist_str(v, count);
    // The releases wait until the comparison is done, since bif_inlist_str reads the strings. All
    // count values are released, also those after the first match, where the kernel stopped
    // looking.
    for (int i = 0; i < count; ++i) strval_free(k, v[i]);
    *++f->n = r;
    // The result is a number and no string is made, so unlike h_proper this handler has no failure
    // to report.
    return 0;
}

// One entry of the registration table: an operation code and the function that carries it out. The
// function gets the frame and the operands of the operation, and returns 0 on success or nonzero
// on failure, as h_proper does.
struct handler_row {
    int32_t op;
    expr_builtin fn;
};

// The two numbers given to h_str and h_num are the counts of string and numeric arguments, and
// must cover the s and n elements the lambda uses. Strings and numbers are indexed separately, so
// plural(n, s, s2) reads n[0], s[0] and s[1]. A function with an optional argument has one
// operation per form, and the shorter form's lambda fills in the default, such as 1 for ustrpos
// and MISS for ustrrpos. The plus sign turns a lambda without captures into a plain function
// pointer, which the template takes as an argument.
const handler_row handlers[] = {
    // ---- byte string functions ----
    {OP_substr, h_str<1, 2, +[](int k, const strval *s, const double *n) { return bif_substr(k, s[0], n[0], n[1]); }>},
    {OP_lower, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_lower(k, s[0]); }>},
    {OP_upper, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_upper(k, s[0]); }>},
    {OP_ltrim, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_ltrim(k, s[0]); }>},
    {OP_rtrim, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_rtrim(k, s[0]); }>},
    {OP_trim, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_trim(k, s[0]); }>},
    {OP_itrim, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_itrim(k, s[0]); }>},
    {OP_proper, h_proper},
    {OP_reverse, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_reverse(k, s[0]); }>},
    {OP_strpos, h_num<2, 0, +[](int, const strval *s, const double *) { return bif_strpos(s[0], s[1]); }>},
    {OP_strrpos, h_num<2, 0, +[](int, const strval *s, const double *) { return bif_strrpos(s[0], s[1]); }>},
    {OP_indexnot, h_num<2, 0, +[](int, const strval *s, const double *) { return bif_indexnot(s[0], s[1]); }>},
    {OP_subinstr, h_str<3, 1, +[](int k, const strval *s, const double *n) { return bif_subinstr(k, s[0], s[1], s[2], n[0], 0); }>},
    {OP_subinword, h_str<3, 1, +[](int k, const strval *s, const double *n) { return bif_subinstr(k, s[0], s[1], s[2], n[0], 1); }>},
    {OP_word, h_str<1, 1, +[](int k, const strval *s, const double *n) { return bif_word(k, s[0], n[0]); }>},
    {OP_wordcount, h_num<1, 0, +[](int, const strval *s, const double *) { return bif_wordcount(s[0]); }>},
    {OP_inrange_str, h_num<3, 0, +[](int, const strval *s, const double *) { return bif_inrange_str(s[0], s[1], s[2]); }>},
    {OP_inlist_str, h_inlist_str},
    {OP_plural2, h_str<1, 1, +[](int k, const strval *s, const double *n) { return bif_plural(k, n[0], s[0], nullptr); }>},
    {OP_plural3, h_str<2, 1, +[](int k, const strval *s, const double *n) { return bif_plural(k, n[0], s[0], s[1]); }>},
    {OP_strsubdp, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_strsubdp(k, s[0]); }>},
    // ---- soundex, names, wildcards ----
    {OP_soundex, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_soundex(k, s[0], 0); }>},
    {OP_soundex_nara, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_soundex(k, s[0], 1); }>},
    {OP_strtoname1, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_strtoname(k, s[0], 1); }>},
    {OP_strtoname2, h_str<1, 1, +[](int k, const strval *s, const double *n) { return bif_strtoname(k, s[0], n[0]); }>},
    {OP_strmatch, h_num<2, 0, +[](int, const strval *s, const double *) { return bif_match(s[0], s[1]); }>},
    // ---- files ----
    {OP_fileread, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_fileread(k, s[0]); }>},
    {OP_filewrite2, h_num<2, 0, +[](int, const strval *s, const double *) { return bif_filewrite(s[0], s[1], FILEWRITE_NEW); }>},
    {OP_filewrite3, h_num<2, 1, +[](int, const strval *s, const double *n) {
         // The number given by the user is turned into a mode by filewrite_mode first, while the
         // two-argument row above passes FILEWRITE_NEW directly.
         return bif_filewrite(s[0], s[1], filewrite_mode(n[0]));
     }>},
    {OP_fileexists, h_num<1, 0, +[](int, const strval *s, const double *) { return bif_fileexists(s[0]); }>},
    {OP_filereaderror, h_num<1, 0, +[](int, const strval *s, const double *) { return bif_filereaderror(s[0]); }>},
    // ---- Unicode lengths, columns and byte positions ----
    {OP_ustrlen, h_num<1, 0, +[](int, const strval *s, const double *) { return bif_ustrlen(s[0]); }>},
    {OP_ustrinvalidcnt, h_num<1, 0, +[](int, const strval *s, const double *) { return bif_ustrinvalidcnt(s[0]); }>},
    {OP_udstrlen, h_num<1, 0, +[](int, const strval *s, const double *) { return bif_udstrlen(s[0]); }>},
    {OP_stringleftcol, h_str<1, 1, +[](int k, const strval *s, const double *n) { return bif_stringleftcol(k, s[0], n[0]); }>},
    {OP_stringrightcol, h_str<1, 1, +[](int k, const strval *s, const double *n) { return bif_stringrightcol(k, s[0], n[0]); }>},
    {OP_stringcharidxofcol, h_num<1, 1, +[](int, const strval *s, const double *n) { return bif_stringcharidxofcol(s[0], n[0]); }>},
    {OP_byte_to_charlead, h_num<1, 1, +[](int, const strval *s, const double *n) { return bif_byte_to_charlead(s[0], n[0]); }>},
    {OP_byte_to_charend, h_num<1, 1, +[](int, const strval *s, const double *n) { return bif_byte_to_charend(s[0], n[0]); }>},
    {OP_byteleftadj, h_num<1, 1, +[](int, const strval *s, const double *n) { return bif_byteleftadj(s[0], n[0]); }>},
    {OP_isascii, h_num<1, 0, +[](int, const strval *s, const double *) { return bif_isascii(s[0]); }>},
    {OP_uisletter, h_num<1, 0, +[](int, const strval *s, const double *) { return bif_uisletter(s[0]); }>},
    {OP_uisdigit, h_num<1, 0, +[](int, const strval *s, const double *) { return bif_uisdigit(s[0]); }>},
    {OP_u_stristext, h_num<1, 0, +[](int, const strval *s, const double *) { return bif_stristext(s[0]); }>},
    {OP_u_strisbinary, h_num<1, 0, +[](int, const strval *s, const double *) { return bif_strisbinary(s[0]); }>},
    // ---- Unicode substrings, trimming, repair and reversal ----
    {OP_usubstr, h_str<1, 2, +[](int k, const strval *s, const double *n) { return bif_usubstr(k, s[0], n[0], n[1]); }>},
    {OP_ustrleft, h_str<1, 1, +[](int k, const strval *s, const double *n) { return bif_ustrleft(k, s[0], n[0]); }>},
    {OP_ustrright, h_str<1, 1, +[](int k, const strval *s, const double *n) { return bif_ustrright(k, s[0], n[0]); }>},
    {OP_udsubstr, h_str<1, 2, +[](int k, const strval *s, const double *n) { return bif_udsubstr(k, s[0], n[0], n[1]); }>},
    {OP_ubsubstr, h_str<1, 2, +[](int k, const strval *s, const double *n) { return bif_ubsubstr(k, s[0], n[0], n[1]); }>},
    {OP_ustrltrim, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_ustrltrim(k, s[0]); }>},
    {OP_ustrrtrim, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_ustrrtrim(k, s[0]); }>},
    {OP_ustrtrim, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_ustrtrim(k, s[0]); }>},
    {OP_ustrfix1, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_ustrfix(k, s[0], nullptr); }>},
    {OP_ustrfix2, h_str<2, 0, +[](int k, const strval *s, const double *) { return bif_ustrfix(k, s[0], s[1]); }>},
    {OP_ustrreverse, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_ustrreverse(k, s[0]); }>},
    // ---- escapes, bytes, names, encodings, URIs, KMCL ----
    {OP_ustrtohex1, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_ustrtohex(k, s[0], 1); }>},
    {OP_ustrtohex2, h_str<1, 1, +[](int k, const strval *s, const double *n) { return bif_ustrtohex(k, s[0], n[0]); }>},
    {OP_ustrunescape, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_ustrunescape(k, s[0]); }>},
    {OP_uchar, h_str<0, 1, +[](int k, const strval *, const double *n) { return bif_uchar(k, n[0]); }>},
    {OP_tobytes1, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_tobytes(k, s[0], 0); }>},
    {OP_tobytes2, h_str<1, 1, +[](int k, const strval *s, const double *n) { return bif_tobytes(k, s[0], n[0] != 0); }>},
    {OP_printablebytes, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_printablebytes(k, s[0]); }>},
    {OP_ustrtoname1, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_ustrtoname(k, s[0], 1); }>},
    {OP_ustrtoname2, h_str<1, 1, +[](int k, const strval *s, const double *n) { return bif_ustrtoname(k, s[0], n[0] != 0); }>},
    {OP_ustrfrom, h_str<2, 1, +[](int k, const strval *s, const double *n) { return bif_ustrfrom(k, s[0], s[1], n[0]); }>},
    {OP_ustrto, h_str<2, 1, +[](int k, const strval *s, const double *n) { return bif_ustrto(k, s[0], s[1], n[0]); }>},
    {OP_kmcl2txt, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_kmcl2txt(k, s[0]); }>},
    // ---- case, title case, normalisation, words ----
    {OP_ustrupper1, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_ustrupper(k, s[0], nullptr); }>},
    {OP_ustrupper2, h_str<2, 0, +[](int k, const strval *s, const double *) { return bif_ustrupper(k, s[0], s[1]); }>},
    {OP_ustrlower1, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_ustrlower(k, s[0], nullptr); }>},
    {OP_ustrlower2, h_str<2, 0, +[](int k, const strval *s, const double *) { return bif_ustrlower(k, s[0], s[1]); }>},
    {OP_ustrtitle1, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_ustrtitle(k, s[0], nullptr); }>},
    {OP_ustrtitle2, h_str<2, 0, +[](int k, const strval *s, const double *) { return bif_ustrtitle(k, s[0], s[1]); }>},
    {OP_ustrnormalize, h_str<2, 0, +[](int k, const strval *s, const double *) { return bif_ustrnormalize(k, s[0], s[1]); }>},
    {OP_ustrwordcount1, h_num<1, 0, +[](int, const strval *s, const double *) { return bif_ustrwordcount(s[0], nullptr); }>},
    {OP_ustrwordcount2, h_num<2, 0, +[](int, const strval *s, const double *) { return bif_ustrwordcount(s[0], s[1]); }>},
    {OP_ustrword2, h_str<1, 1, +[](int k, const strval *s, const double *n) { return bif_ustrword(k, s[0], n[0], nullptr); }>},
    {OP_ustrword3, h_str<2, 1, +[](int k, const strval *s, const double *n) { return bif_ustrword(k, s[0], n[0], s[1]); }>},
    {OP_wordbreaklocale, h_str<1, 1, +[](int k, const strval *s, const double *n) { return bif_wordbreaklocale(k, s[0], n[0]); }>},
    // ---- collation and sort keys ----
    {OP_ustrcompare2, h_num<2, 0, +[](int, const strval *s, const double *) { return bif_ustrcompare(s[0], s[1], nullptr); }>},
    {OP_ustrcompare3, h_num<3, 0, +[](int, const strval *s, const double *) { return bif_ustrcompare(s[0], s[1], s[2]); }>},
    {OP_ustrcompareex, h_num<3, 7, +[](int, const strval *s, const double *n) { return bif_ustrcompareex(s[0], s[1], s[2], n); }>},
    {OP_ustrsortkey1, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_ustrsortkey(k, s[0], nullptr); }>},
    {OP_ustrsortkey2, h_str<2, 0, +[](int k, const strval *s, const double *) { return bif_ustrsortkey(k, s[0], s[1]); }>},
    {OP_ustrsortkeyex, h_str<2, 7, +[](int k, const strval *s, const double *n) { return bif_ustrsortkeyex(k, s[0], s[1], n); }>},
    {OP_collatorversion, h_str<1, 0, +[](int k, const strval *s, const double *) { return bif_collatorversion(k, s[0]); }>},
    {OP_collatorlocale, h_str<1, 1, +[](int k, const strval *s, const double *n) { return bif_collatorlocale(k, s[0], n[0]); }>},
    // ---- search, replace, regular expressions ----
    {OP_ustrpos2, h_num<2, 0, +[](int, const strval *s, const double *) { return bif_ustrpos(s[0], s[1], 1); }>},
    {OP_ustrpos3, h_num<2, 1, +[](int, const strval *s, const double *n) { return bif_ustrpos(s[0], s[1], n[0]); }>},
    {OP_ustrrpos2, h_num<2, 0, +[](int, const strval *s, const double *) { return bif_ustrrpos(s[0], s[1], MISS); }>},
    {OP_ustrrpos3, h_num<2, 1, +[](int, const strval *s, const double *n) { return bif_ustrrpos(s[0], s[1], n[0]); }>},
    {OP_ustrreplace, h_str<3, 1, +[](int k, const strval *s, const double *n) { return bif_ustrreplace(k, s[0], s[1], s[2], n[0]); }>},
    {OP_ustrregexm2, h_num<2, 0, +[](int, const strval *s, const double *) { return bif_ustrregexm(s[0], s[1], 0); }>},
    {OP_ustrregexm3, h_num<2, 1, +[](int, const strval *s, const double *n) { return bif_ustrregexm(s[0], s[1], n[0]); }>},
    {OP_ustrregexrf3, h_str<3, 0, +[](int k, const strval *s, const double *) { return bif_ustrregexrf(k, s[0], s[1], s[2], 0); }>},
    {OP_ustrregexrf4, h_str<3, 1, +[](int k, const strval *s, const double *n) { return bif_ustrregexrf(k, s[0], s[1], s[2], n[0]); }>},
    {OP_ustrregexra3, h_str<3, 0, +[](int k, const strval *s, const double *) { return bif_ustrregexra(k, s[0], s[1], s[2], 0); }>},
    {OP_ustrregexra4, h_str<3, 1, +[](int k, const strval *s, const double *n) { return bif_ustrregexra(k, s[0], s[1], s[2], n[0]); }>},
    {OP_ustrregexs, h_str<0, 1, +[](int k, const strval *, const double *n) { return bif_ustrregexs(k, n[0]); }>},
};

}  // namespace

// Registers every row of the table with the evaluator. The table is constant and the function
// keeps no state of its own, so a new string function needs only a new row to be included.
void str_fn_install()
{
    // Rows are registered in table order, and the loop takes its bounds from the array, so there
    // is no separate count to keep in step.
    for (const handler_row &h : handlers) expr_builtin_register(h.op, h.fn);
}
