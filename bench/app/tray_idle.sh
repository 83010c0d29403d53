#!/usr/bin/env bash
# The running program hidden in the tray: CPU use over 30 s and resident memory of the
# tolvan process, before any web window. Starts its own virtual display with trayer as
# the tray host unless DISPLAY is set.
#   bench/app/tray_idle.sh <build>/bin/tolvan [seconds]
set -euo pipefail
bin=${1:?usage: tray_idle.sh path/to/tolvan [seconds]}
seconds=${2:-30}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
for tool in trayer xdotool; do
  command -v "$tool" >/dev/null || { echo "tray_idle.sh needs $tool" >&2; exit 1; }
done
home=$(mktemp -d /tmp/tolvan-idle-XXXXXX)
log="$home/out.log"
trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 &
trayer_pid=$!
sleep 1
TOLVAN_TRACE=1 "$bin" --home "$home" >"$log" 2>"$home/err.log" &
pid=$!
cleanup() { kill "$pid" "$trayer_pid" 2>/dev/null || true; rm -rf "$home"; }
trap cleanup EXIT
for _ in $(seq 100); do grep -q '^second-step$' "$log" && break; sleep 0.1; done
grep -q '^shown$' "$log" || { echo "tolvan did not show its window" >&2; exit 1; }

# Escape hides the main window into the tray.
win=$(xdotool search --onlyvisible --name '^Tolvan$' | head -n1)
xdotool windowfocus --sync "$win" key Escape
sleep 2
if xdotool search --onlyvisible --name '^Tolvan$' >/dev/null 2>&1; then
  echo "the main window is still visible" >&2
  exit 1
fi

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
awk -v b="$before" -v a="$after" -v t="$ticks" -v s="$seconds" -v r="$rss" 'BEGIN {
  printf "hidden in the tray for %d s: CPU %.3f %% of one core (target < 1 %%), resident %.1f MB (target < 150 MB)\n",
         s, (a - b) / t / s * 100, r / 1024 }'
