#!/usr/bin/env bash
# A link planted at one place that the installer writes, creates or deletes, pointing at a
# folder of canary files (the user's songs, or the all-users Startup folder with other
# programs' shortcuts); then an install and a removal, each with a bounded wait. Wine reports a
# Unix symbolic link with an absolute target as a reparse point, as Windows reports a junction.
#   link_sweep.sh PROGRAM PLACE
# PLACE, and what must hold:
#   user.group  user.qxaudio  common.group  common.qxaudio  startup  temp  del
#       every canary file stays as it was and nothing is written into the canary folder; both
#       runs end with 0
#   programfiles.qx  programfiles.mixarro
#       an administrator's link below Program Files is followed: the install and the removal
#       work whole through it, and nothing beside the program folder's own tree changes
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
place=$2
source "$here/../wine/own_prefix.sh" "links-$place"

failures=0
fail() {
  echo "FAIL [$place]: $*"
  failures=$((failures + 1))
}

drive=$WINEPREFIX/drive_c
user=$(id -un)
if file -b "$program" | grep -q 'Intel 80386'; then pf='Program Files (x86)'; else pf='Program Files'; fi
user_programs="$drive/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
common_programs="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
canary=$drive/canary

# The canary folder: what a user or another program keeps there.
mkdir -p "$canary/sub"
printf 'song one\n' >"$canary/song1.mix"
printf 'song two\n' >"$canary/sub/song2.mix"
printf 'notes\n' >"$canary/notes.txt"
for name in 'Readme' 'Mixarro' 'Mixarro (QX-Audio)' 'Other Program'; do
  printf 'a shortcut of the user: %s\n' "$name" >"$canary/$name.LNK"
done
snapshot() { (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -exec md5sum {} + | sort); }
canary_before=$(snapshot "$canary")

# Runs the program with the switches, bounded; its exit code must be 0.
run() {
  timeout 240 "$WINE" "$program" "$@"
  local rc=$?
  "$WINESERVER" -w
  if [ "$rc" = 124 ]; then
    fail "$* did not end within 240 s"
  elif [ "$rc" != 0 ]; then
    fail "$*: exit code $rc"
  fi
}

canary_intact() {
  local now
  now=$(snapshot "$canary")
  [ "$now" = "$canary_before" ] ||
    fail "after $1 the canary folder changed: $(diff <(echo "$canary_before") <(echo "$now") | grep '^[<>]' | tr '\n' ' ')"
}

# Replaces the folder $1 (made first, with its parents) by a link to $2.
plant() {
  mkdir -p "$1"
  rm -rf "$1"
  ln -s "$2" "$1"
}

case $place in
  user.group) plant "$user_programs/QX Audio/Mixarro" "$canary" ;;
  user.qxaudio) plant "$user_programs/QX Audio" "$canary" ;;
  common.group) plant "$common_programs/QX Audio/Mixarro" "$canary" ;;
  common.qxaudio) plant "$common_programs/QX Audio" "$canary" ;;
  startup) plant "$user_programs/Startup" "$canary" ;;
  temp)
    # TEMP and TMP name a folder of the user's that is a link.
    plant "$drive/users/$user/linkedtemp" "$canary"
    for variable in TEMP TMP; do
      "$WINE" reg add 'HKCU\Environment' /v "$variable" /t REG_SZ /d "C:\\users\\$user\\linkedtemp" /f >/dev/null 2>&1
    done
    "$WINESERVER" -w
    ;;
  programfiles.qx)
    mkdir -p "$drive/elsewhere/QX-moved"
    plant "$drive/$pf/QX" "$drive/elsewhere/QX-moved"
    printf 'beside the program folder\n' >"$drive/elsewhere/keep.txt"
    ;;
  programfiles.mixarro)
    mkdir -p "$drive/elsewhere/Mixarro-moved"
    plant "$drive/$pf/QX/Mixarro" "$drive/elsewhere/Mixarro-moved"
    printf 'beside the program folder\n' >"$drive/elsewhere/keep.txt"
    ;;
  del) ;;
  *)
    echo "link_sweep.sh: no such place: $place" >&2
    exit 2
    ;;
esac

# The end of the session and the start of the next, which carries out what the runs left
# pending at the restart.
restart() {
  "$WINESERVER" -k >/dev/null 2>&1
  "$WINESERVER" -w >/dev/null 2>&1
  "$WINE" cmd /c echo >/dev/null 2>&1
  "$WINESERVER" -w
}

run -h -i
canary_intact "-h -i"
case $place in
  user.group | user.qxaudio)
    n=$(find "$common_programs/QX Audio/Mixarro" -name '*.LNK' 2>/dev/null | wc -l)
    [ "$n" -gt 0 ] || fail "the all-users group got no shortcuts"
    ;;
  common.group | common.qxaudio)
    n=$(find "$user_programs/QX Audio/Mixarro" -name '*.LNK' 2>/dev/null | wc -l)
    [ "$n" -gt 0 ] || fail "the user's group got no shortcuts"
    ;;
  programfiles.*)
    target=$(readlink -f "$drive/$pf/QX/Mixarro")
    n=$(find "$target" -type f 2>/dev/null | wc -l)
    [ "$n" -gt 50 ] || fail "the install did not work through the link: $n files in $target"
    ;;
esac

if [ "$place" = del ]; then
  # A ".del" file of the program folder that is a link to the user's file: the removal, the
  # restart and the next install delete leftovers, and must not delete through it.
  ln -s "$canary/notes.txt" "$drive/$pf/QX/Mixarro/qxmx_asiodriver.del"
  run -h -u
  restart
  canary_intact "-h -u and a restart"
  run -h -i
  canary_intact "a second -h -i"
fi
run -h -u
canary_intact "-h -u"
restart
canary_intact "the restart after -h -u"
case $place in
  programfiles.*)
    left=$(find "$drive/elsewhere" -type f ! -name keep.txt 2>/dev/null | head -5)
    [ -z "$left" ] || fail "the removal left payload files behind the link: $left"
    [ -f "$drive/elsewhere/keep.txt" ] || fail "the removal deleted a file beside the program folder"
    ;;
  user.group | common.group)
    # The group that was a link is gone as a link at most; the canary was checked above.
    ;;
esac
[ "$failures" = 0 ] && echo "link at $place: nothing outside the product's places written or deleted"
exit $((failures > 0))
