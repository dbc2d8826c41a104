* _GEEUC: the correlation statistics of residuals against numpy's sums
* (tests/ref/gee_ref.py): pair averages, lag sums, pair sums over the time
* slots, with and without fixsing; the structures it leaves alone; checks.
quietly run geeuc.values
quietly run geeuc.pdata
program define same
  args got ref
  display "`ref' " (mreldif(`got', `ref') < 1e-12)
end
local o l(id) by(id) n(4)
_GEEUC r w, a(ex) ty(exchan) b(0) `o'
display "uc_ex0 " (reldif(ex, uc_ex0) < 1e-12)
_GEEUC r w, a(ex) ty(exchan) b(0) `o' fixsing
display "uc_ex1 " (reldif(ex, uc_ex1) < 1e-12)
foreach b in 0 2 4 {
  _GEEUC r w, a(lag) ty(statm) b(`b') `o'
  same lag uc_lag0_`b'
  _GEEUC r w, a(lag) ty(arm) b(`b') `o' fixsing
  same lag uc_lag1_`b'
}
matrix list lag
_GEEUC r w, a(pair) ty(unstr) b(0) `o' t(t)
same pair uc_pair
* fixsing does not change the pair sums
_GEEUC r w, a(pair) ty(nonst) b(0) `o' t(t) fixsing
same pair uc_pair
* indep, fixed and other words store nothing
scalar keep = 5
foreach w in indep fixed exchangeable {
  _GEEUC r w, a(keep) ty(`w') b(0) `o'
}
display keep
* two slots that never meet in a panel keep a pair sum of 0
preserve
drop _all
input double(id t r w)
1 1 1 1
1 2 2 1
2 3 3 1
end
_GEEUC r w, a(P3) ty(unstr) b(0) l(id) by(id) n(3) t(t)
matrix list P3
restore
* errors: the varlist, the options, time slots outside 1..n
_GEEUC r, a(x) ty(exchan) b(0) `o'
_GEEUC r w y, a(x) ty(exchan) b(0) `o'
_GEEUC, a(x) ty(exchan) b(0) `o'
_GEEUC r w, a(x) ty() b(0) `o'
_GEEUC r w, a(x) ty(exchan) b(0) by(id) n(4)
_GEEUC r w, a(x) ty(exchan) b(-1) `o'
_GEEUC r w, a(x) ty(exchan) b(0) l(id) by(id) n(401)
_GEEUC r w, a(x) ty(nonst) b(0) `o'
_GEEUC r w, a(x) ty(exchan) b(0) `o' bogus
replace t = 5 in 3
_GEEUC r w, a(pairx) ty(unstr) b(0) `o' t(t)
capture matrix list pairx
display _rc
* a() must be a name a command can use again: other texts, the kernel's
* own pair weights among them, are refused and nothing is stored
replace t = 3 in 3
matrix drop _all
scalar drop _all
foreach ty in exchan statm unstr {
  foreach a in 1MOBS 1x {
    capture noisily _GEEUC r w, a(`a') ty(`ty') b(0) `o' t(t)
    display "`ty' `a' " _rc
  }
}
matrix dir
scalar list
