// The workbook built-ins: create, load, save and release workbooks by
// handle, their sheets, formats, fonts, custom number formats, colours and
// date serials.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/docs/xl/xl_xlsx.h"
#include "kernel/docs/xl/xlb_layer.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/settings/settings_bound.h"
#include "kernel/kavu/builtins/xl/kbi_xl.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/kavu/vm/kv_files.h"
#include "kernel/interp/core/alloc_refusal.h"
#include "platform/fs.h"

namespace {

// The limit is passed only by a larger file: exactly 41943040 bytes still loads. It applies to a
// nonzero kind, and only while the excelxlsxlargefile setting is off.
constexpr int64_t XL_LARGE_XML = 0x2800000;   // 40 MiB

int arg_int(int32_t n, int32_t k, int32_t *out) { return kbi_xl_int(kv_arg(n, k), out); }
int arg_text(int32_t n, int32_t k, std::string *out) { return kbi_xl_text(kv_arg(n, k), out); }
// The length is in bytes, not characters, so a name in a multi-byte script reaches the limit
// sooner. 1024 bytes pass and 1025 do not.
bool name_len_ok(const std::string &s) { return !s.empty() && s.size() <= 1024; }

// The kind is truncated first and then tested against zero: 0.5 counts as 0, while a missing value
// becomes INT32_MIN and so counts as nonzero.
void kbi_xlbkcreate(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkcreate()";
    int32_t kind;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &kind)) return kbi_fail(rc);
    const int32_t slot = xlb_open_book(kind != 0);
    // Fifty open workbooks: a failed workbook operation, not a Break.
    if (!xlb_slot(slot)) return kbi_fail(9901);
    kbi_return_real(n, slot);
}

// The variant that reports through a status argument instead of an error: 0 done, 1 unreadable
// kind, 2 no workbook. The other functions ending in "ex" follow the same pattern with their own
// codes.
void kbi_xlbkcreateex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkcreateex()";
    // The status argument is checked before anything else, because later failures are written into
    // it. Without a usable one, -1 is the whole answer. The count is tested first, so argument 2
    // is not fetched from a call of another length.
    if (n != 2 || kbi_xl_status_arg(kv_arg(n, 2))) return kbi_return_real(n, -1);
    KavuValue *st = kv_arg(n, 2);
    int32_t kind;
    // The code from the argument reader is dropped; the caller sees status 1 whatever the reason
    // was.
    if (kbi_xl_int(kv_arg(n, 1), &kind)) return kbi_xl_set(st, 1), kbi_return_real(n, -1);
    const int32_t slot = xlb_open_book(kind != 0);
    if (!xlb_slot(slot)) return kbi_xl_set(st, 2), kbi_return_real(n, -1);
    kbi_xl_set(st, 0);
    kbi_return_real(n, slot);
}

// The first argument that fails to read decides the error code. A save that fails for whatever
// reason is 9901; kbi_xlbksaveex tells two kinds of failure apart.
void kbi_xlbksave(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbksave()";
    int32_t h;
    std::string name;
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_text(n, 2, &name)) return kbi_fail(rc);
    int biff5 = 0;
    if (xlb_save(h, name.c_str(), &biff5)) return kbi_fail(9901);
    kbi_return_empty(n);
}

// Nothing is returned on any path, so the status is the only report: 1 for an unreadable handle or
// name, 2 for a failed save that set biff5, 3 for another failed save and 0 for success.
void kbi_xlbksaveex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbksaveex()";
    if (n != 3 || kbi_xl_status_arg(kv_arg(n, 3))) return kbi_return_empty(n);
    KavuValue *st = kv_arg(n, 3);
    int32_t h;
    std::string name;
    if (arg_int(n, 1, &h) || arg_text(n, 2, &name)) return kbi_xl_set(st, 1), kbi_return_empty(n);
    int biff5 = 0;
    if (xlb_save(h, name.c_str(), &biff5)) return kbi_xl_set(st, biff5 ? 2 : 3), kbi_return_empty(n);
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

