* What a unit of lines keeps to itself. Each row runs one command inside
* a unit started in each way (a do-file ending normally, a run file, a
* do-file stopped at its error, one run under capture, one left by exit,
* nested do, run and include, an autoloaded ado-file's program) and shows
* what the caller reads afterwards: "=" when it is the value from before,
* else the value; a nested cell is "inside the outer file/after it".
set linesize 180
program ctx
    args kind cmd get before
    global MID
    global IN
    if "`kind'" == "do" quietly do u_set `"`cmd'"' `get'
    if "`kind'" == "run" run u_set `"`cmd'"' `get'
    if "`kind'" == "error" capture do u_fail `"`cmd'"' `get'
    if "`kind'" == "error" & _rc != 459 display as error "u_fail ended with `=_rc'"
    if "`kind'" == "capture" capture do u_set `"`cmd'"' `get'
    if "`kind'" == "exit" quietly do u_exit `"`cmd'"' `get'
    if "`kind'" == "do>do" quietly do u_nest `"`cmd'"' `get' do
    if "`kind'" == "do>run" quietly do u_nest `"`cmd'"' `get' run
    if "`kind'" == "do>inc" quietly do u_incl `"`cmd'"' `get'
    if "`kind'" == "ado" {
        capture program drop u_ado
        quietly u_ado `"`cmd'"' `get'
    }
    local now "``get''"
    if `"`now'"' == `"`before'"' local now "="
    if "$IN" == "" local now "(not run)"
    if "`kind'" == "do>do" | "`kind'" == "do>run" | "`kind'" == "do>inc" {
        local mid "$MID"
        if `"`mid'"' == `"`before'"' local mid "="
        local now "`mid'/`now'"
    }
    c_local cell "`now'"
end
program row
    args cmd get reset
    local before "``get''"
    quietly do u_set `"`cmd'"' `get'
    local inside "$IN"
    `reset'
    local out `"_col(1) `"`cmd'"' _col(29) `"`before'"' _col(41) `"`inside'"'"'
    local c 53
    foreach k in do run error capture exit do>do do>run do>inc ado {
        ctx `k' `"`cmd'"' `get' `"`before'"'
        `reset'
        local out `"`out' _col(`c') `"`cell'"'"'
        local c = `c' + 14
    }
    display as text `out'
end
* The delimiter: a unit that ends in ";" mode; d_probe's last line runs
* only when its own line end ends commands again.
program drow
    local out `"_col(1) "#delimit ;" _col(29) "cr" _col(41) ";""'
    local c 53
    foreach k in do run error capture exit do>do do>run do>inc ado {
        global MID
        if "`k'" == "do" quietly do d_probe "do d_set"
        if "`k'" == "run" quietly do d_probe "run d_set"
        if "`k'" == "error" quietly do d_probe "capture do d_fail"
        if "`k'" == "capture" quietly do d_probe "capture do d_set"
        if "`k'" == "exit" quietly do d_probe "do d_exit"
        if "`k'" == "do>do" quietly do d_probe "do d_nest do"
        if "`k'" == "do>run" quietly do d_probe "do d_nest run"
        if "`k'" == "do>inc" quietly do d_probe "do d_nest include"
        if "`k'" == "ado" {
            capture program drop d_ado
            quietly do d_probe "d_ado"
        }
        local cell = cond("$D" == "cr", "=", "$D")
        if "`k'" == "do>do" | "`k'" == "do>run" | "`k'" == "do>inc" {
            local mid = cond("$MID" == "cr", "=", cond("$MID" == "", "lost", "$MID"))
            local cell "`mid'/`cell'"
        }
        local out `"`out' _col(`c') `"`cell'"'"'
        local c = `c' + 14
    }
    display as text `out'
end
display as text "command" _col(29) "before" _col(41) "inside" _col(53) "do" _col(67) "run" _col(81) "error" _col(95) "capture" _col(109) "exit" _col(123) "do>do" _col(137) "do>run" _col(151) "do>inc" _col(165) "ado"
* Kept to the unit.
drow
row "set more on" c(more) "set more off"
row "set trace on" c(trace) "set trace off"
row "set tracedepth 3" c(tracedepth)
row "version 12" c(version)
row "set rng kiss32" c(rng)
row "set buildfvinfo off" c(buildfvinfo)
row "set fvtrack factor" c(fvtrack)
row "set expr_revar on" c(expr_revar)
row "set UseConsoleFontLength on" c(UseConsoleFontLength)
row "set emptycells drop" c(emptycells)
row "set coeftabresults off" c(coeftabresults)
row "set marginscmd on" c(marginscmd)
row "set prefix abc" c(prefix)
row "set marginsatvars x" c(marginsatvars)
row "set marginsdxvars x" c(marginsdxvars)
row "set marginsmvars x" c(marginsmvars)
row "set marginsrevars x" c(marginsrevars)
row "set locale_functions de" c(locale_functions)
row "local L inside" L
* Kept by the caller; rmsg by a file's caller, not by a program's.
row "set rmsg on" c(rmsg) "set rmsg off"
row "set linesize 100" c(linesize) "set linesize 180"
row "set level 90" c(level) "set level 95"
row "set type double" c(type) "set type float"
row "set varabbrev off" c(varabbrev) "set varabbrev on"
set linesize 80
* After a do-file that ran set more on, the setting is off again as both
* c(more) and query show it, and a typed set more on turns it on.
do u_set "set more on" c(more)
display c(more)
query output
set more on
display c(more)
set more off
* An autoloaded ado-file that ends in ";" mode at the prompt: the do-files
* run after it read their lines as before.
capture program drop d_ado
d_ado
do d_probe "display 1"
display "$D"
