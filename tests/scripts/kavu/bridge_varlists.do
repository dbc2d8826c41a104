* Varlists from Kavu: checking texts as varlists, naming design columns,
* expanding against the dataset or a list of names, and operated names
* turned into variables (temporaries reused, their source text kept, types
* widened for differences, the estimation-sample variable kept last).
set obs 5
generate long t = _n
generate long gnp = _n * _n
generate byte rep = mod(_n, 3)
generate weight = 1
generate width = 2
char _dta[_TStvar] t
sort t
kavu
_kr_varlist("i.rep", 0, 1)
_kr_varlist("i.rep", 1, 1)
_kr_varlist(("gnp", "L.gnp"), 1, 0)
_kr_varlist(("gnp", "w*"), 1, 1)
_kr_varlist("nosuch", 1, 1)
_kr_varlist(("gnp" \ "t"), 1, 1)
_kr_varlist("gnp", 1, (1, 1))
_kr_ivarlist("i.rep gnp")
_kr_ivarlist("c.gnp#i.rep")
_kr_ivarlist("nosuch")
s = "gnp w*"
_kr_unab(s)
s
s = "mpg w*"
_kr_unab(s, ("mpg", "weight", "width"))
s
s = "L.mpg"
_kr_unab(s, ("mpg", "weight", "width"))
s
_kr_unab(s, ("mpg", "a b"))
_kr_unab(s, ("mpg", ""))
s = "i.rep"
_kr_unab(s)
s
s = "gnp-weight"
_kr_unab(s)
s
_kr_unab(s, J(0, 0, ""))
_kr_unab(("a", "b"))
kr_nvar()
r = kr_tsrevar(("gnp", "L.gnp", "L.gnp"))
r
kr_nvar()
kr_tsrevar(("gnp", "L.gnp", "L.gnp")) == r
kr_nvar()
kr_varname(r[2], 1)
kr_vartype(r[2])
kr_data(., r)
d = kr_tsrevar("D.gnp")
kr_vartype(d), kr_varname(d, 1)
kr_data(., d)'
kr_tsrevar("nosuch")
kr_tsrevar(("gnp", "L.nosuch"))
_kr_tsrevar(("gnp", "nosuch", "F.gnp"))
kr_nvar()
kr_tsrevar(1)
kr_tsrevar(("gnp" \ "t"))
end
* A declaration that cannot be loaded leaves no temporary behind.
char _dta[_TStvar]
kavu
kr_nvar()
_kr_tsrevar(("gnp", "L2.gnp"))
kr_nvar()
kr_tsrevar("L2.gnp")
kr_nvar()
end
