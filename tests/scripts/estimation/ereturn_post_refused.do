* ereturn post and repost that are refused change nothing: the matrices
* named stay as they were (values and names), and so do the current
* results (e(b), e(V), the scalars and macros, e(sample)). The refusals
* found in the last steps of a post are made before it changes anything:
* a name of the coefficients that buildfvinfo cannot find among the
* variables (an omitted or a factor-variable term), an eqvalues() matrix
* that is missing or does not fit.
clear
set obs 30
set seed 3
generate x = rnormal()
generate z = mod(_n, 3)
generate y = x + rnormal() > 0
generate byte t = _n > 5
generate byte bad = 2
quietly _probit y x
matrix eb = e(b)
matrix eV = e(V)
scalar ll0 = e(ll)
program define same
  args label rc
  local ok_b = 0
  local ok_V = 0
  capture confirm matrix b
  if _rc == 0 {
    local ok_b = mreldif(b, bc) == 0 & "`: colfullnames b'" == "`: colfullnames bc'"
  }
  capture confirm matrix V
  if _rc == 0 {
    local ok_V = mreldif(V, Vc) == 0 & "`: colfullnames V'" == "`: colfullnames Vc'" & "`: rowfullnames V'" == "`: rowfullnames Vc'"
  }
  * the current results: e(b) and e(V) with their names, the scalars and
  * macros of the fit
  tempname cb cV
  local ok_e = 0
  capture matrix `cb' = e(b)
  capture matrix `cV' = e(V)
  if _rc == 0 {
    local ok_e = mreldif(`cb', eb) == 0 & mreldif(`cV', eV) == 0 & "`: colfullnames `cb''" == "x _cons"
    local ok_e = `ok_e' & "`e(cmd)'" == "probit" & e(N) == 30 & e(ll) == ll0 & "`e(properties)'" == "b V"
  }
  quietly count if e(sample)
  display "`label': r(`rc') b `ok_b' V `ok_V' e() `ok_e' sample " r(N)
end
* b, V with the names of the case, and their copies.
program define mk
  args names
  matrix b = (.5, .25)
  matrix V = (4, 1 \ 1, 9)
  matrix colnames b = `names'
  matrix colnames V = `names'
  matrix rownames V = `names'
  matrix bc = b
  matrix Vc = V
end
matrix ev = (1, 2)
local i = 0
foreach c in "x o.w" "1.zz 2.zz" "x _cons|eqvalues(nosuch)" "x _cons|eqvalues(ev)" "x o.w|esample(bad)" "x o.w|clear esample(t)" {
  gettoken names opts : c, parse("|")
  local opts = substr("`opts'", 2, .)
  mk "`names'"
  capture noisily ereturn post b V, `opts'
  local rc = _rc
  same "post `c'" `rc'
}
* The esample() variable of the refused posts stays as well.
capture confirm variable t
display "t: r(" _rc ")"
* The same refusals of repost, in an e-class program, of results that
* ereturn post made (only those may take new names).
mk "x _cons"
ereturn post b V
matrix eb = e(b)
matrix eV = e(V)
program define rep, eclass
  gettoken names 0 : 0
  capture noisily ereturn repost `0'
  local rc = _rc
  same "repost `names'|`0'" `rc'
end
foreach c in "x o.w|b = b, rename" "1.zz 2.zz|b = b, rename" "x _cons|V = V, eqvalues(nosuch)" "x _cons|b = b V = V, eqvalues(ev)" {
  gettoken names opts : c, parse("|")
  local opts = substr("`opts'", 2, .)
  mk "`names'"
  rep "`names'" `opts'
}
* Posts that go through: without buildfvinfo the names are not looked up
* among the variables, nor after clear without a sample.
mk "x o.w"
capture noisily ereturn post b V, clear
display "post clear: r(" _rc ") `: colfullnames e(b)'"
quietly _probit y x
mk "x o.w"
capture noisily ereturn post b V, nobuildfvinfo
display "post nobuildfvinfo: r(" _rc ") `: colfullnames e(b)' " e(N)
quietly _probit y x
mk "x _cons"
capture noisily ereturn post b V, eqvalues(ev)
display "post eqvalues: r(" _rc ")"
matrix ev1 = (7)
capture noisily ereturn post b V, eqvalues(ev1)
display "post eqvalues: r(" _rc ") `: colfullnames e(b)' " e(N)
