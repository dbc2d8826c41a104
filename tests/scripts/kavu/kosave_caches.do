* An object file holds the run-time lookup words of a function as zeros,
* those of the prologue (laid out after the end of the body when the
* optimiser is off) included: saving after a run writes the same bytes as
* saving before it
set kavuoptimize off
kavu
real scalar cached_callee() return(4)
class CachedHolder {
    static real scalar twice()
}
real scalar CachedHolder::twice() return(6)
real scalar cached_caller() return(cached_callee() + CachedHolder::twice())
string scalar file_bytes(string scalar name)
{
    real scalar fh
    string scalar s
    fh = fopen(name, "r")
    s = fread(fh, 100000)
    fclose(fh)
    return(s)
}
kavu kosave cached_caller(), dir(.)
before = file_bytes("cached_caller.ko")
cached_caller()
kavu kosave cached_caller(), dir(.) replace
after = file_bytes("cached_caller.ko")
strlen(before) > 0, before == after
kavu kosave cached_callee(), dir(.)
kavu kosave CachedHolder(), dir(.) complete
kavu clear
cached_caller()
end
