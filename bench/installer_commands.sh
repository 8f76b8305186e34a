#!/bin/bash
# The whole installer on a virtual X server with ever longer command files:
# 2,500, 5,000 and 10,000 lines naming 500, 1,000 and 2,000 small files
# (each file line with a sub-directory line and three total lines before
# it). Prints, for each, the seconds from Install to the last box and the
# installer's peak memory (VmHWM): the time should grow with the lines, the
# memory not at all.
#   installer_commands.sh BUILD
# INSTALLER_COMMANDS_DIR sets the place (/dev/shm where it can be written,
# so that the syncs of each copy cost little, else the temporary directory).
set -eu
build=$(cd "${1:-build}" && pwd)
place=${INSTALLER_COMMANDS_DIR:-}
if [ -z "$place" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then place=/dev/shm; else place=${TMPDIR:-/tmp}; fi
fi
work=$place/installer_commands_bench.$$
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "installer_commands: $tool is missing (scripts/bootstrap installs it)"; exit 1; }
done
[ -x "$build/dist/install" ] || { echo "installer_commands: no $build/dist/install (make dist)"; exit 1; }
mkdir -p "$work/home"

: >"$work/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $(cat "$work/installer.pid" 2>/dev/null) $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
echo 'X 1 0:1 / /proc rw - proc proc rw' >"$work/mountinfo"

. "$(dirname "$0")/windows.bash"

# A distribution of $1 files of 16 to 512 bytes, five command lines each.
make_distribution() {
  local src=$work/dist$1 i
  mkdir -p "$src"
  cp "$build/dist/install" "$build"/dist/orvane-driver-*.so "$src/"
  for i in $(seq 1 "$1"); do head -c $((i * 37 % 497 + 16)) /dev/urandom >"$src/F$i.DAT"; done
  local total
  total=$(du -cb "$src"/F*.DAT | tail -1 | cut -f1)
  for i in $(seq 1 "$1"); do
    printf '~D%d\n#%d\n#%d\n#%d\nF%d.DAT\n' $((i % 50)) "$total" "$total" "$total" "$i"
  done >"$src/INSTALL.INS"
  echo "$src"
}

# Seconds from Install to the last box, and VmHWM in kB there.
installer_run() {
  local src=$1 home=$work/home
  rm -rf "$home/ORVMON" "$home/.config" "$home/.local"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share ORVANE_MOUNTINFO=$work/mountinfo \
    SDL_VIDEODRIVER=x11 "$src/install" >/dev/null 2>&1 &
  local pid=$! dialog box t0 t1 hwm
  echo $pid >"$work/installer.pid"
  dialog=$(wait_window install)
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  t0=$(now)
  xdotool key Return
  while ! box=$(window_titled Install); do
    sleep 0.02
    kill -0 $pid 2>/dev/null || { echo "installer_commands: the installer ended before its last box" >&2; exit 1; }
    [ "$(echo "$t0 $(now)" | awk '{ print ($2 - $1 > 600) }')" = 0 ] ||
      { echo "installer_commands: no last box after ten minutes" >&2; exit 1; }
  done
  t1=$(now)
  hwm=$(awk '/^VmHWM:/ { print $2 }' /proc/$pid/status)
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  wait $pid || { echo "installer_commands: the installer failed" >&2; exit 1; }
  local copied
  copied=$(find "$home/ORVMON" -name 'F*.DAT' | wc -l)
  [ "$copied" = "$2" ] || { echo "installer_commands: $copied of $2 files copied" >&2; exit 1; }
  echo "$t0 $t1 $hwm" | awk '{ print $2 - $1, $3 }'
}

printf '%-8s %7s %9s %13s %11s\n' lines files seconds "ms/1000 lines" "VmHWM kB"
for files in 500 1000 2000; do
  src=$(make_distribution $files)
  read -r seconds hwm < <(installer_run "$src" $files)
  awk -v f=$files -v s=$seconds -v h=$hwm 'BEGIN {
    printf "%-8d %7d %9.2f %13.0f %11d\n", 5 * f, f, s, 1000 * s / (5 * f / 1000), h
  }'
  rm -rf "$src"
done
