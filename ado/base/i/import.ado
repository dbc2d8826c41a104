*! import excel: a worksheet's cells into the dataset; import haver: series
*! of Haver databases through haver use.
program import
	version 15
	* The rest of the line goes on as it arrived: expanded again, a macro
	* reference in a sheet name would run.
	gettoken sub 0 : 0, parse(" ,")
	if `"`sub'"' == "excel" {
		_import_excel `macval(0)'
		exit
	}
	if `"`sub'"' == "haver" {
		_import_haver `macval(0)'
		exit
	}
	if `"`sub'"' == "" display as error "import: subcommand required"
	else display as error `"import `sub' is not available; import excel and import haver are"'
	exit 198
end

* Refuses to replace data that changed since they were last saved, unless
* clear was given.
program _import_clear_check
	args clear
	if "`clear'" == "" & c(changed) {
		display as error "no; dataset in memory has changed since last saved"
		exit 4
	}
end

program _import_excel
	syntax anything(everything) [, SHeet(string) CELLRAnge(string) FIRSTrow case(string) ALLstring clear]
	gettoken file more : anything, quotes
	if `"`more'"' != "" {
		display as error `"`=strtrim(`"`more'"')' invalid"'
		exit 198
	}
	local file `file'
	if `"`case'"' == "" {
		local case `c(importcase)'
		if "`case'" == "cmddefault" local case preserve
	}
	local case = strtrim(`"`case'"')
	if !inlist(`"`case'"', "preserve", "lower", "upper") {
		display as error `"case(`case') invalid; preserve, lower or upper"'
		exit 198
	}
	confirm file `"`file'"'
	_import_clear_check `clear'
	* Everything is read and checked before the data in memory go; should
	* the sheet's data then fail to be made (memory, Break), the data in
	* memory come back as they were, and the workbook the run held open
	* (its handle left in xlh) is given back.
	preserve
	local xlh
	capture noisily kavu: _import_xl_run()
	local rc = _rc
	if `rc' {
		if "`xlh'" != "" capture kavu: _xlbkrelease(`xlh')
		exit `rc'
	}
	restore, not
end

