* The refusals of set maxvar name the command that lifts them, and that
* command works: clear matrix drops the matrices only, clear kavu Kavu's
* objects only; the dataset and scalars stay.
set obs 1
generate x = 1
scalar s = 2
preserve
clear
matrix A = (1, 2)
set maxvar 6000
clear matrix
matrix list A
set maxvar 6000
display c(maxvar)
kavu: g = 3
set maxvar 5000
clear kavu
kavu: g
set maxvar 5000
display c(maxvar) " " scalar(s)
restore
display _N " " x[1]
clear matrices
