* A variable made by generate under by gets every cell: its groups' values
* where the expression gives them, missing values everywhere else (an if
* condition false, missing results), whatever the records held before (they
* keep room from dropped variables). Each result is checked against the
* same values made without by; a by loop that fails in its first group
* leaves no variable behind.
set obs 40
generate long g = ceil(_n / 7)
generate double x = mod(_n * 7, 11)
sort g
forvalues k = 1/4 {
  generate double junk`k' = 1e10 + _n
}
drop junk*
by g: generate double a = sum(x)
by g: generate double c = _n if x > 4
by g: generate float d = cond(g == 3, ., x)
by g: generate int e = _N if g != 2
generate double ra = .
generate double rs = .
forvalues j = 1/6 {
  quietly replace rs = sum(x) if g == `j'
  quietly replace ra = rs if g == `j'
}
count if a != ra
count if missing(c) != (x <= 4)
count if missing(d) != (g == 3)
count if missing(e) != (g == 2)
count if !missing(e) & e != cond(g == 6, 5, 7)
by g: generate double f = nosuchvar + 1
capture confirm variable f
display _rc
list g x a c d e in 5/16, noobs
