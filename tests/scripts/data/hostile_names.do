* Hostile names through every route that creates variables or value-label
* sets: each reader of a stranger's file or database, the Kavu and Java
* bridges and the commands. Each row shows the return code, the names that
* came in (bytes outside the printable ASCII range as \xNN), and for what
* came in whether save writes it and use reads it back unchanged: one name
* rule, so that nothing loads that save cannot write or use cannot read.
set more off
* The helpers: names shown byte by byte, the rows.
run rows.do

* The names, as "h" and the hexadecimal digits of their bytes: a blank, a
* tab, another control byte, syntax words and reserved names, 33
* characters, a leading digit, the empty name, a name with a letter beyond
* ASCII, one that begins with a symbol, byte 255 after and before a letter,
* and a plain name.
local cases blank tab ctrl in using _n str5 _cons long digit empty cafe euro ff_after ff_first plain
local hexes h782079 h780979 h780179 h696e h7573696e67 h5f6e h73747235 h5f636f6e73
local hexes `hexes' h616161616161616161616161616161616161616161616161616161616161616161
local hexes `hexes' h3178 h h636166c3a9 he282ac78 h78ff hff78 h6f6b5f31
local n : word count `cases'

* The base files whose placeholder names the fixtures replace.
quietly {
    clear
    quietly set obs 1
    generate double zzzzzzzz = 1
    foreach r in 118 117 116 115 {
        save base`r', dtaformat(`r')
    }
    xmlsave base
    fdasave base
    clear
    quietly set obs 1
    generate double v = 1
    label define qqqqqqqq 1 "one"
    label values v qqqqqqqq
    foreach r in 118 117 116 115 {
        save lbase`r', dtaformat(`r')
    }
    xmlsave lbase
    fdasave lbase
    erase formats.xpf
}
shell /usr/bin/python3 hostile_names.py `hexes'
set haverdll "./libhaverstub.so"

* Variable names, reader by reader.
local files d118 d117 d116 d115 x e t c f i w
local exts dta dta dta dta xml xml xpt csv dct dct xlsx
local loads `""use" "use" "use" "use" "xmluse" "xmluse" "fdause" "insheet using" "infile using" "infix using" "import excel""'
local opts `""clear" "clear" "clear" "clear" "clear" "clear doctype(excel) firstrow" "clear" "comma names clear" "clear" "clear" "firstrow clear""'
forvalues r = 1/11 {
    local file : word `r' of `files'
    local ext : word `r' of `exts'
    local load : word `r' of `loads'
    local opt : word `r' of `opts'
    forvalues i = 1/`n' {
        local case : word `i' of `cases'
        capture confirm file `file'_`i'.`ext'
        if _rc {
            display "`file' `case': no fixture (the format cannot hold the name)"
            continue
        }
        clear
        capture `load' `file'_`i'.`ext', `opt'
        _row `file' `case' `=_rc'
    }
}
forvalues i = 1/`n' {
    local case : word `i' of `cases'
    capture confirm file t`i'.table
    if _rc {
        display "odbc `case': no fixture (the format cannot hold the name)"
        continue
    }
    clear
    capture odbc load, table(t`i') dsn(testdb) clear
    _row odbc `case' `=_rc'
}
forvalues i = 1/`n' {
    local case : word `i' of `cases'
    capture confirm file names_`i'
    if _rc {
        display "haver `case': no fixture (the format cannot hold the name)"
        continue
    }
    clear
    capture haver use using names_`i', clear
    _row haver `case' `=_rc'
}
forvalues i = 1/`n' {
    local case : word `i' of `cases'
    local h : word `i' of `hexes'
    clear
    capture kavu: (void) kr_addvar("double", _unhex("`h'"))
    _row kr_addvar `case' `=_rc'
    clear
    capture javacall com.korva.test.NameCalls addvar, classpath(korva-test.jar) args(`h')
    _row java `case' `=_rc'
    clear
    quietly set obs 1
    kavu: kr_local("name", _unhex("`h'"))
    capture generate double `name' = 1
    _row generate `case' `=_rc'
    clear
    quietly set obs 1
    generate double v = 1
    capture rename v `name'
    _row rename `case' `=_rc'
}

* Value-label names.
local files l118 l117 l116 l115 xl tl fl
local exts dta dta dta dta xml xpt dct
local loads `""use" "use" "use" "use" "xmluse" "fdause" "infile using""'
forvalues r = 1/7 {
    local file : word `r' of `files'
    local ext : word `r' of `exts'
    local load : word `r' of `loads'
    forvalues i = 1/`n' {
        local case : word `i' of `cases'
        capture confirm file `file'_`i'.`ext'
        if _rc {
            display "`file' `case': no fixture (the format cannot hold the name)"
            continue
        }
        clear
        capture `load' `file'_`i'.`ext', clear
        _row `file' `case' `=_rc' 1
    }
}
forvalues i = 1/`n' {
    local case : word `i' of `cases'
    local h : word `i' of `hexes'
    clear
    quietly set obs 1
    generate double v = 1
    kavu: kr_local("name", _unhex("`h'"))
    capture label define `name' 1 "one"
    local rc = _rc
    if !`rc' {
        capture label values v `name'
        local rc = _rc
    }
    _row label_define `case' `rc' 1
    clear
    quietly set obs 1
    generate double v = 1
    capture kavu: kr_vlmodify(_unhex("`h'"), 1, "one")
    local rc = _rc
    if !`rc' capture kavu: kr_varvaluelabel(1, _unhex("`h'"))
    if !`rc' local rc = _rc
    _row kr_vlmodify `case' `rc' 1
    clear
    quietly set obs 1
    generate double v = 1
    capture javacall com.korva.test.NameCalls label, classpath(korva-test.jar) args(`h')
    _row java_label `case' `=_rc' 1
}

* The messages: a refused name is shown with its control bytes as "?"; a
* reader that renames says so, and keeps the name from the file as the
* variable label where its rules say.
capture noisily use d118_2, clear
capture noisily use d118_4, clear
capture noisily xmluse x_2, clear
capture noisily xmluse e_2, clear doctype(excel) firstrow
capture noisily odbc load, table(t2) dsn(testdb) clear
capture noisily haver use using names_3, clear
capture noisily insheet using c_4.csv, comma names clear
display "`: variable label v1'"
capture noisily fdause t_4, clear
