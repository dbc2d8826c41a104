* Numbers at and past the edge of a Korva double, and date serials whose
* Korva value lies past it, as every reader of a cell takes them: the value
* itself, or "." when it is no value a Korva double holds (never an infinity
* or a pattern between the missing values); the expected values come from
* xl_serials.py.
run serials_expect.do
kavu
/* same(a, e): 1 where a reader's value equals the expected one bit for bit
   ("." for ".") */
real colvector same(real colvector a, real colvector e) return(a :== e)
h = _xlbkload(1, "serials.xlsx")
n = rows(ED)
/* plain numbers: one cell, a column, a forced column */
(_xlshreadnum(h, 0, 0, 0) \ _xlshreadnum(h, 0, 1, 0) \ _xlshreadnum(h, 0, 2, 0) \ _xlshreadnum(h, 0, 3, 0) \ _xlshreadnum(h, 0, 4, 0) \ _xlshreadnum(h, 0, 5, 0) \ _xlshreadnum(h, 0, 6, 0))' :== EP'
same(_xlshreadnumcol(h, 0, 0, 0, rows(EP)), EP)'
same(_xlshreadnumcolforce(h, 0, 0, 0, rows(EP), 0, 0, 0), EP)'
/* serials under a date format (days) and a date-time format (milliseconds) */
same(_xlshreadnumcolforce(h, 0, 0, 1, n, 0, 0, 0), ED)'
same(_xlshreadnumcolforce(h, 0, 0, 2, n, 0, 0, 0), EC)'
same(_xlshreadcolasdate(h, 0, 0, 1, n), ED)'
same(_xlshreadcolasdate(h, 0, 0, 2, n), EC)'
/* as text: "." exactly where the value is none */
(_xlshreadstringcolforce(h, 0, 0, 0, rows(EP), 100, "") :== ".")' == (EP :== .)'
(_xlshreadstringcolforce(h, 0, 0, 1, n, 100, "") :== ".")' == (ED :== .)'
(_xlshreadstringcolforce(h, 0, 0, 2, n, 100, "") :== ".")' == (EC :== .)'
h4 = _xlbkload(1, "serials1904.xlsx")
_xlbkis1904(h4)
same(_xlshreadcolasdate(h4, 0, 0, 1, n), ED4)'
same(_xlshreadcolasdate(h4, 0, 0, 2, n), EC4)'
same(_xlshreadnumcolforce(h4, 0, 0, 2, n, 0, 0, 0), EC4)'
end
* The import takes its values through the same readers.
import excel "serials.xlsx", clear
describe
kavu
same(kr_data(., "A")[|1 \ rows(EP)|], EP)'
same(kr_data(., "B"), ED)'
same(kr_data(., "C"), ECW)'
end
format C %21x
list C in 8/11, noobs
import excel "serials.xlsx", clear allstring
kavu
(kr_sdata(., "A")[|1 \ rows(EP)|] :== ".")' == (EP :== .)'
(kr_sdata(., "B") :== ".")' == (ED :== .)'
(kr_sdata(., "C") :== ".")' == (EC :== .)'
end
