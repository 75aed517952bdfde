#!/usr/bin/env bash
# A machine line to run on this computer: Mosquitto with the demo broker configuration
# (demo/broker), zyklora-machine serving the demo's machines, and two panels on the same line.
# Ctrl-C stops everything; so does closing both panels.
#   tools/linie.sh BUILD_DIR        (called by ./build.sh line)
# Everything it writes lies in BUILD_DIR/line: the broker's folder with its password file, the
# machines' line files, the two panel folders and the logs.
set -euo pipefail
quelle=$(cd "$(dirname "$0")/.." && pwd)
bau=$(cd "${1:?usage: tools/linie.sh BUILD_DIR}" && pwd)
linie=$bau/line

# The line's users, in one place. Their passwords are made here once (random, never in a
# committed file) and kept in $linie/geheim, readable by this user only.
panels=(panel1 panel2)
maschinen=(X7 AB)
port=1883
vnc_ports=(5901 5902)

for programm in /usr/sbin/mosquitto mosquitto_passwd "$bau/bin/zyklora-machine" "$bau/bin/zyklora-panel"; do
  command -v "$programm" >/dev/null || { echo "linie: $programm is missing (./build.sh line builds it)" >&2; exit 1; }
done
[ -d "$bau/demo-panel/Parameter" ] || { echo "linie: no demo panel folder in $bau" >&2; exit 1; }
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "linie: something already listens on 127.0.0.1:$port; stop it first (a Mosquitto service?)" >&2
  exit 1
fi

umask 077
mkdir -p "$linie/geheim" "$linie/broker" "$linie/maschinen"
passwort() {
  local datei=$linie/geheim/$1
  [ -s "$datei" ] || head -c 18 /dev/urandom | base64 | tr '+/' 'xy' >"$datei"
  cat "$datei"
}
benutzer_der_maschine() { echo "maschine-$1"; }

# The broker: the committed configuration and ACL, the password file made from the users above
# (mosquitto_passwd -U replaces each clear password by its hash). Run as root, Mosquitto would
# switch to the user "mosquitto", who may not read this folder: it stays the user who runs this.
cp "$quelle/demo/broker/mosquitto.conf" "$quelle/demo/broker/acl" "$linie/broker/"
echo "user $(id -un)" >>"$linie/broker/mosquitto.conf"
: >"$linie/broker/passwd"
for p in "${panels[@]}"; do echo "$p:$(passwort "$p")" >>"$linie/broker/passwd"; done
for m in "${maschinen[@]}"; do
  b=$(benutzer_der_maschine "$m")
  echo "$b:$(passwort "$b")" >>"$linie/broker/passwd"
done
mosquitto_passwd -U "$linie/broker/passwd"

pids=()
stoppen() {
  trap - INT TERM EXIT
  # Last started first: the panels, then the machines (they say "offline"), then the broker.
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null || true
    wait "${pids[$i]}" 2>/dev/null || true
  done
  echo "linie: stopped"
}
trap stoppen INT TERM EXIT

(cd "$linie/broker" && exec /usr/sbin/mosquitto -c mosquitto.conf) >"$linie/broker.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "${pids[0]}" 2>/dev/null || { echo "linie: Mosquitto did not start:" >&2; cat "$linie/broker.log" >&2; exit 1; }
  sleep 0.1
done
echo "linie: broker on 127.0.0.1:$port (log: $linie/broker.log)"

# The machines: one zyklora-machine per machine, each with its own user and its own line file
# (a machine keeps its presets itself), which starts as the demo's presets and keeps what the
# panels write.
for m in "${maschinen[@]}"; do
  b=$(benutzer_der_maschine "$m")
  mkdir -p "$linie/maschinen/$m"
  datei=$linie/maschinen/$m/Line.ini
  [ -f "$datei" ] || cp "$bau/demo-panel/Parameter/Line.ini" "$datei"
  "$bau/bin/zyklora-machine" --broker "mqtt://127.0.0.1:$port" --user "$b" \
    --password-file "$linie/geheim/$b" --line "$datei" --machines "$m" \
    >"$linie/maschine-$m.log" 2>&1 &
  pids+=($!)
  echo "linie: zyklora-machine for $m (log: $linie/maschine-$m.log)"
done

# The panels: each a copy of the demo panel folder with a [Line] section. Without a display
# each serves itself over VNC on its own loopback port.
panel_pids=()
for i in "${!panels[@]}"; do
  p=${panels[$i]}
  ordner=$linie/$p
  rm -rf "$ordner"
  cp -r "$bau/demo-panel" "$ordner"
  rm -f "$ordner/Parameter/Line.ini"
  cp "$linie/geheim/$p" "$ordner/Parameter/line-password"
  chmod 600 "$ordner/Parameter/line-password"
  cat >>"$ordner/Parameter/Panel.ini" <<EOF

[Line]
Broker=mqtt://127.0.0.1:$port
TopicRoot=zyklora
User=$p
PasswordFile=Parameter/line-password
ClientId=zyklora-$p
EOF
  # Its remote view: the viewer "linie" with a password of its own, a state folder of its own.
  passwort "vnc-$p" | "$bau/bin/zyklora-panel" --panel "$ordner" --set-viewer linie operate >/dev/null
  XDG_STATE_HOME=$linie/zustand-$p ZYKLORA_VNC_PORT=${vnc_ports[$i]} \
    "$bau/bin/zyklora-panel" --panel "$ordner" >"$linie/$p.log" 2>&1 &
  pids+=($!)
  panel_pids+=($!)
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "linie: $p over VNC: vncviewer -X509CA $linie/zustand-$p/zyklora/vnc/cert.pem" \
      "127.0.0.1:${vnc_ports[$i]}, user linie, password in $linie/geheim/vnc-$p (folder: $ordner)"
  else
    echo "linie: $p as a window (folder: $ordner)"
  fi
done

echo "linie: running; Ctrl-C stops the line"
for pid in "${panel_pids[@]}"; do wait "$pid" || true; done
