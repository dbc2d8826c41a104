* The dynamic-panel commands' edge cases: the difference weighting over
* in-sample neighbours, the panel search, the instrument matrix's bounds,
* the option words, the word lists against their counts, matsize, data
* outside 1.._N, and what a failing call leaves behind.
program define whw
  * one panel of five periods, w = 1, 2, 4 at periods 3 to 5
  args opts
  local zv y
  local ti 3
  local lv 2
  local ind x
  local wv x
  _xtwhw w, zhname(ZH) wwname(WW) hwname(hw) wtname(wt) zimat(Z) zivars(zv) timac(ti) lvmac(lv) indmac(ind) touse(tu) ivar(id) tvar(t) imax(1) tmin(3) tmax(5) lags(1) zwords(1) indwords(1) wvmac(wv) wwords(1) `opts'
  display "wHw " r(wHw)
  matrix list ZH
end
drop _all
input long id double t byte tu double(y w x)
1 1 1 7 0 0
1 2 1 0 0 0
1 3 1 0 1 10
1 4 1 0 2 100
1 5 1 0 4 1000
end
* all three in the sample: 1 + 4 + 16 - 2 - 8; hw = (0, -1/2, 3)
whw
* the middle period out: G on (1, 4) as neighbours: 1 + 16 - 4; hw = (-1, 7/2)
* meets the rows of periods 3 and 5
replace tu = 0 in 4
whw
* one in-sample period: 1
replace tu = 0 in 5
whw
* none: nothing added
replace tu = 0 in 3
whw
* res1() with r = w: (1 + 4 + 16)^2
replace tu = 1
whw res1(w)
* res1() names one variable
whw "res1(w y)"
whw res1(a-b)
* a missing w in the sample counts as 0 and keeps its place
replace w = . in 4
whw
replace w = 2 in 4

* ---- the panel search and the lagged levels ----
program define zv
  args opts
  local zv y
  local ti 3
  local lv `1'
  _xtzv y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) tmin(3) tmax(4) lags(1) zwords(1) zvname(ZV) `2'
end
drop _all
input long id double t byte tu double y
1 1 1 1
1 2 1 2
1 3 1 3
1 4 1 4
2 1 1 10
2 2 1 20
2 3 1 30
2 4 1 40
end
* lag 2 at period 3: y at period 1 of each panel times y at period 3
zv 2 imax(2)
matrix list ZV
* a lag that reaches the previous panel (or before observation 1) while
* the row's observation is in the sample
zv 3 imax(2)
zv 3 imax(1)
* with the row's observation out of the sample the entry is 0, no error
replace tu = 0 if t == 3
zv 3 imax(2)
matrix list ZV
replace tu = 1
* more panels than ids
zv 2 imax(3)
* the first observation with an id above the first one sought
replace id = 2 in 1/4
zv 2 imax(2)
* a missing or negative id is skipped by the search
replace id = . in 1
replace id = -1 in 2
replace id = 1 in 3/4
zv 2 imax(2)
matrix list ZV
* ids 1, 2, 4: panel 3 is searched at panel 4's first observation, whose
* lag then belongs to id 4
drop _all
input long id double t byte tu double y
1 1 1 1
1 2 1 2
1 3 1 3
2 1 1 4
2 2 1 5
2 3 1 6
4 1 1 7
4 2 1 8
4 3 1 9
end
local zv y
local ti 3
local lv 2
_xtzv y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(3) tmin(3) tmax(3) lags(1) zwords(1) zvname(ZV)
* tmax past the data: periods beyond _N read as missing and out of the
* sample; zv = (1*3 + 4*6, 3*3 + 4*4 + 5*5 + 6*6)
drop in 7/9
local ind y
_xtzv y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) indmac(ind) touse(tu) ivar(id) tvar(t) imax(2) tmin(3) tmax(5) lags(1) zwords(1) indwords(1) zvname(ZV)
matrix list ZV
* rows outside Z_i
local ti 4
_xtzv y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(2) tmin(3) tmax(3) lags(1) zwords(1) zvname(ZV)
local ti 3
local ind y
_xtzv y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) indmac(ind) touse(tu) ivar(id) tvar(t) imax(2) tmin(2) tmax(3) lags(1) zwords(1) indwords(1) zvname(ZV)
_xtzv y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) instmac(ind) touse(tu) ivar(id) tvar(t) imax(2) tmin(2) tmax(3) lags(1) zwords(1) instwords(1) zvname(ZV)
_xtzv y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(2) tmin(2) tmax(3) lags(1) zwords(1) zvname(ZV)
_xta2 y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(2) tmin(2) tmax(3) lags(1) zwords(1) a2name(A2) hzname(HZ)
local wv y
_xtzw y, aname(A) zwname(ZW) zyname(ZY) hzname(s1) hztname(s2) zitname(s3) zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(2) tmin(2) tmax(3) lags(1) zwords(1) wvmac(wv) wwords(1)
_xtwhw y, zhname(ZH) wwname(WW) hwname(hw) wtname(wt) zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(2) tmin(2) tmax(3) lags(1) zwords(1) wvmac(wv) wwords(1)
* a period before Z_i's first row with room in hw: no row of Z_i to read
replace tu = 0 in 4/6
_xtwhw y, zhname(ZH) wwname(WW) hwname(hw) wtname(wt) zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(1) tmin(2) tmax(4) lags(1) zwords(1) wvmac(wv) wwords(1)
replace tu = 1
* a failing call leaves r() empty and none of its results
display "`r(wHw)'"
capture matrix list WW
display _rc
* _xta2's last q_i stays under hzname(), also after a failure
_xta2 y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(3) tmin(3) tmax(3) lags(1) zwords(1) a2name(A2) hzname(HZ)
matrix list HZ
capture matrix list A2
display _rc
* G on one and on two rows: A = Z'Z, and the pair weighted by -1/2
local ind y
_xtzw y, aname(A) zwname(ZW) zyname(ZY) hzname(s1) hztname(s2) zitname(s3) zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(1) tmin(3) tmax(3) lags(1) zwords(1) wvmac(wv) wwords(1)
matrix list A
local ind y
local ti 3
_xtzw y, aname(A) zwname(ZW) zyname(ZY) hzname(s1) hztname(s2) zitname(s3) zimat(Z) zivars(zv) timac(ti) lvmac(lv) indmac(ind) touse(tu) ivar(id) tvar(t) imax(1) tmin(3) tmax(4) lags(1) zwords(1) indwords(1) wvmac(wv) wwords(1)
matrix list A
* negative imax: zero sums, return 0
_xtzw y, aname(A) zwname(ZW) zyname(ZY) hzname(s1) hztname(s2) zitname(s3) zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(-1) tmin(3) tmax(3) lags(1) zwords(1) wvmac(wv) wwords(1)
matrix list A
_xtwhw y, zhname(ZH) wwname(WW) hwname(hw) wtname(wt) zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(-1) tmin(3) tmax(3) lags(1) zwords(1) wvmac(wv) wwords(1)
display r(wHw)

