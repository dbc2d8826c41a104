* Messages of the calendar-file reader, each loaded through _bcalendar,
* and of _bcalendar itself. Every fault in a file gives 197.
_bcalendar load toolong
_bcalendar load lastcont
_bcalendar load contlong
_bcalendar load badcmd
_bcalendar load badomit
_bcalendar load prefix
_bcalendar load noromit
_bcalendar load norcentre
_bcalendar load norfrom
_bcalendar load range2
_bcalendar load rangeorder
_bcalendar load rangeend
_bcalendar load centre2
_bcalendar load centreout
_bcalendar load purpose2
_bcalendar load purpose64
_bcalendar load datefmt
_bcalendar load datefmt0
_bcalendar load ver152
_bcalendar load version11
_bcalendar load versionbad
_bcalendar load notdate
_bcalendar load window
_bcalendar load omitdate
_bcalendar load fullfrom
_bcalendar load days8
_bcalendar load daysrep
_bcalendar load months13
_bcalendar load monthsrep
_bcalendar load years101
_bcalendar load yearsrep
_bcalendar load offsetsrep
_bcalendar load condrep
_bcalendar load maxbiz
_bcalendar load centrebiz
_bcalendar load rangeundef
_bcalendar load ctrundef
_bcalendar load bracedow
_bcalendar load bracecmd
_bcalendar load braceomit
_bcalendar load extra
_bcalendar load missing
_bcalendar load noto
_bcalendar load nocolon
_bcalendar load offset
_bcalendar load offsetbig
_bcalendar load monthbad
_bcalendar load yearbad
_bcalendar load condbad
_bcalendar load omitnone
_bcalendar load nocmd
_bcalendar load dowopen
_bcalendar load andnone
_bcalendar load dowbad
* A failed load leaves nothing but r(fn); no calendar is stored, so the
* lookup by name finds none.
display r(fn)
display r(name) " " bofd("dowbad", 0)
* The messages of _bcalendar.
_bcalendar
_bcalendar loadx holidays
_bcalendar load
_bcalendar load a b
_bcalendar load a 1 b
_bcalendar load nosuchcal
_bcalendar load %tbnosuch:DD
_bcalendar load %tbmy.cal
_bcalendar load abcdefghijk
_bcalendar load {bf:x}
_bcalendar load %tdx
local w = 209 * "w"
_bcalendar load `w'
local w = 208 * "w"
_bcalendar load `w'
* Words holding braces are shown as typed.
_bcalendar load a {it:x}
local w = "{bf:" + 205 * "w" + "}"
_bcalendar load `w'
* format notes for %tb formats whose calendar could not be loaded; the
* format is assigned all the same.
set obs 1
generate double x = 0
format x %tbdowbad
format x %tbnosuch
format x
