*! tsset: the time-series declaration of the dataset.
*!   tsset TIMEVAR [, options]            declare a time series
*!   tsset PANELVAR TIMEVAR [, options]   declare panels of time series
*!   tsset                                show the declaration
*!   tsset, clear                         remove it
*! Options: delta(#), one of daily weekly monthly quarterly halfyearly
*! yearly generic (the time variable's display format), format(%fmt).
*! The declaration lives in characteristics of _dta: _TStvar (the time
*! variable), _TSpanel (the panel variable, absent without panels),
*! _TSdelta (the time step as a hexadecimal number) and _TSitrvl ("1").
*! Lags, leads and differences read them, and they need the data sorted
*! by panel and time, which tsset does.
program tsset, rclass
	version 15.1
	syntax [varlist(default=none max=2)] [, CLEAR DELta(string) Format(string)  ///
		DAILY WEEKLY MONTHLY QUARTERLY HALFYEARLY YEARLY GENERIC]
	local unitopt `daily' `weekly' `monthly' `quarterly' `halfyearly' `yearly' `generic'
	if "`clear'" != "" {
		if "`varlist'`delta'`format'`unitopt'" != "" {
			display as error "option clear may not be combined with a variable list or other options"
			exit 198
		}
		foreach c in _TStvar _TSpanel _TSdelta _TSitrvl tis {
			char _dta[`c']
		}
		exit
	}
	if "`varlist'" == "" {
		if "`delta'`format'`unitopt'" != "" {
			display as error "options require a time variable: tsset [panelvar] timevar, options"
			exit 198
		}
		* The declaration comes with the dataset, whoever wrote it: its
		* texts are tested by Kavu, as names and as a number's characters,
		* before any of them goes into a line.
		local tvar : char _dta[_TStvar]
		local pvar : char _dta[_TSpanel]
		local dtext : char _dta[_TSdelta]
		if !`: length local tvar' {
			display as error "time variable not set, use tsset varname ..."
			exit 111
		}
		kavu: kr_local("names", strofreal(kr_isvarname(kr_local("tvar")) & (kr_local("pvar") == "" | kr_isvarname(kr_local("pvar")))))
		if !`names' {
			display as error "the time-series declaration of the dataset does not name variables; use tsset varname ..."
			exit 111
		}
		kavu: kr_local("dtext", regexm(kr_local("dtext"), "[^-+0-9.a-fA-FxX ]") ? "." : kr_local("dtext"))
		local delta = cond("`dtext'" == "", 1, real("`dtext'"))
		foreach v in `pvar' `tvar' {
			confirm variable `v', exact
		}
		local varlist `pvar' `tvar'
	}
	else {
		local nw : word count `unitopt'
		if `nw' > 1 {
			display as error "only one of daily, weekly, monthly, quarterly, halfyearly, yearly, and generic is allowed"
			exit 198
		}
		if `nw' & "`format'" != "" {
			display as error "format() may not be combined with `unitopt'"
			exit 198
		}
		if "`format'" != "" {
			capture confirm numeric format `format'
			if _rc {
				display as error "format(`format') invalid; a numeric format is required"
				exit 198
			}
		}
		if "`delta'" == "" local delta 1
		else {
			capture local delta = `delta'
			if _rc | missing(real("`delta'")) | real("`delta'") <= 0 {
				display as error "delta() invalid; a positive number is required"
				exit 198
			}
		}
		local tvar : word `: word count `varlist'' of `varlist'
		local pvar
		if `: word count `varlist'' == 2 local pvar : word 1 of `varlist'
		if "`pvar'" == "`tvar'" {
			display as error "the panel variable and the time variable must differ"
			exit 198
		}
	}
	foreach v in `pvar' `tvar' {
		capture confirm numeric variable `v'
		if _rc {
			display as error "variable `v' is a string variable; tsset needs numeric variables"
			exit 109
		}
		quietly count if `v' != round(`v') & !missing(`v')
		if r(N) {
			display as error "variable `v' must contain only integer values"
			exit 451
		}
	}
	* Checked on a sorted copy so that a refusal leaves the data as they were.
	preserve
	sort `pvar' `tvar'
	if "`pvar'" != "" {
		quietly count if `tvar' == `tvar'[_n-1] & `pvar' == `pvar'[_n-1] & !missing(`tvar')
		if r(N) {
			display as error "repeated time values within panel"
			exit 451
		}
	}
	else {
		quietly count if `tvar' == `tvar'[_n-1] & !missing(`tvar')
		if r(N) {
			display as error "repeated time values in sample"
			exit 451
		}
	}
	restore, not

	if "`format'" != "" format `tvar' `format'
	if "`unitopt'" != "" {
		local f = cond("`daily'" != "", "%td", cond("`weekly'" != "", "%tw",       ///
			cond("`monthly'" != "", "%tm", cond("`quarterly'" != "", "%tq",    ///
			cond("`halfyearly'" != "", "%th", cond("`yearly'" != "", "%ty", "%tg"))))))
		format `tvar' `f'
	}
	foreach c in _TStvar _TSpanel _TSdelta _TSitrvl {
		char _dta[`c']
	}
	char _dta[_TStvar] `tvar'
	if "`pvar'" != "" char _dta[_TSpanel] `pvar'
	char _dta[_TSdelta] `=string(`delta', "%21x")'
	char _dta[_TSitrvl] 1

	* The report: panels and their balance, the time range, gaps, the step.
	local fmt : format `tvar'
	quietly summarize `tvar', meanonly
	local tmin = r(min)
	local tmax = r(max)
	local samepanel
	if "`pvar'" != "" local samepanel & `pvar' == `pvar'[_n-1]
	quietly count if !missing(`tvar') & `tvar'[_n-1] < . & `tvar' - `tvar'[_n-1] > `delta' `samepanel'
	local gaps = r(N)
	local balance
	if "`pvar'" != "" {
		tempvar np first tfirst
		quietly bysort `pvar' (`tvar'): generate long `np' = sum(!missing(`tvar'))
		quietly by `pvar': replace `np' = `np'[_N]
		quietly by `pvar': generate byte `first' = _n == 1
		quietly summarize `np' if `first', meanonly
		local nmin = r(min)
		local nmax = r(max)
		quietly bysort `tvar': generate byte `tfirst' = _n == 1 & !missing(`tvar')
		quietly count if `tfirst'
		local times = r(N)
		sort `pvar' `tvar'
		if `nmin' == `times' & `nmax' == `times' local balance strongly balanced
		else if `nmin' == `nmax' local balance weakly balanced
		else local balance unbalanced
		drop `np' `first' `tfirst'
	}
	* The time variable's format comes with the dataset, and a date format
	* shows any text it holds: Kavu reads its unit and makes, prints and
	* returns the dates' texts, so that none goes into a line.
	local unit unit
	kavu: kr_local("u", regexm(kr_local("fmt"), "^%-?t([cCdwmqhyb])") ? regexs(1) : "")
	if "`u'" != "" {
		local unit = cond("`u'" == "c" | "`u'" == "C", "millisecond",                    ///
			cond("`u'" == "d", "day", cond("`u'" == "w", "week", cond("`u'" == "m", "month", ///
			cond("`u'" == "q", "quarter", cond("`u'" == "h", "half-year",               ///
			cond("`u'" == "y", "year", "unit")))))))
	}
	kavu: kr_local("tmins", strtrim(strofreal(`tmin', kr_local("fmt"))))
	kavu: kr_local("tmaxs", strtrim(strofreal(`tmax', kr_local("fmt"))))
	local gapnote
	if `gaps' == 1 local gapnote ", but with a gap"
	else if `gaps' > 1 local gapnote ", but with gaps"
	local dshown = strtrim(string(`delta', "%12.0g"))
	if "`pvar'" != "" display as text "       panel variable:  " as result "`pvar' (`balance')"
	display as text "        time variable:  " as result "`tvar', " _continue
	kavu: display(kr_local("tmins") + " to " + kr_local("tmaxs") + kr_local("gapnote"), 1)
	display as text "                delta:  " as result "`dshown' " plural(`delta', "`unit'")

	return scalar tmin = `tmin'
	return scalar tmax = `tmax'
	return scalar tdelta = `delta'
	return scalar gaps = `gaps'
	kavu: kr_global("return(tmins)", kr_local("tmins"))
	kavu: kr_global("return(tmaxs)", kr_local("tmaxs"))
	return local unit `unit'
	return local timevar `tvar'
	return local panelvar `pvar'
	if "`pvar'" != "" return local balanced `balance'
end
