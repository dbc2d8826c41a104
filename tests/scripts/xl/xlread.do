* Spreadsheet reads from Kavu: cell types, number formats of a column,
* columns forced to numbers and to text, dates both ways, calendar parts,
* names from a row, on workbooks written by openpyxl and by Korva.
kavu
st = .
h = _xlbkload(1, "xlread_mixed.xlsx")
/* cell types: 0 empty, 1 number, 2 string, 3 boolean; no sheet 5 */
(_xlshcelltype(h, 0, 1, 0), _xlshcelltype(h, 0, 1, 1), _xlshcelltype(h, 0, 1, 3), _xlshcelltype(h, 0, 9, 9), _xlshcelltype(h, 7, 0, 0))
_xlshcelltype(h, 0, -1, 0)
/* number formats of a column: -1 for text; the first empty cell ends the scan */
_xlshreadcolkrfmt(h, 0, 0, 3, 5)
_xlshreadcolkrfmt(h, 9, 0, 3, 5)
_xlshreadcolkrfmt(h, 0, 0, 3, 0)
/* the same built-in answers to the name the readers give it */
_xlshreadcolstfmt(h, 0, 0, 3, 5) == _xlshreadcolkrfmt(h, 0, 0, 3, 5)
/* forced numbers: texts converted when asked, dates by their formats */
_xlshreadnumcolforce(h, 0, 1, 1, 3, 1, 0, 0)
_xlshreadnumcolforce(h, 0, 1, 1, 3, 0, 0, 0)
_xlshreadnumcolforce(h, 0, 1, 4, 4, 1, 1, -9)
(_xlshreadnumcolforce(h, 0, 1, 5, 1, 1, 0, 0), _xlshreadnumcolforce(h, 0, 1, 6, 1, 1, 0, 0), _xlshreadnumcolforce(h, 0, 1, 5, 1, 0, 0, 0))
_xlshreadnumcolforce(h, 0, 1, 0, 2, 0, 0, 0)
_xlshreadnumcolforce(h, 0, 1, 2, 2, 1, 0, 0)
_xlshreadnumcolforce(h, 9, 1, 0, 2, 0, 0, 0)
/* forced texts: maxlen cuts bytes; dates by their Korva formats; numbers by the format given */
_xlshreadstringcolforce(h, 0, 0, 1, 3, 5, "")
_xlshreadstringcolforce(h, 0, 1, 0, 2, 30, "")
_xlshreadstringcolforce(h, 0, 1, 3, 2, 30, "%9.3f")
_xlshreadstringcolforce(h, 0, 1, 7, 1, 2, "")
_xlshreadstringcolforce(h, 0, 1, 0, 0, 30, "")
_xlshreadstringcolforce(h, 0, 1, 0, 2, 32767, "")
_xlshreadstringcolforceex(h, 0, 1, 3, 2, 30, st)
st
rows(_xlshreadstringcolforceex(h, 0, 1, 3, 0, 30, st)), st
rows(_xlshreadstringcolforceex(h, 8, 1, 3, 2, 30, st)), st
/* dates */
(_xlshisdate(h, 0, 2, 0), _xlshisdate(h, 0, 2, 2), _xlshisdate(h, 0, 2, 3), _xlshisdate(h, 0, 0, 0), _xlshisdate(h, 5, 2, 0))
_xlshreadcolasdate(h, 0, 2, 1, 1)
_xlshreadcolasdate(h, 0, 2, 0, 1)
_xlshreaddtcol(h, 0, 1, 0, 3)
_xlshreadcolasdateex(h, 0, 2, 0, 0, st)
st
rows(_xlshreadcolasdateex(h, 4, 2, 0, 1, st)), st
/* names from a row */
_xlshvarnamesforrow(h, 0, 0, 0, 3)
_xlshrowasvars(h, 0, 0, 0, 3)
_xlshvarnamesforrow(h, 0, 0, 4, 7)
_xlshvarnamesforrow(h, 0, 1, 0, 3)
_xlshrowasvars(h, 0, 1, 0, 3)
_xlshvarnamesforrow(h, 0, 0, 6, 9)
_xlshvarnamesforrow(h, 0, 7, 0, 1)
_xlshrowasvars(h, 0, 7, 0, 1)
_xlshvarnamesforrow(h, 0, 0, 3, 2)
g = _xlbkcreate(1)
_xlbkaddsheet(g, "N")
_xlshwritestr(g, 0, 0, 2, "D")
_xlshwritenum(g, 0, 0, 3, 1)
/* used columns from C: element i names column col1 + i */
_xlshvarnamesforrow(g, 0, 0, 0, 3)
_xlshrowasvars(g, 0, 0, 0, 3)
/* a lone text B in column A: the names run to the column after the used
   ones (A and B), while the answer looks only at the used columns (B) */
