* Nesting against each reader's bound, one row a reader and a depth: at
* the bound the text is read and runs; beyond it, and at 30,000 levels, it
* is refused with a message and a return code instead of a crash, nothing
* of it runs, and the session goes on. Blocks: at most 1,000 open one
* inside another, whatever opens them.
program define nestfile
    * nestfile NAME DEPTH OPEN [CLOSE]: a do-file of DEPTH blocks opened by
    * the line OPEN, the innermost one setting the global reached.
    args name depth open close
    if `"`close'"' == "" local close "}"
    tempname f
    file open `f' using `name'.do, write replace
    forvalues i = 1/`depth' {
        file write `f' `"`open'"' _n
    }
    file write `f' "global reached = \$reached + 1" _n
    forvalues i = 1/`depth' {
        file write `f' `"`close'"' _n
    }
    file close `f'
end
program define tryrun
    * tryrun NAME DEPTH OPEN [CLOSE]: runs the file; its code and whether
    * the innermost block ran.
    args name depth open close
    quietly nestfile `name' `depth' `"`open'"' `"`close'"'
    global reached 0
    capture noisily run `name'
    display as text `"`open' x `depth': rc "' _rc ", reached $reached"
end
* Opened by if, a brace alone, a prefix, foreach, forvalues: 1,000 run,
* 1,001 and 30,000 are refused.
tryrun nest 1000 "if 1 {"
tryrun nest 1001 "if 1 {"
tryrun nest 30000 "if 1 {"
tryrun nest 1000 "{"
tryrun nest 1001 "{"
tryrun nest 30000 "{"
tryrun nest 1000 "quietly {"
tryrun nest 1001 "quietly {"
tryrun nest 1000 "capture noisily {"
tryrun nest 1001 "capture noisily {"
tryrun nest 1000 "foreach i in 1 {"
tryrun nest 1001 "foreach i in 1 {"
tryrun nest 1000 "forvalues i = 1/1 {"
tryrun nest 1001 "forvalues i = 1/1 {"
* Passed-over blocks count as well (inside if 0 nothing runs in any case).
tryrun nest 1000 "if 0 {"
tryrun nest 1001 "if 0 {"
tryrun nest 30000 "if 0 {"
* A block opened inside a loop's body is one more level.
forvalues i = 1/1 {
    tryrun nest 999 "if 1 {"
    tryrun nest 1000 "if 1 {"
}
* else blocks one inside another, and a long chain of else if (which
* stays at one level).
program define elsefile
    args name depth chain
    tempname f
    file open `f' using `name'.do, write replace
    forvalues i = 1/`depth' {
        file write `f' "if 0 {" _n "}" _n
        if `chain' file write `f' "else if 0 {" _n "}" _n
        else file write `f' "else {" _n
    }
    if `chain' file write `f' "else {" _n
    file write `f' "global reached = \$reached + 1" _n
    if `chain' file write `f' "}" _n
    else {
        forvalues i = 1/`depth' {
            file write `f' "}" _n
        }
    }
    file close `f'
    global reached 0
    capture noisily run `name'
    display as text "else, depth `depth', chain `chain': rc " _rc ", reached $reached"
end
elsefile nest 1000 0
elsefile nest 1001 0
elsefile nest 30000 1
* while loops: their bodies are held as programs of at most 3,500 lines,
* which bounds their nesting first.
program define whilefile
    args depth
    tempname f
    file open `f' using wh.do, write replace
    forvalues i = 1/`depth' {
        file write `f' "local w`i' 1" _n "while \`w`i'' {" _n "local w`i' 0" _n
    }
    file write `f' "global reached = \$reached + 1" _n
    forvalues i = 1/`depth' {
        file write `f' "}" _n
    }
    file close `f'
    global reached 0
    capture noisily run wh
    display as text "while, depth `depth': rc " _rc ", reached $reached"
end
whilefile 500
whilefile 1000
* Macro references expanded one inside another: at most 1,000.
program define macrofile
    args depth
    tempname f
    file open `f' using mac.do, write replace
    file write `f' "local a x" _n "local x y" _n
    file write `f' "global got " (`depth'*char(96)) "a" (`depth'*char(39)) _n
    file write `f' "global reached = \$reached + 1" _n
    file close `f'
    global reached 0
    capture noisily run mac
    display as text "macros, depth `depth': rc " _rc ", reached $reached"
end
macrofile 2
display "$got"
macrofile 1000
macrofile 1001
macrofile 200000
* The expression compiler: 2,400 levels.
local e = 2398*"-" + "1"
capture noisily display `e'
display _rc
local e = 2400*"-" + "1"
capture noisily display `e'
display _rc
local e = 30000*"-" + "1"
capture noisily display `e'
display _rc
* Kavu's compiler: at most 499 tokens in a statement.
local p = 240*"("
local q = 240*")"
capture noisily kavu: x = `p'1`q'
display _rc
local p = 260*"("
local q = 260*")"
capture noisily kavu: x = `p'1`q'
display _rc
local p = 30000*"("
local q = 30000*")"
capture noisily kavu: x = `p'1`q'
display _rc
* KMCL directives: 200 levels; deeper ones are shown as text.
display as text 199*"{bf:" + "inside" + 199*"}"
display as text 201*"{bf:" + "deeper" + 201*"}"
* The matcher of regexm stops with its error line past its depth instead
* of exhausting the stack.
display regexm(5000*"a", "^(a)*$")
display regexm(200000*"a", "^(a)*$")
* A dialog's PROGRAM: 200 blocks open at once.
program define nestdlg
    args name depth
    tempname f
    file open `f' using `name'.dlg, write replace
    file write `f' "VERSION 14.0" _n "POSITION . . 300 200" _n "OK ok1" _n "CANCEL can1" _n _n
    file write `f' `"DIALOG main, title("Nest")"' _n "BEGIN" _n
    file write `f' `"  CHECKBOX ck 10 10 100 ., label("On") default(1)"' _n "END" _n _n
    file write `f' "SCRIPT main_PREINIT" _n "BEGIN" _n "  program deep" _n "END" _n _n
    file write `f' "PROGRAM deep" _n "BEGIN" _n
    forvalues i = 1/`depth' {
        file write `f' "if main.ck {" _n
    }
    file write `f' "korva hidden" _n
    forvalues i = 1/`depth' {
        file write `f' "}" _n
    }
    file write `f' "END" _n
    file close `f'
end
nestdlg nest200 200
nestdlg nest201 201
* At the bound the innermost line runs (and finds the interpreter busy).
_dialog show nest200
_dialog show nest201
display "after"
