* set vx is hidden while debug is off
set vx MIN_SORT 5000
set debug on
set vx MIN_SORT 5000
display c(MIN_SORT)
* without a number the default comes back
set vx MIN_SORT
display c(MIN_SORT)
* refusals leave the value as it was
set vx MIN_SORT 250
set vx min_sort 10
set vx MIN_SORT 0
set vx MIN_SORT -4
set vx MIN_SORT 2.5
set vx
set vx MIN_NONE
display c(MIN_SORT)
* one name changes one value
set vx MIN_QUANT1b 7
display c(MIN_QUANT1b) " " c(MIN_PROBIT) " " c(MIN_REG2)
set vx MIN_PROBIT 8
display c(MIN_QUANT1b) " " c(MIN_PROBIT) " " c(MIN_REG2)
* vxvarpar: -1 brings back 300
set vxvarpar 500
display c(vxvarpar)
set vxvarpar -1
display c(vxvarpar)
set vxvarpar -2
set vxvarpar 120001
display c(vxvarpar)
set debug off
set vx MIN_SORT