_xlbkaddsheet(g, "Lone")
_xlshwritestr(g, 1, 0, 0, "B")
_xlshvarnamesforrow(g, 1, 0, 0, 3)
_xlshrowasvars(g, 1, 0, 0, 3), _xlshrowasvars(g, 1, 0, 0, 0), _xlshrowasvars(g, 1, 0, 1, 3)
/* a text, a date, an empty cell and a date: -1, 14, then 0 from the empty
   cell on */
_xlshwritestr(g, 1, 0, 2, "s")
_xlshwritenum(g, 1, 1, 2, 5, 14)
_xlshwritenum(g, 1, 3, 2, 6, 14)
_xlshreadcolkrfmt(g, 1, 0, 2, 5)'
/* 1904 and 1900 serials back to Korva dates */
h4 = _xlbkload(1, "xlread_1904.xlsx")
_xlbkis1904(h4), _xlshreadcolasdate(h4, 0, 0, 0, 1)
_xlshwritedatecol(h4, 0, 1, 0, (0 \ 43200000), 22, 0, "%tc", 0, "", 0)
_xlshwritedatecol(h4, 0, 3, 0, (0 \ -21856), 14, 0, "%td", 0, "", 0)
_xlshreadnumcol(h4, 0, 1, 0, 4)
_xlbkdatepack(h4, (1960, 1, 1, 0, 0, 0, 0)), _xlbkdatepack(h4, (1904, 1, 1, 6, 0, 0, 0)), _xlbkdatepack(h4, (1903, 12, 31, 0, 0, 0, 0))
_xlshwritenumcol(g, 0, 1, 0, (61 \ 60 \ 59 \ 1), 14, 0, "", 0)
_xlshreadcolasdate(g, 0, 1, 0, 4)
_xlshreadnumcolforce(g, 0, 1, 0, 4, 0, 0, 0)
/* korvadatepack */
korvadatepack("d", (2020, 1, 1, 0, 0, 0, 0 \ 2024, 2, 30, 0, 0, 0, 0 \ 0, 0, 0, 0, 0, 0, 0), 0, J(1, 3, 0))
korvadatepack("c", (1960, 1, 1, 12, 0, 0, 5 \ 1960, 1, 1, 24, 0, 0, 0 \ 1960, 1, 1, 0, 0, 60, 0), 0, J(1, 3, 0))
korvadatepack("d", (0, 0, 0, 0, 0, 0, 0), 1, (2020, 1, 1))
korvadatepack("d", (0, 0, 0, 0, 0, 0, 0), 1, (2020, 2, 30))
korvadatepack("D", (2020, 1, 1, 0, 0, 0, 0), 0, J(1, 3, 0))
korvadatepack("d", (2020, 1, 1, 0, 0, 0), 0, J(1, 3, 0))
korvadatepack("d", (2020, 1, 1, 0, 0, 0, 0), 0, J(1, 2, 0))
korvadatepack(1, (2020, 1, 1, 0, 0, 0, 0), 0, J(1, 3, 0))
/* the format report: a double underline is no single one; a cell without a formula */
f = _xlbkload(1, "xlread_font.xlsx")
r = _xlshcellfmt(f, 0, 0, 0)
rows(r)
r[(7 \ 32), .]
r = _xlshcellfmt(f, 0, 0, 1)
r[7, .]
/* an elapsed-time code (the built-in id 46) is a time, a colour code a number */
fmt = ""
_xlshcoltype(f, 0, 0, 1, 1, 0, 0, fmt)
fmt
_xlshcoltype(f, 0, 1, 1, 1, 0, 0, fmt)
fmt
end
