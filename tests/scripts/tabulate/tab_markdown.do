* Markdown tables: plain pipe tables printed 255 columns wide, the line
* width restored afterwards.
drop _all
input x y z
1 1 2.5
1 2 3
2 1 4
2 2 8
2 2 9
end
_label variable x "a label of thirty characters."
_label variable y "a column variable whose label is longer than the line is wide, so that it would wrap"
set linesize 60
display c(linesize)
tabulate x, markdown
display c(linesize)
tabulate x y, markdown column
display c(linesize)
tabulate x y, summarize(z) markdown
display c(linesize)
tabulate x, summarize(z) markdown
display c(linesize)
* without markdown the same label wraps within the line
tabulate x y