* ---- options and word lists ----
local o zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(2) tmin(3) tmax(3)
* words typed short: lags as lag, indwords as indw, zitname as zitna,
* aname as anam
_xtzv y, `o' lag(1) zwords(1) zvname(ZV)
_xtzv y, `o' lags(1) zwords(1) indw(0) zvname(ZV)
_xtzw y, aname(A) zwname(ZW) zyname(ZY) hzname(s1) hztname(s2) zitna(s3) `o' lags(1) zwords(1) wvmac(wv) wwords(1)
_xtzw y, anam(A) zwname(ZW) zyname(ZY) hzname(s1) hztname(s2) zitname(s3) `o' lags(1) zwords(1) wvmac(wv) wwords(1)
* one name for Z_i and a result of another shape; no zimat() name
_xtzv y, zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(2) tmin(3) tmax(4) lags(1) zwords(1) zvname(Q)
_xtzv y, zimat(Q) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(2) tmin(3) tmax(4) lags(1) zwords(1) zvname(Q)
* an invalid aname() leaves no matrix behind
matrix drop _all
_xtzw y, aname(a-b) zwname(ZW) zyname(ZY) hzname(s1) hztname(s2) zitname(s3) `o' lags(1) zwords(1) wvmac(wv) wwords(1)
matrix dir
* numbers that are not integers
_xtzv y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(2.5) tmin(3) tmax(3) lags(1) zwords(1) zvname(ZV)
_xtzv y, `o' lags(1) zwords(1) indwords(1.5) zvname(ZV)
* no rows: tmax - lags - 1 below 1
_xtzv y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(2) tmin(3) tmax(2) lags(1) zwords(1) zvname(ZV)
* more rows than matsize (a tmax far past the data, a negative lag): 908
foreach r in "tmax(1000000) lags(1)" "tmax(402) lags(1)" "tmax(3) lags(-2147483647)" {
  capture _xtzv y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(2) tmin(3) `r' zwords(1) zvname(ZV)
  display "`r': " _rc
}
* storage types of touse(), ivar() and tvar()
generate tf = tu
generate double idd = id
generate float tfl = t
_xtzv y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tf) ivar(id) tvar(t) imax(2) tmin(3) tmax(3) lags(1) zwords(1) zvname(ZV)
_xtzv y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(idd) tvar(t) imax(2) tmin(3) tmax(3) lags(1) zwords(1) zvname(ZV)
_xtzv y, zimat(Z) zivars(zv) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(tfl) imax(2) tmin(3) tmax(3) lags(1) zwords(1) zvname(ZV)
* macro names and list words
_xtzv y, zimat(Z) zivars() timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(2) tmin(3) tmax(3) lags(1) zwords(1) zvname(ZV)
_xtzv y, zimat(Z) zivars(a-b) timac(ti) lvmac(lv) touse(tu) ivar(id) tvar(t) imax(2) tmin(3) tmax(3) lags(1) zwords(1) zvname(ZV)
local zv nosuch
_xtzv y, `o' lags(1) zwords(1) zvname(ZV)
local zv y y
local ti 3
local lv 2 2
_xtzv y, `o' lags(1) zwords(2) zvname(ZV)
local ti 3 3
local lv 2
_xtzv y, `o' lags(1) zwords(2) zvname(ZV)
local lv 2 2a
_xtzv y, `o' lags(1) zwords(2) zvname(ZV)
local ti 3 3.5
local lv 2 2
_xtzv y, `o' lags(1) zwords(2) zvname(ZV)
* lists longer or shorter than their counts
local ti 3 3
_xtzv y, `o' lags(1) zwords(1) zvname(ZV)
local ind y
_xtzv y, `o' lags(1) zwords(2) indmac(ind) zvname(ZV)
_xtzv y, `o' lags(1) zwords(2) instmac(ind) instwords(2) zvname(ZV)
local wv y y
_xtzw y, aname(A) zwname(ZW) zyname(ZY) hzname(s1) hztname(s2) zitname(s3) `o' lags(1) zwords(2) wvmac(wv) wwords(3)
* an indmac() naming no macro gives no columns
_xtzv y, `o' lags(1) zwords(2) indmac(nomac) zvname(ZV)
matrix list ZV
* more instruments than matsize
local many
forvalues k = 1/399 {
  local many `many' y
}
local zv y
local ti 3
local lv 2
_xtzv y, `o' lags(1) zwords(1) indmac(many) indwords(399) instmac(ind) instwords(1) zvname(ZV)
_xtzv y, `o' lags(1) zwords(1) indmac(many) indwords(399) zvname(ZV)
display rowsof(ZV)
