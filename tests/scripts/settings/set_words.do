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
* words of old versions
version 6
set display linesize 60
display c(linesize)
set log pagesize 10
display c(pagesize)
set linesize 20
display c(linesize)
version 7
set ANSI
set linesize 20
version 8
set ANSI
set help
version 15.1
set help
set linesize 79
* hidden words while debug is on
set debug on
set vx
set debug off
set vx
