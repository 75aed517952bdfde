#!/usr/bin/env bash
# The Debian package: built with CPack, unpacked into a scratch root, and the panel installed
# there starts on its installed demo folder and takes a screenshot.
set -euo pipefail
build=$1
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$arbeit/paket" >"$arbeit/cpack.log" 2>&1 || { cat "$arbeit/cpack.log"; exit 1; }
paket=$(ls "$arbeit"/paket/zyklora_*.deb)
info=$(dpkg-deb --info "$paket")
grep -q "Package: zyklora" <<<"$info"
grep -q "Depends:.*libmosquitto1" <<<"$info"
grep -q "Depends:.*libneatvnc0" <<<"$info"
dpkg-deb -x "$paket" "$arbeit/root"
test -x "$arbeit/root/usr/bin/zyklora-panel"
test -x "$arbeit/root/usr/bin/zyklora-machine"
test -f "$arbeit/root/usr/lib/zyklora/Zyklora.so"
test -f "$arbeit/root/usr/share/zyklora/demo-panel/Zyklora/Zyklora.mdb"
grep -q "^License: Apache-2.0" "$arbeit/root/usr/share/doc/zyklora/copyright"
grep -q "libneatvnc0 (Neat VNC): ISC" "$arbeit/root/usr/share/doc/zyklora/copyright"
# A copy the panel may write into, as an integrator would make one from the installed demo.
cp -r "$arbeit/root/usr/share/zyklora/demo-panel" "$arbeit/panel"
env -u ZYKLORA_PANEL QT_QPA_PLATFORM=offscreen "$arbeit/root/usr/bin/zyklora-panel" \
  --screenshot "$arbeit/installiert.png" --state "$arbeit/state.json"
env -u ZYKLORA_PANEL QT_QPA_PLATFORM=offscreen "$arbeit/root/usr/bin/zyklora-panel" --panel "$arbeit/panel" \
  --screenshot "$arbeit/kopie.png"
for bild in installiert kopie; do
  groesse=$(stat -c %s "$arbeit/$bild.png")
  [ "$groesse" -gt 10000 ] || { echo "screenshot $bild.png too small: $groesse bytes"; exit 1; }
done
grep -q "\"panel\": \"$arbeit/root/usr/share/zyklora/demo-panel\"" "$arbeit/state.json" \
  || { echo "the installed panel did not find its installed demo folder"; grep '"panel"' "$arbeit/state.json"; exit 1; }
echo "1 passed, 0 failed"
