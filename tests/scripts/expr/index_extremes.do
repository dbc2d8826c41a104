* Word and character indexes at the ends of the 32-bit range: the most
* negative index names no word (the missing result, an empty text), as
* do indexes past the last word either way; in expressions and in Kavu.
set obs 3
generate x = _n
_datasignature
local sig "`r(datasignature)'"
display "[" ustrword("a b", -2147483648) "]"
display "[" ustrword("a b", -2147483647) "][" ustrword("a b", 2147483647) "]"
display "[" ustrword("a b", -1) "][" ustrword("a b", -2) "][" ustrword("a b", -3) "]"
* A search from the most negative start begins at the first character.
display ustrpos("abc", "b", -2147483648) " " ustrpos("abc", "b", 2147483647) " " ustrrpos("abc", "b", -2147483648)
kavu
ustrword("a b", -2147483648) == ""
ustrword(("a b", "c d e"), (-2147483648, -1))
end
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "the session goes on"