// The steps of both loaders: 0 and the handle, or the status code of the
// failure (2 no slot, 3 no workbook, 4 large file, 5 refused).
int xl_load_steps(int32_t kind, const std::string &name, int32_t *slot, std::string *why = nullptr)
{
    // From here on the slot belongs to this function. The failure returns below give it back, and
    // only success passes it to the caller through *slot. A new failure path must release it too,
    // or one of the limited slots stays taken.
    const int32_t s = xlb_open_book(kind != 0);
    if (s < 0) return 2;
    if (!xlb_slot(s)) {
        xlb_release(s);
        return 3;
    }
    // A size that cannot be read (a negative answer) passes: the load then
    // reports the failure.
    if (kind != 0 && !settings_bound.excelxlsxlargefile && kv_file_size(name.c_str()) > XL_LARGE_XML) {
        xlb_release(s);
        return 4;
    }
    // Memory refused to the reader fails the load like any other reason:
    // the slot is given back either way.
    bool loaded = false, refused = false;
    // Only the two exceptions that mean a refused allocation are caught: bad_alloc, and
    // length_error for a size a container cannot hold. Both end as code 5, told apart from an
    // ordinary refusal by the text in *why.
    try {
        loaded = xlb_load(s, name.c_str()) == 0;
    } catch (const std::bad_alloc &) {
        refused = true;
    } catch (const std::length_error &) {
        refused = true;
    }
    if (!loaded) {
        // The reason is copied out before the release, since last_error belongs to the book in the
        // slot. After a refused allocation the fixed text is used instead of last_error.
        if (why) alloc_optional([why, refused, s] { *why = refused ? XL_NO_MEMORY : xlb_book(s)->last_error; });
        xlb_release(s);
        return 5;
    }
    *slot = s;
    return 0;
}

// Turns the step codes into errors: 4 becomes 3612, 5 becomes 3900 or 9901 with its reason, and 2,
// 3 or a 5 without a reason become a plain 9901.
void kbi_xlbkload(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkload()";
    int32_t kind, slot = -1;
    std::string name;
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &kind)) return kbi_fail(rc);
    if (int rc = arg_text(n, 2, &name)) return kbi_fail(rc);
    std::string why;
    const int st = xl_load_steps(kind, name, &slot, &why);
    if (st == 4) return kbi_fail(3612);
    // A workbook the reader refused says why.
    if (st == 5 && why == XL_NO_MEMORY) return kv_error_msg(3900, XL_NO_MEMORY);
    if (st == 5 && !why.empty()) return kv_error_msg(9901, why.c_str());
    if (st != 0) return kbi_fail(9901);
    kbi_return_real(n, slot);
}

void kbi_xlbkloadex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkloadex()";
    if (n != 3 || kbi_xl_status_arg(kv_arg(n, 3))) return kbi_return_real(n, -1);
    KavuValue *st = kv_arg(n, 3);
    int32_t kind, slot = -1;
    std::string name;
    // Status 1 is not among the codes of xl_load_steps, so an unreadable argument stays distinct
    // from a failed load.
    if (arg_int(n, 1, &kind) || arg_text(n, 2, &name)) return kbi_xl_set(st, 1), kbi_return_real(n, -1);
    // No place for a reason is passed, so the reader's text is not kept; the step code goes
    // unchanged into the status.
    const int code = xl_load_steps(kind, name, &slot);
    kbi_xl_set(st, code);
    kbi_return_real(n, code == 0 ? slot : -1);
}

// Takes no arguments and answers 1 when at least one slot holds a workbook, 0 when none does.
void kbi_xlbkauth(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkauth()";
    if (int rc = kbi_xl_count(n, 0, 0)) return kbi_fail(rc);
    bool any = false;
    for (int i = 0; i < XLB_SLOTS; ++i) any = any || xlb_books[i].book;
    kbi_return_real(n, any ? 1 : 0);
}

