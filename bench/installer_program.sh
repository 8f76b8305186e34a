#!/bin/bash
# The whole installer from a distribution directory on a virtual X server,
# against cp -r, sync and cmp doing the same work (copy, make durable, read
# both back), side by side in one run: a distribution of one large file and
# many small ones. Prints the throughput of each, their ratio, and the CPU
# time the installer's window thread spent during the copy against the copy
# thread's.
#   installer_program.sh BUILD
# INSTALLER_BENCH_MIB sets the large file's size (1024), INSTALLER_BENCH_DIR
# the place (the temporary directory), INSTALLER_BENCH_SMALL the number of
# small files (200), INSTALLER_BENCH_ROUNDS the rounds (3).
set -eu
build=$(cd "${1:-build}" && pwd)
mib=${INSTALLER_BENCH_MIB:-1024}
small=${INSTALLER_BENCH_SMALL:-200}
rounds=${INSTALLER_BENCH_ROUNDS:-3}
work=${INSTALLER_BENCH_DIR:-${TMPDIR:-/tmp}}/installer_program_bench
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "installer_program: $tool is missing (scripts/bootstrap installs it)"; exit 1; }
done
[ -x "$build/dist/install" ] || { echo "installer_program: no $build/dist/install (make dist)"; exit 1; }

# The distribution: the installer and its command file, the large file kept
# between runs, the small files of 1 to 64 KiB.
src=$work/dist
mkdir -p "$src"
cp "${INSTALLER_BENCH_PROGRAM:-$build/dist/install}" "$src/install.new" && mv "$src/install.new" "$src/install"
# The installer finds its desktop drivers beside it, as in the distribution.
cp "$build"/dist/orvane-driver-*.so "$src/"
if [ "$(stat -c %s "$src/LARGE.BIN" 2>/dev/null || echo 0)" != $((mib << 20)) ]; then
  echo "installer_program: writing a $mib MiB file in $src"
  head -c $((mib << 20)) /dev/urandom >"$src/LARGE.BIN"
fi
files=LARGE.BIN
for i in $(seq 1 "$small"); do
  [ -f "$src/S$i.BIN" ] || head -c $(((i * 331 % 64 + 1) << 10)) /dev/urandom >"$src/S$i.BIN"
  files="$files S$i.BIN"
done
total=0
for f in $files; do total=$((total + $(stat -c %s "$src/$f"))); done
{ echo "#$total"; for f in $files; do echo "$f"; done; } >"$src/INSTALL.INS"

# A server of its own, on a display it chooses.
home=$work/home
mkdir -p "$home"
: >"$work/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$! wm=
trap 'kill $(cat "$work/installer.pid" 2>/dev/null) $wm $xvfb 2>/dev/null || true; rm -rf "$home" "$work/peer"' EXIT
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
fi
echo 'X 1 0:1 / /proc rw - proc proc rw' >"$work/mountinfo"

. "$(dirname "$0")/windows.bash"
# Nanoseconds on the processor of every thread of $1 still there, "tid ns" a line.
thread_times() {
  for t in /proc/$1/task/*; do
    read -r ns _ <"$t/schedstat" 2>/dev/null && echo "${t##*/} $ns"
  done
}

peer_run() {
  rm -rf "$work/peer"
  sync
  local t0 t1
  t0=$(now)
  cp -r "$src" "$work/peer" && sync
  for f in $files; do cmp -s "$src/$f" "$work/peer/$f"; done
  t1=$(now)
  echo "$t0 $t1" | awk '{ print $2 - $1 }'
}

# Seconds from Install to the final box, then the window thread's and the
# copy thread's CPU seconds in that time.
installer_run() {
  rm -rf "$home/ORVMON" "$home/.config" "$home/.local"
  sync
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share ORVANE_MOUNTINFO=$work/mountinfo \
    SDL_VIDEODRIVER=x11 "$src/install" >/dev/null 2>&1 &
  local pid=$! dialog box t0 t1 samples=$work/samples
  echo $pid >"$work/installer.pid"
  dialog=$(wait_window install)
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  : >"$samples"
  thread_times $pid >"$samples.start"
  t0=$(now)
  xdotool key Return
  # Every thread's last figure before it ended: the copy thread ends as
  # the box opens.
  while ! box=$(window_titled Install); do
    thread_times $pid >>"$samples"
    sleep 0.05
    kill -0 $pid 2>/dev/null || { echo "installer_program: the installer ended before its last box" >&2; exit 1; }
    [ "$(echo "$t0 $(now)" | awk '{ print ($2 - $1 > 600) }')" = 0 ] ||
      { echo "installer_program: no last box after ten minutes" >&2; exit 1; }
  done
  t1=$(now)
  thread_times $pid >>"$samples"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  wait $pid || { echo "installer_program: the installer failed" >&2; exit 1; }
  for f in $files; do cmp -s "$src/$f" "$home/ORVMON/$f" || { echo "installer_program: $f differs" >&2; exit 1; }; done
  awk -v pid=$pid -v seconds="$(echo "$t0 $t1" | awk '{ print $2 - $1 }')" '
    FILENAME ~ /start$/ { start[$1] = $2; next }
    { last[$1] = $2 }
    END {
      for (t in last) {
        used = (last[t] - start[t]) / 1e9
        if (t == pid) window = used; else if (used > copy) copy = used
      }
      print seconds, window, copy
    }' "$samples.start" "$samples"
}

bytes=$total
printf '%-6s %12s %12s %8s %14s %14s %9s\n' round "peer MB/s" "install MB/s" ratio "window CPU s" "copy CPU s" "window %"
for r in $(seq 1 "$rounds"); do
  peer=$(peer_run)
  read -r seconds window copy < <(installer_run)
  awk -v r=$r -v b=$bytes -v p=$peer -v s=$seconds -v w=$window -v c=$copy 'BEGIN {
    printf "%-6d %12.0f %12.0f %7.2fx %14.3f %14.3f %8.1f%%\n", r, b / p / 1e6, b / s / 1e6, p / s, w, c, 100 * w / c
  }'
done
