* Spreadsheet workbooks from Kavu: handles and slots, sheets, writers and
* readers, date serials, formats, labels and sheet layout.
kavu
/* handles: 0 and 49 name workbooks; 50, -1 and . name none */
st = .
for (i = 0; i < 50; i++) hh = _xlbkcreate(1)
hh, _xlbksheetcount(0), _xlbksheetcount(49), _xlbksheetcount(50), _xlbksheetcount(-1), _xlbksheetcount(.)
_xlbkcreateex(1, st), st
_xlbkcreate(1)
_xlbkauth()
for (i = 0; i < 50; i++) _xlbkrelease(i)
_xlbkauth(), _xlbksheetcount(3.9), _xlbksheetcount(-0.5)
_xlbkrelease(50)
_xlbkreleaseex(50, st)
st
_xlbksheetlist(0)
rows(_xlbksheetlistex(0, st)), cols(_xlbksheetlistex(0, st)), st
/* the large-file guard and failed loads leave the slot table as it was */
_xlbkload(1, "xlbook_big.xlsx")
_xlbkloadex(1, "xlbook_big.xlsx", st), st
_xlbkloadex(0, "xlbook_big.xlsx", st), st
_xlbkloadex(1, "no_such_file.xlsx", st), st
_xlbkauth()
/* a new workbook has no sheets; names of 0 or more than 1,024 bytes */
h = _xlbkcreate(1)
h, _xlbksheetcount(h), _xlbktypequery(h), _xlbkis1904(h), _xlbkfmtcount(h), _xlbkfontcount(h)
_xlbkaddsheet(h, "")
_xlbkaddsheetex(h, "", st), st
_xlbkaddsheet(h, "Data"), _xlbkaddsheet(h, "Two"), _xlbkaddsheet(h, "Three")
_xlbkaddsheetex(h, "two", st), st
/* names a workbook file cannot hold are refused: the characters : \ / ? * [ ],
   more than 31 characters, an apostrophe first or last */
hn = _xlbkcreate(1)
_xlbkaddsheet(hn, "a/b")
_xlbkaddsheetex(hn, "x[1]", st), st
_xlbkaddsheetex(hn, "a:b", st), st
_xlbkaddsheetex(hn, "a\\b", st), st
_xlbkaddsheetex(hn, "why?", st), st
_xlbkaddsheetex(hn, "a*", st), st
_xlbkaddsheetex(hn, "'q", st), st
_xlbkaddsheetex(hn, "q'", st), st
_xlbkaddsheetex(hn, 32 * "z", st), st
_xlbkaddsheetex(hn, 31 * "é", st), st
_xlbkaddsheetex(hn, 32 * "é", st), st
_xlbkaddsheetex(hn, "O'Brien & <Co>", st), st
_xlbksheetlist(hn)
_xlbkrelease(hn)
_xlbksheetlist(h)
/* deleting: an index outside 0..count-1 deletes nothing */
_xlbkdeletesheet(h, 65536, st)
st, _xlbksheetcount(h)
_xlbkdeletesheet(h, -1, st)
st, _xlbksheetcount(h)
_xlbkdeletesheet(h, 3, st)
st, _xlbksheetcount(h)
_xlbkdeletesheet(h, 0, st)
st
_xlbksheetlist(h)
_xlbkgetactivesheet(h)
_xlbkdeletesheet(h, "0", st)
/* date packing */
_xlbkdatepack(h, (1960, 1, 1, 0, 0, 0, 0))
_xlbkdatepack(h, (1900, 3, 1, 12, 0, 0, 0)), _xlbkdatepack(h, (1900, 2, 28, 0, 0, 0, 0)), _xlbkdatepack(h, (1900, 2, 29, 0, 0, 0, 0))
_xlbkdatepack(h, (2024 \ 2 \ 29 \ 6 \ 0 \ 0 \ 0))
_xlbkdatepack(h, J(2, 7, 1))
_xlbkdatepack(h, (2024, 2, 29, 6, 0, 0))
_xlbkdatepack(h, ("a", "b"))
_xlbkdatepack(-1, (2024, 2, 29, 6, 0, 0, 0))
_xlbkdateunpack(h, 21916.5), _xlbkdateunpack(h, 60), _xlbkdateunpack(-1, 60)
end
kavu
st = .
h = _xlbkcreate(1)
_xlbkaddsheet(h, "S")
/* writers: missing modes 0, 1 and 2 */
_xlshwritenumcol(h, 0, 0, 0, (1 \ . \ 3), 2, 0, "", 0)
_xlshwritenumcol(h, 0, 0, 1, (1 \ .a), 4, 1, "n/a", 0)
_xlshwritenumcol(h, 0, 0, 2, (. \ 5), 2, 2, "", 0)
_xlshreadnumcol(h, 0, 0, 0, 3)
_xlshreadstr(h, 0, 1, 1)
_xlshreadnumcol(h, 0, 0, 2, 2)
_xlshgetcellfmt(h, 0, 1, 0), _xlshgetcellfmt(h, 0, 0, 0), _xlshgetcellfmt(h, 0, 5, 5)
_xlfmtgetnumfmt(h)
/* a missing value is written as it is given: a number cell holding that
   value's number (1 is the number type, 4 would be a blank cell) */
