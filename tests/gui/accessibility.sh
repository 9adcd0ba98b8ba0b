#!/usr/bin/env bash
# The 32-bit program's window as a screen reader reads it, from other processes of the same
# Wine prefix, through Active Accessibility (tests/gui/msaa_client_win.cpp, built for i686 and
# x86-64): the client object and its children in each state (ready to install, installing,
# ready to remove, the other edition's product present), the button pressed through its
# default action, which installs, and the name, value and state changes that reach a WinEvent
# hook while the install runs. Each view is printed, so the log shows what a reader hears.
#   accessibility.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
# The program needs a display for its window (WoW64 gives it none of X's, but the session's
# desktop still wants one).
MIXARRO_OWN_XVFB=1 source "$here/../wine/xvfb.sh"
[ -n "${MIXARRO_XVFB_PID:-}" ] || exit 1
source "$here/../wine/env.sh"
unset WINEPREFIX
root=$build/wine
work=$(mktemp -d)
failures=0
"$here/../wine/prefix.sh" template "$root/template" || exit 1
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && end_prefix_detached "$WINEPREFIX"
  rm -rf "$work"
  mixarro_xvfb_stop
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

TITLE="QX-Audio Mixarro Installation"
REBOOT="REBOOT YOUR SYSTEM"
FOREIGN="Wrong Installation Program"
client32=$build/msaa/i686/msaa_client.exe
client64=$build/msaa/x86_64/msaa_client.exe
indigo=$build/MixarroSetup-Indigo.exe
cobalt=$build/MixarroSetup-Cobalt.exe

fresh_prefix() {
  [ -n "${WINEPREFIX:-}" ] && end_prefix_detached "$WINEPREFIX"
  WINEPREFIX=$(mktemp -d "$root/msaa.XXXXXX")
  export WINEPREFIX
  "$here/../wine/prefix.sh" copy "$root/template" "$WINEPREFIX"
}

# The reader's view: the tree as the client prints it, without the places (under WoW64 the
# program has no display, so its picture, and with it every place, is empty).
view() { "$WINE" "$1" tree "$TITLE" 2>/dev/null | tr -d '\r' | sed 's/ at=[^ ]* [^ ]*$//; s/ hit(.*//'; }

# Starts the program $1 and waits until a 32-bit reader finds its accessible object.
start_program() {
  "$WINE" "$1" &
  pid=$!
  for _ in $(seq 1 120); do
    "$WINE" "$client32" tree "$TITLE" >/dev/null 2>&1 && return 0
    sleep 0.25
  done
  fail "no accessible window of $1"
  return 1
}

wait_exit() {
  for _ in $(seq 1 120); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
  done
  kill -0 "$pid" 2>/dev/null && { fail "$1: still running"; return 1; }
  wait "$pid"
}

# Both readers read the window, as Narrator (64-bit) and a 32-bit screen reader would; each
# must hear $2.
expect_view() {
  local state=$1 expected=$2 got client bits
  for client in "$client32" "$client64"; do
    [ "$client" = "$client32" ] && bits=32 || bits=64
    got=$(view "$client")
    echo "--- $state, $bits-bit reader:"
    echo "$got"
    [ "$got" = "$expected" ] || { fail "$state: the $bits-bit reader's view differs:"; diff <(echo "$expected") <(echo "$got"); }
  done
}

client_line() {
  echo "client client name=\"QX-Audio Mixarro Installation (Version $1)\" value=\"-\" state=focusable action=\"-\""
}

ready_view="$(client_line 3.0.2.8)
  children=4 focus=4
  child static text 1 name=\"O/S: WIN7\" value=\"-\" state=read only action=\"-\"
  child static text 2 name=\"Ready to install ? Click the button right there...\" value=\"-\" state=read only action=\"-\"
  child static text 3 name=\"it will install QX-Audio Mixarro on your system...\" value=\"-\" state=read only action=\"-\"
  child push button 4 name=\"Install\" value=\"-\" state=focused,focusable action=\"Press\""
present_texts='  child static text 2 name="Mixarro is already installed..." value="-" state=read only action="-"
  child static text 3 name="previous version has to be removed before installing new one..." value="-" state=read only action="-"'
remove_view="$(client_line 3.0.2.8)
  children=4 focus=4
  child static text 1 name=\"O/S: WIN7\" value=\"-\" state=read only action=\"-\"
$present_texts
  child push button 4 name=\"Remove\" value=\"-\" state=focused,focusable action=\"Press\""
# The box has the focus; the window under it is disabled, and so is its button.
foreign_view="$(client_line 3.0.2.8 | sed 's/state=focusable/state=unavailable,focusable/')
  children=4 focus=none
  child static text 1 name=\"O/S: WIN7\" value=\"-\" state=read only action=\"-\"
$present_texts
  child push button 4 name=\"Remove\" value=\"-\" state=unavailable,focusable action=\"-\""

