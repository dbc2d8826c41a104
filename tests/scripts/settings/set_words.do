* words that are not settings; the comparison is case-sensitive
set foo
set Adosize 5
set 5
* obsolete words answer with a note naming the full word
set charset latin1
set cmdtitl anything
set cmdt
set persistfv
set varwin
* words only known under old versions or while debug is on
set ANSI
set help
set display linesize 60
set vx
* the test order decides what a short abbreviation means
set g off
display c(graphics)
set graph on
display c(graphics)
set kavu 3000
display "`: set kavucache'"
set lin 90
display c(linesize)
set r on
set rm off
