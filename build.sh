#!/usr/bin/env bash
# Zyklora's commands.
#   ./build.sh run [panel options]   install what is missing, build, start the panel (demo folder)
#   ./build.sh test [--sanitize]     install what is missing, build, run every test with ctest
#   ./build.sh line                  install what is missing, build, run a line: broker, machines, two panels
#   ./build.sh fuzz [SECONDS]        install what is missing, build the fuzz targets (build-fuzz/, clang),
#                                    run each for SECONDS (30) on a copy of its corpus; fails on a finding
# ZYKLORA_BUILD_DIR chooses the build folder (default: build, build-sanitize with --sanitize,
# build-fuzz for fuzz).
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
# Only the fuzz build needs them: libFuzzer comes with clang's runtime libraries.
fuzz_packages=(clang-14 libclang-rt-14-dev)

install_missing() {
  local missing=()
  for p in "${packages[@]}" "$@"; do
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

# The fuzz targets' dictionary, by the format they read.
fuzz_woerterbuch() {
  case "$1" in
    seitenini|profil|einstellungen) echo fuzz/woerterbuch/ini.dict ;;
    *) if [ -f "fuzz/woerterbuch/$1.dict" ]; then echo "fuzz/woerterbuch/$1.dict"; fi ;;
  esac
}

# Runs fuzz target $1 for $2 seconds on a fresh copy of its committed corpus in $3 (which the
# run grows; the committed corpus stays as it is); what it finds lands in $3/funde/$1/.
fuzz_lauf() {
  local ziel=$1 sekunden=$2 arbeit=$3
  local korpus=$arbeit/korpus/$ziel funde=$arbeit/funde/$ziel
  rm -rf "$korpus" "$funde"
  mkdir -p "$korpus" "$funde"
  cp -R "fuzz/korpus/$ziel/." "$korpus/"
  local woerterbuch
  woerterbuch=$(fuzz_woerterbuch "$ziel")
  "$dir/bin/zyklora-fuzz-$ziel" -max_total_time="$sekunden" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$funde/" ${woerterbuch:+-dict="$woerterbuch"} "$korpus" >"$arbeit/$ziel.log" 2>&1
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
  fuzz)
    sekunden=${1:-30}
    install_missing "${fuzz_packages[@]}"
    dir=${ZYKLORA_BUILD_DIR:-build-fuzz}
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
      -DZYKLORA_FUZZ=ON -DZYKLORA_TESTS=OFF -DZYKLORA_BENCH=OFF >/dev/null
    cmake --build "$dir" --target zyklora-fuzz
    export QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
    arbeit=$dir/fuzzlauf
    mkdir -p "$arbeit"
    ziele=()
    for z in fuzz/korpus/*/; do ziele+=("$(basename "$z")"); done
    laufend=0
    for ziel in "${ziele[@]}"; do
      if [ "$laufend" -ge "$(nproc)" ]; then wait -n || true; laufend=$((laufend - 1)); fi
      (fuzz_lauf "$ziel" "$sekunden" "$arbeit" && echo 0 || echo $?) >"$arbeit/$ziel.rc" &
      laufend=$((laufend + 1))
    done
    wait
    fehler=0
    for ziel in "${ziele[@]}"; do
      status=$(cat "$arbeit/$ziel.rc")
      funde=("$arbeit/funde/$ziel"/*)
      [ -e "${funde[0]}" ] || funde=()
      stats=$(grep -E '^stat::(number_of_executed_units|new_units_added)' "$arbeit/$ziel.log" | tr '\n' ' ')
      if [ "$status" -ne 0 ] || [ ${#funde[@]} -gt 0 ]; then
        fehler=1
        echo "FUZZ FINDING: target $ziel (exit $status), input: ${funde[*]:-none saved}" >&2
        # The sanitizer's or libFuzzer's report, from its first line.
        sed -n '/ERROR: \|runtime error\|ALARM: \|Slowest unit/,+30p' "$arbeit/$ziel.log" | head -n 40 >&2
        echo "(the whole log: $arbeit/$ziel.log)" >&2
      else
        echo "fuzz $ziel: ok, $stats"
      fi
    done
    exit "$fehler"
    ;;
  *)
    sed -n '2,9p' "$0"
    exit 2
    ;;
esac
