* Saved estimation objects as Kavu vectors: round trips of records, name
* lists, texts, integer and double arrays, single integers, rule records,
* matrices (full, symmetric, sparse) and value-label copies; the format and
* length checks, existing names, sparse matrices whose sizes or entries do
* not fit, value-label codes out of order; and the last-estimation record.
kavu
R = S = .
kr_sys_getusb("nosuch", R, S)
rows(R), cols(R), rows(S), cols(S), eltype(S) == "string"
r = (1, 7, 2, ., (1..14) / 4, 2^40, -5, 3, -4, 2147483647, 1, 2, 3, 4, 5, 6, 7, 255)
s = ("depvar", "robust")
kr_sys_putusb("myreg", r, s)
kr_sys_getusb("myreg", R, S)
R == r, S == s
kr_sys_putusb("myreg", r, s)
kr_sys_putusb("other", (2, r[2..31]), s)
kr_sys_putusb("other", r[1..30], s)
kr_sys_putusb("other", r, "depvar")
kr_sys_putusb("other", (0, r[2..31]), s)
kr_sys_putusb("other", (1, 7), s)
kr_sys_putusb("other", (1, 7, 99, .), s)
kr_sys_getusb("other", R, S)
kr_sys_putusb("b2", (2, 1, 13, 4, -3), J(1, 0, ""))
kr_sys_putusb("b1", (1, 1, 13, 4, -3), J(1, 0, ""))
kr_sys_getusb("b2", R, S)
R
kr_sys_getusb("b1", R, S)
R
kr_sys_putusb("b3", (3, 1, 13, 4, 1), J(1, 0, ""))
kr_sys_putusb("rep1", (1, 6, 11, 6, 10, 20, 30), J(1, 0, ""))
kr_sys_getusb("rep1", R, S)
R
kr_sys_putusb("rep2", (2, 8, 11, 8, -1, 2), J(1, 0, ""))
kr_sys_getusb("rep2", R, S)
R
kr_sys_putusb("rep3", (2, 6, 11, 6, 1), J(1, 0, ""))
kr_sys_putusb("gg", (1, 2, 12, 120, 1.5, -2), J(1, 0, ""))
kr_sys_getusb("gg", R, S)
R
kr_sys_putusb("gg2", (1, 16, 12, 120, J(1, 16, 0)), J(1, 0, ""))
kr_sys_putusb("subv", (1, 5, 10, 5), "a b c")
kr_sys_getusb("subv", R, S)
R
S
kr_sys_putusb("subv2", (1, 4, 10, 4), "a b c")
kr_sys_putusb("Nam", (1, 2, 9, .), ("x", "y"))
kr_sys_getusb("Nam", R, S)
R
S
kr_sys_putusb("Nam2", (1, 1, 9, .), 129 * "n")
kr_sys_getusb("Nam2", R, S)
kr_sys_putusb("rules", (2, 2, 17, ., 1.5, 3, 1, 0, -2, 4, 0, 1), J(1, 4, ""))
kr_sys_getusb("rules", R, S)
R
cols(S)
kr_sys_putusb("rules2", (3, 0, 17, .), J(1, 0, ""))
kr_sys_putusb("Mf", (2, 1, 1, ., 1, 0, 2, 2, -1, 1, 2, 3, 4), J(1, 0, ""))
kr_sys_getusb("Mf", R, S)
R
kr_sys_putusb("Ms", (2, 2, 1, ., 2, 0, 3, 3, -1, 1, 2, 3, 4, 5, 6), J(1, 0, ""))
kr_sys_getusb("Ms", R, S)
R
kr_sys_putusb("Ms2", (2, 2, 1, ., 2, 0, 3, 3, -1, 1, 2, 3, 4, 5), J(1, 0, ""))
kr_sys_putusb("Ms3", (2, 2, 1, ., 2, 0, 3, 2, -1, 1, 2, 3, 4, 5, 6), J(1, 0, ""))
kr_sys_putusb("Mp", (2, 3, 1, ., 3, 2, 3, 4, -1, 0, 1, 7.5, 2, 3, -1), J(1, 0, ""))
kr_sys_getusb("Mp", R, S)
R
kr_sys_putusb("Mq", (2, 3, 1, ., 3, 1, 3, 4, -1, 3, 0, 1), J(1, 0, ""))
kr_sys_putusb("Mq", (2, 3, 1, ., 3, 1, 3, 4, -1, 0, 4, 1), J(1, 0, ""))
kr_sys_putusb("Mq", (2, 3, 1, ., 3, 1, 3, 4, -1, -1, 0, 1), J(1, 0, ""))
kr_sys_putusb("Mq", (2, 3, 1, ., 3, 1, 3, 4, -1, 0.5, 0, 1), J(1, 0, ""))
kr_sys_putusb("Mq", (2, 3, 1, ., 3, -1, 3, 4, -1), J(1, 0, ""))
kr_sys_putusb("Mq", (2, 3, 1, ., 3, 1.5, 3, 4, -1, 0, 0, 1), J(1, 0, ""))
kr_sys_putusb("Mq", (2, 3, 1, ., 3, 1, 2^40, 2^40, -1, 0, 0, 1), J(1, 0, ""))
kr_sys_putusb("Mq", (2, 3, 1, ., 3, 13, 3, 4, -1, J(1, 39, 0)), J(1, 0, ""))
kr_sys_getusb("Mq", R, S)
kr_sys_putusb("Mf", (3, 1, 1, ., 1, 0, 1, 1, -1, 1), J(1, 0, ""))
kr_sys_putusbvlab("rep78", (1, 0, 20, ., 2, 1, .a), ("one", "refused"))
kr_sys_getusbvlab("rep78", R, S)
R
S
kr_sys_putusbvlab("rep78", (1, 0, 20, ., 2, 1, .a), ("one", "refused"))
kr_sys_putusbvlab("bad", (1, 0, 20, ., 2, 2, 1), ("two", "one"))
kr_sys_putusbvlab("bad", (1, 0, 20, ., 2, 1, 1), ("one", "again"))
kr_sys_putusbvlab("bad", (1, 0, 20, ., 3, 1, 5, 2), ("one", "", "two"))
kr_sys_getusbvlab("bad", R, S)
R
S
kr_sys_putusbvlab("bad2", (2, 0, 20, ., 1, 1), "one")
kr_sys_putusbvlab("bad2", (1, 0, 20, ., 2, 1), "one")
kr_sys_putusbvlab("bad2", (1, 0, 20, 1, 1, 1), "one")
kr_sys_getusbvlab("nosuch", R, S)
kr_sys_putusb("vl", (1, 0, 20, ., 1, 3), "three")
kr_sys_getusbvlab("vl", R, S)
S
kr_sys_getusb(1, R, S)
kr_sys_putusb("x", "a", S)
kr_sys_putusb("x", (1 \ 2), S)
kr_sys_putusb("x", (1, 2), 1)
end
* e() matrices and the last-estimation record.
set obs 3
generate x = _n
generate t = 1
matrix b = (1.5, 2.5)
matrix colnames b = eq1:x eq2:_cons
ereturn post b, esample(t)
kavu
R = S = .
kr_matrix("e(extra)", (1, 2 \ 3, 4))
kr_sys_getematrix("e(extra)", R, S)
R
cols(S)
kr_sys_putematrix("e(extra)", R, J(1, 0, ""))
kr_sys_putematrix("extra", R, J(1, 0, ""))
kr_sys_putematrix("e(copy)", R, J(1, 0, ""))
kr_matrix("e(copy)")
kr_sys_putematrix("e(copy2)", R, "x")
kr_sys_putematrix("e(copy2)", (R[1..2], 2, R[4..13]), J(1, 0, ""))
kr_sys_getematrix("extra", R, S)
kr_sys_getematrix("e(nosuch)", R, S)
kr_sys_getusb("_b", R, S)
R
kr_sys_getusbstripe("colnames", R, S)
R
S
kr_sys_putusbstripe("colnames", R, S)
kr_sys_putusbstripe("copy", R, S)
R2 = S2 = .
kr_sys_getusbstripe("copy", R2, S2)
R2 == R, S2 == S
kr_sys_putusbstripe("bad1", (R[1..8], 99, R[10..cols(R)]), S)
kr_sys_putusbstripe("bad2", (R[1..7], 3, R[9..cols(R)]), S)
kr_sys_putusbstripe("bad3", (6, R[2..cols(R)]), S)
kr_sys_putusbstripe("bad4", R, S[1..3])
kr_sys_putusbstripe("bad5", (2, 2, 15, ., 3, 1, 2, 3), ("a:x", "b:y"))
kr_sys_getusbstripe("bad5", R2, S2)
kr_sys_putusb("cn", R, S)
kr_sys_getusbstripe("cn", R2, S2)
R2 == R
kr_sys_putusb("cn", R, S)
kr_sys_putusb("rep78", (1, 0, 20, ., 1, 3), "three")
kr_sys_getusbstripe("nosuch", R2, S2)
kr_sys_lastest()
kr_sys_lastest(("probit", "t"), 1)
kr_sys_lastest()
kr_sys_lastest(("probit", "x"), 1)
kr_sys_lastest(("nosuch", "t"), 1)
kr_sys_lastest(("regress", "f"), 0)
kr_sys_lastest()
kr_sys_lastest(("regress", "false"), 1)
kr_sys_lastest()
kr_sys_lastest("regress")
kr_sys_lastest(("regress" \ "f"), 1)
kr_eclear()
kr_sys_putusbstripe("_bn", (1, 2, 15, .), ("y1", "y2"))
kr_sys_getusbstripe("_bn", R, S)
S
end
* The records the kernel's own fits leave behind carry their type codes and
* layouts, so the bridge reads them and a read pair is put back whole.
clear
set obs 40
set seed 1
gen x = rnormal()
gen z = x + rnormal()
gen y = x + rnormal() > 0
gen yo = 1 + (x + rnormal() > 0) + (x + rnormal() > 1)
gen yc = max(x + rnormal(), 0)
quietly _regress yc x
kavu
R = S = .
kr_sys_getusb("regress", R, S)
R[1..4], R[5] == sum(kr_data(., "yc")), cols(R)
S
kr_sys_putusb("regcopy", R, S)
R2 = S2 = .
kr_sys_getusb("regcopy", R2, S2)
R2 == R, S2 == S
/* e(b) and e(V) are the results' coefficient and variance matrices. */
kr_sys_getematrix("e(b)", R, S), cols(S), R[1..8]
kr_sys_putematrix("e(b)", R, S)
kr_sys_getematrix("e(V)", R, S), R[5..8]
end
quietly _logit y x
kavu
kr_sys_getusb("probit", R, S), R[1..4]
end
quietly _ologit yo x
kavu
kr_sys_getusb("oprobit", R, S), R[1..4]
end
quietly _tobit yc x, ll(0)
kavu
kr_sys_getusb("tobit", R, S), R[1..4]
end
quietly _mlogit yo x
kavu
kr_sys_getusb("mlogit", R, S), R[1..5]
end
quietly factor_cmd8 x z yc
kavu
kr_sys_getusb("Nam", R, S), R[1..4]
S
end
