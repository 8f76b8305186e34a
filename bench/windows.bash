# Sourced by the shell benchmarks that drive a program on an X server of
# their own (bench/*.sh; this file is not one, so make bench does not run it).

now() { date +%s.%N; }

# A visible window called exactly $1 (xdotool's search ignores case, and
# the installer's main window is "install", its boxes "Install").
window_titled() {
  local id
  for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
  done
  return 1
}

wait_window() {
  local id tries=0
  until id=$(window_titled "$1"); do
    sleep 0.02
    tries=$((tries + 1))
    [ $tries -lt 1500 ] || { echo "no window titled $1 after 30 s" >&2; return 1; }
  done
  echo "$id"
}
