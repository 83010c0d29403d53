#!/usr/bin/env bash
# validate.sh DESKTOP_ENTRY METAINFO: the desktop's own validators accept the built files,
# and the entry names what the program and the package rely on.
set -euo pipefail
entry=$1 metainfo=$2

desktop-file-validate "$entry"
appstreamcli validate --no-net "$metainfo"

fail() { echo "validate.sh: $*" >&2; exit 1; }
for line in 'Name=Tolvan' 'Exec=tolvan' 'Categories=Office;Finance;' 'StartupWMClass=Tolvan' \
    "Icon=$(basename "$entry" .desktop)"; do
  grep -qxF "$line" "$entry" || fail "$entry lacks $line"
done
grep -q '^Name\[ko\]=' "$entry" || fail "$entry has no Korean name"
# The comment is Korean: it holds Hangul syllables (UTF-8 lead bytes EA to ED).
LC_ALL=C grep -q $'^Comment=.*[\xea-\xed]' "$entry" || fail "$entry has no Korean comment"
grep -qF "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
  fail "$metainfo does not launch $(basename "$entry")"
grep -q '<summary xml:lang="ko">' "$metainfo" || fail "$metainfo has no Korean summary"
echo "validate.sh: both files accepted"
