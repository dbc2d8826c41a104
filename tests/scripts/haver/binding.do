* Binding the database library: not found (the message names the default
* path also with haverdll set, and the next command tries again), then a
* library lacking one entry point: its message once, 684 for the rest of the
* run, while the built-in's silent loader tries anew
haver describe haverdb
set haverdll "./binding.do"
haver describe haverdb
set haverdll "./libhaverstub_nogetdate.so"
haver describe haverdb
haver describe haverdb
haver use haverdb
kavu
_check_for_haver_dll()
end
set haverdll "./libhaverstub.so"
haver describe haverdb
