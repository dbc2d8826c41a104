// The workbook behind the Excel import dialog: loading a file the way the
// dialog does (the binary reader first whatever the extension, then the
// XML reader, refusing large XML files unless allowed), the reason of a
// failed load, and the table of the sheets the dialog lists.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "include/korva/host/excel_types.h"
#include "kernel/docs/xl/xl_book.h"

// The largest XML workbook read while the setting excelxlsxlargefile is off.
constexpr int64_t XLB_IMPORT_XLSX_LIMIT = 41943040;
// Sheets at this index or later are never listed.
constexpr int32_t XLB_IMPORT_MAX_SHEETS = 500;

// Whether a file of that name can be opened for reading. A folder cannot:
// it opens on Linux, but no reader takes it, and every folder passed on
// the way while a path is typed would be reported as a bad workbook.
bool xlb_import_readable(const std::string &name);

// 0: loaded into *book (kind 0 binary, 1 XML); 1: no file of that name can
// be opened for reading (nothing to report); 2: the load failed, err says why.
int xlb_import_load(const std::string &name, bool large_ok, std::unique_ptr<xl_book> *book, int *kind,
                    xlb_load_error *err);

// The sheets the list shows, in order: of the first 500, those with a
// name a command can carry and at least one used cell.
std::vector<xlb_sheet_entry> xlb_import_sheets(const xl_book *b);
// The list item's text: the name cut to 31 bytes, a blank, the range.
std::string xlb_import_item_text(const xlb_sheet_entry &e);
