* The map entry of the variable labels is not checked when a file is read:
* a file whose entry is one byte off loads, and describe using shows it.
use map7, clear
list
describe using map7
