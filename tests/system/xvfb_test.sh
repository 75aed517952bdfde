#!/usr/bin/env bash
# The panel as a real X11 window under Xvfb: it shows, takes a screenshot, and F11 (exit, with
# nothing pending) ends it.
set -euo pipefail
panel=$1
demo=$2
arbeit=$(mktemp -d)
anzeige=":$((90 + RANDOM % 400))"
Xvfb "$anzeige" -screen 0 1280x1024x24 -nolisten tcp >"$arbeit/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; kill ${pid:-0} 2>/dev/null || true; rm -rf "$arbeit"' EXIT
export DISPLAY=$anzeige
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
cp -r "$demo" "$arbeit/panel"
env -u QT_QPA_PLATFORM "$panel" --panel "$arbeit/panel" -platform xcb >"$arbeit/panel.log" 2>&1 &
pid=$!
fenster=""
for _ in $(seq 100); do
  # The panel's own window: mapped, named after the page.
  fenster=$(xdotool search --onlyvisible --name '^Zyklora$' 2>/dev/null | tail -n 1 || true)
  [ -n "$fenster" ] && break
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
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "F11 did not end the panel"; cat "$arbeit/panel.log"; exit 1; fi
wait $pid
echo "1 passed, 0 failed"
