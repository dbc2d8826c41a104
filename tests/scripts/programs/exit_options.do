* exit refuses an option it does not know, naming it as it was typed:
* braces in it are shown as braces, not read as markup.
program define ex_opt
  exit 3, `0'
end
capture noisily ex_opt bogus
display _rc
capture noisily ex_opt {
display _rc
capture noisily ex_opt }
display _rc
capture noisily ex_opt clear {hline 3}
display _rc