* import haver: each entry of the series list is a database (all its
* series), SERIES@DB or (SERIES SERIES ...)@DB. Every entry is loaded
* through haver use; the series of further entries join the first one's on
* its time variable. fin() and fwithin() give the date range, case() the
* case of the series' names (lower unless upper), aggmethod() the
* library's aggregation while the series are read. A database named
* without a folder is the one in the folder of set haverdir, when set.
program _import_haver
	syntax anything(everything) [, fin(string) FWithin(string) tvar(string) HMissing(string) case(string) AGGmethod(string) clear]
	local case = strlower(strtrim(`"`case'"'))
	if "`case'" == "" local case lower
	if !inlist(`"`case'"', "lower", "upper") {
		display as error `"case(`case') invalid; lower or upper"'
		exit 198
	}
	local agg = strlower(strtrim(`"`aggmethod'"'))
	if "`agg'" == "" local agg strict
	local aggcode = cond("`agg'" == "strict", 0, cond("`agg'" == "relaxed", 1, cond("`agg'" == "force", 2, -1)))
	if `aggcode' < 0 {
		display as error `"aggmethod(`aggmethod') invalid; strict, relaxed or force"'
		exit 198
	}
	local opts
	if `"`fin'"' != "" local opts `"`opts' tin(`fin')"'
	if `"`fwithin'"' != "" local opts `"`opts' twithin(`fwithin')"'
	if `"`tvar'"' != "" local opts `"`opts' tvar(`tvar')"'
	if `"`hmissing'"' != "" local opts `"`opts' hmissing(`hmissing')"'

	* The entries: database g_db`i' and its series g_list`i' (empty: all).
	local ng 0
	local rest `"`anything'"'
	while strtrim(`"`rest'"') != "" {
		gettoken tok rest : rest, parse(" (")
		local list
		if `"`tok'"' == "(" {
			gettoken list rest : rest, parse(")")
			gettoken close rest : rest, parse(")")
			if `"`list'"' == ")" {
				local close )
				local list
			}
			gettoken db rest : rest, parse(" ")
			if `"`close'"' != ")" | substr(`"`db'"', 1, 1) != "@" | strtrim(`"`list'"') == "" {
				display as error "series list invalid; (SERIES ...)@DATABASE expected"
				exit 198
			}
			local db = substr(`"`db'"', 2, .)
		}
		else if strpos(`"`tok'"', "@") {
			local list = substr(`"`tok'"', 1, strpos(`"`tok'"', "@") - 1)
			local db = substr(`"`tok'"', strpos(`"`tok'"', "@") + 1, .)
			if `"`list'"' == "" {
				display as error `"`tok' invalid; SERIES@DATABASE expected"'
				exit 198
			}
		}
		else local db `"`tok'"'
		if `"`db'"' == "" {
			display as error "database name required after @"
			exit 198
		}
		* A bare database name is looked for in the folder of set
		* haverdir; a name with a folder is taken as it is.
		if `"`c(haverdir)'"' != "" & !strpos(`"`db'"', "/") {
			local hd `"`c(haverdir)'"'
			if substr(`"`hd'"', -1, 1) != "/" local hd `"`hd'/"'
			local db `"`hd'`db'"'
		}
		local ++ng
		local g_db`ng' `"`db'"'
		local g_list`ng' `"`list'"'
	}
	if `ng' == 0 {
		display as error "series or database required"
		exit 198
	}
	_import_clear_check `clear'

	* Nothing stays of a failed import: the data in memory come back.
	preserve
	kavu: _import_haver_aggregation(`aggcode')
	capture noisily {
		if `"`g_list1'"' == "" haver use `"`g_db1'"', clear `opts'
		else haver use `g_list1' using `"`g_db1'"', clear `opts'
		local tv `_dta[_TStvar]'
		kavu: _import_haver_vars(kr_local("tv"))
		local all `vars'
		forvalues i = 2/`ng' {
			_import_haver_entry `"`g_db`i''"' `"`g_list`i''"' `"`opts'"' `"`all'"' `tv'
			kavu: _import_haver_join("`tv'", "`vars'")
			kavu: _import_haver_attrs()
			quietly sort `tv'
			local all `all' `vars'
		}
	}
	local rc = _rc
	kavu: _import_haver_aggregation(0)
	if `rc' exit `rc'
	if "`case'" == "lower" {
		foreach v of local all {
			local lv = strlower("`v'")
			if "`lv'" != "`v'" _rename `v' `lv'
		}
	}
	restore, not
end

* A further entry of import haver, loaded while the data of the entries
* before it are kept aside: its series, with their labels, formats and
* characteristics (texts of the database, which Kavu keeps and gives back,
* so that none goes into a line), are held for the join, and their names
* (vars) given to the caller.
program _import_haver_entry
	args db list opts all tv
	preserve
	if `"`list'"' == "" haver use `"`db'"', clear `opts'
	else haver use `list' using `"`db'"', clear `opts'
	local tvi `_dta[_TStvar]'
	kavu: _import_haver_vars(kr_local("tvi"))
	local clash : list vars & all
	if `"`clash'"' != "" {
		display as error "series `clash' loaded twice"
		exit 110
	}
	if `"`: format `tvi''"' != `"`: format `tv''"' | "`tvi'" != "`tv'" {
		display as error "Frequencies of variables(Weekly, Annual, Daily, etc.) must be consistent."
		exit 451
	}
	c_local vars `vars'
	kavu: _import_haver_hold("`tv'", "`vars'")
end

kavu

// The workbook is released, the message shown and the statement ended
// with the code.
void _import_xl_fail(real scalar h, string scalar msg, real scalar rc)
{
	real scalar st
	st = .
	if (h >= 0) _xlbkreleaseex(h, st)
	kr_local("xlh", "")
	errprintf("%s\n", msg)
	exit(rc)
}

