* class inspect: the description of an item in r(), and the listing of an
* instance and of its classtype.
global S_ADO "clsdir;BASE"
set linesize 200
.o = .ins.new
.o.Declare double extra = 7
class inspect o.n
display "`r(type)' `r(value)' `r(length)' `r(typecode)' [`r(name)'] " ("`r(key)'" != "")
class inspect o.list
display "`r(type)' `r(keys_per_node)' `r(size)' `r(nels)' " wordcount("`r(array_keys)'")
class inspect o.short
display "`r(type)' `r(value)' `r(length)'"
class inspect o
display "`r(type)' `r(num_attribs)' `r(num_dynamics)' " ("`r(own_key)'" != "" & "`r(own_key)'" != "`r(key)'")
class inspect ins
display "`r(type)' `r(num_inherits)' `r(num_class_attribs)' [`r(name)']"
class inspect nosuch
class inspect classtype
class inspect class o
class inspect class ins
class inspect class o.n
class free _all
debug class, summary
