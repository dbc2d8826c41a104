* matrix dissimilarity: items, names, options and their messages
set obs 4
generate x = _n
generate y = _n^2
replace y = . in 2
generate str8 nm = "a b.c:d"
replace nm = "q" in 3
replace nm = "r" in 4
generate long id = _n
* the default L2; the observation with a missing value leaves the rows
matrix dissimilarity D = x y
version 10: matrix list D
matrix dissimilarity D = x y, names(nm)
version 10: matrix list D
matrix dissimilarity D = x y, names(id)
generate str40 wide = "w"
matrix dissimilarity D = x y, names(wide)
* comparing variables: y has a missing value and is dropped
matrix dissimilarity D = x y, variables
matrix dissimilarity D = x y if y < ., variables L1
version 10: matrix list D
matrix dissimilarity D = x y, variables observations
matrix dissimilarity D = x y, variables names(nm)
* binary data and proportions
matrix dissimilarity D = x y, matching allbinary
matrix dissimilarity D = x y if y < ., proportions Jaccard
matrix dissimilarity D = x y, allbinary proportions Jaccard
matrix dissimilarity D = x y, Gower allbinary
matrix dissimilarity D = x y, Gower proportions
matrix dissimilarity D = x y, dissim(oneminus) s2d(st)
matrix dissimilarity D = x y, dissim(one)
matrix dissimilarity D = x y, s2d(s)
matrix dissimilarity D = x y, L(0.5)
matrix dissimilarity D = x y, L(0)
matrix dissimilarity D = x y, L1 Canberra
matrix dissimilarity D = x, corr
matrix dissimilarity D = x, Gower
matrix dissimilarity D = x y, nosuch
* the sample
matrix dissimilarity D = x y if x > 9
matrix dissimilarity D = x y in 1/2
matrix dissimilarity D = x y if x < 4, Gower
version 10: matrix list D
matrix dissimilarity _b = x y
matrix dissimilarity D x y
* the target replaces a global scalar of its name
scalar S = 5
matrix dissimilarity S = x y, Gower
version 10: matrix list S
display S[1,2]
* Gower keeps observations with missing values
matrix dissimilarity D = x y, Gower dissim(oneminus)
version 10: matrix list D
* operated variables need the time variable, and are named by their operator
matrix dissimilarity D = L.x y
char _dta[_TStvar] id
sort id
matrix dissimilarity D = L.x D.x in 2/4, variables
version 10: matrix list D
* matsize - 1 items fit, matsize do not
set matsize 10
set obs 10
replace x = _n
replace y = 1
matrix dissimilarity D = x y in 1/9
display rowsof(D)
matrix dissimilarity D = x y
