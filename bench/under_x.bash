# Shared by the bench scripts that run vork on an X server (Xvfb) with the real clock.

# run_in_env "VAR=value,VAR=value" COMMAND...: COMMAND with those variables set ("" for none).
run_in_env() {
  local vars
  IFS=',' read -r -a vars <<<"$1"
  shift
  env ${vars[@]+"${vars[@]}"} "$@"
}

# Inside the X session, with $vork and $work set: starts vork on that display with the
# arguments given, SDL's disk driver standing in for a sound card (paced like one, writing
# to /dev/null) and its standard error into $work/vork.err, and waits for its main window;
# sets pid and win.
start_vork() {
  env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$vork" "$@" 2>"$work/vork.err" &
  pid=$!
  win=""
  for _ in $(seq 1 300); do  # a loaded machine may take seconds
    win=$(xdotool search --name '^Vork$' 2>/dev/null | head -1 || true)
    [ -n "$win" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "no main window" >&2
  kill "$pid" 2>/dev/null
  return 1
}

# Processor time of $pid so far, in clock ticks (getconf CLK_TCK a second).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }

key() { xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key --clearmodifiers "$1"; }
