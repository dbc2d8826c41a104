*! notes: notes attached to the dataset (_dta) or to a variable. An
*! owner's notes are its characteristics note0 (the count, as a decimal
*! number) and note1, note2, ... (the texts); a dropped note leaves its
*! number empty until the owner's notes are renumbered. The word TS in a
*! note's text becomes the date and time the note was written. A note's
*! text comes with the dataset, whoever wrote it: it is tested by its
*! length, printed and copied by Kavu, and never put into a line.
*!   notes OWNER : text               add a note
*!   notes replace OWNER in # : text  change note #
*!   notes drop OWNERS [in #[/#]]     drop all notes or the notes # to #
*!   notes renumber OWNER             close the gaps left by drops
*!   notes [OWNERS]                   list the notes
program notes
	version 15.1
	gettoken head rest : 0, parse(":")
	if `"`head'"' == ":" {
		display as error "nothing found where _dta or a variable name expected"
		exit 198
	}
	gettoken colon text : rest, parse(":")
	local head `head'
	local w1 : word 1 of `head'
	if `"`colon'"' == ":" {
		local text = strtrim(`"`macval(text)'"')
		if `"`macval(text)'"' == "" {
			display as error "note text required after the colon"
			exit 198
		}
		if ustrregexm(`"`macval(text)'"', "\bTS\b") {
			local stamp = strtrim(c(current_date)) + " " + substr(c(current_time), 1, 5)
			local text = ustrregexra(`"`macval(text)'"', "\bTS\b", "`stamp'")
		}
		if `"`w1'"' == "replace" {
			local n : word count `head'
			local w3 : word 3 of `head'
			if `n' != 4 | "`w3'" != "in" {
				display as error "notes replace requires: notes replace _dta|varname in # : text"
				exit 198
			}
			local owner : word 2 of `head'
			NotesOwner `owner'
			local owner `r(owner)'
			local i : word 4 of `head'
			NotesNumber `i'
			NotesCount `owner'
			local count = r(count)
			local old : char `owner'[note`i']
			if `i' > `count' | `: length local old' == 0 {
				display as error "`owner' has no note `i'"
				exit 198
			}
			char `owner'[note`i'] `"`macval(text)'"'
			display as text "(note `i' for `owner' replaced)"
			exit
		}
		local n : word count `head'
		if `n' != 1 {
			display as error "notes takes one owner: notes _dta|varname : text"
			exit 198
		}
		NotesOwner `head'
		local owner `r(owner)'
		NotesCount `owner'
		local i = r(count) + 1
		if `i' > 9999 {
			display as error "`owner' already has 9999 notes"
			exit 198
		}
		char `owner'[note`i'] `"`macval(text)'"'
		char `owner'[note0] `i'
		exit
	}
	if `"`w1'"' == "drop" {
		gettoken w1 list : head
		local inpos = strpos(`" `list' "', " in ")
		local range
		if `inpos' {
			local range = strtrim(substr(`" `list' "', `inpos' + 4, .))
			local list = substr(`" `list' "', 1, `inpos')
		}
		local list `list'
		if "`list'" == "" {
			display as error "notes drop requires _dta or a variable list"
			exit 198
		}
		NotesOwners `list'
		local owners `r(owners)'
		if "`range'" != "" {
			local nw : word count `owners'
			if `nw' != 1 {
				display as error "notes drop ... in takes one owner"
				exit 198
			}
			if regexm("`range'", "^[0-9]+$") {
				local a `range'
				local b `range'
			}
			else if regexm("`range'", "^([0-9]+)/([0-9]+)$") {
				local a = regexs(1)
				local b = regexs(2)
			}
			else {
				display as error "in `range' invalid; notes drop takes in # or in #/#"
				exit 198
			}
			NotesNumber `a'
			NotesNumber `b'
			if `b' < `a' {
				display as error "in `range' invalid; the first note comes first"
				exit 198
			}
		}
		local dropped 0
		foreach owner of local owners {
			NotesCount `owner'
			local count = r(count)
			local from 1
			local to `count'
			if "`range'" != "" {
				local from `a'
				local to = min(`b', `count')
			}
			forvalues i = `from'/`to' {
				local t : char `owner'[note`i']
				if `: length local t' local ++dropped
				char `owner'[note`i']
			}
			* note0 counts up to the last note left; it goes with the last.
			local last 0
			forvalues i = 1/`count' {
				local t : char `owner'[note`i']
				if `: length local t' local last `i'
			}
			forvalues i = `=`last' + 1'/`count' {
				char `owner'[note`i']
			}
			if `last' char `owner'[note0] `last'
			else char `owner'[note0]
		}
		display as text "(`dropped' " plural(`dropped', "note") " dropped)"
		exit
	}
	if `"`w1'"' == "renumber" {
		local n : word count `head'
		if `n' != 2 {
			display as error "notes renumber requires: notes renumber _dta|varname"
			exit 198
		}
		local owner : word 2 of `head'
		NotesOwner `owner'
		local owner `r(owner)'
		NotesCount `owner'
		local count = r(count)
		local k 0
		forvalues i = 1/`count' {
			local t : char `owner'[note`i']
			char `owner'[note`i']
			if `: length local t' {
				local ++k
				kavu: kr_global("`owner'[note`k']", kr_local("t"))
			}
		}
		if `k' char `owner'[note0] `k'
		else char `owner'[note0]
		exit
	}
	if inlist(`"`w1'"', "replace", "list", "search") {
		display as error `"notes `w1': invalid form; see the forms of notes"'
		exit 198
	}
	local list `head'
	if "`list'" == "" {
		local 0 _all
		capture syntax varlist
		local list _dta `varlist'
	}
	NotesOwners `list'
	foreach owner in `r(owners)' {
		NotesCount `owner'
		local count = r(count)
		local shown 0
		forvalues i = 1/`count' {
			local t : char `owner'[note`i']
			if !`: length local t' continue
			if !`shown' display _n as text "`owner':"
			local shown 1
			display as text %4s "`i'." "  " _continue
			kavu: display(kr_local("t"), 1)
		}
	}
end

* r(owner): _dta, or the full name of the variable the word names.
program NotesOwner, rclass
	if `"`0'"' == "_dta" {
		return local owner _dta
		exit
	}
	syntax varname
	return local owner `varlist'
end

* r(owners): the owners of a list of _dta and variables, each once.
program NotesOwners, rclass
	local owners
	local vars
	foreach w of local 0 {
		if `"`w'"' == "_dta" local owners `owners' _dta
		else local vars `vars' `w'
	}
	if "`vars'" != "" {
		local 0 `vars'
		syntax varlist
		local owners `owners' `varlist'
	}
	local owners : list uniq owners
	return local owners `owners'
end

* r(count): the number in OWNER[note0], 0 when there is none or it is not
* a number.
program NotesCount, rclass
	local c : char `0'[note0]
	kavu: kr_local("c", strlen(kr_local("c")) & !regexm(kr_local("c"), "[^0-9]") ? kr_local("c") : "0")
	return scalar count = real("`c'")
end

* A note number: a whole number from 1 to 9999.
program NotesNumber
	if !regexm(`"`0'"', "^[0-9]+$") | real(`"`0'"') < 1 | real(`"`0'"') > 9999 {
		display as error `"`0' invalid note number"'
		exit 198
	}
end
