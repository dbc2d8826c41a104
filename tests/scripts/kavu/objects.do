* Memory limits may change only while Kavu holds no objects: a statement that
* leaves nothing behind does not count, a global value does
kavu: 1 + 1
set maxvar 6000
display c(maxvar)
kavu: s = "a"
set maxvar 7000
capture set maxvar 7000
display _rc
display c(maxvar)
kavu: s
