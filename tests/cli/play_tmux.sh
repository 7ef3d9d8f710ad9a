#!/usr/bin/env bash
# Drives `sfxhost play` in a real terminal through tmux: Tab opens the
# picker on the first field, keys move and choose in the dialog, Enter takes
# the time, ':' runs a method, q quits; each screen is read back with
# capture-pane. Exits 77 (skipped) when tmux is missing.
#   play_tmux.sh SFXHOST FORM [EMULATOR...]
set -uo pipefail
program=$1 form=$2
shift 2
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIPPED: tmux is not installed (scripts/bootstrap installs it)"
  exit 77
fi
socket="sfxhost-play-$$"
status_file=$(mktemp)
T() { tmux -L "$socket" "$@"; }
cleanup() { T kill-server >/dev/null 2>&1; rm -f "$status_file"; }
trap cleanup EXIT

printf -v command '%q ' "$@" "$program" play "$form"
T new-session -d -x 100 -y 50 "$command; echo \$? > $status_file; sleep 60" || exit 1

screen() { T capture-pane -p; }
# Waits until the screen shows the text; fails with the screen after 20 s.
wait_for() {
  for _ in $(seq 1 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "FAILED: the screen never showed '$1':"
  screen
  exit 1
}
# Waits until the screen no longer shows the text.
wait_gone() {
  for _ in $(seq 1 200); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  echo "FAILED: the screen still shows '$1':"
  screen
  exit 1
}

wait_for "[9:05 PM"
wait_for "focus: none"
T send-keys Tab                       # the first field: the picker opens over the form
wait_for "focus: none   picker open"
wait_for "|> 9 "                      # hour 21 selected (labelled " 9")
T send-keys Tab Tab                   # OK, Cancel, then the hour list
sleep 0.3
T send-keys Down                      # hour 22
wait_for "|>10 "
T send-keys Enter                     # OK
wait_gone "focus: none   picker open"
wait_for "[10:05 PM"
wait_for 'wrote "10:05 PM" into field 12'
T send-keys ':' 'method 24 5400' Enter
wait_for 'result "1:30"'
T send-keys ':' 'method 1 9 30 Title' Enter
wait_for "focus: none   picker open"
wait_for "|Title"
T send-keys Escape                    # Cancel
wait_for "result -1"
T send-keys q
for _ in $(seq 1 200); do
  [ -s "$status_file" ] && break
  sleep 0.1
done
status=$(cat "$status_file" 2>/dev/null)
screen
if [ "$status" != "0" ]; then
  echo "FAILED: sfxhost play exited with '${status}'"
  exit 1
fi
screen | grep -qF "verdict: clean" || { echo "FAILED: no clean verdict"; exit 1; }
echo "play: every screen as expected"
