// The estimation commands the command table dispatches to. Every handler
// takes its fixed argument only and reads the rest of the line from the
// global parse context; it returns a return code. The file defining a
// handler includes this header, so each definition is checked against its
// one declaration here.
#pragma once

// ---- cluster/ ----
// _cluster [varlist] [if] [in], measure method [method options]: k-means or
//     k-medians (kmeans(#) generate() means|medians iterate()), one of the
//     seven linkages, or computemeasures compare(#) generate() [propvars
//     propcompares]
int cmd_cluster(int arg);
// _clustermat [if] [in], dmatrix(name) linkage [engine options]
int cmd_clustermat(int arg);
// _pctile varname [if] [in] [weight] [, nquantiles(#) percentiles(numlist) altdef]
int cmd_pctile(int arg);
// _rmcoll [varlist] [if] [in] [weight] [, noconstant collinear nowgtmsg
//     logit probit ologit oprobit mlogit baseoutcome(#) asis forcedrop
//     expand noskipline noautobase offset(varname) touse(varname)]
int cmd_rmcoll(int arg);

// ---- cox/ ----
// cox timevar [varlist] [if] [in] [weight] [, dead(varname) t0(varname)
//     id(varname) strata(varlist) tvc(varlist) texp(exp) breslow efron
//     offset(varname) robust cluster(varname) theta(#) gampen(varname)
//     matfrom(name) lnf(name) gradient(name) hessian(name) refine adjust
//     basesurv() basehc() basechazard() mgale() esr() schoenfeld()
//     scaledsch() hr nocoef noheader level(#) ml-options]; without a
//     varlist the replay.
int cmd_cox(int arg);

// ---- exact/ ----
// _exact_msa depvar covariates [if] [in] [fweight], f(newvar) [condcons
//     eps(scalar) nolog poisson exposure(varname) hashsize(#) blocksize(#)
//     memory(#) condvars(covariates) group(varname)]
int cmd_exact_msa(int arg);

// ---- fft/ ----
// fft varname [varname] [if] [in], generate(newvar newvar) [idft n(#)]
int cmd_fft(int arg);

// ---- factor/ ----
// factor_cmd8 [varlist] [if] [in] [, pf ml ipf citerate(#) pc noconstant
//     covariance pcf factors(#) mineigen(#) protect(#) random noformat means
//     notableout ml-iteration-options]; without a varlist the replay.
int cmd_factor8(int arg);
// rotate_cmd8 [, varimax promax[(#)] horst factors(#) ltolerance(#) trace]
int cmd_rotate8(int arg);
// _rotate_mat Ain Lout Tout [, varimax promax[(#)] horst kaiser ltolerance(#) trace]
int cmd_rotate_mat(int arg);
// score_cmd8 [newvarlist] [if] [in] [, bartlett rotate norotate]
int cmd_score8(int arg);

// ---- clogit/ ----
// _clogit depvar covariates [if] [in] [fw|iw], group(varname) [options]
int cmd_clogit(int arg);
// _clogit_lf depvar covariates [if] [in] [fw|iw], group(varname) beta() [lnf() grad() h() score() ...]
int cmd_clogit_lf(int arg);

// ---- gee/ ----
// _GEEBT [varlist], mui(var) N(var) by(var) wvar(var) depv(var) xx(name)
//     xy(name) b1(name) R(name) n(#) [score(vars) robust fwt phi(scalar) t(var)]
int cmd_geebt(int arg);
// _GEEUC resid weight, a(name) ty(word) l(var) by(var) b(#) n(#) [t(var) fixsing]
int cmd_geeuc(int arg);
// _GEERC, c(word) a(name) r(name) [n(#) b(#)]
int cmd_geerc(int arg);

