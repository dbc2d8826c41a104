* Variable properties from Kavu: the variable argument (numbers rounded
* half up, exact names), names with their tsrevar source, storage types,
* renaming, name and format tests, formats, labels and value-label names.
set obs 2
generate double gnp = _n
generate byte b = 1
generate str18 s = "a"
generate strL L = "b"
char b[tsrevar] L2.gnp
kavu
kr_varname((1, 2.5, 4))
kr_varname(J(1, 0, .))
kr_varname(J(0, 0, .))
kr_varname(5)
kr_varname(0.9)
kr_varname((1, 2), 1)
kr_varname(2, 0)
kr_varname("gnp")
kr_vartype(2.5)
kr_vartype(1), kr_vartype("b"), kr_vartype(4)
kr_vartype(".")
kr_vartype(.)
kr_vartype(0.4)
kr_vartype("gn")
kr_vartype((1, 2))
kr_vartype(1i)
kr_isnumvar(1), kr_isnumvar(3), kr_isnumvar(4)
kr_isstrvar(1), kr_isstrvar(3), kr_isstrvar(4)
kr_varrename(1, "gnp")
kr_varrename(1, "b")
kr_varrename(1, "new name")
kr_varrename(1, "1x")
kr_varrename(1, "_cons")
kr_varrename("gnp", "gdp")
kr_varname(1)
end
kavu
kr_isvarname("str5"), kr_isvarname("_cons"), kr_isvarname("str0"), kr_isname("str5")
kr_isvarname("str99999"), kr_isvarname("str1x"), kr_isvarname("strLx"), kr_isvarname("if")
kr_isname(""), kr_isvarname(""), kr_isname("1x"), kr_isname("_1"), kr_isname("a b")
kr_isname("abcdefghijklmnopqrstuvwxyzabcdef"), kr_isname("abcdefghijklmnopqrstuvwxyzabcdefg")
kr_isname("é1"), kr_isname("a.b")
kr_isname(1)
kr_isfmt("%9.2f"), kr_isfmt("%9s"), kr_isfmt("%td"), kr_isfmt("9.2f")
kr_isnumfmt("%9.2f"), kr_isnumfmt("%9s"), kr_isnumfmt("%tc")
kr_isstrfmt("%9.2f"), kr_isstrfmt("%-20s")
kr_varformat(1)
kr_varformat(1, "%9s")
kr_varformat(1, "%td")
kr_varformat(1)
kr_varformat(3, "%-20s")
kr_varformat(3, "%9.2f")
kr_varformat(3)
kr_varlabel(1)
kr_varlabel(1, "Gross domestic product")
kr_varlabel(1)
kr_varlabel(1, 100 * "x")
strlen(kr_varlabel(1))
kr_varlabel(1, "")
kr_varlabel(1)
kr_varvaluelabel(2)
kr_varvaluelabel(2, "yesno")
kr_varvaluelabel(2)
kr_varvaluelabel(2, "bad name")
kr_varvaluelabel(3, "yesno")
kr_varvaluelabel(2, "")
kr_varvaluelabel(2)
end
