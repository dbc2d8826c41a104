* `=exp' references read the dataset: a bare variable name is its value in
* observation 1, a subscript picks the observation, string variables give
* their text; each row is the reference and what it gave, and the same
* expression through local = (which reads the data the same way).
set obs 3
generate x = 10*_n
generate str4 s = "s" + string(_n)
generate strL l = "long" + string(_n)
generate double h = 1/3 + _n
local rows x x[2] x[_N] x[0] x[4] x[.] string(x[1]) sum(x) x+x[3] -x h s s[3] s[4] l l[2] s+l[_N] strlen(s) missing(x) _N _n
foreach e of local rows {
  local viaeq = `e'
  display `"`e': [`=`e'']  local: [`viaeq']"'
}
* the value is inserted once for the reference, not per observation
generate y = `=x[3]'
summarize y
display "`=y' `=y[2]'"
* a name that is not a variable, scalar or result prints its message and
* the line still runs with an empty value
display "[`=nosuch']"
scalar sc = 2.5
display "[`=sc'] [`=sc*x[2]']"
* no observations: a bare name reads no observation, it is missing
drop _all
generate z = 1
generate str3 t = "abc"
foreach e in z z[1] t t[1] "z+1" "missing(z)" "string(z)" "strlen(t)" _N {
  local viaeq = `e'
  display `"`e': [`=`e'']  local: [`viaeq']"'
}
* a string result is inserted whole, however long: as long as local = gives
local a : display _dup(300) "abcdefghij"
local b `a'`a'`a'`a'
foreach e in `""`b'""' `""`b'" + "x""' `"substr("`b'", 2, .)"' {
  local viaeq = `e'
  local ref "`=`e''"
  local n1 : length local ref
  local n2 : length local viaeq
  display "[`n1']  local: [`n2']"
}
