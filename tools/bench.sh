#!/usr/bin/env bash
# The install and removal benchmark: the 32-bit Indigo installer against an NSIS installer doing
# the same work on the same bytes (tests/bench/peer.nsi, files stored), under Wine WoW64, side by
# side:
#   tools/bench.sh [--runs N] [--build DIR]
# Builds the full-size Indigo input folder (every catalogue name; the stand-ins where a program
# or module is run or loaded, the sample texts and pictures, random bytes in every other program
# and module, 61,852,540 bytes in all), the 32-bit installer from it, the NSIS peer and a program
# that does nothing; then runs Wine's start alone, "MixarroSetup-Indigo.exe -h -i" and the peer
# N times (default 15) interleaved, each in a fresh prefix reporting 64-bit Windows 7 with Wine's
# menu builder off. Prints every run, the medians, the medians above Wine's start and their
# ratio; for each installer the time to its first payload file, the files phase (first to last
# payload file written, from the files' change times), the time per shortcut and the peak
# resident memory of the program's own process. Then the removal the same way: Wine's start
# alone, the program's copy in the program folder with "-h -u" and the peer's uninstaller
# ("uninst.exe /S _?=<program folder>"), each in a fresh copy of the prefix that its own install
# left. Ends with the extraction work against one plain MD5 pass, for the host and for the
# 32-bit and x86-64 Windows builds (tests/bench/payload_timing.cpp), and what a page fault
# costs on this machine (tests/bench/page_faults.cpp), which weighs on the descrambling in place.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=15 build=build/bench
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: tools/bench.sh [--runs N] [--build DIR]" >&2; exit 2 ;;
  esac
done
mkdir -p "$build"
build=$(cd "$build" && pwd)
log=$build/bench.log
: >"$log"
step() { echo "bench: $*" >&2; }
fail() { echo "bench: $*; see $log" >&2; tail -20 "$log" >&2; exit 1; }

bash tools/setup.sh >>"$log" 2>&1 || fail "tools/setup.sh failed"
# Both subjects are 32-bit programs, or on a machine without 32-bit code their x86-64 builds.
preset=win32 arch=i686 bits=32-bit peer_target= program_files="Program Files (x86)"
if ! why=$(bash tests/wine/can_run_32bit.sh); then
  step "$why: the x86-64 builds stand in for both subjects"
  preset=win64 arch=x86_64 bits=x86-64 peer_target=-DAMD64 program_files="Program Files"
fi
if ! command -v makensis >/dev/null; then
  step "installing Debian's nsis package (for the benchmark's peer only)"
  as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends nsis \
    >>"$log" 2>&1 || fail "cannot install nsis"
fi

# Host tools and the stand-ins.
step "building the packing tool and the stand-ins"
cmake --preset native -B "$build/native" >>"$log" 2>&1 || fail "native configure failed"
cmake --build "$build/native" -j2 --target mixarro-pack mixarro_standins payload_timing page_faults \
  >>"$log" 2>&1 || fail "native build failed"
pack=$build/native/mixarro-pack

# The full-size input folder: the sample folder of the installer being measured, whose ASIO
# modules it loads in process, then random bytes in every program and module that the install
# neither runs nor loads, enough of them that the files sum to the full-size payload.
step "assembling the full-size Indigo folder"
input=$build/Indigo
cmake -DPACK="$pack" -DEDITION=Indigo -DSTANDINS="$build/native/standins" -DARCH=$arch \
  -DSOURCE="$root/samples" -DOUT="$input" -P samples/assemble.cmake >>"$log" 2>&1 \
  || fail "assembling the input folder failed"
files_total=61852540
mapfile -t names < <("$pack" names --edition indigo)
fill=() kept=0
for name in "${names[@]}"; do
  path=$input/${name//\\//}
  lower=${name,,}
  case "$lower" in
    *_setup.exe | *_setup_x64.exe | *asiodriver.dll | *asiodriver64.dll | qxregsvr64.exe)
      kept=$((kept + $(stat -c %s "$path"))) ;;
    *.exe | *.dll | *.sys) fill+=("$path") ;;
    *) kept=$((kept + $(stat -c %s "$path"))) ;;
  esac