// A handle that xlb_release refuses is error 9901. On success nothing is returned.
void kbi_xlbkrelease(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkrelease()";
    int32_t h;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (xlb_release(h)) return kbi_fail(9901);
    kbi_return_empty(n);
}

void kbi_xlbkreleaseex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkreleaseex()";
    if (n != 2 || kbi_xl_status_arg(kv_arg(n, 2))) return kbi_return_empty(n);
    KavuValue *st = kv_arg(n, 2);
    int32_t h;
    // The release runs only when the handle was read, since || stops at the first failure. An
    // unreadable handle and a refused release share status 1.
    if (arg_int(n, 1, &h) || xlb_release(h)) return kbi_xl_set(st, 1), kbi_return_empty(n);
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

// Answers 1 for a handle with a workbook and 0 for one without; an argument of the wrong kind is
// an error instead.
void kbi_xlbksetlocale(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbksetlocale()";
    int32_t h;
    std::string loc;
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_text(n, 2, &loc)) return kbi_fail(rc);
    kbi_return_real(n, xlb_slot(h) ? 1 : 0);
}

void kbi_xlbkaddsheet(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkaddsheet()";
    int32_t h;
    std::string name;
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_text(n, 2, &name)) return kbi_fail(rc);
    // The name is judged before the workbook is touched, so an empty or overlong one gives 3602
    // even when the handle is bad.
    if (!name_len_ok(name)) return kbi_fail(3602);
    if (xlb_add_sheet(h, name.c_str())) return kbi_fail(9901);
    // The result is the sheet's index, found by looking the name up again after the add.
    kbi_return_real(n, xlb_sheet_index(h, name.c_str()));
}

void kbi_xlbkaddsheetex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkaddsheetex()";
    if (n != 3 || kbi_xl_status_arg(kv_arg(n, 3))) return kbi_return_real(n, -1);
    KavuValue *st = kv_arg(n, 3);
    int32_t h;
    std::string name;
    // The length test stands last because name is filled by the reader before it. All three
    // failures give status 1; a sheet the workbook layer refuses gives 7 below.
    if (arg_int(n, 1, &h) || arg_text(n, 2, &name) || !name_len_ok(name))
        return kbi_xl_set(st, 1), kbi_return_real(n, -1);
    if (xlb_add_sheet(h, name.c_str())) return kbi_xl_set(st, 7), kbi_return_real(n, -1);
    kbi_xl_set(st, 0);
    kbi_return_real(n, xlb_sheet_index(h, name.c_str()));
}

void kbi_xlbksheetcount(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbksheetcount()";
    int32_t h;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    // Two negative answers are kept apart: -2 for a number that can be no handle, -1 for a handle
    // in range without a workbook. A missing handle arrives as INT32_MIN and so gives -2.
    if (h < 0 || h >= XLB_SLOTS) return kbi_return_real(n, -2);
    const xl_book *b = xlb_book(h);
    kbi_return_real(n, b ? static_cast<double>(b->sheets.size()) : -1);
}

// Failures return 0, which is also the count of a workbook without sheets. Only the status
// separates them: 0 for a true count, 1 for an unreadable handle, 5 for no workbook.
void kbi_xlbksheetcountex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbksheetcountex()";
    if (n != 2 || kbi_xl_status_arg(kv_arg(n, 2))) return kbi_return_real(n, 0);
    KavuValue *st = kv_arg(n, 2);
    int32_t h;
    if (arg_int(n, 1, &h)) return kbi_xl_set(st, 1), kbi_return_real(n, 0);
    const xl_book *b = xlb_book(h);
    if (!b) return kbi_xl_set(st, 5), kbi_return_real(n, 0);
    kbi_xl_set(st, 0);
    kbi_return_real(n, static_cast<double>(b->sheets.size()));
}

// The names are gathered into one vector because kbi_xl_strings wants them side by side. A
// workbook without sheets gives a 0 x 1 matrix, not null; null means the matrix could not be made.
// The caller must pass a workbook that exists.
KavuValue *sheet_names(const xl_book *b)
{
    std::vector<std::string> names;
    for (const auto &s : b->sheets) names.push_back(s.name);
    return kbi_xl_strings(names.data(), static_cast<int64_t>(names.size()));
}

