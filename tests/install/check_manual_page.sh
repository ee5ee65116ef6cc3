#!/usr/bin/env bash
# Formats the manual page as man does and fails on any warning groff gives (the same check lintian makes).
set -euo pipefail
command -v man >/dev/null || { echo "man is not installed (Debian package man-db)"; exit 77; }
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$1" 2>/dev/null)
for section in NAME SYNOPSIS OPTIONS SETTINGS FILES "EXIT STATUS"; do
  grep -qx "$section" <<<"$text" || { echo "no section $section"; exit 1; }
done
