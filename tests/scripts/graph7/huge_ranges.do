* version-7 plots of data near the largest number: a constant variable's
* axis gets a width within the numbers, every position stays on the
* integers, and the results hold numbers, never a value past the largest
clear
set obs 5
generate double big = 8e307
generate double neg = -8e307
generate y = _n
generate double top = maxdouble()
graph7 y big
return list
graph7 big y
return list
graph7 neg y, twoway
return list
graph7 big, oneway
return list
graph7 neg, oneway
return list
graph7 big, box
return list
graph7 big, hist
return list
graph7 top y, matrix label
graph7 big neg y, star
graph7 top, bar
return list
generate c = -3
graph7 c, box
return list
* a bounding box typed far off the integers is held on them
graph7 y y, bbox(1e300 -1e300 1e300 -1e300 1e300 1e300 0)