void kbi_xlbksheetlist(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbksheetlist()";
    int32_t h;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    const xl_book *b = xlb_book(h);
    if (!b) return kbi_fail(9901);   // before any vector is made for a count it has not
    KavuValue *r = sheet_names(b);
    // kbi_xl_strings has set the error word by now, so there is no kbi_fail call.
    if (!r) return;
    kv_builtin_return(n, r);
}

void kbi_xlbksheetlistex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbksheetlistex()";
    // The empty result is made before anything can go wrong, so that each later failure has a
    // matrix to return without a new allocation. From here each path must either return it or free
    // it.
    KavuValue *fail = kv_new_matrix(KV_STRING, 0, 1);
    if (!fail) return;
    if (n != 2 || kbi_xl_status_arg(kv_arg(n, 2))) return void(kv_builtin_return(n, fail));
    KavuValue *st = kv_arg(n, 2);
    int32_t h;
    if (arg_int(n, 1, &h)) return kbi_xl_set(st, 1), void(kv_builtin_return(n, fail));
    const xl_book *b = xlb_book(h);
    KavuValue *r = b ? sheet_names(b) : nullptr;
    if (!r) {
        // A failed sheet_names leaves the error word set. It is cleared so that the failure is
        // reported by status 5 alone, the same code as for a handle without a workbook.
        kv_vm.error_word = 0;
        kbi_xl_set(st, 5);
        return void(kv_builtin_return(n, fail));
    }
    // The spare result was not handed over on this path, so it is freed here.
    kv_free_value(fail);
    kbi_xl_set(st, 0);
    kv_builtin_return(n, r);
}

// More than a query: it also makes the active sheet the slot's current one. When the active index
// names no sheet, -1 is returned and cur_sheet stays as it was.
void kbi_xlbkgetactivesheet(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkgetactivesheet()";
    int32_t h;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    XlBook *s = xlb_slot(h);
    if (!s || s->book->active < 0 || s->book->active >= static_cast<int32_t>(s->book->sheets.size()))
        return kbi_return_real(n, -1);
    s->cur_sheet = s->book->active;
    kbi_return_real(n, s->cur_sheet);
}

// Argument errors, a bad status argument included, are raised as errors; a bad handle or sheet
// index is reported as status 7.
void kbi_xlbkdeletesheet(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkdeletesheet()";
    int32_t h, k;
    if (int rc = kbi_xl_count(n, 3, 3)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_int(n, 2, &k)) return kbi_fail(rc);
    if (int rc = kbi_xl_status_arg(kv_arg(n, 3))) return kbi_fail(rc);
    KavuValue *st = kv_arg(n, 3);
    XlBook *s = xlb_slot(h);
    // The index is taken whole: only 0..count-1 names a sheet.
    if (!s || k < 0 || k >= static_cast<int32_t>(s->book->sheets.size())) return kbi_xl_set(st, 7), kbi_return_empty(n);
    xl_book *b = s->book;
    // The erase moves each later sheet down by one, so indexes a program kept for those sheets no
    // longer fit.
    b->sheets.erase(b->sheets.begin() + k);
    const int32_t count = static_cast<int32_t>(b->sheets.size());
    // Keeps the active index on its sheet, or on a valid one. With four sheets and sheet 2 active,
    // deleting 0 makes it 1, the same sheet. With three sheets, deleting the active sheet 2 also
    // gives 1, now the last. Deleting the active sheet 1 of three leaves 1, which is the sheet
    // that followed.
    if (b->active > k || b->active >= count) b->active = b->active > 0 ? b->active - 1 : 0;
    // Deleting the last sheet does take it out, yet the status is 7, as for a bad index. cur_sheet
    // becomes -1 because there is no sheet left to point at.
    if (count == 0) {
        s->cur_sheet = -1;
        return kbi_xl_set(st, 7), kbi_return_empty(n);
    }
    // The current sheet follows the active one after a delete, whichever sheet was current before.
    s->cur_sheet = b->active;
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

// The size of one of the tables of the workbook whose handle is the one
// argument; -1 for a handle without a workbook.
template <typename Size>
void table_size(int32_t n, Size size)
{
    int32_t h;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    const xl_book *b = xlb_book(h);
    // The size function is called only with a workbook, so the lambdas passed in need no null
    // check.
    kbi_return_real(n, b ? static_cast<double>(size(*b)) : -1);
}

void kbi_xlbkfmtcount(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkfmtcount()";
    // table_size does not set running_builtin, so it is set before this call.
    table_size(n, [](const xl_book &b) { return b.formats.size(); });
}

// The new format is a copy of the model, or a default one when the model index names no format; a
// bad model is not an error. The answer is the new format's index: with 3 formats present it is 3.
void kbi_xlbkaddformat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkaddformat()";
    int32_t h, model;
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_int(n, 2, &model)) return kbi_fail(rc);
    xl_book *b = xlb_book(h);
    if (!b) return kbi_return_real(n, -1);
    xl_format f;
    // The model is copied into f first, because push_back may move the vector's elements.
    if (model >= 0 && model < static_cast<int32_t>(b->formats.size())) f = b->formats[model];
    b->formats.push_back(f);
    kbi_return_real(n, static_cast<double>(b->formats.size()) - 1);
}

