#!/usr/bin/env bash
# Traces the real program in a tmux pane: the CPU time it uses while it waits at its prompt,
# and (when strace is there) how many terminal writes the screen updates of a listing make.
#
#   scripts/trace-terminal.sh [BINARY] [LINES]     (defaults: build/tarvelin, 5000)
set -euo pipefail

binary=$(realpath "${1:-build/tarvelin}")
lines=${2:-5000}
idle_seconds=5
work=$(mktemp -d)
socket="$work/tmux.socket"

pane() { env -u TMUX tmux -S "$socket" -f /dev/null "$@"; }
cleanup() {
  pane kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits until the pane shows the text, for up to 20 seconds.
wait_for() {
  for _ in $(seq 1000); do
    pane capture-pane -p | grep -qF -- "$1" && return 0
    sleep 0.02
  done
  echo "trace: the pane never showed '$1'" >&2
  pane capture-pane -p >&2
  exit 1
}

# The program: the pane's own process, as the pane's command execs it.
program_pid() { pane display-message -p '#{pane_pid}'; }

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

start() {
  pane new-session -d -x 80 -y 24 -e LC_ALL=C.UTF-8 -c "$work" "$1"
  wait_for "Enter filename"
}

start "exec '$binary' --printer '$work/listing.prn'"
pid=$(program_pid)
before=$(cpu_ticks "$pid")
sleep "$idle_seconds"
after=$(cpu_ticks "$pid")
hz=$(getconf CLK_TCK)
echo "idle at the prompt for ${idle_seconds} s: $(( (after - before) * 1000 / hz )) ms of CPU time"
pane kill-server

if ! command -v strace >/dev/null; then
  echo "strace is not installed: no count of terminal writes"
  exit 0
fi

for ((n = 10; n < 10 + lines; ++n)); do printf '%d line %d of the listing\r\n' "$n" "$n"; done > "$work/LIST.TXT"
start "exec strace -e trace=write -e signal=none -o '$work/trace' '$binary' --printer '$work/listing.prn'"
before=$(grep -c '^write(1,' "$work/trace" || true)
pane send-keys -l "LIST.TXT"
pane send-keys Enter
# The listing ends with a form feed; the start-up screen comes back right after it.
for _ in $(seq 3000); do
  if [ -s "$work/listing.prn" ] && [ "$(tail -c 1 "$work/listing.prn" | od -An -tx1 | tr -d ' ')" = 0c ]; then
    break
  fi
  sleep 0.02
done
sleep 0.5
after=$(grep -c '^write(1,' "$work/trace" || true)
echo "listing of $lines lines (a progress update for each): $((after - before)) terminal writes"
