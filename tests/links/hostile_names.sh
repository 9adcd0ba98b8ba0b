#!/usr/bin/env bash
# Names that others put where the removal empties folders: letters outside the code page,
# look-alike separators, names ending in a dot or a space, device names, a name of 255
# characters and a tree deeper than MAX_PATH, planted after an install in both Start-menu groups
# and in the program folder. The removal must end within a bounded time with 0, empty those
# folders (they and everything in them are the product's), and touch nothing outside them: a
# full-width backslash that an 8-bit listing turns into "\" must never lead it to C:\victim.
#   hostile_names.sh PROGRAM     (the deliverable, or its system-code-page test build)
set -uo pipefail
export LANG=C.UTF-8
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source "$here/../wine/own_prefix.sh" hostile

failures=0
fail() {
  echo "FAIL [$(basename "$program")]: $*"
  failures=$((failures + 1))
}

drive=$WINEPREFIX/drive_c
user=$(id -un)
if file -b "$program" | grep -q 'Intel 80386'; then pf='Program Files (x86)'; else pf='Program Files'; fi
folders=("$drive/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/QX Audio/Mixarro"
  "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/QX Audio/Mixarro"
  "$drive/$pf/QX/Mixarro")

# What lies outside the product's places, where a look-alike path would lead.
for victim in victim victim2 victim3; do
  mkdir -p "$drive/$victim"
  printf 'not the product'\''s\n' >"$drive/$victim/keep.txt"
done
snapshot() { (cd "$drive" && find victim victim2 victim3 -printf '%y %p\n' | sort && find victim victim2 victim3 -type f -exec md5sum {} + | sort); }
before=$(snapshot)

timeout 240 "$WINE" "$program" -h -i
rc=$?
"$WINESERVER" -w
[ "$rc" = 0 ] || fail "-h -i: exit code $rc"

# Enough ".." to climb from any of the folders to the drive's root.
climb() { local s=$1 path=x; for _ in $(seq 1 14); do path="$path$s.."; done; echo "$path$s$2"; }
long=$(printf 'n%.0s' $(seq 1 251)).txt
deep=
for i in $(seq 1 30); do deep="$deep/level_number_$i"; done

# name | kind (d: a folder holding a file; f: a file)
hostile=(
  "音乐|d"
  "संगीत.txt|f"
  "$(climb '＼' victim)|d"
  "$(climb '∕' victim2)|d"
  "$(climb '／' victim3)|f"
  "dot.|d"
  "space |f"
  "trailing. .|f"
  "CON|d"
  "NUL|f"
  "nul.txt|f"
  "COM1|f"
  "$long|f"
)
for folder in "${folders[@]}"; do
  [ -d "$folder" ] || { fail "no folder $folder after the install"; continue; }
  for row in "${hostile[@]}"; do
    name=${row%|*} kind=${row##*|}
    if [ "$kind" = d ]; then
      mkdir -p "$folder/$name" && printf 'x\n' >"$folder/$name/inside.txt"
    else
      printf 'x\n' >"$folder/$name"
    fi || fail "could not plant \"$name\" in $folder"
  done
  mkdir -p "$folder/deep$deep" && printf 'x\n' >"$folder/deep$deep/leaf.txt"
done

start=$(date +%s)
timeout 240 "$WINE" "$program" -h -u
rc=$?
"$WINESERVER" -w
if [ "$rc" = 124 ]; then
  fail "-h -u did not end within 240 s"
elif [ "$rc" != 0 ]; then
  fail "-h -u: exit code $rc"
fi
echo "removal took $(($(date +%s) - start)) s"

after=$(snapshot)
[ "$before" = "$after" ] ||
  fail "the removal changed what lies outside its places: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | tr '\n' ' ')"
for folder in "${folders[@]}"; do
  if [ -e "$folder" ]; then
    fail "left in $folder: $(cd "$folder" && find . -mindepth 1 -maxdepth 1 | head -20 | tr '\n' ' ')"
  fi
done
# A folder named in letters outside the code page, alone in the user's group: an 8-bit walk
# lists it as "??", finds no such path and lists it first again, for ever.
timeout 240 "$WINE" "$program" -h -i >/dev/null 2>&1
"$WINESERVER" -w
mkdir -p "${folders[0]}/音乐" && printf 'x\n' >"${folders[0]}/音乐/inside.txt"
timeout 120 "$WINE" "$program" -h -u
rc=$?
"$WINESERVER" -w
[ "$rc" = 124 ] && fail "-h -u with a folder \"音乐\" alone in the user's group did not end within 120 s"
[ "$rc" = 0 ] || [ "$rc" = 124 ] || fail "-h -u with a folder \"音乐\" alone in the user's group: exit code $rc"
[ -e "${folders[0]}" ] && fail "the user's group with a folder \"音乐\" alone in it was not removed"

if [ "$failures" != 0 ]; then
  echo "the removal's log, its failed steps:"
  grep -ah 'FAILED\|not removed\|passed over' "$drive/users/$user/Temp/"MixarroSetup-*.log | tail -40
fi
[ "$failures" = 0 ] && echo "hostile names: every removal ended, emptied its folders and touched nothing else"
exit $((failures > 0))
