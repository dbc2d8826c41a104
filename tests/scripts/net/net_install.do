* net install and net get from a local folder site: the files' places and
* names, the tracking file's counter and serials, conflicts, replace and
* force, the folder lock, and ado's listings and uninstallation.
local w `c(pwd)'
program exists
    capture file open fh using `"`1'"', read
    if _rc == 0 {
        file close fh
        display "exists: `1'"
    }
    else display "missing: `1'"
end
net from `w'/site1
net install mypkg
exists ado/plus/m/mypkg.ado
exists ado/plus/m/myprog.ado
exists ado/plus/L/Lib.JAR
exists ado/plus/p/plat.ado
exists ado/plus/i/installed_name.ado
exists ado/plus/w/windows_only.ado
exists ado/plus/d/data.dta
exists data.dta
* Installing again changes nothing, korva.trk included (no backup.trk).
net install mypkg
exists ado/plus/backup.trk
net get mypkg
net get mypkg
exists data.dta
exists notes.txt
hexdump notes.txt
* A changed file: 602 without replace, then replaced.
net install mypkg, from(`w'/site1b)
net install mypkg, from(`w'/site1b) replace
exists ado/plus/backup.trk
net install mypkg, from(`w'/site1b) force
net install other, from(`w'/site1) replace
ado
ado describe [2]
ado describe [*3]
ado dir, find(TESTING)
ado dir, find(nothing-like-this)
ado dir mypkg
ado dir other
ado uninstall mypkg
* Removing an entry keeps the files other entries list (mypkg.ado); the
* counter stays at 4 and the next installation gets serial 5.
ado uninstall [1]
ado uninstall [*1]
exists ado/plus/m/mypkg.ado
ado uninstall other
exists ado/plus/o/other.ado
exists ado/plus/m/mypkg.ado
* A held lock: 689, korva.trk unchanged.
file open lk using ado/plus/locked, write
file close lk
net install other, from(`w'/site1) replace
_renamefile ado/plus/locked ado/plus/unlocked
net install other, from(`w'/site1) replace
ado
* Packages with faults.
net from `w'/bad
net install onlyanc
net get onlyins
net install gblank
net install hbefore
net install dotdot
net install empty
net set other `w'/elsewhere
mkdir elsewhere
net set other `w'/elsewhere
net set ado `w'/myado
mkdir myado
net set ado `w'/myado
net query
net get onlyanc, all
net install onlyins
exists elsewhere/readme.txt
exists myado/o/only.ado
exists myado/korva.trk
net set ado
net query
* An uninstallation never deletes a recorded path that is absolute or
* climbs out of the folder; the entry goes all the same.
mkdir crafted
mkdir crafted/m
file open v using victim.txt, write
file close v
file open v using crafted/m/ok.ado, write
file close v
file open t using crafted/korva.trk, write
file write t "* 00000007" _n "*! version 1.0.0" _n _n
file write t "S somewhere" _n "N crafted.pkg" _n "D  1 Jan  2026" _n "U 7" _n
file write t "d crafted entry" _n "f ../victim.txt" _n "f `w'/victim.txt" _n "f m/ok.ado" _n "e" _n
file close t
ado dir, from(`w'/crafted)
ado uninstall [1], from(`w'/crafted)
exists victim.txt
exists crafted/m/ok.ado
ado dir, from(`w'/crafted)
