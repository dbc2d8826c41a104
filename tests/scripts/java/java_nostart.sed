# The virtual machine's own words for its heap differ between releases
# ("921600000000KB" and "921600000000 KB").
s/^Could not reserve enough space for [0-9]* *KB object heap$/Could not reserve enough space for the object heap/
