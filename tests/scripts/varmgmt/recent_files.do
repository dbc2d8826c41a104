* window menu add_recentfiles: the recording level decides; the list keeps
* the most recent first, once each, in the settings file
wmenu add_recentfiles "first.dta"
wmenu add_recentfiles notes.txt
wmenu add_recentfiles "http://example.com/web.dta", rlevel(-1)
wmenu add_recentfiles never.txt, rlevel(-2)
wmenu add_recentfiles first.dta, rlevel(abc) other
do sub
wmenu add_recentfiles
wmenu something
