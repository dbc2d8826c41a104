* Kavu's bridge to the command language: korva() and the macro expansion;
* macros, scalars, stored results, characteristics and c() through the name
* grammar.
set obs 3
kavu
korva("display 7*6")
_korva("nosuchcmd", 1)
_korva("nosuchcmd")
rc = _korva("   ")
rc
korva("")
korva("generate double y = _n")
c("k")
_korva("display 1/0 + ", 1)
end
local zz hello
kavu
korva("display `" + `"""' + "`" + "zz'" + `"""' + `"'"', 0, 1)
kr_macroexpand("   a `" + "zz' b  ")
s = 5
_kr_macroexpand(s, "x `" + "zz'")
s
eltype(s)
korva("nosuchcmd")
end
kavu
korva("display 1", .)
korva("display 1", "a")
korva("display 1", (1, 2))
korva(1)
end
program define kvpl
    kavu: kr_global("_x", "set in kavu")
    display "`x'"
    local y from program
    kavu: kr_global("_y")
    kavu: kr_local("y")
    kavu: kr_local("w", "w local")
    display "`w'"
end
kvpl
kavu
kr_global("g1", "one")
kr_global("g1")
kr_local(200 * "a", "v")
kr_local(32 * "a", "v")
kr_local(200 * "a")
kr_global("r( x)", "a")
kr_global("r(x )", "rx")
kr_global("r(x)")
_kr_global("1bad", "a")
_kr_global("e(b)", "a")
kr_global("e(V)", "a")
kr_global("e(sample)", "a")
kr_global("e(Cns)", "a")
end
version 10
kavu
kr_global("e(Cns)", "cns")
kr_global("e(Cns)")
end
version 15.1
kavu
kr_global("c(k)", "a")
kr_global("c(os)")
kr_global("_dta[note9]", "chr")
kr_global("_dta[ note9 ] ")
kr_global("nosuchvar[x]", "a")
kr_global("r(x)", "a", "nosuch")
kr_global("r(h)", "hid", "hidden")
kr_global_hcat("r(h)")
kr_global_hcat("r(none)")
kr_numscalar("sc", 2.5)
kr_numscalar("sc")
kr_numscalar("r(n)", 7)
kr_numscalar("r(n)")
kr_numscalar_hcat("r(n)")
rows(kr_numscalar("s(x)")), cols(kr_numscalar("s(x)"))
rows(kr_numscalar("nosuch")), cols(kr_numscalar("nosuch"))
kr_numscalar("_dta[x]")
kr_numscalar("sc", J(0, 0, .))
rows(kr_numscalar("sc"))
kr_numscalar("sc", (1, 2))
kr_numscalar("sc", "a")
b = "a" + char(0) + "b"
kr_strscalar("bs", b)
b2 = kr_strscalar("bs")
strlen(b2), b2 == b
kr_strscalar("r(x)")
rows(kr_strscalar("r(x)")), eltype(kr_strscalar("r(x)"))
kr_strscalar("r(y)", "a")
c("nosuch")
strlen(c("nosuch"))
c("k") >= 0
end
display r(x) " " r(n) " " "`_dta[note9]'" " " "$g1"