// The names made valid and distinct; a name that is neither keeps its
// column's letters, and a clash that remains gets a number after them.
string rowvector _import_xl_names(string rowvector names, string rowvector letters)
{
	real scalar j, k, clash, m
	string scalar nm
	string rowvector out
	out = names
	for (j = 1; j <= cols(names); j++) {
		nm = names[j]
		clash = 0
		for (k = 1; k < j; k++) if (out[k] == nm) clash = 1
		if (nm == "" | !kr_isvarname(nm) | clash) {
			nm = letters[j]
			m = 0
			do {
				clash = 0
				for (k = 1; k < j; k++) if (out[k] == nm) clash = 1
				if (clash) {
					m++
					nm = letters[j] + "_" + strofreal(m)
				}
			} while (clash)
		}
		out[j] = nm
	}
	return(out)
}

// The library's aggregation while series are read; the library is
// loaded first, as loading sets it.
void _import_haver_aggregation(real scalar code)
{
	if (_check_for_haver_dll() == 0) (void) _haver_set_aggregation(code)
}

// The variables in memory but the time variable, into the local vars.
void _import_haver_vars(string scalar tv)
{
	real scalar j
	string scalar v
	v = ""
	for (j = 1; j <= kr_nvar(); j++) {
		if (kr_varname(j) != tv) v = v + (v == "" ? "" : " ") + kr_varname(j)
	}
	kr_local("vars", v)
}

// The time values and series of the entry in memory, held for the join,
// and the series' labels, formats and characteristics: one row each of
// (variable, "label"|"format"|"char", characteristic's name, text).
void _import_haver_hold(string scalar tv, string scalar vars)
{
	external real colvector _import_haver_t
	external real matrix _import_haver_x
	external string matrix _import_haver_a
	string rowvector names
	string vector c
	real scalar j, k
	_import_haver_t = kr_data(., tv)
	_import_haver_x = kr_data(., tokens(vars))
	names = tokens(vars)
	_import_haver_a = J(0, 4, "")
	for (j = 1; j <= cols(names); j++) {
		_import_haver_a = _import_haver_a \ (names[j], "label", "", kr_varlabel(names[j]))
		_import_haver_a = _import_haver_a \ (names[j], "format", "", kr_varformat(names[j]))
		c = kr_dir("char", names[j], "*")
		for (k = 1; k <= length(c); k++) {
			_import_haver_a = _import_haver_a \ (names[j], "char", c[k], kr_global(names[j] + "[" + c[k] + "]"))
		}
	}
}

// The held labels, formats and characteristics given to the joined series.
void _import_haver_attrs()
{
	external string matrix _import_haver_a
	real scalar i
	string scalar v
	for (i = 1; i <= rows(_import_haver_a); i++) {
		v = _import_haver_a[i, 1]
		if (_import_haver_a[i, 2] == "label") kr_varlabel(v, _import_haver_a[i, 4])
		else if (_import_haver_a[i, 2] == "format") kr_varformat(v, _import_haver_a[i, 4])
		else kr_global(v + "[" + _import_haver_a[i, 3] + "]", _import_haver_a[i, 4])
	}
}

// The held series joined to the data in memory by their time values: times
// not yet there become new observations (sorted in afterwards).
void _import_haver_join(string scalar tv, string scalar vars)
{
	external real colvector _import_haver_t
	external real matrix _import_haver_x
	real colvector t, add
	real scalar i, j, k, n0, tvi, m
	string rowvector names
	real rowvector idx
	real matrix x

	tvi = kr_varindex(tv)
	t = kr_data(., tvi)
	add = J(0, 1, .)
	for (i = 1; i <= rows(_import_haver_t); i++) {
		m = 0
		for (k = 1; k <= rows(t); k++) if (t[k] == _import_haver_t[i]) m = 1
		if (!m) add = add \ _import_haver_t[i]
	}
	n0 = kr_nobs()
	if (rows(add)) {
		kr_addobs(rows(add))
		kr_store((n0 + 1)::(n0 + rows(add)), tvi, add)
		t = t \ add
	}
	names = tokens(vars)
	idx = kr_addvar("double", names)
	x = J(rows(t), cols(names), .)
	for (i = 1; i <= rows(_import_haver_t); i++) {
		for (k = 1; k <= rows(t); k++) {
			if (t[k] == _import_haver_t[i]) x[k, .] = _import_haver_x[i, .]
		}
	}
	kr_store(., idx, x)
}

