* ereturn post and repost that are refused change nothing: the matrices
* named stay as they were (values and names), and so do the current
* results (e(b), e(V), the scalars and macros, e(sample)) and the
* esample() variable. The refusals found in the last steps of a post are
* those of names the information of the factor variables cannot find
* among the variables (an omitted or a factor-variable term), an eqvalues()
* matrix that is missing or does not fit, and the data of the sample the
* information is built over: factor values below 0 or not whole, a string
* variable as a factor, frequency weights that are not whole, negative
* weights, a sample without observations. A V that the checks would
* change (pairs averaged, a correlation beyond 1, the warning that zeroes
* it) stays as it was when the post is refused.
clear
set obs 30
set seed 3
generate x = rnormal()
generate z = mod(_n, 3)
generate y = x + rnormal() > 0
generate byte bad = 2
generate zneg = z - 1
generate zfrac = z + .5
generate str1 s = "a"
generate fwt = 1.5
generate negwt = -1
* The esample() variables as they are made for each case.
generate byte copy_t = _n > 5
generate byte copy_empty = 0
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
    local ok_e = `ok_e' & "`: colfullnames `cV''" == "x _cons" & "`: rowfullnames `cV''" == "x _cons"
    local ok_e = `ok_e' & "`e(cmd)'" == "probit" & e(N) == 28 & e(ll) == ll0 & "`e(properties)'" == "b V"
  }
  * e(sample) is the fit's, observation by observation
  quietly count if e(sample) != s0
  local ok_s = r(N) == 0
  * the variables esample() names are there, unchanged
  local ok_v = 1
  foreach v in t empty {
    capture confirm variable `v'
    if _rc {
      local ok_v = 0
    }
    else {
      quietly count if `v' != copy_`v'
      local ok_v = `ok_v' & r(N) == 0
    }
  }
  quietly count if e(sample)
  display "`label'"
  display "  r(`rc') b `ok_b' V `ok_V' e() `ok_e' sample " r(N) " `ok_s' esample() `ok_v'"
end
* Each case starts from the same results: a fit over 28 observations (and,
* to be reposted, its results with e(b) and e(V) posted anew), and the
* esample() variables made again.
program define fit, eclass
  args repost
  capture drop t
  capture drop empty
  generate byte t = _n > 5
  generate byte empty = 0
  quietly _probit y x if _n > 2
  capture drop s0
  generate byte s0 = e(sample)
  scalar ll0 = e(ll)
  if "`repost'" != "" {
    mk "x _cons" 1 1
    ereturn post b V
  }
  matrix eb = e(b)
  matrix eV = e(V)
end
* b, V with the names of the case (V[1,2] and V[2,1] given), and their
* copies.
program define mk
  args names v12 v21
  matrix b = (.5, .25)
  matrix V = (4, `v12' \ `v21', 9)
  matrix colnames b = `names'
  matrix colnames V = `names'
  matrix rownames V = `names'
  matrix bc = b
  matrix Vc = V
end
* One case: "names|V[1,2] V[2,1]|the rest of the line", run by a command.
program define row, eclass
  gettoken cmd 0 : 0
  gettoken names c : 0, parse("|")
  local c = substr("`c'", 2, .)
  gettoken v c : c, parse("|")
  local c = substr("`c'", 2, .)
  fit `=cond(strpos("`cmd'", "repost"), "repost", "")'
  mk "`names'" `v'
  capture noisily `cmd' `c'
  local rc = _rc
  same "`cmd' `names'|`v'|`c'" `rc'
end
matrix ev = (1, 2)
foreach c in "x o.w|1 1|" "1.zz 2.zz|1 1|" "x _cons|1 1|, eqvalues(nosuch)" "x _cons|1 1|, eqvalues(ev)" "x o.w|1 1|, esample(bad)" "x o.w|1 1|, clear esample(t)" "1.zneg 2.zneg|1 1|" "1.zfrac 2.zfrac|1 1|" "1.s 2.s|1 1|" "1.z 2.z|1 1|[fw=fwt]" "1.z 2.z|1 1|[pw=negwt]" "1.z 2.z|1 1|, esample(empty)" "1.zneg 2.zneg|1 1|, esample(t)" "1.zneg 2.zneg|1 1|, clear esample(t)" "x _cons|7 7.0000000001|, fatal" "x _cons|1 1.5|, esample(bad)" "1.zneg 2.zneg|1 1.0000000001|" {
  row "ereturn post b V" `c'
}
* The routes that share the post: matrix post and (before version 8)
* estimates post.
row "matrix post b V" 1.zneg 2.zneg|1 1|
row "version 7: estimates post b V" 1.z 2.z|1 1|, clear esample(empty)
* The same refusals of repost, in an e-class program, of results that
* ereturn post made (only those may take new names).
foreach c in "x o.w|1 1|b = b, rename" "1.zz 2.zz|1 1|b = b, rename" "x _cons|1 1|V = V, eqvalues(nosuch)" "x _cons|1 1|b = b V = V, eqvalues(ev)" "1.zneg 2.zneg|1 1|b = b, rename" "1.z 2.z|1 1|b = b [fw=fwt], rename" "1.z 2.z|1 1|b = b, rename esample(empty)" "1.zfrac 2.zfrac|1 1.0000000001|b = b V = V, rename esample(t)" "x _cons|7 7.0000000001|V = V, fatal" {
  row "ereturn repost" `c'
}
* A repost that has begun to change the current names in place
* (findomitted marks the coefficient that b and V make omitted) when the
* data refuse it: the names, e(b) and e(V) are given back unmarked.
fit
mk "1.zneg 2.zneg" 1 1
ereturn post b V, nobuildfvinfo
matrix b = (0, .25)
matrix V = (0, 0 \ 0, 9)
matrix colnames b = 1.zneg 2.zneg
matrix colnames V = 1.zneg 2.zneg
matrix rownames V = 1.zneg 2.zneg
program define omitted, eclass
  args opts
  capture noisily ereturn repost b = b V = V, findomitted `opts'
  display "repost findomitted `opts': r(" _rc ") `: colfullnames e(b)'"
  matrix list e(b)
  matrix list e(V)
end
omitted
quietly count if e(sample) != s0
display "e(sample) differs in " r(N)
omitted nobuildfvinfo
* A post from Kavu: b and V made there, posted by the command.
fit
kavu
kr_matrix("b", (.5, .25))
kr_matrix("V", (4, 1 \ 1, 9))
kr_matrixcolstripe("b", ("", "1.zneg" \ "", "2.zneg"))
kr_matrixcolstripe("V", ("", "1.zneg" \ "", "2.zneg"))
kr_matrixrowstripe("V", ("", "1.zneg" \ "", "2.zneg"))
korva("matrix bc = b")
korva("matrix Vc = V")
kr_numscalar("krc", _korva("ereturn post b V"))
end
same "kavu 1.zneg 2.zneg" `=krc'
* Posts that go through: without buildfvinfo the names are not looked up
* among the variables, nor after clear without a sample.
mk "x o.w" 1 1
capture noisily ereturn post b V, clear
display "post clear: r(" _rc ") `: colfullnames e(b)'"
quietly _probit y x if _n > 2
mk "x o.w" 1 1
capture noisily ereturn post b V, nobuildfvinfo
display "post nobuildfvinfo: r(" _rc ") `: colfullnames e(b)' " e(N)
quietly _probit y x if _n > 2
mk "x _cons" 1 1
capture noisily ereturn post b V, eqvalues(ev)
display "post eqvalues: r(" _rc ")"
matrix ev1 = (7)
capture noisily ereturn post b V, eqvalues(ev1)
display "post eqvalues: r(" _rc ") `: colfullnames e(b)' " e(N)
* A post with esample() that goes through: the variable becomes the sample
* (a byte variable, when there was no sample, by its new name), and is
* gone; and again over a sample that is there.
drop copy_t copy_empty
fit
mk "1.z 2.z" 1 1
ereturn post b V, clear esample(t)
quietly count if e(sample)
display "post esample(t): " r(N) " `: colfullnames e(b)'"
capture confirm variable t
display "t: r(" _rc ")"
generate byte t2 = _n > 10
generate t3 = _n > 20
mk "1.z 2.z" 1 1
ereturn post b V, esample(t2)
quietly count if e(sample)
display "post esample(t2): " r(N)
mk "1.z 2.z" 1 1
ereturn post b V, esample(t3)
quietly count if e(sample)
display "post esample(t3): " r(N)
capture confirm variable t2
display "t2: r(" _rc ")"
capture confirm variable t3
display "t3: r(" _rc ")"