// ---- xtabond/ ----
// The dynamic-panel instrument commands: varname, zimat(name) zivars(mac)
//     timac(mac) lvmac(mac) [indmac(mac) instmac(mac)] touse(var) ivar(var)
//     tvar(var) imax(#) tmin(#) tmax(#) lags(#) zwords(#) [indwords(#)
//     instwords(#)] and each command's own options:
// _xtzv: zvname(name)
int cmd_xtzv(int arg);
// _xta2: a2name(name) hzname(name)
int cmd_xta2(int arg);
// _xtzw: wvmac(mac) wwords(#) aname() zwname() zyname() hzname() hztname() zitname()
int cmd_xtzw(int arg);
// _xtwhw: wvmac(mac) wwords(#) zhname() wwname() hwname() wtname() [res1(var)]
int cmd_xtwhw(int arg);

// ---- logit/ ----
// _logit (arg 1) and _probit (arg 0).
int cmd_logit(int arg);

// ---- mlogit/ ----
// _mlogit depvar [indepvars] [if] [in] [weight] [, baseoutcome(#)
//     constraints(clist) rrr robust cluster(varname) score(newvars|stub*)
//     noconstant collinear level(#) notable iteration options]
int cmd_mlogit(int arg);

// ---- ologit/ ----
// _ologit (arg 1) and _oprobit (arg 0) depvar [varlist] [if] [in] [weight]
//     [, nocoef table or level(#) robust cluster(varname) score(newvars|stub*)
//     offset(varname) iterate(#) ...]
int cmd_ologit(int arg);

// ---- ml/ ----
// mlmatbysum scalarname matrixname a b [c] [if], by(varname) [eq(#[,#])]
int cmd_mlmatbysum(int arg);
// _mlmatbysum scalarname matrixname [if], by(varname) a(varname)
//     b(varname) [c(varname) eq(#[,#])]
int cmd__mlmatbysum(int arg);
// mleval newvar = vecname [, eq(#) scalar]
int cmd_mleval(int arg);
// mlsum scalarname = exp [if] [, noweight]
int cmd_mlsum(int arg);
// mlvecsum scalarname rowvecname = exp [if] [, eq(#) oldbuildraw]
int cmd_mlvecsum(int arg);
// mlmatsum scalarname matrixname = exp [if] [, eq(#[,#]) oldbuildraw]
int cmd_mlmatsum(int arg);

// ---- predict/ ----
// predict and _predict.
int cmd_predict(int arg);

// ---- qreg/ ----
// _qreg depvar [indepvars] [if] [in] [weight] [, quantile(#) accuracy(#)
// level(#) noconstant iterate(#) trace nolog]
int cmd_qreg(int arg);

// ---- regress/ ----
// _regress
int cmd_regress(int arg);

// ---- results/ ----
// The handler: mode 1 estimates, 2 ereturn, 3 _estimates.
int estimates_cmd(int mode);
// return and sreturn.
int cmd_return(int arg);
int cmd_sreturn(int arg);
// _return (hold, restore, drop, dir).
int cmd_return_hold(int arg);
// scalar
int cmd_scalar(int arg);

// ---- summary/ ----
// correlate [varlist] [if] [in] [weight] [, covariance means noformat wrap
//     _coef]
int cmd_correlate(int arg);
// summarize and tabdisp.
int cmd_summarize(int arg);
int cmd_tabdisp(int arg);

// ---- tabulate/ ----
// tabulate; arg 1 for oneway. r() is cleared afterwards unless the command
// posted results of its own.
int cmd_tabulate(int arg);

// ---- tobit/ ----
// _tobit (mode 1) and _cnreg (mode 0).
int cmd_tobit(int mode);

// ---- var/ ----
// _varfstd varlist [if] [in], qt() zt() btp() theta() omh() v2() tempa()
//     tempb() tempc() work() touse() constant(#) step(#) eqs(#) vcols(#)
int cmd_varfstd(int arg);
// _sfevdstd, stdsfevdm() biga() svari() ... eqs(#) im1(#)
int cmd_sfevdstd(int arg);
// _fevdstd, ... eqs(#) im1(#) k2p(#) ksum(#)
int cmd_fevdstd(int arg);

