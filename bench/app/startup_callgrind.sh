#!/usr/bin/env bash
# Instructions from process start to the first paint, under callgrind: tolvan on an empty
# program folder against the bare window that paints one line of Korean text, each on
# its own Xvfb -noreset. Prints the totals and the ratio; the profiles stay in OUT.
#   bench/app/startup_callgrind.sh <build>/bin [OUT]
set -euo pipefail
bin=${1:?usage: startup_callgrind.sh path/to/build/bin [out-folder]}
out=${2:-$(mktemp -d /tmp/tolvan-callgrind-XXXXXX)}
command -v valgrind >/dev/null || { echo "startup_callgrind.sh needs valgrind" >&2; exit 1; }
mkdir -p "$out"
exec 3< <(Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1280x800x24 2>/dev/null)
xvfb=$!
read -r display <&3
export DISPLAY=":$display" TOLVAN_TRACE=1
trap 'kill "$xvfb" 2>/dev/null || true' EXIT

# Runs one program under callgrind, dumps the profile at its "shown" line, ends it.
profile() {
  local name=$1
  shift
  rm -f "$out/$name".*
  valgrind --tool=callgrind --callgrind-out-file="$out/$name.%p" "$@" >"$out/$name.log" 2>/dev/null &
  local pid=$!
  for _ in $(seq 600); do grep -q '^shown' "$out/$name.log" && break; sleep 0.1; done
  callgrind_control -d "$pid" >/dev/null 2>&1 || true
  sleep 1
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local file
  file=$(ls "$out/$name".*.1 2>/dev/null | head -n1)
  [ -n "$file" ] || { echo "no profile for $name" >&2; exit 1; }
  awk '/^summary:/ {print $2; exit}' "$file"
}

home=$(mktemp -d /tmp/tolvan-callgrind-home-XXXXXX)
bare=$(profile bare "$bin/tolvan-bare-window-text")
tolvan=$(profile tolvan "$bin/tolvan" --home "$home")
rm -rf "$home"
awk -v b="$bare" -v t="$tolvan" -v o="$out" 'BEGIN {
  printf "instructions to the first paint: bare Korean window %.1f M, tolvan %.1f M, ratio %.2f (profiles in %s)\n",
         b / 1e6, t / 1e6, t / b, o }'
