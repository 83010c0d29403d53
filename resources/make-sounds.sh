#!/usr/bin/env bash
# Makes the four sound files in sound/: chimes synthesised with sox, the two market
# reminders spoken by espeak-ng's Korean voice after a short chime, mp3 through ffmpeg.
# The outputs are committed, so a build never needs these tools.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out="$here/sound"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

rate=22050

# One bell-like note: a sine with a quieter octave, sharp attack, long fade.
# note FILE FREQ LENGTH DELAY
note() {
  sox -R -n -r "$rate" -c 1 -b 16 "$1" synth "$3" sine "$2" sine mix "$(($2 * 2))" \
    fade l 0.004 "$3" "$(awk "BEGIN{print $3 - 0.01}")" vol 0.45 pad "$4" 0
}

# chime FILE LENGTH FREQ:DELAY...
chime() {
  local file=$1 len=$2 i=0 parts=()
  shift 2
  for tone in "$@"; do
    note "$tmp/n$i.wav" "${tone%%:*}" "$len" "${tone##*:}"
    parts+=("$tmp/n$i.wav")
    i=$((i + 1))
  done
  sox -R -m "${parts[@]}" -r "$rate" -c 1 -b 16 "$file" gain -n -3
}

mp3() {
  ffmpeg -loglevel error -y -i "$1" -ac 1 -ar "$rate" -codec:a libmp3lame -b:a 48k \
    -map_metadata -1 -fflags +bitexact -flags:a +bitexact "$2"
}

# A price target was met: a bright rising arpeggio.
chime "$tmp/hope.wav" 0.9 1047:0 1319:0.09 1568:0.18 2093:0.27
mp3 "$tmp/hope.wav" "$out/hope.mp3"

# General alert: a short two-note ding-dong, kept as wav.
chime "$out/notify.wav" 0.5 1319:0 1047:0.16

# Market reminders: chime, a breath, then the sentence. The numeral is written in
# Hangul because the voice pauses between "10" and "분".
speak() {
  chime "$tmp/pre_short.wav" 0.45 1568:0 2093:0.12
  sox -R "$tmp/pre_short.wav" "$tmp/pre.wav" pad 0 0.15
  espeak-ng -v ko -s 150 -w "$tmp/voice_raw.wav" "$1"
  sox -R "$tmp/voice_raw.wav" -r "$rate" -c 1 -b 16 "$tmp/voice.wav" gain -n -2
  sox -R "$tmp/pre.wav" "$tmp/voice.wav" "$tmp/speech.wav" pad 0 0.2
  mp3 "$tmp/speech.wav" "$2"
}
speak "장시작 십분전입니다." "$out/uptostart.mp3"
speak "장종료 십분전입니다." "$out/tofinal.mp3"

ls -l "$out"
