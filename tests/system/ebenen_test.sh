#!/usr/bin/env bash
# The layers point down only. For every layer, with the include path its library really has:
# the header of each layer it may not use is not found, its own and those of the layers it uses
# compile. No source reaches around the include roots with "..".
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

for i in "${!ordner[@]}"; do
  for j in "${!ordner[@]}"; do
    [ "$i" -eq "$j" ] && continue
    if [[ "${nutzt[$i]}" == *" ${ordner[$j]} "* ]]; then
      if probe "$i" "${koepfe[$j]}"; then
        bestanden=$((bestanden + 1))
      else
        echo "FAIL: ${ordner[$i]} cannot include the used layer's ${koepfe[$j]}:"; cat "$arbeit/aus.txt"
        fehler=$((fehler + 1))
      fi
    else
      if probe "$i" "${koepfe[$j]}"; then
        echo "FAIL: ${ordner[$i]} can include ${koepfe[$j]} of a layer it may not use"
        fehler=$((fehler + 1))
      elif grep -q "${koepfe[$j]}: No such file or directory" "$arbeit/aus.txt"; then
        bestanden=$((bestanden + 1))
      else
        echo "FAIL: ${ordner[$i]} including ${koepfe[$j]} failed for another reason:"; cat "$arbeit/aus.txt"
        fehler=$((fehler + 1))
      fi
    fi
  done
  if probe "$i" "${koepfe[$i]}"; then
    bestanden=$((bestanden + 1))
  else
    echo "FAIL: ${ordner[$i]} cannot include its own ${koepfe[$i]}:"; cat "$arbeit/aus.txt"
    fehler=$((fehler + 1))
  fi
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