void kbi_xlbkactivefmt(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkactivefmt()";
    int32_t h, k;
    if (int rc = kbi_xl_count(n, 3, 3)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_int(n, 2, &k)) return kbi_fail(rc);
    if (int rc = kbi_xl_status_arg(kv_arg(n, 3))) return kbi_fail(rc);
    KavuValue *st = kv_arg(n, 3);
    XlBook *s = xlb_slot(h);
    // The cast lets one comparison refuse both ends: -1 becomes 4294967295, which is past the end
    // of the table. A bad handle and a bad index share status 10.
    if (!s || static_cast<uint32_t>(k) >= s->book->formats.size()) return kbi_xl_set(st, 10), kbi_return_empty(n);
    // Only the slot's current format changes; the format table is left alone.
    s->cur_format = k;
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

void kbi_xlbkaddcustomnumformat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkaddcustomnumformat()";
    int32_t h;
    std::string text;
    if (int rc = kbi_xl_count(n, 3, 3)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_text(n, 2, &text)) return kbi_fail(rc);
    if (int rc = kbi_xl_status_arg(kv_arg(n, 3))) return kbi_fail(rc);
    KavuValue *st = kv_arg(n, 3);
    // The text's length is tested before the handle, so an empty or overlong text gives status 10
    // and -1 with or without a workbook.
    if (!name_len_ok(text)) return kbi_xl_set(st, 10), kbi_return_real(n, -1);
    kbi_xl_set(st, 0);
    xl_book *b = xlb_book(h);
    // The status is already 0 here, so a handle without a workbook shows only in the returned 0.
    kbi_return_real(n, b ? xl_numfmt_add(b, text) : 0);
}

void kbi_xlcustomnumformat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlcustomnumformat()";
    int32_t h, id;
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_int(n, 2, &id)) return kbi_fail(rc);
    const xl_book *b = xlb_book(h);
    // A handle without a workbook and an id without a text both end as null, and so as the same
    // error 9901.
    const std::string *t = b ? xl_numfmt_text(b, id) : nullptr;
    if (!t) return kbi_fail(9901);
    // The default limit applies, so a longer text is cut to at most 32765 bytes.
    kbi_xl_return_text(n, *t);
}

