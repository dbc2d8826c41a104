// The XML dataset commands and what their readers share.
//
//   xmlsave [varlist using] file [if] [in] [, replace legible dtd
//           doctype(dta|excel)]
//   xmluse file [, clear doctype(dta|excel) sheet("name") cells(A1:D20)
//          firstrow missing allstring datestring nocompress]
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct xml_doc;

// The settings of one xmluse run, read by the handlers of both readers.
struct xmluse_state {
    std::string doctype;          // "dta" or "excel"
    bool doctype_given = false;
    std::string sheet;            // sheet(); the first worksheet's name when empty
    std::string cells;            // cells()
    bool firstrow = false, missing = false, allstring = false, datestring = false, nocompress = false;
    int64_t counter = 0;          // observations stored (dta), rows accepted (spreadsheet)
    int64_t nobs = 0;             // the observations the dta header or the spreadsheet table declares
    bool sheet_found = false;
    std::string file;             // the file being read
    // By variable number: 1 while the column is open, its first data row
    // having had no value there (a missing number is written as a cell
    // without Data): its first cell with a value then gives its type.
    std::vector<uint8_t> open_columns;
};
extern xmluse_state xmluse_run;

// The message routine of both readers: prints by code (what and where are
// optional texts) and returns the code of the failure (610 after the form
// error for most codes).
int xmluse_error(int code, const char *what = nullptr, const char *where = nullptr);
// The form error: the file paragraph with "not Korva format"; 610.
int xmluse_form_error();
// Gives the dataset exactly n observations: new ones start as missing
// values (empty strings), extra ones go. 0 or the store's code.
int xmluse_set_nobs(int64_t n);
// Loads a spreadsheet XML file into the empty dataset.
int xmluse_excel(const char *file);
// The same over bytes in memory.
int xmluse_excel_bytes(const char *bytes, size_t n);
// Records the dataset's file: S_FN (removed when name is empty), the name
// in the window title, and the data count as unchanged.
void xml_dataset_name_set(const char *name);
// Loads bytes of the dataset XML form (or, with excel set, of a
// spreadsheet) into the empty dataset with the settings in xmluse_run, as
// xmluse does with a file; for the fuzz targets. On failure the dataset is
// cleared.
int xmluse_load_bytes(const char *bytes, size_t n, bool excel);
