* version-7 oneway plots, box plots, star plots and scatter-plot
* matrices: their results, groups and option checks.
program define g7try
  capture noisily graph7 `0'
  display "-> " _rc
end
set obs 20
gen x = _n
replace x = 100 in 20
gen y = 2 * _n
gen g = _n > 10
gen c = 5
gen str3 lab = "o" + string(_n)
* oneway: the scale of all variables, or each strip's own
graph7 x y, oneway
display r(xmin) " " r(xmax) " " _result(1) " " _result(2)
graph7 x y, oneway rescale box
display r(xmin) " " r(xmax)
graph7 x, oneway by(g) total jitter(3)
display r(xmin) " " r(xmax)
graph7 x [aw = y], oneway
display r(xmin) " " r(xmax)
graph7 c, oneway
display r(xmin) " " r(xmax)
g7try x, oneway jitter(21)
g7try x, oneway jitter(2.5)
g7try x, oneway totals
g7try x x x x x x x x x x x x x x x x x x x x x, oneway
gen g30 = mod(_n - 1, 20)
sort g30
g7try x y x, oneway by(g30)
g7try x y x y, oneway by(g30)
sort x
* box plots; the abbreviation b means box and ba bar
graph7 x y, b
display r(ymin) " " r(ymax) " " r(xmax)
graph7 x y, ba
display r(ymin) " " r(ymax) " " r(xmax)
graph7 x y, box
display r(ymin) " " r(ymax) " " r(ay) " " r(by)
graph7 x, box by(g) total vwidth root symbol([lab])
display r(ymin) " " r(ymax)
graph7 x, box yscale(0 200) jitter(5)
display r(ymin) " " r(ymax)
g7try x if 0, box
g7try x, box root
g7try x, box symbol(Q)
g7try x x x x x x x, box
g7try x, box trim(0)
* star plots
graph7 x y c, star label(lab) select(2 30)
display "`r(ymin)' $S_G1"
g7try x y, star select(0)
g7try x y, star select(5 2)
g7try x y, star label(nosuch)
g7try x, star
g7try x y if 0, star
set obs 90
replace y = _n
replace c = 1
g7try y c, star
g7try y c, star select(10 91)
* scatter-plot matrices
graph7 x y c, matrix label half
display "`r(ymin)' $S_G1"
g7try x y, matrix connect(J)
g7try x y, matrix connect(||)
g7try x y, matrix connect(L) bands(2)
g7try x, matrix
g7try x y if 0, matrix
