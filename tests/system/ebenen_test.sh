#!/usr/bin/env bash
# The layers point down only. For every layer, with the include path its library really has:
# every header of its own folder compiles (so none of them includes a layer it may not use), a
# header of each layer it uses compiles, and one of each layer it may not use is not found. No
# source reaches around the include roots with "..".
#   ebenen_test.sh <c++ compiler> <layer file: "folder|header|used folders|dir;dir;..." per line>
set -uo pipefail
cxx=$1
liste=$2
quellen=$(dirname "$0")/../..
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
fehler=0
bestanden=0

mapfile -t ebenen <"$liste"
ordner=() koepfe=() nutzt=() pfade=()
for zeile in "${ebenen[@]}"; do
  IFS='|' read -r o k n p <<<"$zeile"
  ordner+=("$o") koepfe+=("$k") nutzt+=(" $n ") pfade+=("$p")
done

probe() {  # probe <index of the layer compiled> <header>
  local flags=() d
  IFS=';' read -ra dirs <<<"${pfade[$1]}"
  for d in "${dirs[@]}"; do [ -n "$d" ] && flags+=("-I$d"); done
  printf '#include "%s"\n' "$2" >"$arbeit/probe.cpp"
  "$cxx" -std=c++20 -fPIC -fsyntax-only "${flags[@]}" "$arbeit/probe.cpp" >"$arbeit/aus.txt" 2>&1
}

# erwarte <index of the layer compiled> <header> <"ja" when it must compile>
erwarte() {
  if probe "$1" "$2"; then
    if [ "$3" = ja ]; then bestanden=$((bestanden + 1)); return; fi
    echo "FAIL: ${ordner[$1]} can include $2 of a layer it may not use"
  elif [ "$3" = ja ]; then
    echo "FAIL: ${ordner[$1]} cannot include $2:"; cat "$arbeit/aus.txt"
  elif grep -q "$2: No such file or directory" "$arbeit/aus.txt"; then
    bestanden=$((bestanden + 1)); return
  else
    echo "FAIL: ${ordner[$1]} including $2 failed for another reason:"; cat "$arbeit/aus.txt"
  fi
  fehler=$((fehler + 1))
}

for i in "${!ordner[@]}"; do
  while IFS= read -r kopf; do
    erwarte "$i" "${ordner[$i]}/$kopf" ja
  done < <(cd "$quellen/${ordner[$i]}" && find . -name '*.h' | sed 's|^\./||' | sort)
  for j in "${!ordner[@]}"; do
    [ "$i" -eq "$j" ] && continue
    if [[ "${nutzt[$i]}" == *" ${ordner[$j]} "* ]]; then
      erwarte "$i" "${koepfe[$j]}" ja
    else
      erwarte "$i" "${koepfe[$j]}" nein
    fi
  done
done

umwege=$(grep -rnE '^\s*#\s*include\s*"[^"]*\.\./' "$quellen"/{platform,core,config,page,editing,module,app,tools} \
  --include='*.h' --include='*.cpp' || true)
if [ -n "$umwege" ]; then
  echo "FAIL: includes around the layers' roots:"; echo "$umwege"
  fehler=$((fehler + 1))
else
  bestanden=$((bestanden + 1))
fi

echo "$bestanden passed, $fehler failed"
[ "$fehler" -eq 0 ]