void kbi_xlbkcolorpack(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkcolorpack()";
    int32_t h, r, g, bl;
    if (int rc = kbi_xl_count(n, 5, 5)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_int(n, 2, &r)) return kbi_fail(rc);
    if (int rc = arg_int(n, 3, &g)) return kbi_fail(rc);
    if (int rc = arg_int(n, 4, &bl)) return kbi_fail(rc);
    if (int rc = kbi_xl_status_arg(kv_arg(n, 5))) return kbi_fail(rc);
    KavuValue *st = kv_arg(n, 5);
    // The handle must name a workbook, although the packing itself takes only the three colour
    // parts. Those reach xl_color_pack truncated to integers, with no range check here.
    if (!xlb_slot(h)) return kbi_xl_set(st, 10), kbi_return_real(n, -1);
    kbi_xl_set(st, 0);
    kbi_return_real(n, xl_color_pack(r, g, bl));
}

void kbi_xlbkaddfont(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkaddfont()";
    int32_t h, model;
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_int(n, 2, &model)) return kbi_fail(rc);
    xl_book *b = xlb_book(h);
    if (!b) return kbi_return_real(n, -1);
    // Font 0 is the starting point, so the font table must not be empty. A model index outside the
    // table leaves that copy in use, where kbi_xlbkaddformat would take a default format.
    xl_font f = b->fonts.front();
    if (model >= 0 && model < static_cast<int32_t>(b->fonts.size())) f = b->fonts[model];
    b->fonts.push_back(f);
    kbi_return_real(n, static_cast<double>(b->fonts.size()) - 1);
}

void kbi_xlbkgetfont(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkgetfont()";
    int32_t h;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    const XlBook *s = xlb_slot(h);
    // cur_font is checked against the table before it is reported, so the answer is either the
    // index of a font that exists or -1.
    const bool ok = s && s->cur_font >= 0 && s->cur_font < static_cast<int32_t>(s->book->fonts.size());
    kbi_return_real(n, ok ? s->cur_font : -1);
}

void kbi_xlbksetdefaultfont(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbksetdefaultfont()";
    int32_t h, size;
    std::string name;
    if (int rc = kbi_xl_count(n, 4, 4)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_text(n, 2, &name)) return kbi_fail(rc);
    if (int rc = arg_int(n, 3, &size)) return kbi_fail(rc);
    if (int rc = kbi_xl_status_arg(kv_arg(n, 4))) return kbi_fail(rc);
    KavuValue *st = kv_arg(n, 4);
    xl_book *b = xlb_book(h);
    if (!b || !name_len_ok(name)) return kbi_xl_set(st, 10), kbi_return_empty(n);
    // The default font is entry 0, changed in place. kbi_xlbkgetdefaultfont reads the same entry
    // and kbi_xlbkaddfont copies it, so fonts added later without a valid model start from these
    // values.
    b->fonts.front().name = name;
    b->fonts.front().size = static_cast<uint16_t>(size);
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

void kbi_xlbkfontcount(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkfontcount()";
    table_size(n, [](const xl_book &b) { return b.fonts.size(); });
}

// Argument 2 carries the font size, not a status code, but must pass the same checks because it
// too is written in place. Without a workbook the size is 0 and the name empty.
void kbi_xlbkgetdefaultfont(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkgetdefaultfont()";
    int32_t h;
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = kbi_xl_status_arg(kv_arg(n, 2))) return kbi_fail(rc);
    const xl_book *b = xlb_book(h);
    kbi_xl_set(kv_arg(n, 2), b ? b->fonts.front().size : 0);
    if (!b) return kbi_return_text(n, "");
    kbi_xl_return_text(n, b->fonts.front().name);
}

void kbi_xlbkdatepack(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkdatepack()";
    int32_t h;
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    const KavuValue *p = kv_arg(n, 2);
    if (int rc = kbi_need_value(p)) return kbi_fail(rc);
    if (int rc = kbi_need_real(p)) return kbi_fail(rc);
    // The shape is judged before the count: a 2 x 7 matrix gives 3201, a 1 x 6 vector 3200. A row
    // or a column of seven is accepted.
    if (p->rows != 1 && p->cols != 1) return kbi_fail(3201);
    if (p->rows * p->cols != 7) return kbi_fail(3200);
    int32_t part[7];
    // Parts are truncated toward zero, and a missing or out-of-range part goes on as INT32_MIN for
    // xl_date_pack to judge.
    for (int i = 0; i < 7; ++i) part[i] = kbi_xl_trunc(kbi_real_flat(p, i));
    const xl_book *b = xlb_book(h);
    double serial = MATH_MISSING;
    if (!b || !xl_date_pack(b, part[0], part[1], part[2], part[3], part[4], part[5], part[6], &serial))
        serial = MATH_MISSING;
    kbi_return_real(n, serial);
}

