* Package and tracking files made to go wrong: names that would leave the
* folders they are copied to, entries the tracking file could not read
* back, and tracking files damaged by hand.
local w `c(pwd)'
program exists
    capture file open fh using `"`1'"', read
    if _rc == 0 {
        file close fh
        display "exists: `1'"
    }
    else display "missing: `1'"
end
mkdir ado
net set ado `w'/ado
net from `w'/site
* A name whose only dot leads gets .pkg; a further dot gives it its own
* extension.
net install .x.y
exists ado/d/dotted.ado
* A package file named ~ is a file of the current folder, not the home
* folder; the other folder's own ~ is the home folder.
net get tilde
exists ./~
exists ~.txt
mkdir sub
net set other ~/sub
net get tilde
exists sub/~
net set other
* An entry the tracking file could not read back is refused before the
* tracking file or any folder's files change: a file line longer than a
* line the reader sees, and an entry beyond one record's text pool.
net install small
local long = "l" + 192*"o" + ".ado"
file open p using site/longname.pkg, write
file write p "v 3" _n "d long name" _n "F `long'" _n "e" _n
file close p
file open p using site/`long', write
file close p
net install longname
exists ado/l/`long'
file open p using site/big.pkg, write
file write p "v 3" _n "d big" _n
forvalues i = 1/8 {
    file write p "d " (150*"q") _n
}
forvalues i = 10/109 {
    local f = "b`i'" + 62*"x" + ".ado"
    file write p "F `f'" _n
    file open f using site/`f', write
    file close f
}
file write p "e" _n
file close p
net install big
local f = "b10" + 62*"x" + ".ado"
exists ado/b/`f'
ado dir, from(`w'/ado)
* On a package page a file name that would end its link or the link's
* argument early is shown as text; a plain one keeps its link.
set linesize 255
log using page.kmcl, kmcl replace
view net describe links, from(`w'/site)
log close
type page.kmcl, asis
set linesize 80
* Damaged tracking files: a letter among the counter's digits stops every
* installation with the file unchanged; a first line that is no counter
* is rewritten as 1 at a removal; junk lines, a huge serial, an empty date
* and a last entry cut short are read without losing an entry.
mkdir dam
file open t using dam/korva.trk, write
file write t "* 0000a002" _n "*! version 1.0.0" _n _n "S here" _n "N one.pkg" _n "U 2" _n "e" _n
file close t
net set ado `w'/dam
net install small
type dam/korva.trk
mkdir dam2
file open t using dam2/korva.trk, write
file write t "no counter" _n _n "S here" _n "N one.pkg" _n "U 99999999999999" _n "D " _n
file write t "X" _char(9) "Y" _n "f m/one.ado" _n "e" _n "S there" _n "N two.pkg" _n "U 2" _n "e" _n
file write t "S cut" _n "N three.pkg" _n "f t/three.ado"
file close t
ado dir, from(`w'/dam2)
ado uninstall two, from(`w'/dam2)
type dam2/korva.trk
