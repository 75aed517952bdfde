#!/usr/bin/env bash
# Takes the README's pictures of the page: docs/zyklora-<language>-<width>.png for German,
# English and Arabic at 800, 1024 and 1280 pixels, each from a temporary copy of the demo panel
# folder with Language= and Resolution= set. Then the dialogs', docs/zyklora-<dialog>-<language>-
# <width>.png, on such a copy with ReviewBeforeWrite=true after real OKs and a limits change
# (zyklora-dialogbilder): the change log view (English at 1280 and 800, Arabic at 1280), the
# list to confirm and the recipes dialog (English at 1280).
#   docs/screenshots.sh [BUILD-DIR]    (default: build; run ./build.sh test or run first)
set -euo pipefail
cd "$(dirname "$0")/.."
bau=${1:-build}
panel="$bau/bin/zyklora-panel"
# The pristine demo, as the package installs it: the build's database and pictures, the
# sources' settings and texts; never the build's demo folder, which tests and runs write in.
demo="$bau/demo-paket"
[ -x "$panel" ] && [ -d "$demo" ] || { echo "build first: $panel or $demo missing" >&2; exit 2; }
bilder="$bau/bin/zyklora-dialogbilder"
[ -x "$bilder" ] || { echo "build first: $bilder missing" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A copy of the demo in folder $1 in language $2 at width $3.
kopieren() {
  cp -r "$demo" "$1"
  cp -r demo/Parameter demo/Texte "$1/"
  cp demo/Zyklora/Zyklora.ini "$1/Zyklora/"
  sed -i -e "s/^Language=.*/Language=$2/" -e "s/^Resolution=.*/Resolution=$3/" \
    "$1/Parameter/Panel.ini"
}
for sprache in de en ar; do
  for breite in 800 1024 1280; do
    ordner="$tmp/$sprache-$breite"
    kopieren "$ordner" "$sprache" "$breite"
    QT_QPA_PLATFORM=offscreen "$panel" --panel "$ordner" \
      --screenshot "docs/zyklora-$sprache-$breite.png"
    echo "docs/zyklora-$sprache-$breite.png"
  done
done
for fall in "en 1280 log review recipes" "en 800 log" "ar 1280 log"; do
  read -r sprache breite dialoge <<<"$fall"
  ordner="$tmp/dialoge-$sprache-$breite"
  kopieren "$ordner" "$sprache" "$breite"
  sed -i -e "s/^\[Panel\]$/[Panel]\nReviewBeforeWrite=true/" "$ordner/Parameter/Panel.ini"
  QT_QPA_PLATFORM=offscreen "$bilder" "$ordner" "$tmp/bild-$sprache-$breite" >/dev/null
  for dialog in $dialoge; do
    cp "$tmp/bild-$sprache-$breite-$dialog.png" "docs/zyklora-$dialog-$sprache-$breite.png"
    echo "docs/zyklora-$dialog-$sprache-$breite.png"
  done
done
