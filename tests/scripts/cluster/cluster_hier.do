* The pairwise hierarchical engine: the dendrogram order, heights and merge
* steps of small examples, the matrix input, and the messages.
set obs 3
generate double x = 0
replace x = 10 in 2
replace x = 1 in 3
* Rows 3 and 1 join at 1; row 3's block moves in front of row 2; the pair
* joins row 2 at the average of 9 and 10.
_cluster x, L1 average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
drop id ord hgt pht
_cluster x, L1 complete idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
drop id ord hgt pht
* One observation, then two.
_cluster x in 1, L2 average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
drop id ord hgt pht
_cluster x in 2/3, L2 wards idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
drop _all
* Four points on a line under single linkage by the pairwise engine.
set obs 4
generate double x = 0
replace x = 1 in 2
replace x = 3 in 3
replace x = 7 in 4
_cluster x, L1 single forcelinkclus idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
drop _all
* A reversal under centroid and median linkage (the merge steps are
* kept), none under average linkage (phtvar missing everywhere).
set obs 3
generate double x = 0
generate double y = 0
replace x = 2 in 2
replace x = 1 in 3
replace y = 1.8 in 3
foreach l in centroid median average {
    _cluster x y, L2squared `l' idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
    list id ord hgt pht
    drop id ord hgt pht
}
* Observations outside the sample are missing in all four variables; an
* if expression that is missing counts as true.
drop _all
set obs 6
generate double x = _n * _n
generate double w = cond(_n == 2, 0, cond(_n == 4, ., 1))
_cluster x if w in 2/6, L2 waverage idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
drop _all
* Similarity measures report similarities: the Jaccard heights fall.
set obs 5
generate b1 = _n > 1
generate b2 = _n > 2
generate b3 = _n > 3
generate b4 = mod(_n, 2)
_cluster b1-b4, Jaccard average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list id ord hgt pht
drop id ord hgt pht
* An observation with a missing value leaves the sample: its four result
* variables are missing, and the others cluster as they do without it.
replace b1 = . in 3
_cluster b1 b2, L2 average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list id ord hgt pht
drop id ord hgt pht
foreach m in "L1 average" "Linfinity complete" "L2squared wards" "L2 average" {
    quietly _cluster b1 b2, `m' idvar(id1) ordvar(ord1) hgtvar(hgt1) phtvar(pht1)
    quietly _cluster b1 b2 if _n != 3, `m' idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
    local differ 0
    foreach v in id ord hgt pht {
        quietly count if `v'1 != `v'
        local differ = `differ' + r(N)
    }
    display "`m' `differ'"
    drop id1 ord1 hgt1 pht1 id ord hgt pht
}
* A string variable in the list is refused.
generate str3 s = "a"
_cluster b1 s, L2 average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_cluster s, L2 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
_cluster b2 s, kmeans(2) L2 means generate(g)
_describe
drop _all
* The matrix input: a three-way tie joins rows 2 and 1 first; only the
* lower triangle of the first N rows is read.
set obs 3
generate k = _n
matrix T = (0,1,1\1,0,1\1,1,0)
_clustermat, dmatrix(T) single idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
drop id ord hgt pht
matrix Q = (0,9,9\2,0,9\6,4,0)
_clustermat, dmatrix(Q) complete idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
drop id ord hgt pht
matrix Q = (0,9,9\2,0,9\6,4,0\.,.,.)
_clustermat, dmatrix(Q) average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
drop id ord hgt pht
matrix Q = (0,9,9,1\2,0,9,1\6,4,0,1)
_clustermat, dmatrix(Q) average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
matrix Q = (0,9,9\.,0,9\6,4,0)
_clustermat, dmatrix(Q) average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_clustermat in 1/2, dmatrix(Q) average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_clustermat, dmatrix(Z) average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_describe
* The options, checked in order.
generate double x = _n
_cluster x, L2 average ordvar(ord) hgtvar(hgt) phtvar(pht)
_cluster x, L2 average idvar(id) hgtvar(hgt) phtvar(pht)
_cluster x, L2 average idvar(id) ordvar(ord)
_cluster x, L2 average idvar(id) ordvar(ord) hgtvar(hgt)
_cluster x, L2 average idvar(id a) ordvar(ord) hgtvar(hgt) phtvar(pht)
_cluster x, L2 average idvar(x) ordvar(ord) hgtvar(hgt) phtvar(pht)
_cluster x, L2 average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht) pivar(p)
_cluster x, L2 average complete idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_cluster x if x > 5, L2 median idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_clustermat in 3, dmatrix(Q) average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_describe
* More rows than the work matrix may hold.
drop _all
set obs 16385
generate double x = _n
_cluster x, L2 average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_describe
