* syntax with varlist(fv) gives the terms of a factor-variable list.
set obs 4
generate g = _n
generate x = _n
generate s = "a"
generate t = _n
sort t
char _dta[_TStvar] t
program define showfv
  syntax varlist(fv ts)
  display "`varlist'"
end
program define twofv
  syntax varlist(fv max=2)
  display "`varlist'"
end
program define numfv
  syntax varlist(numeric fv)
  display "`varlist'"
end
showfv i.g x
showfv ib(freq).g##c.x
showfv x L.x
showfv x/g
twofv i.g##i.g
capture noisily twofv i.g##c.x
display _rc
numfv i.g c.x#i.g
capture noisily numfv i.g s
display _rc
