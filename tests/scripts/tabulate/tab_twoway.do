* Two-way frequency tables: the 2 x 2 layout, panels, the key, every cell
* item, markdown, the orders by total with the matrices, the limits and
* nofreq.
drop _all
input r c w
1 1 10
1 2 20
2 1 30
2 2 40
end
tabulate r c [fw=w]
return list
* the key: automatic with two items or more, always, never
tabulate r c [fw=w], row
tabulate r c [fw=w], key
tabulate r c [fw=w], row nokey
* every cell item, in the order of the key
tabulate r c [fw=w], expected cchi2 clrchi2 row column cell
tabulate r c [fw=w], column nofreq
* markdown: bars between all cells, no key, no rules between rows
tabulate r c [fw=w], markdown row
* nofreq alone prints and stores nothing
tabulate r c [fw=w], nofreq
return list
* rowsort and colsort order rows and columns by descending total, and the
* matrices follow that order
drop _all
input r c w
1 1 1
1 2 5
1 3 2
2 1 4
2 2 3
2 3 9
3 1 2
3 2 1
3 3 1
end
tabulate r c [fw=w], matcell(F) matrow(R) matcol(C)
version 10: matrix list F
version 10: matrix list R
version 10: matrix list C
tabulate r c [fw=w], rowsort colsort matcell(F) matrow(R) matcol(C)
version 10: matrix list F
version 10: matrix list R
version 10: matrix list C
* analytic weights rescale every cell to the counted observations
tabulate r c [aw=w], cell
display r(N) " " r(r) " " r(c)
* a subpopulation empty for one row keeps the row with zero frequencies
generate byte sub = r != 2
tabulate r c [fw=w], subpop(sub) row
* panels: ten columns with K = 10 give two panels of five, wrap one panel;
* the column variable's label wraps and is centred over the panel
drop _all
set obs 40
generate r = mod(_n, 4)
generate c = mod(_n, 10) + 1
_label variable c "the column variable with a label long enough to wrap over two lines"
tabulate r c
tabulate r c, wrap
tabulate r c if c < 3, column
* a string row variable sets K from its width; markdown left-aligns values
generate str12 s = cond(r == 0, "_first", "row " + string(r))
tabulate s c if c < 3
tabulate s c if c < 3, markdown
tabulate s c if c < 3, matrow(R)
tabulate c s if c < 3, matcol(C)
* no observations
tabulate r c if r > 5
return list
* 1,200 rows and 80 columns tabulate; one more value of either gives 134
drop _all
set obs 1201
generate r = _n
generate c = mod(_n, 80)
quietly tabulate r c in 1/1200
display r(r) " " r(c)
tabulate r c
quietly tabulate c r in 1/80
display r(r) " " r(c)
tabulate c r in 1/81