# Ready to install; then the button pressed as a reader presses it, with a hook on its events.
fresh_prefix
export MIXARRO_REGSVR_SLEEP_MS=3000
export MIXARRO_STANDIN_LOG="Z:${work//\//\\}\\standin.log"
start_program "$indigo" || exit 1
expect_view "ready to install" "$ready_view"
# A 32-bit reader listens; the 64-bit one, as Narrator is, listens and presses.
"$WINE" "$client32" watch "$TITLE" "$REBOOT" 240 listen >"$work/events32.txt" 2>/dev/null &
listener=$!
for _ in $(seq 1 80); do
  grep -q listening "$work/events32.txt" 2>/dev/null && break
  sleep 0.25
done
"$WINE" "$client64" watch "$TITLE" "$REBOOT" 240 >"$work/events64.txt" 2>/dev/null &
watcher=$!
for _ in $(seq 1 240); do
  grep -q qxregsvr64 "$work/standin.log" 2>/dev/null && break
  sleep 0.25
done
grep -q qxregsvr64 "$work/standin.log" 2>/dev/null || fail "the reader's press started no install"
# Installing: the busy button, its step as its value.
step=$("$WINE" "$client32" tree "$TITLE" 2>/dev/null | tr -d '\r' | sed -n 's/.*push button 4 name="Installing" value="\([^"]*\)".*/\1/p')
installing_view="$(client_line 3.0.2.8)
  children=4 focus=4
  child static text 1 name=\"O/S: WIN7\" value=\"-\" state=read only action=\"-\"
  child static text 2 name=\"Ready to install ? Click the button right there...\" value=\"-\" state=read only action=\"-\"
  child static text 3 name=\"it will install QX-Audio Mixarro on your system...\" value=\"-\" state=read only action=\"-\"
  child push button 4 name=\"Installing\" value=\"$step\" state=unavailable,focused,focusable action=\"-\""
[ -n "$step" ] && [ "$step" != - ] || fail "installing: the busy button has no step as its value"
expect_view "installing" "$installing_view"
wait "$watcher" || fail "the 64-bit reader saw no \"$REBOOT\" box after its press"
wait "$listener" || fail "the 32-bit reader saw no \"$REBOOT\" box"
grep -q '^accDoDefaultAction(4): 0x00000000' "$work/events64.txt" || fail "the press did not succeed"
for bits in 64 32; do
  tr -d '\r' <"$work/events$bits.txt" >"$work/events.log"
  echo "--- events while installing, $bits-bit reader:"
  cat "$work/events.log"
  grep -q '^event namechange child=4 name="Installing"' "$work/events.log" ||
    fail "$bits-bit reader: no name change to \"Installing\""
  grep -q '^event statechange child=4 name="Installing" value="[^"-][^"]*" state=unavailable' "$work/events.log" ||
    fail "$bits-bit reader: no state change to unavailable"
  # The window looks at the step on each blink tick (500 ms): a step that takes less may pass
  # unannounced, the registration step (slowed down here) never.
  grep -q '^event valuechange child=4 name="Installing" value="[^"-]' "$work/events.log" ||
    fail "$bits-bit reader: no step change announced"
  # Every announced step differs from the one before it.
  [ -z "$(grep '^event valuechange' "$work/events.log" | uniq -d)" ] || fail "$bits-bit reader: a step announced twice in a row"
done
"$WINE" "$client32" dismiss "$REBOOT" || fail "cannot dismiss the completion box"
wait_exit "after the completion box"
[ -f "$WINEPREFIX/drive_c/Program Files (x86)/QX/Mixarro/readme.txt" ] ||
  [ -f "$WINEPREFIX/drive_c/Program Files/QX/Mixarro/readme.txt" ] || fail "the reader's press installed nothing"
unset MIXARRO_REGSVR_SLEEP_MS MIXARRO_STANDIN_LOG

# Ready to remove, in the prefix that the install left.
start_program "$indigo" || exit 1
expect_view "ready to remove" "$remove_view"
"$WINE" "$client32" close "$TITLE"
wait_exit "ready to remove"

# The other edition's product: the foreign-setup box stands over the Remove look.
fresh_prefix
"$WINE" "$cobalt" -h -i || fail "Cobalt silent install: exit code $?"
start_program "$indigo" || exit 1
for _ in $(seq 1 40); do
  view "$client32" | grep -q 'focus=none' && break
  sleep 0.25
done
expect_view "the other edition's product" "$foreign_view"
# A reader's press must not reach the window that the box has disabled, as a click does not:
# it would remove the other edition's product, which only its own setup program may.
"$WINE" "$client64" press "$TITLE" 2>/dev/null | tr -d '\r'
sleep 2
"$WINE" "$client32" dismiss "$FOREIGN" || fail "no \"$FOREIGN\" box"
wait_exit "after the foreign-setup box"
ls "$WINEPREFIX/drive_c/Program Files (x86)/QX/Mixarro/"*.exe >/dev/null 2>&1 ||
  fail "the reader's press under the foreign-setup box removed the other edition's product"

[ "$failures" = 0 ] && echo "accessibility: all checks passed"
exit $((failures > 0))
