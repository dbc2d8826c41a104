* tostring keeps a variable's label whatever it holds: the quotes that end
* a compound quote, a backquote, a dollar sign, an unpaired double quote,
* a carriage return and a line end.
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
generate z = _n
kavu: kr_varlabel("z", "one" + char(13) + char(10) + char(96) + char(34) + "two" + char(34) + char(39))
kavu: zlab = kr_varlabel("z")
kavu: strlen(zlab)
tostring z, replace
kavu: kr_varlabel("z") == zlab
list
display _N
