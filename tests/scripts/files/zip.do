* Files and a folder to put into archives.
mkdir d
mkdir d/sub
file open w using a.txt, write
file write w "alpha" _n
file close w
file open w using b.txt, write
file write w "beta" _n
file close w
file open w using d/Data.TXT, write
file write w "data" _n
file close w
file open w using d/sub/deep.txt, write
file write w "deep" _n
file close w
shell touch -d "2001-02-03 04:05:06" a.txt
* The archive receives its members in the reverse of the order given; a
* name that is neither a file nor a folder is reported and the rest goes in.
_zipfile x.zip a.txt nosuch.txt b.txt d
quietly hexdump x.zip, analyze
local size = r(filesize)
* An existing archive is kept unless overwrite is given.
_zipfile x.zip b.txt
quietly hexdump x.zip, analyze
display r(filesize) == `size'
_zipfile x.zip b.txt, overwrite level(0)
_zipfile x.zip b.txt, overwrite level(10)
_zipfile x.zip b.txt, overwrite level(2.5)
_zipfile x.zip b.txt, overwrite bogus
_zipfile x.zip b.txt, overwrite level(1)
_zipfile x.zip nosuch.txt, overwrite
_zipfile x.zip
_zipfile
_zipfile x.zip a.txt nosuch.txt b.txt d, overwrite level(9)
* Extraction into a new folder: folders made, times restored.
mkdir out
cd out
_unzipfile ../x.zip
shell date -r a.txt "+%Y-%m-%d %H:%M:%S"
file open r using d/sub/deep.txt, read
file read r line
display "[`line']"
file close r
* Existing files are skipped without overwrite and replaced with it.
_unzipfile ../x.zip
file open w using b.txt, write replace
file write w "changed" _n
file close w
_unzipfile ../x.zip B.TXT
_unzipfile ../x.zip B.TXT, overwrite
file open r using b.txt, read
file read r line
display "[`line']"
file close r
_unzipfile ../x.zip D/data.txt, overwrite
_unzipfile ../x.zip nosuch.txt
_unzipfile ../x.zip b.txt, bogus
_unzipfile ../nosuch.zip
_unzipfile
cd ..
* Passwords: a wrong or missing one is refused before anything is written.
* The wrong password is tried on a fixed archive: in a fresh one the random
* encryption header lets about one wrong password in 256 past the check byte.
_zipfile p.zip a.txt b.txt, password(secret)
mkdir pw
cd pw
_unzipfile ../zip.pw.zip, password(wrong)
_unzipfile ../p.zip
local n : dir "." files "*"
display `"[`n']"'
_unzipfile ../p.zip, password(secret)
file open r using a.txt, read
file read r line
display "[`line']"
file close r
cd ..
* A truncated archive fails.
shell head -c 100 x.zip > cut.zip
_unzipfile cut.zip
