* An empty sample: the matrix input refuses it by the matrix checks (an
* unknown matrix by its lookup, a known one as nonconformable, since it
* cannot have N = 0 columns); the data input as having no observations.
* Nothing is left behind.
set obs 3
generate double x = _n
matrix Q = (0,1,2\1,0,3\2,3,0)
_clustermat if x > 5, dmatrix(Q) average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_clustermat if x > 5, dmatrix(Z) wards idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_cluster x if x > 5, L2 average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_describe
* The same matrix with the whole sample.
_clustermat, dmatrix(Q) average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
