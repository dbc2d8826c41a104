* graph7 using: saved graphs combined on one page, the header checks and
* their messages, margins, the save file, version-1 files, and damaged
* files.
set obs 10
gen y = _n
gen x = _n
graph7 y x, saving(f1)
graph7 y x, connect(l) saving(f2)
graph7 y, saving(f3)
graph7 y x, pie saving(f4)
graph7 y x, bar saving(f5)
graph7 using f1 f2 f3 f4 f5, title("five") saving(all)
file open fh using all.gph, read binary
forvalues k = 1/4 {
  file read fh %1bu b`k'
}
display `=b1' " " `=b2' " " `=b3' " " `=b4'
file close fh
graph7 using all f1.gph, margin(10)
gr7 using f1, t1title("only one")
graph7 using , title("titles only")
* the word using may run straight into the comma of the options
graph7 using, t1("titles only") saving(titles)
confirm file titles.gph
program define g7try
  capture noisily graph7 `0'
  display "-> " _rc
end
g7try using f1 f2, margin(51)
g7try using f1, margin(2.5)
g7try using f1, frob
g7try using f1, saving(all)
g7try using nosuch
g7try using f1 nosuch
g7try using using.do
* as-is files and files of other versions are refused
gdi init 6 4 255 255 255
gdi line 0 0 1 1
gdi end
_asis save asis36
g7try using asis36
program define g7head
  args name version
  file open fh using `name'.gph, write binary replace
  file write fh %1bu (129) %1bu (132) %1bu (`version') %1bu (2) %1bu (15)
  file close fh
end
g7head v9 9
g7try using v9
g7head v70 70
g7try using v70
g7head v6 6
g7try using v6
* a version-1 file: page size, pen, line, marker, text size, text, box
file open fh using v1.gph, write binary replace
file write fh %1bu (129) %1bu (132) %1bu (1) %1bu (2)
file write fh %1bu (0) %2bs (23063) %2bs (32000)
file write fh %1bu (112) %1bu (1)
file write fh %1bu (48) %2bs (1000) %2bs (1000) %2bs (20000) %2bs (30000) %1bu (0)
file write fh %1bu (33) %2bs (10000) %2bs (16000)
file write fh %1bu (65) %2bs (900) %2bs (450)
file write fh %1bu (64) %2bs (5000) %2bs (5000) %1bu (0) %1bu (255) %1bu (5) %5s "hello"
file write fh %1bu (96) %2bs (12000) %2bs (2000) %2bs (15000) %2bs (6000) %1bu (2)
file write fh %1bu (15)
file close fh
g7try using v1, saving(v1all)
confirm file v1all.gph
* an opcode outside the version-1 set stops the replay as a read error
* (692, not a Break); a file that ends
* early is damaged; the save file of a failed combination is deleted
file open fh using v1bad.gph, write binary replace
file write fh %1bu (129) %1bu (132) %1bu (1) %1bu (2) %1bu (0) %2bs (23063) %2bs (32000) %1bu (200)
file close fh
g7try using v1bad, saving(vb)
capture confirm file vb.gph
display _rc
file open fh using short.gph, write binary replace
file write fh %1bu (129) %1bu (132) %1bu (8) %1bu (2) %1bu (48) %2bs (1000)
file close fh
g7try using short, saving(sh)
capture confirm file sh.gph
display _rc
