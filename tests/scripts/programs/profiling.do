* With profiling on, each program of a file counts its calls and its time
* in the profiler's object: one member per file, one per program in it.
global S_ADO "prdir;BASE"
.__profile = .profobj.new
set profiling on
zprf
zprf
set profiling off
zprf
display `.__profile.zprf.Pzprfsub.n'
display `.__profile.zprf.Pzprf.n'
display `.__profile.zprf.Pzprf.t' >= 0 & `.__profile.zprf.Pzprfsub.t' >= 0
