#!/usr/bin/env bash
# Installs the build into a temporary prefix, makes the prefix read-only, and runs the installed program
# with a home folder of its own: the settings are read from, and written to, the user's configuration
# folder, and nothing is written in the prefix.
#   installed_program_test.sh BUILD_DIR HAVE_DEMO HAVE_GUI
set -euo pipefail
build=$1 have_demo=$2 have_gui=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/lumbra32-install-XXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
expected=(bin/lumbra32 share/man/man6/lumbra32.6 share/doc/lumbra32/copyright)
if [ "$have_gui" = 1 ]; then
  expected+=(share/applications/lumbra32.desktop share/metainfo/net.lumbra32.lumbra32.metainfo.xml
    share/icons/hicolor/scalable/apps/lumbra32.svg)
  for size in 16 22 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/lumbra32.png"); done
fi
[ "$have_demo" = 1 ] && expected+=(share/lumbra32/demo.nes)
for f in "${expected[@]}"; do
  [ -f "$prefix/$f" ] || fail "cmake --install did not lay out $f"
done

chmod -R a-w "$prefix"
stamp=$work/stamp
touch "$stamp"
export HOME=$work/home
unset XDG_CONFIG_HOME
mkdir -p "$HOME"
config=$HOME/.config/lumbra32
lumbra32=$prefix/bin/lumbra32

# --help names the folder in use.
"$lumbra32" --help | grep -qxF "settings folder: $config (the user's configuration folder)" ||
  fail "--help does not name $config: $("$lumbra32" --help | tail -n 1)"

# Reading: a cartridge that loops on JMP $C000 runs fewer instructions in ten frames with "CPU Cycles" = 80,
# stored in the user's folder, than with the default 115.
rom=$work/loop.nes
{
  printf 'NES\032\001\001'
  head -c 10 /dev/zero
  printf '\114\000\300'                       # $C000: JMP $C000
  head -c $((16384 - 3 - 6)) /dev/zero
  printf '\000\300\000\300\000\300'           # NMI, reset and BRK vectors: $C000
  head -c 8192 /dev/zero
} >"$rom"
instructions() {
  "$lumbra32" --headless "$rom" --frames 10 --bench | sed -n 's/.*instructions: \([0-9]*\).*/\1/p'
}
plain=$(instructions)
[ ! -e "$config" ] || fail "a run that writes no setting made $config"

# Writing: the window records the cartridge it opened in File > Recent, which makes the folder, mode 0700.
if [ "$have_gui" = 1 ]; then
  "$lumbra32" --frames 2 "$rom" >/dev/null || fail "the window's run of $rom failed"
  [ "$(stat -c %a "$config")" = 700 ] || fail "$config is missing or not mode 0700"
  grep -qF "$rom" "$config/lumbra32.ini" || fail "the window wrote no Recent entry into $config/lumbra32.ini"
fi

mkdir -p "$config"
printf '[Options]\r\nCPU Cycles=80\r\n' >>"$config/lumbra32.ini"
slow=$(instructions)
[ -n "$plain" ] && [ -n "$slow" ] && [ "$slow" -lt "$plain" ] ||
  fail "the setting in $config was not read ($slow instructions with 80 cycles, $plain without)"

# Nothing was written in the prefix.
changed=$(find "$prefix" -newer "$stamp")
[ -z "$changed" ] || fail "written in the read-only prefix: $changed"
echo "settings read from and written to $config; nothing written in $prefix"
