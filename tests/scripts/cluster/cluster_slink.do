* single linkage without a pairwise matrix: the pointer representation,
* the dendrogram order and heights, the reporting scales and the messages
set obs 4
generate x = 0
replace x = 1 in 2
replace x = 3 in 3
replace x = 7 in 4
_cluster x in 1/3, L1 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
_describe id ord hgt pi lam
drop id-lam
_cluster x, L1 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
drop id-lam
* a block that moves: 0, 10, 1
replace x = 10 in 2
replace x = 1 in 3
_cluster x in 1/3, L1 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
drop id-lam
* the roots: L2 and L(0.5) against L2squared
replace x = 0
replace x = 3 in 2
_cluster x in 1/2, L2 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
_cluster x in 1/2, L2squared single idvar(id2) ordvar(ord2) hgtvar(hgt2) pivar(pi2) lamvar(lam2)
list hgt lam hgt2 lam2 in 1
drop id-lam2
replace x = 9 in 2
_cluster x in 1/2, L(0.5) single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list hgt lam in 1
drop id-lam
* three identical observations, and rows that are a subset of the data
replace x = 5
_cluster x in 2/4, L1 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
drop id-lam
replace x = _n * _n
_cluster x if _n != 2, L1 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
drop id-lam
* one observation
_cluster x in 3, L1 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
drop id-lam
* a missing value takes part with its value and the order still ends
replace x = . in 2
_cluster x in 1/3, L1 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
drop id-lam
* a height of "." stays "." through the root
_cluster x in 1/3, L2 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
drop id-lam
* the binary table a = 2, b = c = 1, d = 0 on the similarity scales
drop _all
set obs 2
generate b1 = 1
generate b2 = 1
generate b3 = _n == 1
generate b4 = _n == 2
foreach m in Kulczynski Anderberg Hamann matching Jaccard Russell Dice antiDice Rogers Sneath Ochiai Yule Gower2 Pearson {
    quietly _cluster b1-b4, `m' single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
    display "`m' " %10.0g hgt[1] " " %10.0g lam[1]
    drop id-lam
}
* Gower: one binary variable and one of range 10
drop _all
set obs 3
generate a = _n != 2
generate c = 2 + 5 * (_n - 1)
_cluster a c, Gower single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
drop id-lam
* messages, in the order the options are checked; nothing is kept
display c(k)
_cluster a c, L2 single
_cluster a c, L2 single idvar(id) hgtvar(h) lamvar(l)
_cluster a c, L2 single idvar(id) ordvar(o) pivar(p) lamvar(l)
_cluster a c, L2 single idvar(id) ordvar(o) hgtvar(h) lamvar(l)
_cluster a c, L2 single idvar(id) ordvar(o) hgtvar(h) pivar(p)
_cluster a c, L2 single idvar(id x) ordvar(o) hgtvar(h) pivar(p) lamvar(l)
_cluster a c, L2 single complete idvar(id) ordvar(o) hgtvar(h) pivar(p) lamvar(l)
_cluster a c, L2 single idvar(id) ordvar(o) hgtvar(a) pivar(p) lamvar(l)
_cluster a c if a > 5, L2 single idvar(id) ordvar(o) hgtvar(h) pivar(p) lamvar(l)
display c(k)
