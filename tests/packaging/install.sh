#!/usr/bin/env bash
# install.sh BUILD APP_ID SANDBOX: `cmake --install` into a temporary prefix lays out the
# tree, and the installed programs, run by a user with a fresh home, find their parts in
# it and keep their data in ~/.local/share/tolvan, writing nothing into the prefix.
set -euo pipefail
build=$1 id=$2 sandbox=$3
sources=$(cd "$(dirname "$0")/../.." && pwd)

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "install.sh: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
P=$(cd "$tmp/prefix" && pwd -P)
touch "$tmp/installed"

# The tree.
[ "$(ls "$P/bin" | tr '\n' ' ')" = "tolvan tolvan-cli " ] || fail "bin/ holds $(ls "$P/bin")"
for f in bin/tolvan bin/tolvan-cli lib/tolvan/tolvan-disclosure-reader; do
  [ -f "$P/$f" ] && [ -x "$P/$f" ] || fail "no program $f"
done
for f in lib/tolvan/tolvan_webengine.so lib/tolvan/tolvan_multimedia.so \
    lib/tolvan/tolvan_workbook.so share/tolvan/rscdata.rcc share/tolvan/tolvan.png \
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg"; do
  [ -f "$P/$f" ] || fail "no $f"
done
for sound in "$sources"/resources/sound/*; do
  cmp -s "$sound" "$P/share/tolvan/sound/$(basename "$sound")" || fail "sound $(basename "$sound")"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$P/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || fail "no ${size} px icon"
  # Width and height of the PNG's header chunk.
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "$w $h" = "$size $size" ] || fail "the ${size} px icon is ${w}x${h}"
done

# A user with nothing set up but a home.
home=$tmp/home
data=$home/.local/share/tolvan
mkdir -p "$home"
# env execs the program: a background run's pid is the program's own.
run=(env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen)
# What the test run itself sets for the programs (the web engine as root, a sanitizer
# build's options) goes through.
for name in QTWEBENGINE_CHROMIUM_FLAGS ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
  [ -z "${!name:-}" ] || run+=("$name=${!name}")
done

out=$("${run[@]}" "$P/bin/tolvan-cli" paths)
expected="ProgramFolder=$data/
ResourceLibrary=$P/share/tolvan/rscdata.rcc
Sounds=$P/share/tolvan/sound
DisclosureReader=$P/lib/tolvan/tolvan-disclosure-reader"
[ "$out" = "$expected" ] || fail "tolvan-cli paths said:
$out
expected:
$expected"
[ ! -e "$data" ] || fail "a read-only command made the program folder"

# The services from the stand-in.
"$sandbox" --exit-with-parent >"$tmp/sandbox.out" &
pids+=($!)
url=
for _ in $(seq 100); do
  url=$(sed -n 's/^listening //p' "$tmp/sandbox.out")
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || fail "the stand-in service did not start"
mkdir -p "$data"
printf '[Install]\r\nserviceHost=%s\r\nquoteHost=%s\r\ndisclosureHost=%s\r\nexchangeHost=%s\r\n' \
  "$url" "$url" "$url" "$url" >"$data/install.ini"

# The web page reader in lib/tolvan, and the web engine module beside it.
"${run[@]}" "$P/bin/tolvan-cli" disclosures >"$tmp/disclosures.out" 2>&1 ||
  fail "tolvan-cli disclosures: $(cat "$tmp/disclosures.out")"

# The window program: its folder prepared, the resource library of the prefix opened.
"${run[@]}" "$P/bin/tolvan" >"$tmp/tolvan.log" 2>&1 &
tolvan=$!
pids+=($tolvan)
for _ in $(seq 600); do
  grep -qF "$P/share/tolvan/rscdata.rcc" "/proc/$tolvan/maps" 2>/dev/null && break
  kill -0 "$tolvan" 2>/dev/null || fail "tolvan ended at start: $(cat "$tmp/tolvan.log")"
  sleep 0.1
done
grep -qF "$P/share/tolvan/rscdata.rcc" "/proc/$tolvan/maps" ||
  fail "tolvan did not open $P/share/tolvan/rscdata.rcc"
sleep 2
kill -TERM "$tolvan"
# The stop signal runs the exit sequence; a box waiting for an answer would hold it.
for _ in $(seq 300); do
  kill -0 "$tolvan" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$tolvan" 2>/dev/null && fail "tolvan did not end on a stop signal: $(cat "$tmp/tolvan.log")"
rc=0
wait "$tolvan" || rc=$?
[ "$rc" -eq 0 ] || fail "tolvan ended with $rc: $(cat "$tmp/tolvan.log")"
for sub in trade diary schedule sound; do [ -d "$data/$sub" ] || fail "no $sub/ in $data"; done
for sound in "$sources"/resources/sound/*; do
  cmp -s "$sound" "$data/sound/$(basename "$sound")" || fail "$(basename "$sound") not copied"
done
[ -f "$data/mervok.ini" ] || fail "the settings were not written to $data"
changed=$(find "$P" -cnewer "$tmp/installed")
[ -z "$changed" ] || fail "written into the prefix: $changed"
echo "install.sh: the installed tree works from $P"
