#!/usr/bin/env bash
# Runs that follow runs on one machine, as users and administrators chain them: uninstall
# while a host application holds an ASIO module (and the uninstaller copy runs from the program
# folder, as Programs and Features starts it), reinstall, restart, the other edition's
# installer, switch runs with their window and boxes shown. A restart ends the Wine session and
# starts a new one, which carries out the operations pending at the restart; between the steps
# of a scenario the session is kept alive, so that nothing pending is carried out early.
# After each scenario the machine is checked byte for byte: every payload file, the uninstaller
# copy, the uninstall entry's values and both groups of shortcuts; or, after a removal, that
# nothing of the product stays but the "QX" and "QX Audio" folders, the per-user values set to
# 0, and a "."-named folder (with its file) that the user keeps in the program folder.
#   scenarios.sh BUILD_DIR EDITION SCENARIO
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
edition=$2
scenario=$3
source "$here/machine.sh"

case $scenario in
  in_use_reinstall_restart)
    new_machine
    install && hold_module && uninstall_from_entry && install && restart && expect_whole
    ;;
  in_use_restart)
    new_machine
    install && plant_dot_folder && hold_module && uninstall_from_entry && restart
    planted=1 expect_removed
    # The next install still finds its folder and ends whole.
    install && expect_whole
    ;;
  in_use_uninstall_again_reinstall_restart)
    new_machine
    install && plant_dot_folder && hold_module && uninstall_from_entry && uninstall &&
      release_module && install && restart && expect_whole
    [ "$(cat "$(folder)/.user/notes.txt" 2>/dev/null)" = "kept by the user" ] ||
      fail "$scenario: the user's .user\\notes.txt is gone"
    ;;
  other_edition)
    # After a removal in use, the other edition is installed before the restart.
    new_machine
    install && hold_module && uninstall_from_entry && as_edition "$other" && install &&
      restart && expect_whole
    ;;
  other_edition_switch)
    # The other edition's switch runs on this edition's product change nothing, as a click
    # on the other edition's window does not, and say so in their exit code.
    new_machine
    install || exit 1
    other_installer=$build/MixarroSetup-$other.exe
    run_expect "$FOREIGN_RESULT" "the other edition's -h -i" "$other_installer" -h -i
    run_expect "$FOREIGN_RESULT" "the other edition's -h -u" "$other_installer" -h -u
    expect_whole
    # A machine as earlier versions left it: without the entry, the other edition's removal
    # ran with its own packages only, and the folder went with it. This edition's removal
    # takes the sub-setups from its payload and removes every package; then it installs.
    "$WINE" reg delete "$uninstall_key" /f "$reg_view" >/dev/null 2>&1
    run_expect 0 "the other edition's -h -i without the entry" "$other_installer" -h -i
    uninstall && install && expect_whole
    ;;
  removal_missing_subsetup)
    # A sub-setup gone from the program folder: the removal takes it from the payload and the
    # package goes, so that the next install installs.
    new_machine
    install || exit 1
    rm -f "$(subsetup_file QXMXAUX_Setup)"
    uninstall && install && expect_whole
    ;;
  removal_blocked_subsetup)
    # When the payload cannot give a missing sub-setup back either (a folder in the way), the
    # removal fails and removes nothing: 0 would say the product is gone while its driver stays.
    new_machine
    install || exit 1
    rm -f "$(subsetup_file QXMXAUX_Setup)"
    mkdir "$(subsetup_file QXMXAUX_Setup)"
    run_expect -605 "uninstall with the sub-setup blocked" "$installer" -h -u
    uninstall_entry_exists || fail "$scenario: the failed removal removed the uninstall entry"
    rmdir "$(subsetup_file QXMXAUX_Setup)"
    uninstall && restart && expect_removed
    ;;
  other_edition_shown)
    # Shown, the other edition's switch run shows the box that its window shows for a click,
    # with its own wording, and changes nothing.
    new_machine
    install || exit 1
    as_edition "$other"
    shown_switch_run "Wrong Installation Program" "$FOREIGN_TEXT" "$FOREIGN_RESULT" "$installer" -i
    as_edition "$other"
    expect_whole
    ;;
  shown_corrupted_install)
    # Not hidden: the error box stays until dismissed, and the exit code is the result. (On
    # a machine with the product the install switch removes it: the presence decides.)
    new_machine
    install && uninstall
    copy=$(corrupted_copy) || exit 1
    shown_switch_run "Mixarro Installation Error" "$COPY_TEXT" -10 "$copy" -i
    uninstall_entry_exists && fail "$scenario: uninstall entry written"
    install && expect_whole
    ;;
  shown_install_remove)
    new_machine
    shown_switch_run "REBOOT YOUR SYSTEM" "$COMPLETE_TEXT" 0 "$installer" -i
    expect_whole
    shown_switch_run "REBOOT YOUR SYSTEM" "$REBOOT_TEXT" 0 "$installer" -u
    restart
    expect_removed
    ;;
  remove_click_failing_subsetup)
    # A removal sub-setup that fails: its error box stays until dismissed, nothing else is
    # removed, and the program ends after the box.
    new_machine
    install || exit 1
    export MIXARRO_EXIT_QXLINK_SETUP=-1
    start_window || exit 1
    unset MIXARRO_EXIT_QXLINK_SETUP
    click_at 700 470
    caption="Mixarro Uninstallation Error"
    if wait_box "$caption" 120; then
      sleep "$BOX_STAYS_S"
      if wait_box "$caption" 0; then
        expect_box_text "$caption" "$REMOVAL_FAILURE_TEXT" "$scenario"
        kill -0 "$pid" 2>/dev/null || fail "$scenario: the program ended with its box shown"
        dismiss_box "$caption"
      else
        fail "$scenario: the \"$caption\" box closed by itself"
      fi
      wait_exit "$scenario: after the box" 30 && { [ "$rc" = 0 ] || fail "$scenario: exit code $rc, expected 0"; }
      # A run with the window ends with 0 by design; its log's summary tells the removal's -20.
      expect_log_line "summary: exit code 0 (a run with the window ends with 0), removal result -20 (a driver package's sub-setup failed)"
    else
      fail "$scenario: no \"$caption\" box"
    fi
    expect_whole
    ;;
  broadcasting_children)
    # Sub-setups, modules and the registration program that tell every window that a setting
    # changed, with SendMessage and no time-out: each waits until the installer's window has
    # answered, while that window's thread waits for them.
    new_machine
    export MIXARRO_STANDIN_BROADCAST=1
    install_within 120 "install with broadcasting sub-setups and modules" && expect_whole
    run_within 0 "removal with broadcasting sub-setups and modules" 120 "$installer" -h -u
    unset MIXARRO_STANDIN_BROADCAST
    restart
    expect_removed
    ;;
  broadcasting_children_shown)
    # The same with the window shown: switch runs, and a click's install and removal.
    new_machine
    export MIXARRO_STANDIN_BROADCAST=1
    shown_switch_run "REBOOT YOUR SYSTEM" "$COMPLETE_TEXT" 0 "$installer" -i
    expect_whole
    shown_switch_run "REBOOT YOUR SYSTEM" "$REBOOT_TEXT" 0 "$installer" -u
    restart
    expect_removed
    start_window || exit 1
    click_at 700 470
    if wait_box "REBOOT YOUR SYSTEM" 120; then
      dismiss_box "REBOOT YOUR SYSTEM"
      wait_exit "$scenario: the click's install" 30 &&
        { [ "$rc" = 0 ] || fail "$scenario: the click's install: exit code $rc"; }
    else
      fail "$scenario: the click's install never ended"
    fi
    expect_whole
    start_window || exit 1
    click_at 700 470
    if wait_box "REBOOT YOUR SYSTEM" 120; then
      dismiss_box "REBOOT YOUR SYSTEM"
      wait_exit "$scenario: the click's removal" 30
    else
      fail "$scenario: the click's removal never ended"
    fi
    unset MIXARRO_STANDIN_BROADCAST
    restart
    expect_removed
    ;;
  graceful_stop)
    # A deployment tool stops a failing hidden install gracefully (taskkill without /F: a
    # close request) while it runs: the run still ends with its own result, not with 0.
    new_machine
    mkdir -p "$(folder)/$copy_name"
    export MIXARRO_STANDIN_SLEEP_MS=1500
    export MIXARRO_STANDIN_LOG="Z:${work//\//\\}\\standin.log"
    "$WINE" "$installer" -h -i >/dev/null 2>&1 &
    pid=$!
    wait_log_line QXLINK_Setup 60 || fail "$scenario: no sub-setup started"
    "$WINE" taskkill /im "MixarroSetup-$edition.exe" >/dev/null 2>&1
    wait_exit "$scenario: the stopped install" 120 &&
      { [ "$rc" = $((-10 & 255)) ] || fail "$scenario: exit code $rc, expected -10"; }
    expect_log_line "summary: exit code -10 "
    unset MIXARRO_STANDIN_SLEEP_MS MIXARRO_STANDIN_LOG
    rmdir "$(folder)/$copy_name"
    # The guide's recovery after -10 of the installer's copy: the product is present.
    uninstall && install && expect_whole
    ;;
  session_end)
    # The session is asked to end (a logoff, a restart) while a hidden install runs: the
    # window says no, the install ends whole. Then a session end that is forced all the same
    # during a removal stops it halfway, says so in its log, and the guide's recovery mends it.
    new_machine
    export MIXARRO_STANDIN_SLEEP_MS=1500
    export MIXARRO_STANDIN_LOG="Z:${work//\//\\}\\standin.log"
    "$WINE" "$installer" -h -i >/dev/null 2>&1 &
    pid=$!
    wait_log_line QXLINK_Setup 60 || fail "$scenario: no sub-setup started"
    "$WINE" wineboot -e >/dev/null 2>&1 && fail "$scenario: the session's end was not refused"
    wait_exit "$scenario: the install asked to let the session end" 120 &&
      { [ "$rc" = 0 ] || fail "$scenario: exit code $rc, expected 0"; }
    expect_log_line "the session is asked to end while a procedure runs: refused"
    expect_whole
    rm -f "$work/standin.log"
    "$WINE" "$installer" -h -u >/dev/null 2>&1 &
    pid=$!
    wait_log_line QXMXAUX_Setup 60 || fail "$scenario: no sub-setup started"
    "$WINE" wineboot -e >/dev/null 2>&1 && fail "$scenario: the session's end was not refused"
    # The session ends all the same (a forced logoff, the power button): every program of it.
    log=$(newest_log)
    restart
    wait "$pid" 2>/dev/null
    unset MIXARRO_STANDIN_SLEEP_MS MIXARRO_STANDIN_LOG
    grep -qF "the session is asked to end while a procedure runs: refused" "$log" ||
      fail "$scenario: the removal's log does not say that it refused the session's end"
    grep -q "summary:" "$log" && fail "$scenario: the removal ended before its session"
    # The guide's recovery of an interrupted removal.
    run_expect 0 "recovery: -h -u" "$installer" -h -u
    if ! grep -q 'removal result' "$(newest_log)"; then
      install && uninstall
    fi
    restart
    expect_removed
    ;;
  destroy_during_click_install)
    # Another program posts WM_DESTROY to the window while a click's install runs: ignored,
    # the install ends whole with its box.
    new_machine
    export MIXARRO_STANDIN_SLEEP_MS=1500
    export MIXARRO_STANDIN_LOG="Z:${work//\//\\}\\standin.log"
    start_window || exit 1
    click_at 700 470
    wait_log_line QXLINK_Setup 60 || fail "$scenario: no sub-setup started"
    "$WINE" "$probe" destroy "QX-Audio Mixarro Installation" >/dev/null 2>&1 ||
      fail "$scenario: no window to post WM_DESTROY to"
    if wait_box "REBOOT YOUR SYSTEM" 120; then
      dismiss_box "REBOOT YOUR SYSTEM"
      wait_exit "$scenario: after the box" 30 &&
        { [ "$rc" = 0 ] || fail "$scenario: exit code $rc, expected 0"; }
    else
      fail "$scenario: the install ended without its box"
    fi
    unset MIXARRO_STANDIN_SLEEP_MS MIXARRO_STANDIN_LOG
    expect_whole
    ;;
  devices_gone)
    # The product's devices are removed behind its back (in Device Manager, or by a feature
    # update). The entry's quiet uninstall still removes what is left, and its 0 is true.
    new_machine
    install || exit 1
    for stem in QXLINK_Setup QXMXAUX_Setup QXMXVAIO3_Setup; do
      [ -f "$(subsetup_file "$stem")" ] &&
        "$WINE" "$win_folder\\${stem}_x64.exe" -h -u -H >/dev/null 2>&1
    done
    uninstall_from_entry
    restart
    expect_removed
    ;;
  renamed_download)
    # Installed from a browser's second download, "MixarroSetup-<edition> (1).exe": the same
    # edition under its own name is the same setup program, for -h -u and for -h -i.
    new_machine
    renamed="$work/MixarroSetup-$edition (1).exe"
    cp "$installer" "$renamed"
    run_expect 0 "install from the renamed download" "$renamed" -h -i
    run_expect 0 "-h -u of the same edition under its own name" "$installer" -h -u
    restart
    expect_removed
    run_expect 0 "install from the renamed download again" "$renamed" -h -i
    run_expect 0 "-h -i of the same edition under its own name" "$installer" -h -i
    restart
    expect_removed
    ;;
  nothing_to_do)
    # A hidden run without -i or -u has nothing to do: it ends at once with its own code,
    # changes nothing, and a corrected run is not refused as a second installer.
    new_machine
    run_within -40 "-h alone" 30 "$installer" -h
    expect_log_line "summary: exit code -40 (nothing done: a hidden run needs -i or -u)"
    run_within -40 "-h -I" 30 "$installer" -h -I
    [ -e "$(folder)" ] && fail "$scenario: a run with nothing to do made the program folder"
    install && expect_whole
    ;;
  held_file_install)
    # A file of the program folder held for 1.5 s when the install starts, as a virus scanner
    # holds a file it scans: the install waits for it and ends whole.
    new_machine
    mkdir -p "$(folder)"
    echo "left over" >"$(folder)/qxaudio_mxvaio_win10.cat"
    hold_file qxaudio_mxvaio_win10.cat 1500 || exit 1
    run_expect 0 "install with a file held for 1.5 s" "$installer" -h -i
    expect_log_line "qxaudio_mxvaio_win10.cat: held by another program, ok at try"
    release_module
    expect_whole
    ;;
  held_file_removal)
    # A file held by a program that does not share its deletion, until 1.5 s after the removal
    # has deleted the catalogue entry before it: it can be neither deleted nor moved aside
    # until then. The removal waits for it, and the product goes whole.
    new_machine
    install || exit 1
    [ "$edition" = Indigo ] && before=QXmxvaio364_2003.inf || before=QXmxauxvaio64_win10.inf
    hold_file readme.txt 1500 "$win_folder\\$before" || exit 1
    uninstall
    expect_log_line "readme.txt: held by another program, ok at try"
    release_module
    # Nothing was left for the restart to finish.
    expect_removed
    ;;
  held_file_install_long)
    # Held for 30 s: the install fails as it always did, with the file and the error in its
    # log; once the file is free, -h -i installs.
    new_machine
    mkdir -p "$(folder)"
    echo "left over" >"$(folder)/qxaudio_mxvaio_win10.cat"
    hold_file qxaudio_mxvaio_win10.cat 30000 || exit 1
    run_expect -10 "install with a file held for 30 s" "$installer" -h -i
    expect_log_line "still held after 6 tries (error 32"
    expect_log_line "file qxaudio_mxvaio_win10.cat ("
    release_module
    install && expect_whole
    ;;
  *)
    echo "usage: scenarios.sh BUILD_DIR Indigo|Cobalt SCENARIO" >&2
    exit 2
    ;;
esac

if [ "$failures" -gt 0 ]; then
  echo "$edition $scenario: $failures failure(s)"
  exit 1
fi
echo "$edition $scenario: passed"
