* mkdir and rmdir: a final slash is dropped for the call; "/" alone fails.
mkdir a/
mkdir a
mkdir a/b, public
mkdir /
mkdir "with blank"
mkdir c, bogus
mkdir
rmdir a
rmdir a/b/
rmdir a
rmdir /
rmdir "with blank", public
rmdir nosuch
* __rmall removes a folder with everything in it (with update_oride on).
mkdir t
mkdir t/u
copy dir_cmds.do t/u/f.do
rmdir t
set debug on
set update_oride on
__rmall t
__rmall t
__rmall nosuch
set update_oride off
set debug off
* copy: the existence rules, replace, append, a folder or "." as target.
file open w using src.txt, write
file write w "one" _n "two" _n
file close w
copy src.txt dst.txt
copy src.txt dst.txt
copy src.txt dst.txt, replace
copy src.txt dst.txt, append
copy src.txt dst.txt, replace append
mkdir sub
copy src.txt sub/
cd sub
copy ../src.txt .
copy ../src.txt
copy ../nosuch.txt x.txt
cd ..
copy src.txt dst.txt, bogus
* copy, text: every line end becomes CR LF through a temporary file that is
* deleted, also when the copy fails.
file open w using mixed.txt, write binary
file write w %1s "a" %1bu (13) %1s "b" %1bu (10) %1s "c" %1bu (13) %1bu (10) %1s "d"
file close w
copy mixed.txt crlf.txt, text
hexdump crlf.txt
copy mixed.txt crlf.txt, text
copy nosuch.txt other.txt, text
* Only the session's probe file is left in the temporary folder.
local d = c(tmpdir)
local tmp : dir "`d'" files "*"
local n : word count `tmp'
display `n'
* _renamefile: the old name must exist and the new one must not.
_renamefile src.txt moved.txt
_renamefile src.txt again.txt
_renamefile moved.txt dst.txt
_renamefile moved.txt
_renamefile moved.txt back.txt, bogus
local files : dir "." files "*.txt"
display `"`files'"'