_xlshwritenum(h, 0, 6, 0, ., 2)
_xlshreadnum(h, 0, 6, 0), _xlshgetcellfmt(h, 0, 6, 0), _xlshcelltype(h, 0, 6, 0)
_xlshreadnum(h, 0, 6, 0) == ., _xlshreadnum(h, 0, 6, 0) == 8.98846567431158e307
_xlshwritenum(h, 0, 7, 0, .z)
_xlshreadnum(h, 0, 7, 0) == .z, _xlshcelltype(h, 0, 7, 0)
/* a cell text past 32,766 bytes reads back cut before the character that
   does not fit whole */
_xlshwritestr(h, 0, 8, 1, 32765 * "a" + "é")
t = _xlshreadstr(h, 0, 8, 1)
strlen(t), ustrinvalidcnt(t)
_xlshwritenum(h, 0, 6, 1, 7.25)
_xlshreadnum(h, 0, 6, 1), _xlshreadnum(h, 9, 6, 1)
/* argument faults */
_xlshwritenumcol(h, 0, 0, 0, J(0, 1, 0), 2, 0, "", 0)
_xlshwritenumcolex(h, 0, 0, 0, J(0, 1, 0), 2, 0, "", 0, st)
st
_xlshwritenumcol(h, 0, 0, 0, J(3, 2, 0), 2, 0, "", 0)
_xlshwritenumcolex(h, 0, 0, 0, J(3, 2, 0), 2, 0, "", 0, st)
st
_xlshwritenumcolex(h, 0, 0, 0, (1 \ 2), 2, 0, "", 0, "st")
_xlshwritenum(h, 0, -1, 0, 1)
_xlshwritestr(h, 0, 0, -1, "a")
/* a refused third write: the first two cells stay written */
_xlshwritenumcol(h, 0, 1048574, 3, (1 \ 2 \ 3), -1, 0, "", 0)
_xlshreadnumcol(h, 0, 1048574, 3, 2)
_xlshwritenumcolex(h, 0, 1048574, 4, (1 \ 2 \ 3), -1, 0, "", 0, st)
st, _xlshreadnum(h, 0, 1048575, 4)
_xlshwritestrcolex(h, 0, 1048574, 5, ("a" \ "b" \ "c"), st)
st
_xlshreadstr(h, 0, 1048575, 5)
_xlshwritestrcolex(h, 7, 0, 5, ("a" \ "b"), st)
st
_xlshwritenumcol(h, 9, 0, 0, (1 \ 2), -1, 0, "", 0)
_xlshreadnumcol(h, 9, 0, 0, 2)
rows(_xlshreadnumcolex(h, 0, 0, 0, 0, st)), cols(_xlshreadnumcolex(h, 0, 0, 0, 0, st)), st
rows(_xlshreadnumcolex(h, 9, 0, 0, 2, st)), st
_xlshreadnumcolex(h, 0, 0, 0, 3, st)
st
/* formulas need a valid format index */
_xlshwriteformula(h, 0, 0, 0, 7, "SUM(A1:A3)", st)
st
_xlshcellfmt(h, 0, 0, 7)
_xlshwriteformula(h, 0, _xlbkfmtcount(h), 0, 8, "1+1", st)
st
/* column type */
fmt = ""
_xlshwritestrcol(h, 0, 10, 9, ("ab" \ "abcdef"))
_xlshcoltype(h, 0, 9, 0, 20, 0, 0, fmt)
fmt
_xlshcoltype(h, 0, 0, 0, 2, 0, 0, fmt)
fmt
_xlshcoltype(h, 0, 2, 0, 2, 0, 0, fmt)
fmt
_xlshcoltype(h, 0, 200, 0, 2, 0, 0, fmt)
fmt
_xlshcoltype(h, 9, 0, 0, 2, 0, 0, fmt)
fmt
_xlshcoltype(h, 0, 0, 5, 4, 0, 0, fmt)
end
kavu
st = .
h = _xlbkcreate(1)
_xlbkaddsheet(h, "D")
/* date serials of Korva dates and date-times */
_xlshwritedatecol(h, 0, 0, 0, (0 \ -21855 \ -21856 \ .), 14, 0, "%td", 0, "", 0)
_xlshreadnumcol(h, 0, 0, 0, 4)
_xlshwritedatecol(h, 0, 0, 1, (0 \ 43200000), 22, 0, "%tc", 0, "", 0)
_xlshreadnumcol(h, 0, 0, 1, 2)
_xlshwritedatecol(h, 0, 0, 2, (0 \ 1), 14, 0, "%tm", 0, "", 0)
_xlshreadnumcol(h, 0, 0, 2, 2)
_xlshwritedatecol(h, 0, 0, 3, (0 \ 366), 14, 1, "%td", 0, "", 0)
_xlshreadstr(h, 0, 0, 3), _xlshreadstr(h, 0, 1, 3)
_xlshwritedatecol(h, 0, 0, 4, (0 \ .), 14, 1, "%bad", 2, "", 0)
_xlshreadstr(h, 0, 0, 4), _xlshreadstr(h, 0, 1, 4)
/* a value without a date of its format is a blank cell */
_xlshwritedatecol(h, 0, 0, 5, (5 \ 6), 14, 0, "%bad", 0, "", 0)
_xlshreadnumcol(h, 0, 0, 5, 2)
_xlshgetcellfmt(h, 0, 0, 5) >= 0
_xlshwritedatecolex(h, 0, 0, 5, J(0, 1, 0), 14, 0, "%td", 0, "", 0, st)
st
/* the mapping of number formats and Korva display formats */
_xlgetkrformat(14), _xlgetkrformat(22), _xlgetkrformat(164), _xlgetkrformat(9)
_xlgetrudazezi(14), _xlgetrudazezi(22), _xlgetrudazezi(164), _xlgetrudazezi(2), _xlgetrudazezi(11), _xlgetrudazezi(45)
_xlgetrudazezi(0), _xlgetrudazezi(3), _xlgetrudazezi(4), _xlgetrudazezi(10), _xlgetrudazezi(15), _xlgetrudazezi(48)
_xlgetxlformat("%tcHH:MM:SS"), _xlgetxlformat("%tc"), _xlgetxlformat("%tddd-Mon-YY"), _xlgetxlformat("%10.0gc"), _xlgetxlformat("%14.2fc")
_xlgetxlformat("%9.2f"), _xlgetxlformat("%10.2e"), _xlgetxlformat("%9.0g"), _xlgetxlformat("%-tcHH:MM"), _xlgetxlformat("%-tdCCYY"), _xlgetxlformat("%-tc")
/* custom number formats from 164 */
id = _xlbkaddcustomnumformat(h, "yyyy-mm-dd hh:mm", st)
id, st
_xlcustomnumformat(h, id)
_xlbkaddcustomnumformat(h, "", st), st
_xlcustomnumformat(h, 3)
/* format setters: status 10 for an unusable object or value */
k = _xlbkaddformat(h, -1)
k, _xlbkfmtcount(h)
_xlfmtsethalignfmt(h, k, 2, st)
st
_xlfmtsethalignfmt(h, k, 8, st)
st
_xlfmtsethalignfmt(h, _xlbkfmtcount(h), 1, st)
st
_xlfmtsettxtrotatefmt(h, k, -1, st)
st
_xlfmtsetborderfmt(h, k, 0, 1, st)
st
_xlfmtsetborderfmt(h, k, 5, 1, st)
st
_xlfmtsetfontfmt(h, k, _xlbkfontcount(h), st)
st
_xlfmtsetfontboldfmt(h, 0, 2, st)
st
_xlfmtsetpatternfgcolorfmt(h, k, _xlbkcolorpack(h, 255, 0, 0, st), st)
st
_xlfmtsetfillpatternfmt(h, k, 1, st)
st
_xlfmtsetnumfmt(h, k, id, st)
st
_xlfmtsetnumfmt(h, k, 300, st)
st
_xlfmtsethalignfmt(h, k, 1, "st")
_xlshwritenum(h, 0, 3, 7, 1)
_xlshsetcellfmt(h, 0, 3, 7, k, st)
st, _xlfmtgetnumfmt(h)
_xlshcellfmt(h, 0, 3, 7)
_xlshsetcellfmt(h, 0, 3, 7, _xlbkfmtcount(h), st)
st
_xlshcellfmt(h, 0, 9, 9)
_xlbksetdefaultfont(h, "Arial", 12, st)
st
sz = .
_xlbkgetdefaultfont(h, sz)
sz
_xlbkgetfont(h), _xlshgetcellfont(h, 0, 3, 7)
end
kavu
st = .
/* column letters and labels */
numtobase26((1, 26, 27, 702, 703))
numtobase26((0, -5, ., 27.9))
rows(numtobase26(J(0, 0, 0))), cols(numtobase26(J(0, 0, 0)))
_xlformcolrowlbl(1, 1), _xlformcolrowlbl(28, 100), _xlformcolrowlbl(2, 0), _xlformcolrowlbl(0, 7)
_xlformcolrowlbl(-1, 7)
(_xlgetcolrowfromlbl("b12"), _xlgetcolrowfromlbl("\$AB\$3"), _xlgetcolrowfromlbl("A0"))
(_xlgetcolrowfromlbl("12B"), _xlgetcolrowfromlbl("B12C"), _xlgetcolrowfromlbl("B"), _xlgetcolrowfromlbl("12"), _xlgetcolrowfromlbl(""))
(_xlgetcolrowfromlbl("A2147483647"), _xlgetcolrowfromlbl("A2147483648"), _xlgetcolrowfromlbl("FXSHRXW1"), _xlgetcolrowfromlbl("FXSHRXX1"))
_xlgetcolrowfromlbl(12)
/* sheet layout */
h = _xlbkcreate(1)
_xlbkaddsheet(h, "L")
_xlshwritenumcol(h, 0, 2, 3, (1 \ 2 \ 3), -1, 0, "", 0)
_xlshfirstrow(h, 0), _xlshlastrow(h, 0), _xlshfirstcol(h, 0), _xlshlastcol(h, 0), _xlshfirstrow(h, 4)
_xlshname(h, 0)
_xlshname(h, 1)
_xlshclear(h, 0, -1, 2, 0, 9)
_xlshclear(99, 0, -1, 2, 0, 9)
_xlshremoverow(h, 0, 2, 2)
_xlshreadnumcol(h, 0, 2, 3, 3)
_xlshremovecol(h, 0, 0, 1)
_xlshreadnumcol(h, 0, 2, 1, 2)
_xlshclear(h, 0, 0, 100, 0, 100)
_xlshlastrow(h, 0)
_xlshdisplaygridlines(h, 0), _xlshdisplaygridlines(h, 5)
_xlshsetdisplaygridlines(h, 0, 0, st)
st, _xlshdisplaygridlines(h, 0)
_xlshsetdisplaygridlines(h, 5, 0, st)
st
_xlshsetmerge(h, 0, 1, 2, 1, 3, st)
st
_xlshgetmerge(h, 0, 2, 3)
_xlshgetmerge(h, 0, 9, 9)
rows(_xlshgetmerge(h, 5, 2, 3)), cols(_xlshgetmerge(h, 5, 2, 3))
_xlshsetmerge(h, 0, 2, 4, 0, 1, st)
st
_xlshdeletemerge(h, 0, 1, 1, st)
st
_xlshdeletemerge(h, 0, 1, 1, st)
st
_xlshsetcol(h, 0, 0, 1, 2, 20.5, 0, st)
st, _xlshcolwidth(h, 0, 1, st), _xlshcolwidth(h, 0, 2, st)
_xlshsetcol(h, 0, _xlbkfmtcount(h), 1, 2, 20.5, 0, st)
st
_xlshcolwidth(h, 3, 1, st), st
_xlshsetrow(h, 0, 0, 4, 30, 1, st)
st, _xlshrowheight(h, 0, 4, st), _xlshrowheight(h, 0, 5, st)
_xlshrowheight(h, 3, 1, st), st
/* the widths and heights move with the columns and rows a removal shifts */
_xlshremovecol(h, 0, 0, 0)
_xlshcolwidth(h, 0, 0, st), _xlshcolwidth(h, 0, 1, st), _xlshcolwidth(h, 0, 2, st)
_xlshremoverow(h, 0, 0, 0)
_xlshrowheight(h, 0, 3, st), _xlshrowheight(h, 0, 4, st)
end
kavu
st = .
/* matrix writers and pictures */
h = _xlbkcreate(1)
_xlbkaddsheet(h, "M")
_xlshwritenummat(h, 0, 0, 0, (1, . \ .a, 4), -1, 0, "", 0)
_xlshreadnumcol(h, 0, 0, 0, 2)
_xlshreadnumcol(h, 0, 0, 1, 2)
_xlshcelltype(h, 0, 0, 1), _xlshgetcellfmt(h, 0, 0, 1), _xlshgetcellfmt(h, 0, 0, 0)
_xlshwritenummat(h, 0, 0, 2, (., 2), 14, 1, "NA", 0)
_xlshreadstr(h, 0, 0, 2)
_xlshwritenummat(h, 0, 0, 2, (., 2), 14, 2, "", -999)
_xlshreadnumcol(h, 0, 0, 2, 1), _xlshreadnumcol(h, 0, 0, 3, 1), _xlfmtgetnumfmt(h)
_xlshwritenummat(h, 0, 0, 0, J(0, 3, 0), -1, 0, "", 0)
_xlshwritenummat(h, 0, 0, 0, (1, 2), 200, 0, "", 0)
_xlshwritestrmat(h, 0, 5, 0, ("a", "b" \ "c", ""))
_xlshreadstr(h, 0, 6, 0)
_xlshcelltype(h, 0, 6, 1)
_xlshwritestrmat(h, 3, 5, 0, ("a", "b"))
_xlshwritestrmat(h, 0, 5, 0, J(2, 0, ""))
p = _xlbkaddpicture(h, "xlbook_pic.png", st)
p, st
_xlbkaddpicture(h, "", st), st
_xlbkaddpicture(h, "no_such.png", st)
st
_xlshsetpicture(h, 0, 2, 2, p, 1.5, st)
st
_xlshsetpicture(h, 0, 2, 2, 7, 1, st)
st
_xlshsetpicture(h, 0, 2, -1, p, 1, st)
_xlbkgetpicture(h, p, "copy.png", st), st
_xlbkgetpicture(h, 3, "none.png", st), st
_xlbkgetpicture(h, p, "", st), st
_xlbksave(h, "xlbook_m.xlsx")
_xlbkrelease(h)
_xlshsetpicture(h, 0, 2, 2, p, 1, st)
st
_xlbkgetpicture(h, p, "copy.png", st), st
h = _xlbkload(1, "xlbook_m.xlsx")
_xlbkgetpicture(h, 0, "copy2.png", st), st
/* a save that fails leaves the file on disk as it was */
e = _xlbkcreate(1)
_xlbksaveex(e, "xlbook_m.xlsx", st)
st
_xlbksave(e, "xlbook_m.xlsx")
_xlbksaveex(e, "no/such/folder/x.xlsx", st)
st
g = _xlbkload(1, "xlbook_m.xlsx")
_xlbksheetlist(g)
b = _xlbkcreate(0)
_xlbkaddsheet(b, "S"), _xlbktypequery(b)
_xlshwritenumcol(b, 0, 65534, 0, (1 \ 2 \ 3), -1, 0, "", 0)
_xlshreadnumcol(b, 0, 65534, 0, 2)
_xlbksaveex(b, "xlbook_b.xls", st)
st
bb = _xlbkload(0, "xlbook_b.xls")
_xlshreadnumcol(bb, 0, 65534, 0, 2)
_xlshlastrow(bb, 0), _xlbktypequery(bb)
_xlbkloadex(0, "xlbook_m.xlsx", st), st
_xlbkloadex(1, "xlbook_b.xls", st), st
_xlshwriteformula(b, 0, 0, 0, 0, "1+1", st)
st
end
