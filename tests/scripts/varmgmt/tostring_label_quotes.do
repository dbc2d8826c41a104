* tostring keeps a variable's label whatever it holds: the quotes that end
* a compound quote, a backquote, a dollar sign, an unpaired double quote.
set obs 2
generate x = _n
generate y = 2 * _n
kavu: kr_varlabel("x", "a" + char(34) + char(39) + " b" + char(96) + "c" + char(36) + "d" + char(34))
kavu: kr_varlabel("y", kr_varlabel("x"))
tostring x, generate(xs)
kavu: kr_varlabel("xs") == kr_varlabel("x")
tostring y, replace
kavu: kr_varlabel("y") == kr_varlabel("x")
kavu: kr_varlabel("y")
list
display _N
