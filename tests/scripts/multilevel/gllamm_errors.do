* What the multilevel likelihood kernels say when they refuse a call.
set obs 3
generate double y = 1
generate double xb = 0
generate double zu = 0
generate double mu = .
generate double ll = .
generate double lv = 1
matrix one = (1)
capture noisily _gllamm_fl ll, y(y) xb(xb) zu(zu) family(poiss) link(ident)
capture noisily _gllamm_fl ll mu, xb(xb) zu(zu) family(poiss) link(ident)
capture noisily _gllamm_fl ll mu, y(y) xb(xb) zu(zu) family(poiss) link(ident) lv(lv)
capture noisily _gllamm_fl ll mu, y(y) xb(xb) zu(zu) family(gauss) link(sprobit)
capture noisily _gllamm_fl ll mu, y(y) xb(xb) zu(zu) family(binom) link(ident)
capture noisily _gllamm_fl ll mu, y(y) xb(xb) zu(zu) family(poiss) link(logit probit) oth(one)
capture noisily _gllamm_fl ll mu, y(y) xb(xb) zu(zu) family(poiss) link(Logit)
capture noisily _gllamm_fl ll mu, y(y) xb(xb) zu(zu) family(poisson) link(ident)
capture noisily _gllamm_fl ll mu, y(y) xb(xb) zu(zu) family(poiss) link(ident) comp(2.5)
matrix nresp = (1)
matrix resp = (1 \ 2)
capture noisily _gllamm_ord ll, y(y) xb(xb zu) zu(zu) nlog(1) link(ologit) olog(one) nresp(nresp) resp(resp)
matrix nresp = (2)
capture noisily _gllamm_ord ll, y(y) xb(xb zu) zu(zu) nlog(2) link(ologit) olog(one) nresp(nresp) resp(resp)
capture noisily _gllamm_ord ll, y(y) xb(xb zu) zu(zu) nlog(1) link(soprobit) olog(one) nresp(nresp) resp(resp)
capture noisily _gllamm_ord ll, y(y) xb(xb) zu(zu) nlog(1) link(ologit) olog(one) nresp(nresp) resp(resp)
generate long id = _n
local opts lintlv(mu) lintprv(y) lprodlv(ll) lfaclv(xb) lfacprv(zu) extra(lv) lnf(lnl) prvsort(id) sortlst(id)
capture noisily _gllamm_lnu, levno(2.5) `opts' first(1) what(0)
capture noisily _gllamm_lnu, levno(2) `opts' first(1) what(1)
capture noisily _gllamm_lnu, levno(2) `opts' first(1) what(0)
global HG_adapt yes
capture noisily _gllamm_lnu, levno(2) `opts' first(1) what(0)
global HG_adapt 0
matrix M_nrfc = (0, 1 \ 1, 1)
matrix M_nip = (1, 1 \ 1, 1)
matrix M_ip = (1, 1)
capture noisily _gllamm_lnu, levno(2) `opts' first(1) what(0)
global HG_lzpr lzprobx
capture noisily _gllamm_lnu, levno(2) `opts' first(1) what(0)
global HG_lzpr lzprobm
capture noisily _gllamm_lnu, levno(2) `opts' first(1) what(0)
matrix M_zps1 = (0)
capture noisily _gllamm_lnu, levno(3) `opts' first(1) what(0)
global HG_wt2 y
replace y = 0 in 2
_gllamm_lnu, levno(3) `opts' first(1) what(0)
display lnl
