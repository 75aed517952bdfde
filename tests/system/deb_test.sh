#!/usr/bin/env bash
# The Debian package: built with CPack, without an error from lintian, its demo folder the one
# of the sources; then installed with dpkg on this system (CI runs as root in a container of
# its own) and started by an ordinary user: the panel copies the demo to the user's data
# folder, shows the page from there and an OK writes there. Nothing below the installed share
# folder changes, for root neither. The package is removed again at the end.
#   deb_test.sh BUILD_DIR DEMO_SOURCES
set -euo pipefail
build=$1
quellen=$2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || { echo "installing the package needs root or sudo without a password"; exit 1; }
  sudo="sudo -n"
fi
arbeit=$(mktemp -d)
chmod 755 "$arbeit"
installiert=""
aufraeumen() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  [ -n "$installiert" ] && $sudo dpkg --purge zyklora >/dev/null 2>&1 || true
  $sudo rm -rf "$arbeit"
}
trap aufraeumen EXIT
fehler() { echo "$*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$arbeit/paket" >"$arbeit/cpack.log" 2>&1 || { cat "$arbeit/cpack.log"; exit 1; }
paket=$(ls "$arbeit"/paket/zyklora_*.deb)
info=$(dpkg-deb --info "$paket")
grep -q "Package: zyklora" <<<"$info"
# The libraries linked, with the versions they need (dpkg-shlibdeps), and what is only loaded.
abhaengig=$(dpkg-deb -f "$paket" Depends)
for p in "libc6 (>=" "libstdc++6 (>=" "libqt6widgets6 (>=" "libqt6core6 (>=" "libsqlite3-0 (>=" \
         "libsodium23 (>=" "libmosquitto1 (>=" "libneatvnc0 (>=" "libaml0" "libgnutls30 (>=" \
         "libpixman-1-0" "qt6-qpa-plugins" "fonts-dejavu-core" "fonts-noto-core"; do
  grep -qF "$p" <<<"$abhaengig" || fehler "Depends lacks $p: $abhaengig"
done
# lintian: no error (warnings are listed in the README).
if ! lintian --fail-on error --tag-display-limit 0 "$paket" >"$arbeit/lintian.log" 2>&1; then
  cat "$arbeit/lintian.log"; fehler "lintian reports errors"
fi
cat "$arbeit/lintian.log"

# The demo in the package is the pristine one: the text sources as they are, the database as
# the sources make it, the pictures; nothing a run of the panel leaves (users, viewers, logs,
# locks, values of the simulated line).
dpkg-deb -x "$paket" "$arbeit/root"
demo=usr/share/zyklora/demo-panel
(cd "$arbeit/root/$demo" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$arbeit/im-paket"
{
  (cd "$quellen" && find Parameter Texte -type f && ls Zyklora/*.ini)
  echo Zyklora/Zyklora.mdb
  (cd "$arbeit/root/$demo" && ls Standard/*.gif Standard/*.wmf Standard/*.bmp)
} | sort >"$arbeit/erwartet"
diff "$arbeit/erwartet" "$arbeit/im-paket" || fehler "the package's demo folder holds other files than the sources"
grep -q "^Standard/F_Exit_1280.gif$" "$arbeit/im-paket" || fehler "the pictures are missing"
while read -r datei; do
  case $datei in Zyklora/Zyklora.mdb | Standard/*) continue ;; esac
  cmp -s "$quellen/$datei" "$arbeit/root/$demo/$datei" || fehler "$datei differs from its source"
done <"$arbeit/im-paket"
"$build/bin/zyklora-presets" import "$arbeit/frisch.mdb" "$quellen/Zyklora/presets.csv" >/dev/null
cmp -s "$arbeit/frisch.mdb" "$arbeit/root/$demo/Zyklora/Zyklora.mdb" || fehler "the package's database is not the one presets.csv makes"
grep -q "^License: Apache-2.0" "$arbeit/root/usr/share/doc/zyklora/copyright"
grep -q "libneatvnc0 (Neat VNC): ISC" "$arbeit/root/usr/share/doc/zyklora/copyright"

# Installed on this system, one test at a time (dpkg has one database).
exec {sperre}>/tmp/zyklora-deb-test.lock
flock -w 600 "$sperre" || fehler "another package test holds /tmp/zyklora-deb-test.lock"
if dpkg-query -W -f='${Status}' zyklora 2>/dev/null | grep -q "install ok installed"; then
  fehler "a zyklora package is installed on this system already; the test installs and removes its own"
fi
installiert=1
for _ in $(seq 60); do
  $sudo dpkg -i "$paket" >"$arbeit/dpkg.log" 2>&1 && break
  grep -q "lock" "$arbeit/dpkg.log" || { cat "$arbeit/dpkg.log"; fehler "dpkg -i failed"; }
  sleep 2  # another program of the system holds dpkg's lock
done
dpkg-query -W -f='${Status}' zyklora | grep -q "install ok installed" || { cat "$arbeit/dpkg.log"; fehler "not installed"; }
test -x /usr/bin/zyklora-panel
test -x /usr/bin/zyklora-log
test -f /usr/lib/zyklora/Zyklora.so
summen() {
  (cd /usr/share && find zyklora doc/zyklora -printf '%p %y %m %U %s\n' | sort
   find zyklora doc/zyklora -type f -exec sha256sum {} + | sort)
}
summen >"$arbeit/vorher"
unveraendert() {
  summen >"$arbeit/nachher"
  diff "$arbeit/vorher" "$arbeit/nachher" || fehler "below /usr/share something changed $*"
}

# An ordinary user: nobody, with a home of its own and nothing of this environment but what a
# sanitizer build needs.
heim="$arbeit/heim"
mkdir "$heim"
$sudo chown nobody: "$heim"
benutzer=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
[ "$(id -u)" -ne 0 ] && benutzer=(sudo -n "${benutzer[@]}")
umgebung=(env -i PATH=/usr/bin:/bin HOME="$heim" "LSAN_OPTIONS=${LSAN_OPTIONS:-}" "UBSAN_OPTIONS=${UBSAN_OPTIONS:-}" "ASAN_OPTIONS=${ASAN_OPTIONS:-}")
eigen="$heim/.local/share/zyklora"
"${benutzer[@]}" "${umgebung[@]}" QT_QPA_PLATFORM=offscreen /usr/bin/zyklora-panel \
  --state "$heim/state.json" --screenshot "$heim/erster.png" 2>"$arbeit/erster.err" \
  || { cat "$arbeit/erster.err"; fehler "the first start failed"; }
grep -q "first start: the installed demo panel folder '/usr/share/zyklora/demo-panel' was copied to '$eigen'" "$arbeit/erster.err" \
  || { cat "$arbeit/erster.err"; fehler "the first start did not say that it copied the demo"; }
grep -q "\"panel\": \"$eigen\"" "$heim/state.json" || { grep '"panel"' "$heim/state.json"; fehler "the panel is not on the user's folder"; }
grep -q '"MaschinenBez": "X7"' "$heim/state.json" || fehler "the demo page did not come up"
[ "$(stat -c %s "$heim/erster.png")" -gt 10000 ] || fehler "the screenshot of the first start is too small"
[ "$(stat -c %U "$eigen/Parameter/Line.ini")" = nobody ] || fehler "the copy is not the user's"
unveraendert "after the user's first start"

# The page from the user's folder takes an entry and OK writes it there: under Xvfb, row 1
# tapped at the place --state gives, 7 typed on the keyboard, F10.
mkfifo "$arbeit/anzeige"
exec {anzeigefd}<>"$arbeit/anzeige"
Xvfb -displayfd "$anzeigefd" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$arbeit/xvfb.log" 2>&1 &
xvfb=$!
nummer=""
read -r -t 30 -u "$anzeigefd" nummer || true
exec {anzeigefd}<&-
[ -n "$nummer" ] || { cat "$arbeit/xvfb.log"; fehler "Xvfb did not start"; }
export DISPLAY=":$nummer"
"${benutzer[@]}" "${umgebung[@]}" DISPLAY="$DISPLAY" /usr/bin/zyklora-panel -platform xcb \
  --state "$heim/xcb.json" 2>"$arbeit/xcb.err" || { cat "$arbeit/xcb.err"; fehler "the panel did not start on the display"; }
grep -q "was copied" "$arbeit/xcb.err" && fehler "the demo was copied a second time"
read -r x y < <(python3 -c '
import json, sys
z = json.load(open(sys.argv[1]))
t = z["page"]["TwipsProPixelX"]
f = next(c for c in z["children"] if c["name"] == "Sollwert" and c["index"] == 1)
print(int((f["left"] + f["width"] / 2) / t), int((f["top"] + f["height"] / 2) / t))' "$heim/xcb.json")
"${benutzer[@]}" "${umgebung[@]}" DISPLAY="$DISPLAY" /usr/bin/zyklora-panel -platform xcb >"$arbeit/panel.log" 2>&1 &
pid=$!
fenster=""
for _ in $(seq 300); do
  fenster=$(xdotool search --onlyvisible --name '^Zyklora$' 2>/dev/null | tail -n 1 || true)
  [ -n "$fenster" ] && break
  kill -0 $pid 2>/dev/null || { cat "$arbeit/panel.log"; fehler "the panel ended before its window showed"; }
  sleep 0.2
done
[ -n "$fenster" ] || { cat "$arbeit/panel.log"; fehler "no panel window"; }
sleep 1
xdotool mousemove --window "$fenster" "$x" "$y" click 1
sleep 0.5
xdotool windowfocus --sync "$fenster"
xdotool type 7
xdotool key Return
sleep 0.3
xdotool key F10
geschrieben=""
for _ in $(seq 100); do
  grep -A1 '^\[X7\]' "$eigen/Parameter/Line.ini" | grep -q '^Times=7000,' && { geschrieben=1; break; }
  sleep 0.1
done
kill $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
pid=""
[ -n "$geschrieben" ] || { cat "$arbeit/panel.log"; cat "$eigen/Parameter/Line.ini"; fehler "OK did not write 7 s into the user's Line.ini"; }
unveraendert "after an OK of the user"
[ "$(grep -c "first start: the installed demo panel folder" "$eigen/zyklora-panel.log")" -eq 1 ] \
  || { cat "$eigen/zyklora-panel.log"; fehler "the user's log does not tell of the copy once"; }

# Root without --panel works on a copy in its home too; on the installed demo it refuses.
wurzelheim="$arbeit/wurzelheim"
mkdir "$wurzelheim"
$sudo env -i PATH=/usr/bin:/bin HOME="$wurzelheim" "LSAN_OPTIONS=${LSAN_OPTIONS:-}" "UBSAN_OPTIONS=${UBSAN_OPTIONS:-}" \
  QT_QPA_PLATFORM=offscreen /usr/bin/zyklora-panel --state "$arbeit/wurzel.json" 2>"$arbeit/wurzel.err" \
  || { cat "$arbeit/wurzel.err"; fehler "root's start failed"; }
grep -q "\"panel\": \"$wurzelheim/.local/share/zyklora\"" "$arbeit/wurzel.json" || fehler "root's panel is not on its own copy"
for wie in --panel ZYKLORA_PANEL; do
  code=0
  if [ $wie = --panel ]; then
    $sudo env -i PATH=/usr/bin:/bin HOME="$wurzelheim" QT_QPA_PLATFORM=offscreen /usr/bin/zyklora-panel \
      --panel /usr/share/zyklora/demo-panel --state "$arbeit/nie.json" 2>"$arbeit/nie.err" || code=$?
  else
    $sudo env -i PATH=/usr/bin:/bin HOME="$wurzelheim" QT_QPA_PLATFORM=offscreen ZYKLORA_PANEL=/usr/share/zyklora/demo-panel \
      /usr/bin/zyklora-panel --state "$arbeit/nie.json" 2>"$arbeit/nie.err" || code=$?
  fi
  [ $code -eq 2 ] || { cat "$arbeit/nie.err"; fehler "$wie on the installed demo: exit $code, not 2"; }
  grep -q "the panel folder '/usr/share/zyklora/demo-panel' lies in '/usr/share'" "$arbeit/nie.err" \
    || { cat "$arbeit/nie.err"; fehler "$wie on the installed demo: no clear message"; }
done
unveraendert "after root's runs"

# Removed, the package leaves nothing behind in the share folder: nothing was made there.
$sudo dpkg --purge zyklora >"$arbeit/dpkg.log" 2>&1 || { cat "$arbeit/dpkg.log"; fehler "dpkg --purge failed"; }
installiert=""
[ ! -e /usr/share/zyklora ] || { find /usr/share/zyklora; fehler "files left below /usr/share/zyklora"; }
echo "1 passed, 0 failed"
