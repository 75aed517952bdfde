#!/usr/bin/env bash
# The panel as a real X11 window under Xvfb: it shows, takes a screenshot, and F11 (exit, with
# nothing pending) ends it.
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
trap 'kill $xvfb 2>/dev/null || true; kill ${pid:-0} 2>/dev/null || true; rm -rf "$arbeit"' EXIT
nummer=""
read -r -t 30 -u "$anzeigefd" nummer || true
exec {anzeigefd}<&-
[ -n "$nummer" ] || { echo "Xvfb did not start"; cat "$arbeit/xvfb.log"; exit 1; }
export DISPLAY=":$nummer"
xdpyinfo >/dev/null || { echo "display $DISPLAY does not answer"; cat "$arbeit/xvfb.log"; exit 1; }
cp -r "$demo" "$arbeit/panel"
env -u QT_QPA_PLATFORM "$panel" --panel "$arbeit/panel" -platform xcb >"$arbeit/panel.log" 2>&1 &
pid=$!
fenster=""
for _ in $(seq 300); do
  # The panel's own window: mapped, named after the page.
  fenster=$(xdotool search --onlyvisible --name '^Zyklora$' 2>/dev/null | tail -n 1 || true)
  [ -n "$fenster" ] && break
  kill -0 $pid 2>/dev/null || { echo "the panel ended before its window showed"; cat "$arbeit/panel.log" "$arbeit/xvfb.log"; exit 1; }
  sleep 0.2
done
[ -n "$fenster" ] || { echo "no panel window"; cat "$arbeit/panel.log"; exit 1; }
sleep 1
xwd -id "$fenster" -silent -out "$arbeit/fenster.xwd"
groesse=$(stat -c %s "$arbeit/fenster.xwd")
[ "$groesse" -gt 1000000 ] || { echo "screenshot too small: $groesse bytes"; exit 1; }
# No window manager runs: give the window the focus, then press the key as a keyboard would.
xdotool windowfocus --sync "$fenster"
xdotool key F11
for _ in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "F11 did not end the panel"; cat "$arbeit/panel.log"; exit 1; fi
wait $pid
echo "1 passed, 0 failed"