done
missing=$((files_total - kept))
each=$((missing / ${#fill[@]}))
rest=$((missing - each * ${#fill[@]}))
# A fixed key, so that every run of the benchmark packs the same bytes.
random_bytes() {
  # openssl ends on the broken pipe once head has its bytes.
  { openssl enc -aes-128-ctr -nosalt -pass pass:"mixarro-bench-$2" -pbkdf2 </dev/zero \
    2>/dev/null || true; } | head -c "$1"
}
i=0
for path in "${fill[@]}"; do
  size=$each
  if [ $i -eq 0 ]; then size=$((each + rest)); fi
  random_bytes "$size" "$i" >"$path"
  i=$((i + 1))
done
sum=$(find "$input" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
[ "$sum" = "$files_total" ] || fail "the input folder holds $sum bytes, not $files_total"

# The installer from that folder, Wine's do-nothing program and the timing program.
step "building the $bits installer from it"
winbuild=$build/$preset
cmake --preset $preset -B "$winbuild" -DMIXARRO_PAYLOAD_DIR_INDIGO="$input" >>"$log" 2>&1 \
  || fail "$preset configure failed"
cmake --build "$winbuild" -j2 --target MixarroSetup-Indigo bench_noop payload_timing \
  >>"$log" 2>&1 || fail "$preset build failed"
blob=$winbuild/payload/Indigo.blob
blob_size=$(stat -c %s "$blob")
[ "$blob_size" = 61871884 ] || fail "the payload blob has $blob_size bytes, not 61871884"
mixarro=$winbuild/MixarroSetup-Indigo.exe
noop=$winbuild/bench_noop.exe

step "building the NSIS peer"
size_kb=$(((files_total + 1023) / 1024))
makensis -NOCD -V2 -DSRC="$input" -DSIZEKB=$size_kb -DOUT="$build/peer.exe" $peer_target \
  tests/bench/peer.nsi >>"$log" 2>&1 || fail "makensis failed"
peer=$build/peer.exe

# The prefixes: one template reporting Windows 7, a fresh copy of it per run.
source tests/bench/wine_bench.sh
template=$build/wine/template-win7
bench_template "$template" "$log" || fail "no prefix template"
prefix=$build/wine/run
program_folder="drive_c/$program_files/QX/Mixarro"
user_menu="drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/QX Audio/Mixarro"
common_menu="drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/QX Audio/Mixarro"
# The payload's paths as they lie in the program folder, for picking them out of what is there.
payload_list=$build/payload-files.txt
for name in "${names[@]}"; do echo "${name//\\//}"; done | tr 'A-Z' 'a-z' | sort >"$payload_list"

now() { date +%s.%N; }
# watch_peak EXE OUT: until it is stopped, the peak resident memory (KiB) of the program's own
# process, written to OUT as it grows. Wine runs each Windows program in a process of its own
# (the Wine command that starts it is another, and so is every program it starts), whose
# command line begins with the program's Windows path; its high-water mark only grows, so a
# look every 50 ms misses at most what the last moments add.
watch_peak() {
  local name pid= p peak=0 kib
  name=$(basename "${1//\\//}")
  while :; do
    if [ -z "$pid" ]; then
      for p in $(pgrep -f -- "$name" || true); do
        [[ "$(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)" =~ ^[A-Za-z]:\\ ]] && pid=$p && break
      done
    fi
    if [ -n "$pid" ]; then
      kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
      if [ -n "$kib" ] && [ "$kib" -gt "$peak" ]; then peak=$kib; echo "$peak" >"$2"; fi
    fi
    sleep 0.05
  done
}
# run_one KIND TEMPLATE EXE ARGS...: one run in a fresh copy of TEMPLATE (the program folder
# copied for real, so that no run can change the template's files); KIND is wine, install or
# remove. Prints "seconds first_file files_phase per_shortcut shortcuts payload_files peak_kib
# exit_code" (times in seconds, - where there is nothing); after a removal the payload files
# and shortcuts are the ones left.
run_one() {
  local kind=$1 from=$2 exe=$3
  shift 3
  rm -rf "$prefix"
  bash tests/wine/prefix.sh copy "$from" "$prefix" >>"$log" 2>&1
  if [ -d "$from/$program_folder" ]; then
    rm -rf "${prefix:?}/$program_folder"
    cp -a "$from/$program_folder" "$prefix/$program_folder"
  fi
  local start end rc=0 peak=$build/peak.txt watcher
  : >"$peak"
  watch_peak "$exe" "$peak" &
  watcher=$!
  start=$(now)
  WINEPREFIX=$prefix "$WINE" "$exe" "$@" >>"$log" 2>&1 || rc=$?
  end=$(now)
  kill "$watcher" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  WINEPREFIX=$prefix "$WINESERVER" -k >/dev/null 2>&1 || true
  WINEPREFIX=$prefix "$WINESERVER" -w >/dev/null 2>&1 || true
  local files="- - -" shortcuts="- 0"
  if [ "$kind" = install ]; then
    # Change times: a write sets them, and so does NSIS when it gives a file its stored date.
    files=$(cd "$prefix/$program_folder" 2>/dev/null && find . -type f -printf '%C@ %P\n' \
      | awk -v list="$payload_list" -v start="$start" '
          BEGIN { while ((getline line < list) > 0) want[line] = 1 }
          { t = $1; $1 = ""; name = tolower(substr($0, 2)); if (!(name in want)) next
            n++; if (n == 1 || t < first) first = t; if (n == 1 || t > last) last = t }
          END { if (n) printf "%.3f %.3f %d", first - start, last - first, n; else print "- - 0" }')
    # The median gap from one shortcut to the next, in milliseconds, and how many there are.
    local times
    times=$({ find "$prefix/$user_menu" "$prefix/$common_menu" -name '*.LNK' -printf '%C@\n' \
      2>/dev/null || true; } | sort -g)
    local links
    links=$(printf '%s\n' "$times" | grep -c . || true)
    local gap
    gap=$(printf '%s\n' "$times" | awk 'NF { if (n++) printf "%.3f\n", ($1 - p) * 1000; p = $1 }' \
      | median)
    shortcuts="$gap $links"
  elif [ "$kind" = remove ]; then
    local left links
    left=$(cd "$prefix/$program_folder" 2>/dev/null && find . -type f -printf '%P\n' \
      | tr 'A-Z' 'a-z' | sort | comm -12 - "$payload_list" | grep -c . || true)
    links=$({ find "$prefix/$user_menu" "$prefix/$common_menu" -name '*.LNK' 2>/dev/null \
      || true; } | grep -c . || true)
    files="- - ${left:-0}" shortcuts="- $links"
  fi
  rm -rf "$prefix"
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }') $files $shortcuts" \
    "$(grep . "$peak" 2>/dev/null | tail -1 || echo -) $rc"
}

# install_once TEMPLATE EXE ARGS...: the prefix that one install leaves, made once per run of
# the benchmark in TEMPLATE, for the removals to start from.
install_once() {
  local dir=$1 exe=$2
  shift 2
  rm -rf "$dir"
  bash tests/wine/prefix.sh copy "$template" "$dir" >>"$log" 2>&1
  local rc=0
  WINEPREFIX=$dir "$WINE" "$exe" "$@" >>"$log" 2>&1 || rc=$?
  WINEPREFIX=$dir "$WINESERVER" -w >/dev/null 2>&1 || true
  [ $rc = 0 ] && [ -d "$dir/$program_folder" ]
}

# rounds WHAT OUT: N interleaved rounds of Wine's start and both subjects, each taking each
# place in the order in turn; every run printed and kept in OUT.
rounds() {
  local what=$1 out=$2
  : >"$out"
  printf '%-5s %-8s %8s %10s %10s %12s %5s %6s %8s %4s\n' run subject seconds "1st file" "files" \
    "ms/shortcut" links files "peak KiB" exit
  for r in $(seq 1 "$runs"); do
    case $((r % 3)) in
      1) order="wine mixarro nsis" ;;
      2) order="mixarro nsis wine" ;;
      0) order="nsis wine mixarro" ;;
    esac
    for subject in $order; do
      case $what.$subject in
        *.wine) line=$(run_one wine "$template" "$noop") ;;
        install.mixarro) line=$(run_one install "$template" "$mixarro" -h -i) ;;
        install.nsis) line=$(run_one install "$template" "$peer") ;;
        remove.mixarro) line=$(run_one remove "$installed_mixarro" "$mixarro_copy" -h -u) ;;
        remove.nsis) line=$(run_one remove "$installed_nsis" "$peer_uninstaller" /S \
          "${peer_folder_words[@]}") ;;
      esac
      echo "$r $subject $line" >>"$out"
      read -r secs first phase count per links peak rc <<<"$line"
      printf '%-5s %-8s %8s %10s %10s %12s %5s %6s %8s %4s\n' "$r" "$subject" "$secs" "$first" \
        "$phase" "$per" "$links" "$count" "$peak" "$rc"
    done
  done
}

