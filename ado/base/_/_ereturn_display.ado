*! The coefficient table of the posted estimation results e(b) and e(V),
*! in the 78-column shape of the kernel estimators' tables: a stub of 13
*! columns holding the row label, a bar, then the estimate, its standard
*! error, t (with e(df_r)) or z, its P and the confidence interval. Row
*! and equation labels come from _ms_display and _ms_eq_display, which
*! also say which rows are hidden (base, omitted and empty levels).
*! _regress runs it after its header; ereturn display hands it the rest
*! of its line.
program _ereturn_display
	version 15.1
	syntax [, Level(cilevel) BEta COEFLegend SELEGend noCI noPValues  ///
		CFormat(string) SFormat(string) PFormat(string) PLus          ///
		EForm(string) VSQuish FVWRAPON(string) FVWRAP(string) *]
	* The switches that have a "no" form are read twice: a switch declared
	* without "no" takes its "no" form as not typed, and the other way
	* round, so one pass finds the words, the other their "no" forms.
	local tri ALLBASElevels BASElevels EMPTYcells OMITted LSTRetch FVLABel
	local rest `"`options'"'
	local 0 `", `rest'"'
	syntax [, `tri']
	local diopts `vsquish' `allbaselevels' `baselevels' `emptycells' `omitted' `lstretch'
	local fvopts `fvlabel'
	local 0 `", `rest'"'
	syntax [, no`: subinstr local tri " " " no", all']
	local diopts `diopts' `allbaselevels' `baselevels' `emptycells' `omitted' `lstretch'
	local fvopts `fvopts' `fvlabel'
	local nostretch = "`lstretch'" == "nolstretch"
	if "`fvwrapon'" != "" local fvopts `fvopts' fvwrapon(`fvwrapon')
	if "`fvwrap'" != "" local fvopts `fvopts' fvwrap(`fvwrap')

	if "`coeflegend'" != "" & "`selegend'" != "" {
		display as error "only one of coeflegend or selegend is allowed"
		exit 198
	}
	local legend `coeflegend'`selegend'
	local showp = "`pvalues'" == ""
	if length("`eform'") > 11 {
		display as error "eform() label may have at most 11 characters"
		exit 198
	}
	* Each format must be a numeric format no wider than its column.
	foreach f in c s p {
		local w = cond("`f'" == "c", 9, cond("`f'" == "s", 8, 5))
		if "``f'format'" == "" {
			local `f'fmt = cond("`f'" == "c", "%9.0g", cond("`f'" == "s", "%8.2f", "%5.3f"))
			continue
		}
		capture confirm numeric format ``f'format'
		if _rc {
			display as error "invalid `f'format(``f'format')"
			exit 198
		}
		if regexm("``f'format'", "[0-9]+") {
			if real(regexs(0)) > `w' {
				display as error "invalid `f'format(``f'format'); width too large"
				exit 198
			}
		}
		local `f'fmt ``f'format'
	}

	tempname b V
	capture matrix `b' = e(b)
	if _rc {
		display as error "last estimates not found"
		exit 301
	}
	local k = colsof(`b')
	capture matrix `V' = e(V)
	local hasV = _rc == 0
	if `hasV' {
		if rowsof(`V') != `k' | colsof(`V') != `k' local hasV 0
	}
	* The degrees of freedom of t: e(df_r) to the nearest integer; none
	* (or missing) gives z and the normal distribution.
	local df -1
	capture confirm number `e(df_r)'
	if _rc == 0 {
		if e(df_r) < . local df = min(floor(e(df_r) + .5), 2147483647)
	}
	local letter = cond(`df' < 0, "z", "t")
	if `df' < 0 local mult = invnormal(1 - (1 - `level' / 100) / 2)
	else if `df' == 0 local mult .
	else local mult = invttail(`df', (1 - `level' / 100) / 2)

	* The equations: runs of equal equation names in the stripe (neq,
	* start1, start2, ..., named, and each name's width eqw1, eqw2, ...).
	* An equation's name may be a value label of the dataset, with blanks
	* or quotes: Kavu reads the stripe, and no name goes into a line.
	kavu: _ereturn_display_eqs("`b'")
	local names : colnames `b'
	local start`=`neq' + 1' = `k' + 1
	if !`named' local neq 1

	* The label column: 12 wide, wider under lstretch when the line has
	* room for longer labels.
	local W 12
	* The row options are read by _ms_element_info; one reading before any
	* line is written makes a bad fvwrap() or fvwrapon() fail before the
	* table's rule and headings, whatever the line size.
	if `k' > 0 quietly _ms_element_info, element(1) width(12) `diopts' `fvopts'
	if !`nostretch' & c(linesize) > 79 & `k' > 0 {
		local room = min(32, c(linesize) - 67)
		forvalues e = 1/`neq' {
			local from = `start`e''
			local to = `start`=`e' + 1'' - 1
			if !`named' local to `k'
			forvalues j = `from'/`to' {
				local i = `j' - `from' + 1
				quietly _ms_element_info, element(`i') eq(#`e') width(32) `diopts' `fvopts'
				* The level's text may be a value label of the dataset:
				* Kavu measures the texts, which go into no line, and
				* gives their widths as numbers.
				kavu: kr_local("w", strofreal(udstrlen(kr_global("r(term)"))) + "," + strofreal(udstrlen(kr_global("r(operator)")) + 1) + "," + strofreal(udstrlen(kr_global("r(level)")) + 1))
				local W = max(`W', `w')
			}
			if `named' local W = max(`W', `eqw`e'')
		}
		local W = min(`W', `room')
	}
	local S = `W' + 1

	* The columns on the right of the bar and their width.
	if "`legend'" != "" {
		local R 64
	}
	else if !`hasV' {
		local R 64
	}
	else {
		local R = 11 + 12
		local R = `R' + cond(`showp', 7 + 9, 8)
		if "`beta'" != "" local R = `R' + 25
		else if "`ci'" == "" local R = `R' + 25
	}
	local title = cond("`eform'" != "", "`eform'", "Coef.")

	* The note on clustered standard errors.
	if `"`e(clustvar)'"' != "" {
		if `"`e(N_clust)'"' != "" {
			local head "(Std. Err. adjusted for "
			local tail " clusters in `e(clustvar)')"
			local n = length("`head'`e(N_clust)'`tail'")
			display as text _skip(`= max(0, `S' + 1 + `R' - `n')') "`head'" ///
				as result "`e(N_clust)'" as text "`tail'"
		}
		else {
			local head "(Std. Err. adjusted for clustering on `e(clustvar)')"
			display as text _skip(`= max(0, `S' + 1 + `R' - length("`head'"))') "`head'"
		}
	}

	* The headings.
	display as text "{hline `S'}{c TT}{hline `R'}"
	local vce `"`e(vcetype)'"'
	if `"`vce'"' != "" & `hasV' & "`legend'" == "" {
		display as text "{space `S'}{c |}" _skip(`= max(0, 18 - int(length(`"`vce'"') / 2))') `"`vce'"'
	}
	local dep `"`e(depvar)'"'
	if `: word count `dep'' != 1 local dep
	local dep = abbrev(`"`dep'"', `W')
	local heads : display %11s "`title'"
	if "`legend'" != "" {
		local heads `"`heads'  Legend"'
	}
	else if `hasV' {
		local heads `"`heads'   Std. Err."'
		if !`showp' local heads `"`heads'       `letter'"'
		else local heads `"`heads'      `letter'    P>|`letter'|"'
		if "`beta'" != "" {
			local heads `"`heads'                     Beta"'
		}
		else if "`ci'" == "" {
			local lev = string(`level')
			if c(dp) == "comma" local lev = subinstr("`lev'", ".", ",", 1)
			local lev = "[`lev'% Conf. Interval]"
			local heads `"`heads'`: display %25s "`lev'"'"'
		}
	}
	display as text %`W's `"`dep'"' " {c |}" `"`heads'"'

	* The rows, equation by equation.
	tempname bj vj se t p lo hi est
	forvalues e = 1/`neq' {
		if `named' {
			display as text "{hline `S'}{c +}{hline `R'}"
			_ms_eq_display, eq(`e') width(`W') `fvopts'
			display
		}
		else {
			display as text "{hline `S'}{c +}{hline `R'}"
		}
		local from = `start`e''
		local to = cond(`named', `start`=`e' + 1'' - 1, `k')
		local termshown 0
		forvalues j = `from'/`to' {
			local i = `j' - `from' + 1
			quietly _ms_element_info, element(`i') eq(#`e') width(`W') `diopts' `fvopts'
			if r(first) local termshown 0
			if r(skip) continue
			if "`eform'" != "" & `"`r(term)'"' == "_cons" & `"`r(type)'"' == "variable" continue
			local note `"`r(note)'"'
			local std = r(beta)
			local first
			if !r(first) & !`termshown' local first first
			local termshown 1
			_ms_display, element(`i') eq(#`e') width(`W') `first' `diopts' `fvopts'
			scalar `bj' = `b'[1, `j']
			scalar `vj' = 0
			if `hasV' scalar `vj' = `V'[`j', `j']
			if "`legend'" != "" {
				local which = cond("`coeflegend'" != "", "_b", "_se")
				Cell c1 `cfmt' 9 `bj'
				display as result "  `c1'" as text "  `which'[" _continue
				local nm : word `j' of `names'
				kavu: _ereturn_display_name("`b'", `j', "`nm'")
				continue
			}
			if !`hasV' {
				Cell c1 `cfmt' 9 `bj'
				display as result "  `c1'  "
				continue
			}
			if `"`note'"' != "" & `bj' == 0 {
				display as text "  `note'"
				continue
			}
			Stats `bj' `vj' `df' `mult' "`eform'" `est' `se' `t' `p' `lo' `hi'
			Cell c1 `cfmt' 9 `est'
			Cell c2 `cfmt' 9 `se'
			Cell c3 `sfmt' 8 `t'
			local line "  `c1'  `c2' `c3'"
			if `showp' {
				Cell c4 `pfmt' 5 `p'
				local line "`line'   `c4'"
			}
			if "`beta'" != "" {
				if `std' < . {
					scalar `t' = `std'
					Cell c5 `cfmt' 9 `t'
					local line "`line'                `c5'"
				}
			}
			else if "`ci'" == "" {
				Cell c5 `cfmt' 9 `lo'
				Cell c6 `cfmt' 9 `hi'
				local line "`line'    `c5'   `c6'"
			}
			display as result "`line'"
		}
	}
	if "`plus'" != "" display as text "{hline `S'}{c +}{hline `R'}"
	else display as text "{hline `S'}{c BT}{hline `R'}"
