* the values settings hold when nothing has set them
display c(maxiter) " " c(odbcdriver) " " c(importcase) " " c(searchdefault)
display c(adobe_close) " " c(adobe_newwin) " " c(linestyleend) " " c(moveunlink)
display c(pagesize) " " c(rng) " " c(rng_current)
display c(logtype) " " c(emptycells) " " c(result_refresh_rate)
display c(xptheme) " " c(tracecode) " " c(getsockopt) " " c(guixeqcmd)
display c(dockable) " " c(pinnable) " " c(dockingguides) " " c(unlinktimeout)
display "`: set rng'|`: set maxiter'|`: set pagesize'"
* the generator setting keeps a word once set
set rng kiss32
display "`: set rng'|" c(rng) "|" c(rng_current)
set rng default
display "`: set rng'"
