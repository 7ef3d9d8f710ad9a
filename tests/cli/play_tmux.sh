#!/usr/bin/env bash
# Drives `sfxhost play` in a real terminal through tmux: Tab opens the
# picker on the first field, keys move and choose in the dialog, Enter takes
# the time, Tab goes on to the next field, Ctrl-X runs a command, Ctrl-Q
# quits; text with a colon goes into a free field; a terminal too small for
# the screen and the legend gets a message, and the frame once it is resized;
# Ctrl-C quits with the verdict. Each screen is read back with capture-pane.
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
# Quits with Ctrl-Q (or the key given) and checks the exit status and the verdict.
quit() {
  T send-keys "${1:-C-q}"
  for _ in $(seq 1 200); do
    [ -s "$status_file" ] && break
    sleep 0.1
  done
  local status
  status=$(cat "$status_file" 2>/dev/null)
  if [ "$status" != "0" ]; then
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
quit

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