end

* The statistics of one row from its estimate and variance: the estimate
* (exponentiated with eform), the standard error (times exp(b) with
* eform), the t or z statistic on the untransformed estimate (missing
* beyond 9999), its two-sided P and the interval limits.
program Stats
	args b v df mult eform est se t p lo hi
	scalar `est' = `b'
	scalar `se' = .
	scalar `t' = .
	scalar `p' = .
	scalar `lo' = .
	scalar `hi' = .
	if "`eform'" != "" scalar `est' = cond(`b' > 709, ., cond(`b' < -709, 0, exp(`b')))
	if !(`v' > 0 & `v' < . & `b' < .) exit
	scalar `se' = sqrt(`v')
	scalar `t' = `b' / `se'
	if `df' < 0 scalar `p' = 2 * normal(-abs(`t'))
	else scalar `p' = 2 * ttail(`df', abs(`t'))
	if abs(`t') > 9999 scalar `t' = .
	if `mult' < . {
		scalar `lo' = `b' - `mult' * `se'
		scalar `hi' = `b' + `mult' * `se'
	}
	if "`eform'" == "" exit
	if `est' < . {
		scalar `se' = `est' * `se'
		if `lo' < . scalar `lo' = cond(`lo' > 709, ., cond(`lo' < -709, 0, exp(`lo')))
		if `hi' < . scalar `hi' = cond(`hi' > 709, ., cond(`hi' < -709, 0, exp(`hi')))
	}
	else {
		scalar `lo' = .
		scalar `hi' = .
	}
