#!/bin/sh
# The sweep test: the real program, under a virtual X server, runs every command of its menus,
# bars and hot keys and then a minute of random input on a document of our own (the program's
# own sweep, see src/app/CommandSweep.h), in a home folder of its own.
# Usage: run_sweep.sh <program> <fixture> commands|random [seed] [seconds] [contexts]
#   The fixture may be of any format the program opens; it is saved again in its own format
#   where the program writes that format, else as RTF.
#   commands: every command in each of the contexts (names separated by commas, see
#             src/app/CommandSweep.h; every default one when none are given), no random input;
#   random:   a minute of random keys, clicks and drags with the fixed seed, no commands.
program=$1
fixture=$2
pass=${3:-commands}
seed=${4:-43}
case $pass in
  commands) seconds=0 commands=1 contexts=${6:-} ;;
  random) seconds=${5:-60} commands=0 contexts= ;;
  *) echo "unknown pass $pass"; exit 2 ;;
esac
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is missing: the sweep test is skipped (install the xvfb package)"
  exit 77
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"
# A runtime folder of its own: the program must not hand its document over to another instance
# (a test process serving other instances, or a program a person is using).
mkdir -m 700 "$work/runtime"
ext=${fixture##*.}
case $ext in
  rtf|doc|docx|txt) saved_ext=$ext ;;
  *) saved_ext=rtf ;;
esac
cp "$fixture" "$work/sweep.$ext" || exit 1
unset QT_QPA_PLATFORM
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" BROWSER=true \
  TESSARIN_SWEEP="$seed" TESSARIN_SWEEP_SECONDS=$seconds TESSARIN_SWEEP_COMMANDS=$commands \
  TESSARIN_SWEEP_CONTEXTS="$contexts" \
  TESSARIN_SWEEP_SAVE="$work/saved.$saved_ext" \
  timeout -k 10 "${SWEEP_TIMEOUT:-270}" xvfb-run -a -s "-screen 0 1400x900x24" "$program" "$work/sweep.$ext"
status=$?
if [ $status -ne 0 ]; then
  echo "the sweep failed with status $status"
  exit 1
fi
# Random input may leave the document empty, and an empty text file has no bytes.
[ -e "$work/saved.$saved_ext" ] || { echo "no saved document"; exit 1; }
echo "the sweep ran clean"
