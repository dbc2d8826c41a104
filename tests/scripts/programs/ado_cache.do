* Programs loaded from ado-files are dropped, oldest first, while the
* cache holds adosize kilobytes or more; the program just loaded stays.
set adosize 10
quietly aa
quietly bb
program dir
quietly cc
program dir
quietly aa
program dir
