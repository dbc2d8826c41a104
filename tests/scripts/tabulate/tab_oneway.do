* One-way frequency tables: the layout, missing values, orders, bars,
* number forms, weights, the subpopulation, new variables, matrices and the
* limit on distinct values.
drop _all
input x str8 s w z
3 "b" 2 1
. "" 1 1
1 "_c" 1 0
.b "a" 3 1
.a "a" 1 1
2 "*d" 2 1
2 "b" 1 0
end
tabulate x
return list
* missing values form rows after the numbers, in the order ., .a, .b
tabulate x, missing matcell(f) matrow(v)
version 10: matrix list f
version 10: matrix list v
* a long label wraps above the 12-column label column
_label variable x "a label for the variable x that is wrapped above"
tabulate x
* strings by bytes; the empty string first with missing; markdown escapes
tabulate s, missing
tabulate s, markdown
tabulate s, matcell(fs)
version 10: matrix list fs
tabulate s, matrow(v)
* sort: descending frequency, equal frequencies in ascending value order
tabulate x [fw=w], sort
tabulate s, missing sort
* analytic weights are rescaled so that the total is the counted number
tabulate x [aw=w]
display r(N) " " r(r)
* the subpopulation: rows whose observations are all outside still show
tabulate x, subpop(z)
tabulate x, subpop(nosuch)
* new variables: labels from the values, missing outside the sample
tabulate x in 1/6, generate(d) cgen(row) missing
list x d* row
foreach v of varlist d* {
  display "`v' [`:variable label `v'']"
}
display "`:type d1' `:type row'"
_label define xl 1 "one" .a "ext"
_label values x xl
tabulate x, generate(e) missing
foreach v of varlist e* {
  display "`v' [`:variable label `v'']"
}
tabulate x, nolabel
tabulate s, generate(t) missing
foreach v of varlist t* {
  display "`v' [`:variable label `v'']"
}
tabulate x, generate(1bad)
sort s
by s: tabulate x, generate(g)
by s: tabulate x, cgen(g)
* no observations: code 0, r(N) = r(r) = 0
drop _all
set obs 3
generate x = .
tabulate x
display _rc " " r(N) " " r(r)
* a subpopulation that is 0 everywhere: every row with "." percentages
replace x = _n
generate never = 0
tabulate x, subpop(never)
display r(N) " " r(r)
tabulate x, subpop(never) markdown
* bars: exact counts up to 65 - L asterisks, scaled above, truncated
generate w = 20 * _n
tabulate x [fw=w], plot
replace w = 53 in 3
tabulate x [fw=w], plot
generate fr = 2.75 * _n
tabulate x [iw=fr], plot
tabulate x [iw=fr], plot markdown
* the comma form from a total of 1,000 on, for every frequency
generate c = cond(_n == 1, 997, 1)
tabulate x [fw=c]
replace c = 998 in 1
tabulate x [fw=c]
* 12,000 distinct values tabulate; the 12,001st stops before any output
drop _all
set obs 12001
generate u = _n
quietly tabulate u in 1/12000, matcell(big)
display r(N) " " r(r) " " rowsof(big)
matrix drop big
tabulate u, matcell(big)
display rowsof(big)
* under by: one table per group
drop _all
input g x
1 1
1 2
2 1
2 1
end
by g, sort: tabulate x