void kbi_xlbkdateunpack(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkdateunpack()";
    int32_t h;
    double serial;
    if (int rc = kbi_xl_count(n, 2, 2)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = kbi_xl_real(kv_arg(n, 2), &serial)) return kbi_fail(rc);
    // The zeros stand as the answer when the handle has no workbook: the result is then a row of
    // seven zeros, with no error raised.
    int32_t part[7] = {0, 0, 0, 0, 0, 0, 0};
    if (const xl_book *b = xlb_book(h)) xl_date_unpack(b, serial, part);
    KavuValue *r = kv_new_matrix(KV_REAL, 1, 7);
    if (!r) return;
    for (int i = 0; i < 7; ++i) kv_real(r)[i] = part[i];
    kv_builtin_return(n, r);
}

void kbi_xlbktypequery(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbktypequery()";
    int32_t h;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    const XlBook *s = xlb_slot(h);
    // The answer is the kind kept in the slot, or -1 when the handle has no workbook.
    kbi_return_real(n, s ? s->kind : -1);
}

void kbi_xlbkis1904(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkis1904()";
    int32_t h;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    kbi_return_real(n, xlb_is_date1904(h) ? 1 : 0);
}


// ---- pictures ----

void kbi_xlbkaddpicture(int32_t n, int32_t)
{
    // Two failures look different to the caller: an unusable name gives status 10 and returns -1,
    // while a wrong workbook or an unusable file gives status 9 and returns nothing.
    kv_vm.running_builtin = "_xlbkaddpicture()";
    int32_t h;
    std::string name;
    if (int rc = kbi_xl_count(n, 3, 3)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_text(n, 2, &name)) return kbi_fail(rc);
    if (int rc = kbi_xl_status_arg(kv_arg(n, 3))) return kbi_fail(rc);
    KavuValue *st = kv_arg(n, 3);
    if (!name_len_ok(name)) return kbi_xl_set(st, 10), kbi_return_real(n, -1);
    XlBook *s = xlb_slot(h);
    xl_picture p;
    bool ok = s && s->kind == 1;   // the binary kind keeps no pictures in this build
    // The file is read only when the workbook can hold pictures, so a wrong handle costs no disk
    // access.
    if (ok) {
        // Read whole without waiting: a FIFO or a device is no picture.
        ok = plat_read_file(name, p.bytes);
        // The empty test comes before xl_picture_kind, which fills in width and height and answers
        // with the type; a negative type means the bytes are not taken as a picture.
        ok = ok && !p.bytes.empty() && (p.type = xl_picture_kind(p.bytes, &p.width, &p.height)) >= 0;
    }
    if (!ok) return kbi_xl_set(st, 9), kbi_return_empty(n);
    // The bytes are moved, not copied, so p must not be used after this line. The returned index
    // counts from 0 and is the one kbi_xlbkgetpicture takes.
    s->book->pictures.push_back(std::move(p));
    kbi_xl_set(st, 0);
    kbi_return_real(n, static_cast<double>(s->book->pictures.size()) - 1);
}

