#!/usr/bin/env bash
# The panel as a real X11 window under Xvfb with a window manager (openbox, whose Alt+F4 closes
# the active window as desktops do): it shows and takes a screenshot; at level 0 neither the
# window system's close (Alt+F4), Ctrl+Q nor F11 ends it; with ExitLevel=0 the close asks first.
set -euo pipefail
panel=$1
demo=$2
arbeit=$(mktemp -d)
# Xvfb picks a free display itself and writes its number once it accepts connections: no
# guessed number that another test's server may hold, no polling for the socket. -noreset: the
# server would otherwise reset when its last client (the check below) leaves, and refuse the
# panel's connection meanwhile.
mkfifo "$arbeit/anzeige"
exec {anzeigefd}<>"$arbeit/anzeige"
Xvfb -displayfd "$anzeigefd" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$arbeit/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill ${pid:-0} ${wm:-0} 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -rf "$arbeit"' EXIT
nummer=""
read -r -t 30 -u "$anzeigefd" nummer || true
exec {anzeigefd}<&-
[ -n "$nummer" ] || { echo "Xvfb did not start"; cat "$arbeit/xvfb.log"; exit 1; }
export DISPLAY=":$nummer"
xdpyinfo >/dev/null || { echo "display $DISPLAY does not answer"; cat "$arbeit/xvfb.log"; exit 1; }
# The window manager with its own default key bindings, not those of whoever runs the test; the
# panel keeps what it shows last in a state folder of the test's own.
export XDG_CONFIG_HOME="$arbeit/config" XDG_STATE_HOME="$arbeit/state"
openbox --sm-disable >"$arbeit/wm.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || { echo "openbox did not start"; cat "$arbeit/wm.log"; exit 1; }
sleep 0.5  # its key bindings are grabbed right after it announced itself
cp -r "$demo" "$arbeit/panel"
log="$arbeit/panel/zyklora-panel.log"

# Starts the panel and sets $pid and $fenster (its own window: mapped, named after the page).
starten() {
  env -u QT_QPA_PLATFORM "$panel" --panel "$arbeit/panel" -platform xcb >"$arbeit/panel.log" 2>&1 &
  pid=$!
  fenster=""
  for _ in $(seq 300); do
    fenster=$(xdotool search --onlyvisible --name '^Zyklora$' 2>/dev/null | tail -n 1 || true)
    [ -n "$fenster" ] && break
    kill -0 $pid 2>/dev/null || { echo "the panel ended before its window showed"; cat "$arbeit/panel.log" "$arbeit/xvfb.log"; exit 1; }
    sleep 0.2
  done
  [ -n "$fenster" ] || { echo "no panel window"; cat "$arbeit/panel.log"; exit 1; }
  sleep 1
}
# How often the panel's log says `$1`.
anzahl() {
  local n
  n=$(grep -c -- "$1" "$log" 2>/dev/null) || true
  echo "${n:-0}"
}
# Waits until the log says `$1` `$2` times.
warten() {
  for _ in $(seq 100); do
    [ "$(anzahl "$1")" -ge "$2" ] && return 0
    kill -0 $pid 2>/dev/null || { echo "the panel ended instead of its log saying '$1'"; exit 1; }
    sleep 0.1
  done
  echo "the panel's log does not say '$1' $2 times"; cat "$log" "$arbeit/panel.log" 2>/dev/null; exit 1
}
# The panel window active, then `$1` pressed as a keyboard would.
druecken() {
  xdotool windowactivate --sync "$fenster" 2>/dev/null || xdotool windowfocus --sync "$fenster"
  xdotool key "$1"
}
laeuft() {
  sleep 1
  kill -0 $pid 2>/dev/null || { echo "$1 ended the panel"; cat "$log" "$arbeit/panel.log"; exit 1; }
}

starten
xwd -id "$fenster" -silent -out "$arbeit/fenster.xwd"
groesse=$(stat -c %s "$arbeit/fenster.xwd")
[ "$groesse" -gt 1000000 ] || { echo "screenshot too small: $groesse bytes"; exit 1; }

# Level 0, the exit taking level 5: refused each time, with a message the operator closes.
druecken alt+F4
warten "exit refused: level 0 is below ExitLevel=5" 1
laeuft "Alt+F4"
xdotool key Return
druecken ctrl+q
laeuft "Ctrl+Q"
druecken F11
warten "exit refused: level 0 is below ExitLevel=5" 2
laeuft "F11"
[ "$(anzahl "the operator is asked")" -eq 0 ] || { echo "a question below the exit level"; exit 1; }
# Minimised by the window manager (its title bar's key): back at once, no task bar needed.
xdotool windowminimize --sync "$fenster"
zurueck=""
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Zyklora$' 2>/dev/null | grep -qx "$fenster" && { zurueck=1; break; }
  sleep 0.1
done
[ -n "$zurueck" ] || { echo "the minimised panel did not come back"; exit 1; }
laeuft "the minimise"
kill $pid
wait $pid 2>/dev/null || true

# From level 0 on: the window system's close asks, and the panel runs until it is answered.
sed -i 's/^StartLevel=0\r\{0,1\}$/StartLevel=0\nExitLevel=0/' "$arbeit/panel/Parameter/Panel.ini"
grep -q "^ExitLevel=0" "$arbeit/panel/Parameter/Panel.ini" || { echo "ExitLevel not set"; exit 1; }
starten
druecken alt+F4
warten "exit at level 0: the operator is asked" 1
laeuft "the close with its question open"
# Escape answers no.
xdotool key Escape
laeuft "the no to the question"
kill $pid
wait $pid 2>/dev/null || true
echo "1 passed, 0 failed"
