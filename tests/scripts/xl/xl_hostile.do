* Hostile workbooks: sheets naming one stream or part many times, cells
* naming one long shared string many times, parts that fail their check
* sum, are cut short or unpack to far more than their size (or than the
* size their entry says, which may lie), a cut sheet stream. A load
* either fails with the reader's reason, leaving the slot table as it
* was, or holds the shared string once; the data in memory stay and the
* session goes on.
set obs 3
generate x = _n
_datasignature
local sig "`r(datasignature)'"
kavu
st = .
/* 20,000 sheets naming one stream; 100,000 sheets naming one part */
_xlbkload(0, "xls_sheet_amplify.xls")
_xlbkload(1, "xlsx_sheet_amplify.xlsx")
_xlbkloadex(1, "xlsx_sheet_amplify.xlsx", st), st
/* 50,000 cells naming one 65,535-byte string; 100,000 cells naming one 1 MiB string */
h = _xlbkload(0, "xls_sst_amplify.xls")
_xlbksheetcount(h), _xlshcelltype(h, 0, 0, 0), strlen(_xlshreadstr(h, 0, 49999, 0))
_xlbkrelease(h)
h = _xlbkload(1, "xlsx_sst_amplify.xlsx")
_xlbksheetcount(h), _xlshcelltype(h, 0, 999, 99), strlen(_xlshreadstr(h, 0, 999, 99))
_xlbkrelease(h)
/* damaged parts and streams */
_xlbkload(1, "xlsx_bad_crc.xlsx")
_xlbkload(1, "cut_part.xlsx")
_xlbkload(1, "ratio_part.xlsx")
_xlbkload(0, "cut_stream.xls")
_xlbkloadex(0, "cut_stream.xls", st), st
/* 5 MB files of a 5 GiB sheet part: the sizes the entry says (zip64,
   the zip64 escape alone, a ratio past the bound, a packed size past the
   end of the file) and a stream that goes on past a small size it says */
_xlbkload(1, "zip64_part.xlsx")
_xlbkload(1, "escape_part.xlsx")
_xlbkload(1, "ratio_big.xlsx")
_xlbkload(1, "long_claim.xlsx")
_xlbkload(1, "short_claim.xlsx")
_xlbkloadex(1, "short_claim.xlsx", st), st
/* a small sheet whose sizes are in a zip64 extra field, which the zip
   library cannot read */
_xlbkload(1, "zip64_small.xlsx")
/* the good ones they were made from */
h = _xlbkload(1, "good.xlsx")
_xlshreadstr(h, 0, 0, 0)
_xlbkrelease(h)
h = _xlbkload(0, "good.xls")
_xlshreadstr(h, 0, 1, 0)
_xlbkrelease(h)
_xlbkauth()
end
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "the session goes on"