step "running $runs install rounds (Wine's start, MixarroSetup, the NSIS peer), interleaved"
results=$build/runs.txt
rounds install "$results"

column_median() {  # subject column [file]
  awk -v s="$1" -v c="$2" '$2 == s && $c != "-" { print $c }' "${3:-$results}" | median
}
summary() {  # what file
  local what=$1 file=$2
  echo
  echo "$what: medians over $runs runs (seconds; shortcut gaps in ms; peak resident memory in MiB):"
  printf '  %-8s %8s %10s %10s %12s %9s\n' subject total "1st file" files "ms/shortcut" "peak MiB"
  for subject in wine mixarro nsis; do
    printf '  %-8s %8s %10s %10s %12s %9s\n' "$subject" "$(column_median $subject 3 "$file")" \
      "$(column_median $subject 4 "$file")" "$(column_median $subject 5 "$file")" \
      "$(column_median $subject 7 "$file")" \
      "$(awk -v k="$(column_median $subject 9 "$file")" 'BEGIN { if (k == "-") print "-";
         else printf "%.1f", k / 1024 }')"
  done
  awk -v w="$(column_median wine 3 "$file")" -v m="$(column_median mixarro 3 "$file")" \
    -v n="$(column_median nsis 3 "$file")" -v what="$what" 'BEGIN {
    printf "%s above Wine'"'"'s start: MixarroSetup %.3f s, NSIS peer %.3f s\n", what, m - w, n - w
    printf "%s ratio MixarroSetup / NSIS peer above Wine'"'"'s start: %.3f\n", what,
      (m - w) / (n - w) }'
  awk -v a="$(column_median mixarro 9 "$file")" -v b="$(column_median nsis 9 "$file")" \
    -v what="$what" 'BEGIN { if (a != "-" && b > 0)
    printf "%s peak resident memory: MixarroSetup %.1f MiB, NSIS peer %.1f MiB, ratio %.2f\n",
      what, a / 1024, b / 1024, a / b }'
}
summary install "$results"
awk -v w="$(column_median wine 3)" -v a="$(column_median mixarro 4)" \
  -v b="$(column_median nsis 4)" 'BEGIN {
  printf "to the first payload file above Wine'"'"'s start: MixarroSetup %.3f s, NSIS peer %.3f s\n",
    a - w, b - w }'
