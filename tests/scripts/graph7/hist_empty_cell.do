* version-7 histograms by group, each on its own scale: a group with no
* usable value gets the axis 1 to 2 and no bars, the others their ranges.
set obs 10
gen x = _n
gen g = _n > 5
replace x = . if g == 1
graph7 x, by(g) rescale freq
display r(ymin) " " r(ymax) " " r(xmin) " " r(xmax)
gen h = 2 - g
sort h
graph7 x, by(h) rescale freq
display r(ymin) " " r(ymax) " " r(xmin) " " r(xmax)
* a group whose values all have weight 0
sort g
replace x = _n
gen w = cond(g == 1, 0, 1)
graph7 x [fw = w], by(g) rescale freq
display r(ymin) " " r(ymax) " " r(xmin) " " r(xmax)
graph7 x [fw = w], by(g) freq
display r(ymin) " " r(ymax) " " r(xmin) " " r(xmax)
