s/^\( *c(\(current_date\|current_time\|processors_mach\|processors_max\|osdtl\|hostname\|machine_type\|username\|tmpdir\|sysdir_korva\|sysdir_base\|sysdir_site\|pwd\)) = \).*\( ([^()]*)\)$/\1MASKED\3/
s/^\( *c(\(current_date\|current_time\|processors_mach\|processors_max\|osdtl\|hostname\|machine_type\|username\|tmpdir\|sysdir_korva\|sysdir_base\|sysdir_site\|pwd\)) = \)\([^M].*[^)]\|[^M)]\)$/\1MASKED/
s/^\( *c(\(locale_ui\|locale_icudflt\)) = \).*\( ([^()]*)\)$/\1LOCALE\3/
