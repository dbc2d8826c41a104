* Value-label sets from Kavu: existence, mapping values (fractions and "."
* carry no label), searching texts (the smallest code wins), loading into
* Kavu vectors, changing and deleting labels (the last deletion drops the
* set), and values that cannot carry a label refused before anything
* changes.
set obs 3
generate byte v = _n
generate str4 s = cond(_n == 1, "no", "yes")
kavu
kr_vlmodify("yn", (1 \ 0 \ .a \ 7), ("yes" \ "no" \ "refused" \ "no"))
kr_vlexists("yn"), kr_vlexists("nosuch")
kr_vlexists("")
kr_vlexists("a b")
kr_vlexists(1)
kr_vlmap("yn", (1, 1.5, . \ .a, 0, 7))
kr_vlmap("nosuch", (1, 2))
kr_vlmap("yn", "x")
kr_vlsearch("yn", ("no", "yes", "refused", "none"))
kr_vlsearch("nosuch", "no")
S = .
kr_sview(S, ., "s")
kr_vlsearch("yn", S)
kr_vlsearch("yn", 1)
V = T = .
kr_vlload("yn", V, T)
V, (T :!= "")
T
kr_vlload("nosuch", V, T)
rows(V), cols(V), rows(T), cols(T)
kr_vlload("yn", V, V)
kr_vlmodify("ab", (1 \ 3), ("a" \ "c"))
kr_vlmodify("ab", 2, "b")
kr_vlload("ab", V, T)
V, (T :== ("a" \ "b" \ "c"))
kr_vlmodify("ab", (2 \ 1.5), ("B" \ "x"))
kr_vlmodify("ab", ., "x")
kr_vlmap("ab", 2)
kr_vlmodify("ab", (1 \ 2 \ 3), ("a" \ "b"))
kr_vlmodify("ab", (1, 2), ("a", "b"))
kr_vlmodify("ab", 1, 1)
kr_vlmodify("ab", (1 \ 2), ("" \ "  "))
kr_vlload("ab", V, T)
V
T :== ("  " \ "c")
kr_vlmodify("ab", (2 \ 3), ("" \ ""))
kr_vlexists("ab")
kr_vlmodify("new", J(0, 1, .), J(0, 1, ""))
kr_vlexists("new")
kr_vldrop("yn")
kr_vldrop("yn")
kr_vlexists("yn")
end
