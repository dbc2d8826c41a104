* _asis saves the current graph's drawing as an as-is file and shows such
* files again; legacy graph files are refused with advice.
capture noisily _asis save nograph
display _rc
capture noisily _asis frob x
display _rc
gdi init 6 4 255 255 255
gdi line 0 0 1 1
gdi end
_asis save drawn
capture noisily _asis save drawn
display _rc
_asis save drawn, replace
capture noisily _asis save drawn, frob
display _rc
* name() takes a kept graph by its name; Graph is the unnamed one
_asis save named, name(Graph)
capture noisily _asis save named, name(nosuch) replace
display _rc
capture noisily _asis use named, name(Graph)
display _rc
* the file ends with the end command after the recorded list
file open fh using drawn.gph, read binary
file read fh %1bu b1
file read fh %1bu b2
file read fh %1bu b3
file read fh %1bu b4
display "`=b1' `=b2' `=b3' `=b4'"
file seek fh eof
file seek fh query
local n = r(loc)
file seek fh `=`n'-2'
file read fh %1bu e1
file read fh %1bu e2
display "`=e1' `=e2'"
file close fh
* shown again through the replay, then saved again: the drawing recorded anew
* is the same bytes (the registers the opened device sets are not recorded
* twice)
_asis use drawn
_asis save again
checksum drawn.gph
local drawn = r(checksum)
checksum again.gph
display r(checksum) == `drawn'
* a legacy graph file is not an as-is file
version 7
program define g7one
  gph open, saving(legacy, replace)
  gph line 0 0 100 100
  gph close
end
quietly g7one
version 15
capture noisily _asis use legacy
display _rc
capture noisily _asis use asis.do
display _rc
capture noisily _asis use missing
display _rc
* a graph still being drawn: what is recorded so far is saved and the
* drawing goes on into the same list
gdi init 6 4 255 255 255
gdi line 0 0 1 1
_asis save part
gdi line 1 1 0 0
gdi end
_asis save whole
checksum part.gph
checksum whole.gph
_asis use part
