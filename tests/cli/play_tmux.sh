#!/usr/bin/env bash
# Drives `sfxhost play` in a real terminal through tmux: Tab opens the
# picker on the first field, keys move and choose in the dialog, Enter takes
# the time, Tab goes on to the next field, Ctrl-X runs a command, Ctrl-Q
# quits; text with a colon goes into a free field; a terminal too small for
# the screen and the legend gets a message, and the frame once it is resized;
# Ctrl-C quits with the verdict; a long trace line is wrapped, PgUp/PgDn
# scroll the trace, ':' has a history that Esc leaves, Ctrl-S saves the
# steps. Each screen is read back with capture-pane.
# Exits 77 (skipped) when tmux is missing.
#   play_tmux.sh SFXHOST FORM FREE-FORM [EMULATOR...]
set -uo pipefail
program=$1 form=$2 free=$3
shift 3
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIPPED: tmux is not installed (scripts/bootstrap installs it)"
  exit 77
fi
sessions=0
socket="sfxhost-play-$$-0"
status_file=$(mktemp)
T() { tmux -L "$socket" "$@"; }
cleanup() { T kill-server >/dev/null 2>&1; rm -f "$status_file"; }
trap cleanup EXIT
# Saved steps go to a folder of the test's own.
folder=$(mktemp -d)
trap 'cleanup; rm -rf "$folder"' EXIT
cd "$folder" || exit 1

# start WIDTH HEIGHT FORM: sfxhost play in a new tmux session of that size.
start() {
  local command
  T kill-server >/dev/null 2>&1
  sessions=$((sessions + 1))
  socket="sfxhost-play-$$-$sessions"   # a server of its own for each session
  : >"$status_file"
  printf -v command '%q ' "${emulator[@]}" "$program" play "$3"
  T new-session -d -x "$1" -y "$2" "$command; echo \$? > $status_file; sleep 60" || exit 1
}
emulator=("$@")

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
# Quits with Ctrl-Q (or the key given) and checks the exit status (0, or
# the one given) and the verdict.
quit() {
  local want=${2:-0}
  T send-keys "${1:-C-q}"
  for _ in $(seq 1 200); do
    [ -s "$status_file" ] && break
    sleep 0.1
  done
  local status
  status=$(cat "$status_file" 2>/dev/null)
  if [ "$status" != "$want" ]; then
    echo "FAILED: sfxhost play exited with '${status}'"
    screen
    exit 1
  fi
  screen | grep -qF "verdict: clean" || { echo "FAILED: no clean verdict"; screen; exit 1; }
}

start 100 50 "$form"
wait_for "[9:05 PM"
wait_for "focus: none"
wait_for "^X command  ^Q quit"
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
wait_for "key Enter"
T send-keys Tab                       # the field after the one just handled
wait_for "|End time"
T send-keys Escape                    # Cancel
wait_gone "focus: none   picker open"
T send-keys Tab
wait_for "|Hours worked"
T send-keys Escape
wait_gone "focus: none   picker open"
T send-keys C-x 'method 24 5400' Enter
wait_for 'result "1:30"'
T send-keys C-x 'method 1 9 30 Title' Enter
wait_for "focus: none   picker open"
wait_for "|Title"
T send-keys Escape                    # Cancel
wait_for "result -1"
# A trace line longer than the frame is wrapped, its end kept.
T send-keys C-x 'expect text 12 "a text long enough to make the line of its failure wider than the frame"' Enter
wait_for 'got "10:05 PM"'
# PgUp scrolls the trace back to lines gone from view, PgDn forward again.
wait_gone "form opened"
for _ in 1 2 3 4 5 6 7 8; do
  T send-keys PPage
  sleep 0.2
  screen | grep -qF "form opened" && break
done
wait_for "form opened"
wait_for "rows back)"
for _ in 1 2 3 4 5 6 7 8; do
  T send-keys NPage
  sleep 0.2
  screen | grep -qF "rows back)" || break
done
wait_gone "rows back)"
wait_for 'got "10:05 PM"
# ':' keeps the commands given: Up brings them back in turn, Down goes
# forward, Esc gives the line up and nothing runs.
T send-keys C-x Up
wait_for ':expect text 12 "a text long'
T send-keys Up Up
wait_for ':method 1 9 30 Title'
T send-keys Down
wait_for ':expect text 12 "a text long'
T send-keys Escape
wait_gone ':expect text 12'
sleep 0.3
screen | grep -qF "picker open" && { echo "FAILED: Esc ran the command"; screen; exit 1; }
# Ctrl-S saves the steps so far beside the form's name, for run.
T send-keys C-s
wait_for "to timesheet-played.scn"
grep -qxF 'call 3 24 5400' timesheet-played.scn || { echo "FAILED: the saved steps:"; cat timesheet-played.scn; exit 1; }
grep -qxF 'dialog key Down' timesheet-played.scn || { echo "FAILED: the saved steps:"; cat timesheet-played.scn; exit 1; }
quit C-q 1                            # the long expectation failed

# Text with a colon and a q goes into a field no picker binds.
start 100 50 "$free"
wait_for "[9:05 PM"
T send-keys Tab
wait_for "focus: field 30"
T send-keys '1:30 q'
wait_for "[1:30 q_"
T send-keys 'ü'                       # a character beyond ASCII, in code page 1252
wait_for 'type "ü"'
wait_for "[1:30 qü_"
T send-keys Tab                       # on to the bound field: its picker opens
wait_for "|Start time"
T send-keys Escape
wait_gone "focus: none   picker open"
quit

# Wide enough for the form's legend but not for the picker's: the size
# asked for is the one the picker needs, before it opens.
start 86 50 "$form"
wait_for "The terminal is 86 x 50; play needs 88 x"
quit

# A terminal too small for the screen.
start 40 20 "$form"
wait_for "play needs"
quit

# Wide enough for the screen but not for the legend under it; made larger,
# the frame is drawn at once. Ctrl-C ends with the verdict, as Ctrl-Q does.
start 70 50 "$form"
wait_for "The terminal is 70 x 50; play needs 8"
T resize-window -x 100 -y 50
wait_for "[9:05 PM"
wait_for "^X command  ^Q quit"
T send-keys Tab
wait_for "Enter focused button"
T send-keys Escape
wait_gone "focus: none   picker open"
quit C-c
echo "play: every screen as expected"
