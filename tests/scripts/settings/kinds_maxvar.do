* maxvar outside its range
global keep "a global macro survives"
display c(maxvar)
set maxvar 1000
set maxvar 120001
set maxvar abc
set maxvar
* a new maxvar, the limits that follow from it, the macro kept
set maxvar 6000
display c(maxvar)
display c(macrolen)
display c(cmdlen)
display "$keep"
set maxvar 6000, nosuch
set maxvar 2048
display c(maxvar) " " c(macrolen) " " c(cmdlen)
* refused while data are in memory, whatever the argument
set obs 1
set maxvar 5000
set maxvar abc
display c(maxvar)