void _import_xl_run()
{
	real scalar h, st, sh, i, j, c, fr, lr, fc, lc, r0, r1, c0, c1, d0, n, k, w, isint, ndata
	string scalar file, sheet, range, cs, lo, hi, fmt, t, where
	real scalar firstrow, allstring, p
	real colvector x, v
	real rowvector isstr, nslot, sslot
	string colvector sheets, s
	string rowvector names, letters, labels, fmts, types, cfmt
	real matrix N
	string matrix S

	file = kr_local("file")
	sheet = kr_local("sheet")
	range = strtrim(kr_local("cellrange"))
	cs = kr_local("case")
	firstrow = kr_local("firstrow") != ""
	allstring = kr_local("allstring") != ""

	st = .
	h = _xlbkloadex(1, file, st)
	if (st == 5) h = _xlbkloadex(0, file, st)
	if (st == 4) _import_xl_fail(-1, "file " + file + " is too large to be read (set excelxlsxlargefile on)", 603)
	if (st) _import_xl_fail(-1, "file " + file + " could not be loaded", 603)

	sheets = _xlbksheetlistex(h, st)
	kr_local("xlh", strofreal(h))
	if (st | rows(sheets) == 0) _import_xl_fail(h, "file " + file + " has no worksheets", 603)
	if (sheet == "") sh = 0
	else {
		sh = -1
		for (i = 1; i <= rows(sheets); i++) if (sheets[i] == sheet & sh < 0) sh = i - 1
		if (sh < 0) _import_xl_fail(h, "worksheet " + sheet + " not found", 601)
	}
	where = "worksheet " + sheets[sh + 1]

	// The used area: first and last rows and columns, 0-based, inclusive.
	fr = _xlshfirstrow(h, sh)
	lr = _xlshlastrow(h, sh) - 1
	fc = _xlshfirstcol(h, sh)
	lc = _xlshlastcol(h, sh) - 1
	r0 = fr
	r1 = lr
	c0 = fc
	c1 = lc
	if (range != "") {
		p = strpos(range, ":")
		lo = p ? strtrim(substr(range, 1, p - 1)) : range
		hi = p ? strtrim(substr(range, p + 1, .)) : ""
		if (lo != "") {
			v = _xlgetcolrowfromlbl(lo)
			if (missing(v) | v[2] < 1) _import_xl_fail(h, "cellrange(" + range + ") invalid", 198)
			c0 = v[1] - 1
			r0 = v[2] - 1
		}
		if (hi != "") {
			v = _xlgetcolrowfromlbl(hi)
			if (missing(v) | v[2] < 1) _import_xl_fail(h, "cellrange(" + range + ") invalid", 198)
			c1 = v[1] - 1
			r1 = v[2] - 1
		}
		if (r1 < r0 | c1 < c0) _import_xl_fail(h, "cellrange(" + range + ") invalid", 198)
		// Held within the used area.
		if (r0 < fr) r0 = fr
		if (c0 < fc) c0 = fc
		if (r1 > lr) r1 = lr
		if (c1 > lc) c1 = lc
	}
	if (lr < fr | lc < fc) _import_xl_fail(h, where + " holds no cells", 198)
	if (r1 < r0 | c1 < c0) _import_xl_fail(h, "no cells in cellrange(" + range + ") of " + where, 198)

	k = c1 - c0 + 1
	// The rectangle is checked before anything of it is built: its columns
	// against the variable limit here, its cells against memory when the
	// matrices that hold what is read are made, below (a workbook of two
	// cells can span a million rows and thousands of columns).
	if (k > c("maxvar")) {
		_import_xl_fail(h, "no room to add more variables: " + (range != "" ? "cellrange(" + range + ") of " : "") + where + " spans " + strofreal(k) + " columns, and maxvar is " + strofreal(c("maxvar")), 900)
	}

	letters = numtobase26((c0 + 1)..(c1 + 1))
	labels = J(1, k, "")
	if (firstrow) {
		names = _xlshvarnamesforrow(h, sh, r0, c0, c1)'
		for (j = 1; j <= k; j++) {
			s = _xlshreadstringcolforceex(h, sh, r0, c0 + j - 1, 1, 32766, st)
			if (st == 0) labels[j] = s[1]
		}
		if (cs == "lower") names = ustrlower(names)
		if (cs == "upper") names = ustrupper(names)
		d0 = r0 + 1
	}
	else {
		names = letters
		d0 = r0
	}
	names = _import_xl_names(names, letters)
	n = r1 - d0 + 1

	// Each column's kind first (text, or dates and times, or numbers), so
	// that the matrices holding what is read are made at their full size
	// before any column is read: a rectangle the memory cannot hold is
	// refused there, at once, and nothing is copied as columns are added.
	isstr = J(1, k, 0)
	cfmt = J(1, k, "")
	fmts = J(1, k, "%10.0g")
	types = J(1, k, "double")
	for (j = 1; j <= k & n; j++) {
		fmt = ""
		isstr[j] = allstring ? 1 : _xlshcoltype(h, sh, c0 + j - 1, d0, r1, 0, 0, fmt) == 1
		cfmt[j] = fmt
	}
	nslot = runningsum(!isstr) :* !isstr
	sslot = runningsum(isstr) :* isstr
	N = J(n, k - sum(isstr), .)
	S = J(n, sum(isstr), "")

	// Each column read whole.
	for (j = 1; j <= k & n; j++) {
		c = c0 + j - 1
		fmt = cfmt[j]
		if (isstr[j]) {
			s = _xlshreadstringcolforce(h, sh, d0, c, n, 32766, "")
			w = colmaxabs(strlen(s))
			if (w < 1 | w >= .) w = 1
			types[j] = w > 2045 ? "strL" : "str" + strofreal(w)
			fmts[j] = w > 2045 ? "%9s" : "%" + strofreal(w) + "s"
			S[., sslot[j]] = s
			continue
		}
		if (substr(fmt, 1, 2) == "%t") x = _xlshreadcolasdate(h, sh, d0, c, n)
		else x = _xlshreadnumcolforce(h, sh, d0, c, n, 0, 0, .)
		// A serial is a fraction of a day: its milliseconds come back whole.
		if (substr(fmt, 1, 3) == "%tc") x = round(x)
		if (fmt != "") fmts[j] = fmt
		// Whole numbers of the long range (missing values aside) are long.
		v = select(x, x :< .)
		ndata = rows(v)
		isint = !any(v :!= trunc(v)) & !any(v :< -2147483647) & !any(v :> 2147483620)
		if (ndata & isint & substr(fmts[j], 1, 3) != "%tc") types[j] = "long"
		N[., nslot[j]] = x
	}
	_xlbkreleaseex(h, st)
	kr_local("xlh", "")

	// The data in memory give way to the sheet's.
	korva("quietly drop _all")
	korva("quietly _label drop _all")
	if (n) korva("quietly set obs " + strofreal(n))
	for (j = 1; j <= k; j++) {
		i = kr_addvar(types[j], names[j])
		if (n) {
			if (isstr[j]) kr_sstore(., i, S[., sslot[j]])
			else kr_store(., i, N[., nslot[j]])
		}
		kr_varformat(i, fmts[j])
		t = labels[j]
		if (t != "") kr_varlabel(i, usubstr(t, 1, 80))
	}
	printf("{txt}(%g var%s, %g ob%s)\n", k, k == 1 ? "" : "s", n, n == 1 ? "" : "s")
}

end
