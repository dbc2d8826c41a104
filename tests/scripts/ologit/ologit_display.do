* The output of _ologit and _oprobit: title, header, the cut points as
* ancillary parameters, odds ratios, the probability table with value
* labels, the note on completely determined observations, nocoef.
include ologit_fixture.inc
_ologit y x1 x2, table
_ologit, or
_ologit, or table
_oprobit y x1 x2, table level(90)
* nocoef prints nothing, also with table.
_oprobit, nocoef table
quietly _ologit y x1 x2, nocoef table
* Value labels in the probability table; a value without a label shows the
* number.
_label define yl 1 "low" 2 "middle" 3 "a long high label"
_label values y yl
_ologit y x1 x2, table nolog
_label values y
* Two values: one cut point, the singular note.
generate byte y2 = y > 2
_oprobit y2 x1 x2, table
* Without regressors: the cut points alone, and the start is the maximum.
_ologit y, table
* fweights weight the proportions.
_ologit y x1 x2 [fw=w], table nolog
* Observations whose fitted probability of their own value exceeds
* 0.999999 are completely determined: an offset of 50 puts three (then one)
* observations of the highest value there.
generate double od = 50*inlist(_n, 16, 19, 23)
_ologit y x1 x2, offset(od) nolog
display e(N_cd)
replace od = 50*(_n == 16)
_oprobit y x1 x2, offset(od) nolog
display e(N_cd)
