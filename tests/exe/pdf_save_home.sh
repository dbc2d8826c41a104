#!/usr/bin/env bash
# _pdf_save() reads a leading "~" as every file the kernel opens does: "~/"
# is HOME and "~user/" that user's home folder from the password database,
# never HOME with the user's name glued on. HOME is a folder h here, and a
# folder h<user>/sub beside it would be the wrong place; the user's own home
# has no folder of that odd name, so the save must be refused there.
source "$(dirname "$0")/lib/common.sh" "$1"
user=$(id -un 2> /dev/null) || { echo "skipped: no user name"; exit 77; }
odd="korva-no-such-folder-$$"
mkdir -p h "h$user/$odd"
real_home=$(getent passwd "$user" | cut -d: -f6)
[ -n "$real_home" ] && [ ! -e "$real_home/$odd" ] || { echo "skipped: home folder unknown"; exit 77; }
cat > job.do <<EOF
kavu
h = _pdf_new()
printf("home %g\\n", _pdf_save(h, "~/a.pdf"))
printf("user %g\\n", _pdf_save(h, "~$user/$odd/b.pdf"))
_pdf_close(h)
end
EOF
HOME="$work/h" "$korva" -q < job.do > job.out 2>&1
check "~/a.pdf is written in HOME" test -s h/a.pdf
check "~$user/... is not written beside HOME" test ! -e "h$user/$odd/b.pdf"
check "~$user/... in a folder the user's home lacks is refused" grep -q '^user -6002$' job.out
check "nothing is written in the user's home" test ! -e "$real_home/$odd"
exit $fail
