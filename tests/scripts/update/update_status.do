* The status of a fresh installation and its stored results.
update
display r(inst_exe) " " r(inst_ado) " " r(inst_utilities) " " r(inst_docs)
display "`r(name_exe)' [`r(class_exe)']"
display "`r(dir_exe)'"
display "`r(dir_ado)'"
display "`r(dir_docs)'"
display "`r(dir_utilities)'"
update, c
display "`r(class_exe)' `r(genclass_exe)'"
update, bogus
* Forms that are gone, and words that are none.
update swap
update ado
update utilities
update executable
update doc
update do
update docs
update Ado
update nothing
* Local folders that are no update sites.
local w `c(pwd)'
update from `w'/empty
update from `w'/release14
update from `w'/webfolder
update from `w'/newer extra
* A site with a newer level; its comment is shown as typed.
update from `w'/newer
display r(inst_exe) " " r(avbl_exe) " " r(inst_ado) " " r(avbl_ado)
display r(inst_utilities) " " r(avbl_utilities) " " r(inst_docs) " " r(avbl_docs)
update
* A site at the installed level: none, as of the check.
update qu, c from(`w'/same)
display "`r(class_exe)'"
update all, from(`w'/same)
* Installed utilities newer than the ado files: not completed properly.
mkdir `w'/inst/utilities
file open f using `w'/inst/utilities/update, write
file write f "20 Mar 2020" _n
file close f
update
* Without the installed ado level.
erase `w'/inst/utilities/update
erase `w'/inst/ado/base/update
update
display r(inst_ado)
