* A compile error inside a function definition read from a do-file is
* reported once, with the line of the definition it was found in; the rest
* of the definition is skipped instead of being read as statements.
do defs.do
