* The two-way statistics as printed, and Fisher's exact test: the 2 x 2
* lines, the enumeration log of larger tables, the dimension limit and the
* workspace limit.
drop _all
input r c w
1 1 10
1 2 20
2 1 30
2 2 40
end
tabulate r c [fw=w], all exact
return list
display %14.11f r(p_exact) " " %14.11f r(p1_exact)
* a single row prints no statistics
tabulate r c [fw=w] if r == 1, all exact
return list
* (3, 0 \ 0, 3)
replace w = 3 in 1
replace w = 0 in 2/3
replace w = 3 in 4
tabulate r c [fw=w], exact nofreq
display %14.11f r(p_exact) " " %14.11f r(p1_exact)
* a 3 x 3 table: the log of the stages, none with nolog; transposed alike
drop _all
input r c w
1 1 8
1 2 3
1 3 1
2 1 2
2 2 7
2 3 4
3 1 1
3 2 2
3 3 9
end
tabulate r c [fw=w], exact
display %14.11f r(p_exact)
tabulate r c [fw=w], exact nolog chi2 lrchi2
tabulate c r [fw=w], exact nolog nofreq
display %14.11f r(p_exact)
* the subpopulation drops the empty row before the statistics
generate sub = r != 2
tabulate r c [fw=w], subpop(sub) chi2 V nolog exact
* more than 80 rows and columns: the message before the table, 149 after
drop _all
set obs 162
generate r = ceil(_n / 2)
generate c = mod(_n, 2)
tabulate r c in 1/10, exact
tabulate r c, exact chi2 nofreq
* the workspace: exact(1) allows 10 blocks per pool, a larger number more
drop _all
set obs 3
generate r = _n
expand 5
generate c = mod(_n, 5)
expand 11
tabulate r c, exact(1) nofreq
tabulate r c, exact(2) nofreq
