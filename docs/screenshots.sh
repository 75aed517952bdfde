#!/usr/bin/env bash
# Takes the README's pictures of the page: docs/zyklora-<language>-<width>.png for German,
# English and Arabic at 800, 1024 and 1280 pixels, each from a temporary copy of the demo panel
# folder with Language= and Resolution= set.
#   docs/screenshots.sh [BUILD-DIR]    (default: build; run ./build.sh test or run first)
set -euo pipefail
cd "$(dirname "$0")/.."
bau=${1:-build}
panel="$bau/bin/zyklora-panel"
# The pristine demo, as the package installs it: the build's database and pictures, the
# sources' settings and texts; never the build's demo folder, which tests and runs write in.
demo="$bau/demo-paket"
[ -x "$panel" ] && [ -d "$demo" ] || { echo "build first: $panel or $demo missing" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for sprache in de en ar; do
  for breite in 800 1024 1280; do
    ordner="$tmp/$sprache-$breite"
    cp -r "$demo" "$ordner"
    cp -r demo/Parameter demo/Texte "$ordner/"
    cp demo/Zyklora/Zyklora.ini "$ordner/Zyklora/"
    sed -i -e "s/^Language=.*/Language=$sprache/" -e "s/^Resolution=.*/Resolution=$breite/" \
      "$ordner/Parameter/Panel.ini"
    QT_QPA_PLATFORM=offscreen "$panel" --panel "$ordner" \
      --screenshot "docs/zyklora-$sprache-$breite.png"
    echo "docs/zyklora-$sprache-$breite.png"
  done
done
