* set obs on an empty dataset
set obs 0
set obs 3
display _N
set ob 5
display _N
* the same count is allowed, fewer observations are not
set obs 5
set obs 2
set obs -1
* not integers
set obs abc
set obs 2.5
set obs 1,000
set obs 1099511627776
set obs
display _N