// Writes a stored picture to a file and answers with its type. The status covers only the name's
// length, so later failures show in the returned value: -1 for no workbook or a failed write, 255
// for an index without a picture.
void kbi_xlbkgetpicture(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlbkgetpicture()";
    int32_t h, k;
    std::string name;
    if (int rc = kbi_xl_count(n, 4, 4)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_int(n, 2, &k)) return kbi_fail(rc);
    if (int rc = arg_text(n, 3, &name)) return kbi_fail(rc);
    if (int rc = kbi_xl_status_arg(kv_arg(n, 4))) return kbi_fail(rc);
    KavuValue *st = kv_arg(n, 4);
    if (!name_len_ok(name)) return kbi_xl_set(st, 10), kbi_return_real(n, -1);
    kbi_xl_set(st, 0);
    const xl_book *b = xlb_book(h);
    if (!b) return kbi_return_real(n, -1);
    if (k < 0 || k >= static_cast<int32_t>(b->pictures.size())) return kbi_return_real(n, 255);
    const xl_picture &p = b->pictures[static_cast<size_t>(k)];
    // The picture is written beside the file it replaces and renamed over it
    // when complete, so a failed write leaves an old file whole.
    file_out out;
    if (file_out_open(&out, name.c_str(), true, FOPEN_QUIET) != 0) return kbi_return_real(n, -1);
    const int len = static_cast<int>(p.bytes.size());
    // A short write counts as a failure: the unfinished output is abandoned, not committed.
    if (fd_write_all(out.fd, p.bytes.data(), len) != len) {
        file_out_abandon(&out);
        return kbi_return_real(n, -1);
    }
    // The type is returned only once the commit has succeeded; until then the named file does not
    // hold the new picture.
    kbi_return_real(n, file_out_commit(&out) == 0 ? p.type : -1);
}

}  // namespace

// Pairs each name with its function; the null pair marks the end, so new entries go above it.
const KavuBuiltinImpl kbi_family_xlbook[] = {
    {"_xlbkcreate", kbi_xlbkcreate},
    {"_xlbkcreateex", kbi_xlbkcreateex},
    {"_xlbksave", kbi_xlbksave},
    {"_xlbksaveex", kbi_xlbksaveex},
    {"_xlbkload", kbi_xlbkload},
    {"_xlbkloadex", kbi_xlbkloadex},
    {"_xlbkauth", kbi_xlbkauth},
    {"_xlbkrelease", kbi_xlbkrelease},
    {"_xlbkreleaseex", kbi_xlbkreleaseex},
    {"_xlbksetlocale", kbi_xlbksetlocale},
    {"_xlbkaddsheet", kbi_xlbkaddsheet},
    {"_xlbkaddsheetex", kbi_xlbkaddsheetex},
    {"_xlbksheetcount", kbi_xlbksheetcount},
    {"_xlbksheetcountex", kbi_xlbksheetcountex},
    {"_xlbksheetlist", kbi_xlbksheetlist},
    {"_xlbksheetlistex", kbi_xlbksheetlistex},
    {"_xlbkgetactivesheet", kbi_xlbkgetactivesheet},
    {"_xlbkdeletesheet", kbi_xlbkdeletesheet},
    {"_xlbkfmtcount", kbi_xlbkfmtcount},
    {"_xlbkaddformat", kbi_xlbkaddformat},
    {"_xlbkactivefmt", kbi_xlbkactivefmt},
    {"_xlbkaddcustomnumformat", kbi_xlbkaddcustomnumformat},
    {"_xlcustomnumformat", kbi_xlcustomnumformat},
    {"_xlbkcolorpack", kbi_xlbkcolorpack},
    {"_xlbkaddfont", kbi_xlbkaddfont},
    {"_xlbkgetfont", kbi_xlbkgetfont},
    {"_xlbksetdefaultfont", kbi_xlbksetdefaultfont},
    {"_xlbkfontcount", kbi_xlbkfontcount},
    {"_xlbkgetdefaultfont", kbi_xlbkgetdefaultfont},
    {"_xlbkdatepack", kbi_xlbkdatepack},
    {"_xlbkdateunpack", kbi_xlbkdateunpack},
    {"_xlbktypequery", kbi_xlbktypequery},
    {"_xlbkis1904", kbi_xlbkis1904},
    {"_xlbkaddpicture", kbi_xlbkaddpicture},
    {"_xlbkgetpicture", kbi_xlbkgetpicture},
    {nullptr, nullptr},
};