failed=$(awk '$2 != "wine" && ($10 != 0 || $6 != 124) { n++ } END { print n + 0 }' "$results")
[ "$failed" = 0 ] || echo "bench: WARNING: $failed installs did not end with 0 and 124 files"

echo
step "making the prefix that each install leaves, for the removals"
installed_mixarro=$build/wine/installed-mixarro installed_nsis=$build/wine/installed-nsis
install_once "$installed_mixarro" "$mixarro" -h -i || fail "the install for the removals failed"
install_once "$installed_nsis" "$peer" || fail "the peer's install for the removals failed"
program_folder_win="C:\\${program_folder#drive_c/}"
program_folder_win=${program_folder_win//\//\\}
mixarro_copy="$program_folder_win\\$(basename "$mixarro")"
peer_uninstaller="$program_folder_win\\uninst.exe"
# NSIS takes the rest of its command line after "_?=" as the folder, and only when the switch
# is not quoted. Wine quotes an argument that holds a blank, so the folder goes in words; without
# "_?=" the uninstaller starts a copy of itself and ends at once.
read -ra peer_folder_words <<<"_?=$program_folder_win"
step "running $runs removal rounds (Wine's start, the program's copy with -h -u, the peer's uninstaller), interleaved"
removals=$build/removal-runs.txt
rounds remove "$removals"
summary removal "$removals"
failed=$(awk '$2 != "wine" && ($10 != 0 || $6 != 0 || $8 != 0) { n++ } END { print n + 0 }' \
  "$removals")
[ "$failed" = 0 ] || echo "bench: WARNING: $failed removals did not end with 0 and nothing left"

echo
echo "extraction work against one plain MD5 pass (interleaved rounds):"
echo "  host build:"
"$build/native/payload_timing" "$blob" 15 | tail -3 \
  | sed 's/^/    /'
# timing_under_wine PROGRAM: the Windows timing program's closing lines, in a fresh prefix.
timing_under_wine() {
  rm -rf "$prefix"
  bash tests/wine/prefix.sh copy "$template" "$prefix" >>"$log" 2>&1
  WINEPREFIX=$prefix "$WINE" "$1" "$blob" 15 | tail -3 | sed 's/^/    /'
  WINEPREFIX=$prefix "$WINESERVER" -k >/dev/null 2>&1 || true
  WINEPREFIX=$prefix "$WINESERVER" -w >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
echo "  $bits build under Wine:"
timing_under_wine "$winbuild/payload_timing.exe"
# The program's x86-64 build too, where the deliverable is the 32-bit one.
if [ "$preset" = win32 ]; then
  cmake --preset win64 -B "$build/win64" -DMIXARRO_PAYLOAD_DIR_INDIGO="$input" >>"$log" 2>&1 &&
    cmake --build "$build/win64" -j2 --target payload_timing >>"$log" 2>&1 ||
    fail "win64 build of the timing program failed"
  echo "  x86-64 build under Wine:"
  timing_under_wine "$build/win64/payload_timing.exe"
fi

echo
echo "what a page fault costs on this machine (the descrambling in place writes every page):"
"$build/native/page_faults" | sed 's/^/  /'