end

* A number in a display format, right-aligned in its column's width, into
* the caller's local NAME.
program Cell
	args name fmt width x
	local s : display `fmt' `x'
	local s : display %`width's `"`s'"'
	c_local `name' `"`s'"'
end

kavu

// The equations of the stripe of matrix b into the caller's locals: neq
// (the number of runs of equal equation names), start1, start2, ... (the
// first column of each run), named (1 when a column has an equation name)
// and eqw1, eqw2, ... (each run's name's display width).
void _ereturn_display_eqs(string scalar b)
{
	string matrix s
	real scalar j, neq, named, first
	s = kr_matrixcolstripe(b)
	neq = 0
	named = 0
	for (j = 1; j <= rows(s); j++) {
		first = j == 1
		if (!first) first = s[j, 1] != s[j - 1, 1]
		if (first) {
			neq++
			kr_local("start" + strofreal(neq), strofreal(j))
			kr_local("eqw" + strofreal(neq), strofreal(udstrlen(s[j, 1])))
		}
		if (s[j, 1] != "" & s[j, 1] != "_") named = 1
	}
	kr_local("neq", strofreal(neq))
	kr_local("named", strofreal(named))
}

// The full name of column j of matrix b, EQUATION:NAME or NAME without an
// equation (NAME as the column's name with its operators), and the closing
// bracket, printed as they are.
void _ereturn_display_name(string scalar b, real scalar j, string scalar name)
{
	string matrix s
	s = kr_matrixcolstripe(b)
	display((s[j, 1] == "" ? "" : s[j, 1] + ":") + name + "]", 1)
}

end
