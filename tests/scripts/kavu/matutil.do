* Kavu matrix utilities: constructors, sums, truth tests, edits, queries,
* selection and ordering, symmetry, minindex, banded storage, vec and
* pattern matrices; banded products, compensated sums and sort orders are
* checked against numpy (matutil.inc, tests/ref/kbi_matutil_ref.py).
quietly include matutil.inc
kavu
/* constructors and reshaping */
I(2, 3)
I(0)
I(-1)
J(2, 3, "ab")
J(2, 2, (1, 2))
rows(J(0, 3, (1, 2 \ 3, 4))), cols(J(0, 3, (1, 2 \ 3, 4)))
g0 = 1
pp = J(2, 3, &g0)
eltype(pp)
rows(pp), cols(pp), sys_linkcount(g0)
J(1, 2, 1+2i)
J2(2, 2, 2)
rowshape((1, 2, 3 \ 4, 5, 6), 3)
rowshape((1, 2, 3 \ 4, 5, 6), 4)
rows(colshape(J(0, 5, 0), 0)), cols(colshape(J(0, 5, 0), 0))
diagonal((1, 2, 3 \ 4, 5, 6))
s = ("a", "b" \ "c", "d")
_fillmissing(s)
s == J(2, 2, "")
/* sums, running sums and extremes */
rowsum((1, ., 2)), rowsum((1, ., 2), 1), rowsum((.a, .b))
quadsum((1e16, 1, -1e16)), sum((1e16, 1, -1e16)), sum(J(0, 0, 1)), sum((8e307, 8e307, 8e307)), quadsum((8e307, 8e307, 8e307))
rows(colsum(J(3, 0, 1))), cols(colsum(J(3, 0, 1)))
sum((1+2i, .+5i, 3-1i))
runningsum((1, ., 2)) \ runningsum((1, ., 2), 1)
runningsum(J(0, 0, 1))
runningsum((1, 8e307, 8e307, 8e307, 2))
rowminmax((3, ., 1)) \ rowminmax((3, ., 1), 1)
minmax(J(0, 0, 1))
colminmax(J(0, 2, 1))
rowmaxabs((-4, 3 \ ., .))
colmaxabs((3+4i, -1 \ 1, 2))
rowmaxabs(J(2, 0, 1))
y = (0, 0)
_runningsum(y, (1, 2, 3))
y
_quadrunningsum(y, (1e16, 1))
y
/* truth and missing tests */
any(J(0, 0, 1)), all(J(0, 5, 1)), all((1, ., 2)), any((0, 0)), any((0, .))
any(1+1i)
anyof(J(0, 0, 1), J(0, 0, 1)), anyof(J(0, 0, 1), 1), anyof(("a", "b"), "b"), allof(("a", "b"), "b"), anyof("a", 1)
anyof((1, 2), 1+0i), anyof((1, 2), 1+2i)
rowmissing((1, 2, 3 \ ., .a, 4)), rownonmissing((1, 2, 3 \ ., .a, 4))
missing((1+.i, 2)), hasmissing(.a), hasmissing(J(0, 0, 1))
/* in-place edits */
g = (1, 2, 3 \ 4, 5, 6)
l = "text"
swap(g, l)
g
l
e = (1, ., .a, 3)
_editmissing(e, 0)
e
c = (1+1i, .+2i)
_editmissing(c, 7)
c
e = (1, 2, 2, .a)
_editvalue(e, 2, .)
e
_editvalue(e, ., 9)
e
t = ("x", "", "xy")
_editvalue(t, "", "e")
t
w = (1, 2 \ 3, 4)
_replacevalues(w, (1, 0 \ 0, .), 9)
w
w = (1, 2, 3 \ 4, 5, 6)
_replacevalues(w, J(2, 3, 1), (7 \ 8))
w
_replacevalues(w, J(2, 2, 1), 0)
/* value queries */
sizeof((1, 2 \ 3, 4)), sizeof(("ab", "")), sizeof(J(0, 0, 1))
orgtype(J(1, 0, 1)), orgtype(J(0, 1, 1)), orgtype(J(0, 0, 1)), orgtype(5)
eltype("a"), eltype(1+2i), eltype(&g), eltype(1)
isreal(1), isstring("a"), iscomplex(1i), ispointer(&g), isreal("a")
missingof("s") == "", missingof(1+1i), missingof(3)
sys_linkcount(J(1, 1, 1))
/* selection and ordering */
select((1, 2, 3 \ 4, 5, 6), (1 \ 0))
select((1, 2, 3 \ 4, 5, 6), (0, 1, .))
rows(select(5, 0)), cols(select(5, 0)), rows(select((1, 2), 0)), cols(select((1, 2), 0))
select((1, 2), (1, 1))
select((1, 2 \ 3, 4), 1)
selectindex((0, 3, 0, .))
rows(selectindex((0 \ 0))), cols(selectindex((0 \ 0))), rows(selectindex(J(1, 0, .))), cols(selectindex(J(1, 0, .)))
order((3, 1 \ 1, 2 \ 3, 0), (1, -2))
order((3, 1 \ 1, 2 \ 3, 0), 0)
order((3, 1 \ 1, 2 \ 3, 0), 3)
order((3, 1 \ 1, 2), J(1, 0, .))
order(("b" \ "a" \ "ab"), 1)
order((3 \ . \ .a \ 1), 1)
X = ("a" \ "b" \ "c")
_collate(X, (2 \ 3 \ 1))
X
_collate(X, (1 \ 1 \ 3))
X
_collate(X, (1 \ 2 \ 4))
Z = J(0, 0, .)
kr_select(Z, (1, 2 \ 3, 4 \ 5, 6), (1 \ 0 \ 1))
Z
kr_select(Z, Z, 1)
/* symmetry, epsilon, _2x2 */
issymmetric(J(0, 0, 1)), issymmetric(J(2, 3, 1)), issymmetriconly(2i), issymmetric(2i)
issymmetric((1, 2+3i \ 2-3i, 5)), issymmetriconly((1, 2+3i \ 2-3i, 5))
issymmetric((1, 2+3i \ 2+3i, 5)), issymmetriconly((1, 2+3i \ 2+3i, 5))
issymmetric((1, 1 \ 1.0000000000000002, 1)), issymmetric(("a", "b" \ "b", "c")), issymmetric(("a", "b" \ "B", "c"))
A2 = (1+1i, 0 \ 2+3i, 4)
_makesymmetric(A2)
A2
_makesymmetric((1, 2, 3))
epsilon(1) == 2.220446049250313e-16, epsilon(-8) == 1.7763568394002505e-15, epsilon(.)
_2x2(1, 2, 3, 4)
_2x2("a", 2, 3, 4)
_2x2((1, 2), 2, 3, 4)
/* minindex */
i = .
w = .
minindex((3, 1, 2, 1), 1, i, w)
rowshape(i, 1), w
minindex((3, 1, 2, 1), 2, i, w)
rowshape(i, 1), rowshape(w, 1)
minindex((3, 1, 2, 1), -1, i, w)
i, w
minindex((5, ., 5, .a), ., i, w)
rowshape(i, 1), w
minindex((., .), 1, i, w)
rows(i), cols(i), rows(w), cols(w)
minindex((1, 2, 3), 10, i, w)
rows(w)
minindex((1, 2, 3), 2.9, i, w)
rowshape(i, 1)
minindex((1, 2 \ 3, 4), 1, i, w)
minindex((1, 2), "a", i, w)
/* a value below c(mindouble) is never among the largest */
v = (mindouble() / 1.5, -5, 3, -5)
minindex(v, -5, i, w)
i'
w
minindex(v, 5, i, w)
i'
/* banded storage */
R = SPMATbandedmake((1, 2, 0 \ 3, 4, 5 \ 0, 6, 7), 1, 1)
R
SPMATbandedunmake(R, 1, 1)
_SPMATbandedtranspose(R, 1, 1)
_SPMATbandedtranspose(R, 1, 1)
R == SPMATbandedmake((1, 2, 0 \ 3, 4, 5 \ 0, 6, 7), 1, 1)
SPMATbandedmake((1, 2 \ 3, 4), 2, 0)
SPMATbandedmake((1, 2 \ 3, 4), -1, 0)
SPMATbandedtrace(R, 0, 1)
SPMATbandedmult((1, 2, 3), 0, 0, (4, 5, 6), 0, 0)
SPMATbandedmult((1, ., 3), 0, 0, (4, 5, 6), 0, 0), SPMATbandedplus((1, ., 3), 0, 0, (4, 5, 6), 0, 0)
SPMATbandedtrace((1, ., 3), 0, 0)
rows(SPMATbandedcross(SPMATbandedmake(J(3, 3, 1), 2, 2), 2, 2))
RA = SPMATbandedmake(A, 2, 1)
RB = SPMATbandedmake(B, 1, 3)
rowmaxabs(colmaxabs(SPMATbandedunmake(SPMATbandedmult(RA, 2, 1, RB, 1, 3), 3, 4) - AB)) < 1e-13
rowmaxabs(colmaxabs(SPMATbandedunmake(SPMATbandedcross(RA, 2, 1), 3, 3) - AtA)) < 1e-13
rowmaxabs(colmaxabs(SPMATbandedunmake(SPMATbandedplus(RA, 2, 1, RB, 1, 3), 2, 3) - ApB)) == 0
rowmaxabs(colmaxabs(SPMATbandedunmake(SPMATbandedminus(RA, 2, 1, RB, 1, 3), 2, 3) - AmB)) == 0
rowmaxabs(SPMATbandedtracemult(RA, 2, 1, RB, 1, 3) - trAB) < 1e-13
RT = RA
_SPMATbandedtranspose(RT, 2, 1)
rowmaxabs(SPMATbandedtracemult(RA, 2, 1, RT, 1, 2) - sum(A :* A)) < 1e-13
SPMATbandedmult(RA, 2, 1, RB, 1, 2)
/* compensated sums and sort orders against the references */
quadsum(x) == fsum_x, rowmaxabs(sum(x) - fsum_x) > 0
order(K, (1, -2)) == perm
/* vec and pattern matrices */
v = J(6, 1, 0)
_vec_u((1, 2, 3 \ 4, 5, 6), v)
rowshape(v, 1)
v = J(3, 1, 0)
_vech_u((1, 2 \ 3, 4), v)
rowshape(v, 1)
v = J(3, 1, 0)
_vech_u((1, 2, 3 \ 4, 5, 6 \ 7, 8, 9), v, 1)
rowshape(v, 1)
K6 = J(6, 6, 0)
_kmatrix_u(K6, 2, 3)
K6
D = J(4, 3, 0)
_dmatrix_u(D, 2)
D
L = J(3, 4, 0)
_lmatrix_u(L, 2)
L
_lmatrix_u(J(2, 2, 0), 2)
q = (1, 2 \ 3, 4)
_diag(q, 5i)
q
q = (1, 2, 3 \ 4, 5, 6)
_diag(q, (7, 8))
q
_diag(q, (7, 8, 9))
_diag(q, "a")
/* structures: J() makes separate instances, anyof() compares members */
struct mupt {
	real scalar x, y
}
a = mupt()
a.x = 1
b = mupt()
b.x = 1
M = J(2, 3, a)
rows(M), cols(M)
eltype(M), structname(a), structname(1), structname(M)
M2 = J(1, 2, a)
anyof(M2, a), allof(M2, a), anyof(M2, b)
b.y = 3
anyof(M2, b)
end
