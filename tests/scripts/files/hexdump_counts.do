* The analysis of random bytes, of text with every kind of line end (also a
* carriage return at the end of a 1,024-byte block with its line feed after
* it), of ranges of a file and of an empty file: every count, line length and
* the format agree with what hexdump_counts.py finds on its own. The one
* observation makes each assert test its condition.
set obs 1
run checks.do
