* sysdir set: what it refuses, and the folders it stores.
capture noisily sysdir set KORVA "/somewhere"
display _rc
capture noisily sysdir set NOWORD "/x"
display _rc
capture noisily sysdir set bad.word "/x"
display _rc
capture noisily sysdir set PLUS
display _rc
capture noisily sysdir set PLUS "/a" "/b"
display _rc
* A folder may have 5,286 bytes with its final "/".
local long = "/" + 5286 * "a"
capture noisily sysdir set PLUS "`long'"
display _rc
local fits = "/" + 5284 * "a"
capture noisily sysdir set PLUS "`fits'"
display _rc ", " strlen("`: sysdir PLUS'")
local fits = "/" + 5285 * "a"
capture noisily sysdir set PLUS "`fits'"
display _rc
sysdir set PLUS "`c(pwd)'/plus"
display "`: sysdir PLUS'"
sysdir set OLDPLACE "/tmp/old/"
display "`: sysdir OLDPLACE'"
* Folders written without quotes: absolute, from the home folder, with
* hyphens and dots, and a folder followed by a second word.
sysdir set PLUS /tmp/plus-1.x
display "`: sysdir PLUS'"
sysdir set PERSONAL ~/ado/my-own/
display "`: sysdir PERSONAL'"
capture noisily sysdir set KORVA /somewhere
display _rc
capture noisily sysdir set SITE /a /b
display _rc
capture noisily sysdir bogus
display _rc