// ---- vce/ ----
// _ROBUST varlist [if] [in] [weight] [, strata(varname) psu(varname)
//     cluster(varname) fpc(varname) subpop(varname) minus(#) zeroweight
//     variance(matname) vsrs(matname) srssubpop nofatal]
int cmd_robust(int arg);
// _svy
int cmd_svy(int arg);

// ---- anova/ ----
// _manova depvars = termlist [if] [in] [weight] [, noconstant]; without a
// variable list it replays the MANOVA table.
int cmd_manova(int arg);
// _manova10 depvars = termlist [if] [in] [weight] [, category() class()
// continuous() noconstant nodev nooutput nomanova detail level()]: the
// version-10 fit; without a variable list the replay.
int cmd_manova10(int arg);
// _manovatest terms [/ errorterms] [, ytransform(matname)]; _manovatest,
// test(matname) [ytransform(matname)]; _manovatest, showorder
int cmd_manovatest(int arg);
// _manovatest10: the same after a version-10 manova fit (terms joined by
// "*" or "|").
int cmd_manovatest10(int arg);
// anovadef [, alt showorder]
int cmd_anovadef(int arg);
// _reg_to_anova [, buildit partial sequential noconstant]
int cmd_reg_to_anova(int arg);
// _anova10: the version-10 analysis of variance and its replay.
int cmd_anova10(int arg);

// ---- wald/ ----
// _makecns: the estimation constraint matrix e(Cns).
int cmd_makecns(int);
// mode 0 _test, 1 _anovatest.
int cmd_test(int mode);

// ---- multilevel/ ----
// _gllamm_fl lnfvar meanvar [if] [in], y() xb() zu() family() link() [st()
//     denom() fv() lv() oth() comp() cluster()]
int cmd_gllamm_fl(int arg);
// _gllamm_ord outvar [in], y() xb() zu() nlog() link() olog() nresp() resp()
//     [st() lv()]
int cmd_gllamm_ord(int arg);
// _gllamm_lnu [in], levno() lintlv() lintprv() lprodlv() lfaclv() lfacprv()
//     extra() lnf() prvsort() sortlst() first() what()
int cmd_gllamm_lnu(int arg);

// ---- xtre/ ----
// _GetAdap varlist [in], shat(varname) hh(varname) ivar(varname) b(name)
//     {logit|probit|cloglog|poisson|intreg cvar(varname)} [logF(varname)
//     noconstant offset(varname)]
int cmd_getadap(int arg);
// _GetQuad [, quad(#) avar(varname) wvar(varname)]
int cmd_getquad(int arg);
// _GetRho varlist [in], w(varname) b(name) rho(name) ivar(varname)
//     {logit|probit|cloglog|poisson} [logF(varname) avar(varname)
//     wvar(varname) quad(#) noconstant ml-options]
int cmd_getrho(int arg);
// _XTLLCalc: one evaluation of the random-effects panel log likelihood.
int cmd_xtllcalc(int arg);

// ---- random_effects/ ----
// _XTRENORM varlist [in] [weight], i(varname) w(varname) b(name)
//     {probit|logit|cloglog|poisson|regress|intreg cvar(varname)} [quad(#)
//     ll_0(#) noconstant nodisplay norefine level(#) ml-options]
int cmd_xtrenorm(int arg);

// ---- smooth/ ----
// _KDE varname [if] [in] [weight], at(varname) kde(varname) width(#) [kernel]
int cmd_kde(int arg);
// _KDE2: the same with the squared kernel.
int cmd_kde2(int arg);
// _LOWESS yvar xvar [if] [in], lowess(varname) bwidth(#) [noweight mean]
int cmd_lowess(int arg);
// _kalman1 predvar msevar llvar : yvar F M2 Q b H Xi M7 R P [if] [in]
//     [, stateonly p0 primeiter(#)]
int cmd_kalman1(int arg);
// _ktau x y tx ty [in] [, N(#)]
int cmd_ktau(int arg);

// ---- vce/ ----
// _huber [s h] [weight] [if] [in] [, level(#) eform(string) group(varname)
//     depname(name)]; without a varlist the redisplay.
int cmd_huber(int arg);
