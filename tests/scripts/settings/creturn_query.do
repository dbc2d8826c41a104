* query: every panel, single panels by their abbreviations, hidden queries
set linesize 100
query
query mem
display r(maxvar) " " r(matsize) " " r(niceness) " " r(min_memory) " " r(max_memory) " " r(segmentsize)
display r(memory) " " r(m_memory) " " r(m_maxvar) " " r(m_matsize)
query out
query oth
query eff
query inter
query graph
query net
query up
query trace
query kavu
query unicode
query java
* settings changed by set show in their panels
set dp comma
set linesize 90
query output
set dp period
set linesize 100
* secrets show as a fixed mask, never their text or length
set httpproxypw abc123
display "[" c(httpproxypw) "]"
query net
set fredkey KEY99
query oth
query compilenumber
query born
* abbreviations that are too short, unknown words, extra words
query o
query ot
query me
query u
query debug
query nosuch
query memory more
