#!/usr/bin/env bash
# Zyklora's commands.
#   ./build.sh run [panel options]   install what is missing, build, start the panel (demo folder)
#   ./build.sh test [--sanitize]     install what is missing, build, run every test with ctest
#   ./build.sh line                  install what is missing, build, run a line: broker, machines, two panels
# ZYKLORA_BUILD_DIR chooses the build folder (default: build, build-sanitize with --sanitize).
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins fonts-dejavu-core fonts-noto-core locales
  libsqlite3-dev libsodium-dev libgnutls28-dev mosquitto libmosquitto-dev
  xvfb xdotool x11-apps x11-utils openbox
  libgtest-dev libgmock-dev libbenchmark-dev
  libneatvnc-dev libaml-dev libpixman-1-dev libdrm-dev libvncserver-dev
  novnc websockify python3-websockify python3-nacl chromium
  dpkg-dev lintian
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The browser test's Playwright (only its driver: it runs Debian's Chromium, never a browser of
# its own), from the committed lock file into the ignored tests/browser/node_modules, again
# whenever the lock file changed.
install_node_modules() {
  local dir=tests/browser
  if ! command -v npm >/dev/null; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends nodejs npm
  fi
  cmp -s "$dir/package-lock.json" "$dir/node_modules/.zyklora-lock" && return 0
  (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund)
  cp "$dir/package-lock.json" "$dir/node_modules/.zyklora-lock"
}

build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
  run)
    install_missing
    dir=${ZYKLORA_BUILD_DIR:-build}
    build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec "$dir/bin/zyklora-panel" "$@"
    ;;
  line)
    install_missing
    dir=${ZYKLORA_BUILD_DIR:-build}
    build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec bash tools/linie.sh "$dir"
    ;;
  test)
    install_missing
    install_node_modules
    if [ "${1:-}" = "--sanitize" ]; then
      dir=${ZYKLORA_BUILD_DIR:-build-sanitize}
      build "$dir" -DCMAKE_BUILD_TYPE=Debug -DZYKLORA_SANITIZE=ON -DZYKLORA_BENCH=OFF
      export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
      export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
    else
      dir=${ZYKLORA_BUILD_DIR:-build}
      build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
    ;;
  *)
    sed -n '2,7p' "$0"
    exit 2
    ;;
esac
