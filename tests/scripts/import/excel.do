* import excel of a workbook written by the workbook built-ins: numbers
* (integers as long, the rest double), text, dates and date-times by their
* cells' number formats, blank cells, a header row giving names (made
* valid and distinct) and labels; sheets, cell ranges, case() and
* allstring; the refusals, each leaving the data in memory as they were
kavu
h = _xlbkcreate(1)
sh = _xlbkaddsheet(h, "Data")
hdr = ("id", "Full name", "score", "born", "stamp", "id")
for (j = 1; j <= 6; j++) _xlshwritestr(h, sh, 0, j - 1, hdr[j])
id = (1 \ 2 \ 3 \ 4)
name = ("Ann" \ "" \ "Bo Li" \ `"Say "hi" \$x"')
score = (1.5 \ . \ -2.25 \ 1e10)
born = (0 \ 21915 \ -3653 \ .)
stamp = (0 \ 1700000000000 \ . \ 43200000)
extra = (10 \ 20 \ 30 \ 40)
for (i = 1; i <= 4; i++) {
    _xlshwritenum(h, sh, i, 0, id[i])
    if (name[i] != "") _xlshwritestr(h, sh, i, 1, name[i])
    if (score[i] < .) _xlshwritenum(h, sh, i, 2, score[i])
    if (born[i] < .) _xlshwritenum(h, sh, i, 3, born[i] + 21916, 14)
    if (stamp[i] < .) _xlshwritenum(h, sh, i, 4, stamp[i] / 86400000 + 21916, 22)
    _xlshwritenum(h, sh, i, 5, extra[i])
}
sh = _xlbkaddsheet(h, "Second sheet")
for (i = 0; i < 3; i++) for (j = 0; j < 3; j++) _xlshwritenum(h, sh, i + 2, j + 1, 10 * i + j)
sh = _xlbkaddsheet(h, "Long")
_xlshwritestr(h, sh, 0, 0, "text")
_xlshwritestr(h, sh, 1, 0, "short")
longtext = 3000 * "ab"
_xlshwritestr(h, sh, 2, 0, longtext)
_xlbksave(h, "w.xlsx")
_xlbkrelease(h)
end
import excel "w.xlsx", firstrow clear
_describe
list
kavu: kr_data(., ("id", "score", "born", "stamp", "F")) == (id, score, born, stamp, extra)
kavu: kr_sdata(., "Fullname") == name
display `"`: variable label Fullname'|`: variable label F'|`: format born'|`: format stamp'"'
* without firstrow: column letters as names, the header row is data
import excel "w.xlsx", clear
_describe
list A B D
* a sheet by name; cell ranges: both corners, the upper-left alone, held
* within the used cells
import excel "w.xlsx", sheet("Second sheet") clear
list
import excel "w.xlsx", sheet("Second sheet") cellrange(C4:D5) clear
list
import excel "w.xlsx", sheet("Second sheet") cellrange(C4) clear
list
import excel "w.xlsx", sheet("Second sheet") cellrange(A1:Z99) clear
list
import excel "w.xlsx", cellrange(A1:C3) firstrow case(upper) clear
list
import excel "w.xlsx", cellrange(A1:C3) firstrow case(lower) allstring clear
_describe
list
* a text of more than 2045 bytes makes a strL
import excel "w.xlsx", sheet(Long) firstrow clear
_describe
kavu: kr_sdata(., "text") == ("short" \ longtext)
* the setting importcase gives the default case
set importcase upper
import excel "w.xlsx", cellrange(A1:B2) firstrow clear
kavu: kr_varname(1..kr_nvar())
set importcase preserve
* refusals: the data in memory stay
import excel "w.xlsx", firstrow clear
replace score = 0 in 1
_datasignature
import excel "w.xlsx", sheet("Second sheet")
import excel "nosuch.xlsx", clear
import excel "w.xlsx", sheet("Nope") clear
import excel "w.xlsx", cellrange(A0:B2) clear
import excel "w.xlsx", cellrange(2B) clear
import excel "w.xlsx", cellrange(C3:A1) clear
import excel "w.xlsx", cellrange(K20:L30) clear
import excel "w.xlsx", case(title) firstrow clear
import excel "w.xlsx" "x.xlsx", clear
file open f using notxl.xlsx, write replace
file write f "not a workbook" _n
file close f
import excel "notxl.xlsx", clear
import delimited "w.csv", clear
import
_datasignature
* data saved since they changed give way without clear
quietly save saved.dta
import excel "w.xlsx", sheet("Second sheet")
