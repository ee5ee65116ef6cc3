#!/usr/bin/env bash
# Formats the manual page as man does and fails on any warning groff gives (the same check lintian makes),
# on a missing section, and on an option that lumbra32 --help lists but the page does not.
#   check_manual_page.sh PAGE [PROGRAM]
set -euo pipefail
page=$1 program=${2:-}
command -v man >/dev/null || { echo "man is not installed (Debian package man-db)"; exit 77; }
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS SETTINGS FILES "EXIT STATUS"; do
  grep -qx "$section" <<<"$text" || { echo "the page has no section $section"; exit 1; }
done
[ -n "$program" ] || exit 0
# The page's source with its escaped hyphens plain, so that an option is found whole however it is set.
source=$(sed 's/\\-/-/g' "$page")
missing=()
while read -r option; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$source" || missing+=("$option")
done < <("$program" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p')
if [ ${#missing[@]} -gt 0 ]; then
  echo "options of $program --help missing from the manual page: ${missing[*]}"
  exit 1
fi
