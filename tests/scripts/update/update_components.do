* Component updates (under update_oride) from local folder sites.
local w `c(pwd)'
set debug on
set update_oride on
* Listed ado files one by one: platform words, older lines and a "#".
update ado, from(`w'/listed)
type `w'/inst/ado/base/a/abc.ado
confirm file `w'/inst/ado/base/b/bc.ado
confirm file `w'/inst/ado/base/x/xyz.krhlp
confirm file `w'/inst/ado/base/w/win.ado
confirm file `w'/inst/ado/base/o/old.ado
type `w'/inst/ado/base/update
update ado, from(`w'/listed)
* force: every listed file later than day 1.
update ado, from(`w'/listed) force
confirm file `w'/inst/ado/base/o/old.ado
* The bulk archive of a level, into a folder whose letter folder cannot
* be made: the download stays for the next run.
mkdir `w'/into
file open f using `w'/into/a, write
file close f
update ado, from(`w'/bulk) into(`w'/into) lettered
erase `w'/into/a
update ado, from(`w'/bulk) into(`w'/into) lettered
type `w'/into/a/abc.ado
confirm file `w'/into/z/z.ado
* A folder locked by another installation.
file open f using `w'/inst/ado/base/locked, write
file write f "locked"
file close f
update ado, from(`w'/bulk)
erase `w'/inst/ado/base/locked
* Documentation and utilities.
update documentation, from(`w'/docs)
type `w'/inst/docs/manual.pdf
update utilities, from(`w'/docs)
type `w'/inst/utilities/tools/a.txt
type `w'/inst/utilities/.old/tools/old.txt
type `w'/inst/utilities/run.txt
* A listed file in a subfolder leaves nothing in the temporary area, and
* the next level of the same file is downloaded and installed.
update documentation, from(`w'/nested)
capture confirm file `w'/inst/.tmp/docs/sub/two.txt
display _rc
file open f using `w'/nested/upd/docs/update, write replace
file write f "22 Mar 2020" _n
file close f
file open f using `w'/nested/upd/docs/contents, write replace
file write f "22Mar2020 sub/two.txt sub/two.txt" _n
file close f
file open f using `w'/nested/upd/docs/sub/two.txt, write replace
file write f "two, second level" _n
file close f
update documentation, from(`w'/nested)
type `w'/inst/docs/sub/two.txt
type `w'/inst/docs/update
* Listings and archives that reach outside their folders place nothing.
update ado, from(`w'/hostile)
confirm file `w'/inst/ado/base/g/good.ado
confirm file `w'/inst/evil.ado
update ado, from(`w'/hostname)
confirm file `w'/inst/evil.ado
update utilities, from(`w'/hostile)
confirm file `w'/inst/utilities/tools/ok.txt
confirm file `w'/evil.txt
confirm file `w'/inst/evil.txt
* A download cut short records no level and is fetched again.
update ado, from(`w'/partial)
confirm file `w'/inst/.tmp/ado/update
file open f using `w'/partial/upd/ado/two.ado, write
file write f "program two" _n "end" _n
file close f
update ado, from(`w'/partial)
* A platform or program name that is not one plain word is refused before
* anything is fetched or written.
foreach o in "name(../../k.exe)" "name(a/k)" "class(../x)" "class(..)" {
    capture noisily update executable, from(`w'/listed) `o'
    display _rc
}
capture noisily update utilities, from(`w'/listed) class(../x)
display _rc
capture confirm file `w'/inst/k.zip
display _rc
* force after a download made without it: the older file is fetched too.
mkdir `w'/into2
file open f using `w'/into2/f, write
file close f
update ado, from(`w'/forced) into(`w'/into2) lettered
erase `w'/into2/f
update ado, from(`w'/forced) into(`w'/into2) lettered force
confirm file `w'/into2/f/fnew.ado
confirm file `w'/into2/f/fold.ado
* update all with data in memory that were not saved.
set obs 1
generate x = 1
mkdir `w'/inst/.tmp/docs
mkdir `w'/inst/.tmp/docs/sub
file open f using `w'/inst/.tmp/docs/sub/stale.txt, write
file close f
update all, from(`w'/partial) force
* force emptied the temporary area, subfolders and all.
capture confirm file `w'/inst/.tmp/docs/sub/stale.txt
display _rc
* Without the installed ado level.
erase `w'/inst/ado/base/update
update ado, from(`w'/listed)
