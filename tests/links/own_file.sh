#!/usr/bin/env bash
# The installer runs from a folder that its user can write, and copies itself into the program
# folder as the uninstaller that administrators later start elevated. Two ways to make that copy
# something else, each ending with the copy byte for byte the installer that ran:
#   swapped  (x86-64: a real window) while the window waits for a click, a program of the
#            user's renames the running file and puts another program under its name
#   named    the installer is started as "Mixarro.exe", a product file's name: the program
#            folder's "Mixarro.exe" stays the product's, the copy takes the name the program
#            was built with, and the entry names it
#   own_file.sh BUILD_DIR CASE
set -uo pipefail
here=$(cd "$(dirname "$0")/../gui" && pwd)
build=$(cd "$1" && pwd)
case=$2
MIXARRO_OWN_XVFB=1 source "$here/../wine/xvfb.sh"
[ -n "${MIXARRO_XVFB_PID:-}" ] || exit 1
source "$here/lib.sh"

installer=$build/MixarroSetup-Indigo.exe
if file -b "$installer" | grep -q 'Intel 80386'; then pf='Program Files (x86)' view=/reg:32; else pf='Program Files' view=/reg:64; fi
fresh_prefix
drive=$WINEPREFIX/drive_c
mkdir -p "$drive/dl"
original=$(md5sum <"$installer" | cut -d' ' -f1)
uninstall_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\QX:Mixarro {17359A74-1236-5467}'
entry_value() {
  "$WINE" reg query "$uninstall_key" /v "$1" "$view" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_SZ *//p"
}

case $case in
  swapped)
    cp "$installer" "$drive/dl/MixarroSetup-Indigo.exe"
    cp "$build/gui_probe.exe" "$drive/dl/impostor.exe"
    program=$drive/dl/MixarroSetup-Indigo.exe
    start_window || exit 1
    # A program of the user's, not elevated, in the same session.
    "$WINE" cmd /c move /y 'C:\dl\MixarroSetup-Indigo.exe' 'C:\dl\renamed.exe' >/dev/null 2>&1
    "$WINE" cmd /c copy /y 'C:\dl\impostor.exe' 'C:\dl\MixarroSetup-Indigo.exe' >/dev/null 2>&1
    if [ "$(md5sum <"$drive/dl/MixarroSetup-Indigo.exe" | cut -d' ' -f1)" = "$original" ]; then
      echo "the running file could be neither renamed nor replaced"
    else
      echo "the running file was renamed and replaced"
    fi
    key_to_window Return
    wait_box "REBOOT YOUR SYSTEM" 120 || fail "no completion box after the install"
    dismiss_box "REBOOT YOUR SYSTEM"
    wait_exit "install" 30
    copy="$drive/$pf/QX/Mixarro/MixarroSetup-Indigo.exe"
    ;;
  named)
    cp "$installer" "$drive/dl/Mixarro.exe"
    "$WINE" 'C:\dl\Mixarro.exe' -h -i
    rc=$?
    "$WINESERVER" -w
    [ "$rc" = 0 ] || fail "-h -i as Mixarro.exe: exit code $rc"
    product=$(md5sum <"$build/sample-payload/Indigo/mixarro.exe" | cut -d' ' -f1)
    got=$(md5sum <"$drive/$pf/QX/Mixarro/mixarro.exe" 2>/dev/null | cut -d' ' -f1)
    [ "$got" = "$product" ] || fail "the program folder's Mixarro.exe is not the product's"
    copy="$drive/$pf/QX/Mixarro/Mixarro8Setup.exe"
    case $(entry_value UninstallString) in
      *'\Mixarro8Setup.exe"') ;;
      *) fail "the entry names \"$(entry_value UninstallString)\", not the copy Mixarro8Setup.exe" ;;
    esac
    ;;
  *)
    echo "own_file.sh: no such case: $case" >&2
    exit 2
    ;;
esac

got=$(md5sum <"$copy" 2>/dev/null | cut -d' ' -f1)
[ "$got" = "$original" ] || fail "the uninstaller copy $copy is not the installer that ran"
[ "$failures" = 0 ] && echo "$case: the uninstaller copy is the installer that ran"
exit $((failures > 0))
