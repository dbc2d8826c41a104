* graph7 twoway plots: results and boxes, recall of the last graph, the
* option checks and their codes, scales from labels and scale options,
* by-groups, the save file, and the command words that reach graph7.
set obs 10
gen y = _n
gen x = 2 * _n
graph7 y x
return list
display _result(1) " " _result(2) " " _result(7) " " _result(8)
display "$S_G1 | $S_G2"
* labels chosen from the data extend the scale; a bare graph7 redraws
replace y = 3 + (_n - 1) * 94 / 9
graph7 y x, ylabel
display r(ymin) " " r(ymax)
graph7 y x
display r(ymin) " " r(ymax)
gr7
display r(ymin) " " r(ymax)
graph7 y x, ylabel
display r(ymin) " " r(ymax)
gr7
display r(ymin) " " r(ymax)
graph7 y x, yscale(0 .) xlabel(0 50)
display r(ymin) " " r(ymax) " " r(xmin) " " r(xmax)
graph7 y x, yreverse
display r(ymin) " " r(ymax)
* each y on its own scale, or the second on the right
gen y2 = 100 + _n
gen y3 = -_n
graph7 y y2 y3 x, rescale
display r(ymin) " " r(ymax)
graph7 y y2 x
display r(ymin) " " r(ymax)
graph7 y y2 x, rscale(0 200)
display r(ymin) " " r(ymax)
* all x equal: the scale is widened by one either side
gen one = 5
graph7 y one
display r(xmin) " " r(xmax)
* option checks
program define tw_try
  args opts
  capture noisily graph7 y x, `opts'
  display "`opts' -> " _rc
end
tw_try psize(4)
tw_try psize(801)
tw_try psize(2.5)
tw_try ysize(0.3)
tw_try xsize(25)
tw_try pen(x)
tw_try pen(35)
tw_try symbol(Q)
tw_try symbol(OO)
tw_try symbol([nosuch])
tw_try connect(l[-_-.-_-.])
tw_try connect(||)
tw_try key1(q(1))
capture noisily graph7 y y2 x, key1(s(O) p(3) "Men") key2(c(l) "Women")
display _rc
capture noisily graph7 y y2 x, key2("Women" "again")
display _rc
capture noisily graph7 y y2 x, key3(p(12))
display _rc
tw_try yscale(1)
tw_try bands(2)
tw_try jitter(31)
tw_try density(0)
tw_try trim(40)
tw_try gap(11)
tw_try frob
tw_try "twoway box rbox"
tw_try "Rescale"
tw_try "by(nosuch)"
capture noisily graph7 y y2 x, twoway box
display _rc
capture noisily graph7 y, twoway
display _rc
capture noisily graph7 y y y y y y y y y y y y y y y y y y y y y x
display _rc
* logarithmic axes refuse values at or below 0
replace y = 0 in 1
capture noisily graph7 y x, ylog
display _rc
capture noisily graph7 y x, xlog
display _rc
graph7 y x in 2/10, ylog
display r(ymin) " " r(ymax)
* by-groups: a missing tail is left out, out-of-order values refused
gen g = 1
replace g = 2 in 6/8
replace g = . in 9/10
graph7 y x, by(g) total
display r(ymin) " " r(ymax)
graph7 y x, by(g) Rescale
display r(ymin) " " r(ymax)
capture noisily graph7 y x, by(g) Rescale ylog
display _rc
replace g = . in 3
capture noisily graph7 y x, by(g)
display _rc
gen str1 s = cond(_n <= 5, "a", "b")
graph7 y x, by(s)
replace s = "a" in 10
capture noisily graph7 y x, by(s)
display _rc
* the save file starts with the graph file header; a failed plot leaves
* no file (and a file it was to replace as it was), and by refuses saving()
graph7 y x, saving(tw1)
file open fh using tw1.gph, read binary
forvalues k = 1/4 {
  file read fh %1bu b`k'
}
display `=b1' " " `=b2' " " `=b3' " " `=b4'
file close fh
capture noisily graph7 y x, saving(tw1)
display _rc
graph7 y x, saving(tw1, replace) connect(l)
capture noisily graph7 y x, saving(tw2) ylog
display _rc
capture confirm file tw2.gph
display _rc
capture noisily graph7 y x, saving(tw1, replace) ylog
display _rc
capture confirm file tw1.gph
display _rc
capture noisily graph7 y x, saving(tw3) frob
display _rc
capture confirm file tw3.gph
display _rc
sort g
version 7
capture noisily by g: graph y x, saving(tw4)
display _rc
capture confirm file tw4.gph
display _rc
* under by each group draws its own graph; the last leaves r()
by g: graph y x, ylabel
display r(ymin) " " r(ymax)
version 15
* graph below version 8 and plot with the plot setting off draw graphs
version 7
graph y x, xlabel(0 40)
display r(xmin) " " r(xmax)
set plot off
plot y x, xlabel(0 30)
display r(xmin) " " r(xmax)
set plot on
version 15
capture noisily graph y x
display _rc
