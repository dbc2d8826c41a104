* The helper commands that store a result under a name the caller gives
* refuse a text no command could name again, before anything is stored:
* each row is a command, an option and a bad name, with its message and
* code; matrix dir and scalar list show only b afterwards.
set obs 30
generate byte id = ceil(_n/5)
generate double x = mod(_n*7, 5)/4 - .5
generate byte y = mod(_n*3, 4) < 2
generate byte one = 1
generate double xbb = .4*x - .2
generate double ll = 7
local long abcdefghijabcdefghijabcdefghijabc
program define oneprobe
  args cmd opt name
  matrix drop _all
  scalar drop _all
  matrix b = (.5, .1, -.2)
  if "`cmd'" == "getrho" {
    capture noisily _GetRho y x, w(one) b(b) rho(`name') ivar(id) poisson quad(30) nolog
  }
  else if "`opt'" == "g" {
    capture noisily _XTLLCalc y x, xbeta(xbb) b(b) w(one) lnf(ll) g(`name') negH(NH) ivar(id) noadapt logit
  }
  else {
    capture noisily _XTLLCalc y x, xbeta(xbb) b(b) w(one) lnf(ll) g(G) negH(`name') ivar(id) noadapt logit
  }
  display "`cmd' `opt'(`name') " _rc
  matrix dir
  scalar list
end
foreach n in 1x `long' b {
  oneprobe getrho rho `n'
}
foreach o in g negH {
  foreach n in 1x `long' {
    oneprobe xtllcalc `o' `n'
  }
}
* An empty name is a missing option.
oneprobe getrho rho
oneprobe xtllcalc g
oneprobe xtllcalc negH
* rho() may be the name the new b() is built under before it replaces b():
* the scalar is kept, and so is b() with its new last element.
oneprobe getrho rho __xtre_b_new
display %21x scalar(__xtre_b_new) " " %21x b[1,3]
* _gllamm_lnu sets lnf() to missing when a level overflows: a bad lnf()
* is refused before the level is evaluated.
clear
matrix drop _all
scalar drop _all
set obs 3
generate double y = 1
generate double xb = 0
generate double zu = 0
generate double mu = .
generate double ll = .
generate double lv = 1
generate long id = _n
global HG_adapt 0
global HG_lzpr lzprobm
global HG_wt2 y
matrix M_nrfc = (0, 1 \ 1, 1)
matrix M_nip = (1, 1 \ 1, 1)
matrix M_ip = (1, 1)
matrix M_zps1 = (0)
replace y = 0 in 2
foreach n in 1x `long' lnl {
  capture noisily _gllamm_lnu, levno(3) lintlv(mu) lintprv(y) lprodlv(ll) lfaclv(xb) lfacprv(zu) extra(lv) lnf(`n') prvsort(id) sortlst(id) first(1) what(0)
  display "gllamm_lnu lnf(`n') " _rc
  scalar list
}
