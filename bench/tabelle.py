#!/usr/bin/env python3
"""The benchmarks' figures beside their floors as a Markdown table.

Reads the JSON that bench_zyklora writes with --benchmark_out_format=json (a file named as the
argument, else standard input) and prints one row per figure: its median, its floor (another
benchmark of the same run, or a counter of the same benchmark), their ratio and the target it is
judged by, with whether this run met it. Rows whose benchmark is not in the run are left out.
"""

import json
import re
import sys

# benchmark, figure (None: its time), floor benchmark, floor figure, target, check
# The check takes (median, floor) in the row's unit and says whether the target is met.
ZEILEN = [
    ("BM_Aufbau/paint:1", None, "BM_FensterBoden", None,
     "≤ 2× floor and ≤ 5 ms", lambda m, f: m <= 5 and f and m <= 2 * f),
    ("BM_ErsteSeite", None, "BM_ErsteSeiteBoden", None,
     "≤ 1.3× floor", lambda m, f: f and m <= 1.3 * f),
    ("BM_Start/1280", None, None, None, "≤ 5 ms", lambda m, f: m <= 5),
    ("BM_Aufbau/paint:0", None, None, None, "—", None),
    ("BM_DDAenderung", None, None, None, "≤ 0.25 ms", lambda m, f: m <= 0.25),
    ("BM_DDLast", "ui_busy", "BM_DDLast", "floor_ui_busy",
     "≤ 1.3× floor", lambda m, f: f and m <= 1.3 * f),
    ("BM_DDLast", "cpu_us_per_shown", "BM_DDLast", "floor_cpu_us_per_shown", "—", None),
    ("BM_DDLast", "label_paints_per_s", None, None, "—", None),
    ("BM_DDLastBoden", "ui_busy", None, None, "—", None),
    ("BM_OK/file:0", None, None, None, "≤ 1 ms", lambda m, f: m <= 1),
    ("BM_OK/file:1", None, "BM_DateiErsetzenBoden", None,
     "≤ floor + 1 ms", lambda m, f: f is not None and m <= f + 1),
    # The same OK without a change log, with the panel's log, and with the log and the review,
    # taken in turn: each beside the OK without.
    ("BM_OKProtokoll/file:1", "without_ms", None, None, "—", None),
    ("BM_OKProtokoll/file:1", "log_ms", "BM_OKProtokoll/file:1", "without_ms", "—", None),
    ("BM_OKProtokoll/file:1", "review_ms", "BM_OKProtokoll/file:1", "without_ms",
     "≤ 2× without", lambda m, f: f and m <= 2 * f),
    ("BM_OKProtokoll/file:0", "without_ms", None, None, "≤ 1 ms", lambda m, f: m <= 1),
    ("BM_OKProtokoll/file:0", "log_ms", "BM_OKProtokoll/file:0", "without_ms", "≤ 1 ms",
     lambda m, f: m <= 1),
    ("BM_OKProtokoll/file:0", "review_ms", "BM_OKProtokoll/file:0", "without_ms",
     "≤ 2× without", lambda m, f: f and m <= 2 * f),
    ("BM_Prozessstart/png:0", None, None, None, "≤ 200 ms", lambda m, f: m <= 200),
    ("BM_Prozessstart/png:1", None, None, None, "—", None),
    ("BM_Prozessstart/png:0", "peak_RSS_MiB", None, None, "≤ 60 MiB", lambda m, f: m <= 60),
    ("BM_Einlesen/350", None, "BM_EinlesenBoden/350", None,
     "≤ 2× floor", lambda m, f: f and m <= 2 * f),
    ("BM_Einlesen/35000", None, "BM_EinlesenBoden/35000", None,
     "≤ 2× floor, flat", lambda m, f: f and m <= 2 * f),
    ("BM_Einlesen/350000", None, "BM_EinlesenBoden/350000", None,
     "≤ 2× floor, flat", lambda m, f: f and m <= 2 * f),
    ("BM_Schreiben350", None, None, None, "—", None),
    ("BM_DDVeroeffentlicht/per_s:10", "p50_ms", "BM_DDBoden/per_s:10", "p50_ms",
     "≤ 0.25 ms", lambda m, f: m <= 0.25),
    ("BM_DDVeroeffentlicht/per_s:10", "p99_ms", "BM_DDBoden/per_s:10", "p99_ms",
     "≤ 1 ms", lambda m, f: m <= 1),
    ("BM_DDVeroeffentlicht/per_s:1000", "p99_ms", "BM_DDBoden/per_s:1000", "p99_ms",
     "≤ 2 ms", lambda m, f: m <= 2),
    ("BM_OKBestaetigt", None, None, None, "≤ 3 ms", lambda m, f: m <= 3),
    ("BM_StartBisAlleWerte", None, None, None, "≤ 200 ms", lambda m, f: m <= 200),
    ("BM_LinieFuenfzigMaschinen", "p50_ms", None, None, "—", None),
    ("BM_LinieFuenfzigMaschinen", "p99_ms", None, None, "≤ 50 ms", lambda m, f: m <= 50),
    ("BM_LinieFuenfzigMaschinen", "max_ms", None, None, "—", None),
    ("BM_LinieFuenfzigMaschinen", "answer_p99_ms", None, None, "—", None),
    ("BM_VncEinBetrachter", "cpu_pct", "BM_VncEinBetrachter", "floor_cpu_pct",
     "≤ 2 %", lambda m, f: m <= 2),
    ("BM_VncEinBetrachter", "RSS_MiB", "BM_VncEinBetrachter", "floor_RSS_MiB",
     "≤ 60 MiB", lambda m, f: m <= 60),
    ("BM_VncEinBetrachter", "peak_RSS_MiB", "BM_VncEinBetrachter", "floor_peak_RSS_MiB", "—", None),
    ("BM_VncEinBetrachter", "updates_per_s", None, None,
     "≈ 1 (the counts)", lambda m, f: 0.8 <= m <= 1.2),
    ("BM_VncAenderungBisBetrachter", "p50_ms", None, None, "—", None),
    ("BM_VncAenderungBisBetrachter", "p99_ms", None, None, "≤ 50 ms", lambda m, f: m <= 50),
    ("BM_VncAenderungBisBetrachter", "max_ms", None, None, "—", None),
    ("BM_VncNichtLeser", "RSS_5s_MiB", None, None, "< 80 MiB", lambda m, f: m < 80),
    ("BM_VncNichtLeser", "peak_RSS_5s_MiB", None, None, "—", None),
    ("BM_VncNichtLeser", "RSS_dropped_MiB", None, None, "< 80 MiB", lambda m, f: m < 80),
    ("BM_VncNichtLeser", "dropped_after_s", None, None, "—", None),
]

# The log-in checks: each of the failing ones beside the right password's.
ZEILEN += [
    (f"{bench}/{fall}", None, f"{bench}/richtiges_Passwort", None,
     "within 10 % of the right password", lambda m, f: f and abs(m / f - 1) <= 0.1)
    for bench in ("BM_Anmeldung", "BM_BetrachterAnmeldung")
    for fall in ("unbekannter_Name", "kaputter_Hash", "falsches_Passwort")
] + [(f"{bench}/richtiges_Passwort", None, None, None, "—", None)
     for bench in ("BM_Anmeldung", "BM_BetrachterAnmeldung")]

EINHEIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
# A counter's unit by how its name ends, the first that fits.
ENDUNGEN = [("_ms", "ms"), ("_MiB", "MiB"), ("_us_per_shown", "µs"), ("_pct", "%"),
            ("_after_s", "s"), ("_per_s", "/s")]


def grundname(lauf):
    """The benchmark's name without the parts Google Benchmark adds for fixed iterations."""
    teile = [t for t in lauf.split("/")
             if not re.fullmatch(r"iterations:\d+|manual_time|real_time|repeats:\d+", t)]
    return "/".join(teile)


def mediane(daten):
    """Each benchmark's median aggregate (or its only run where there are no aggregates)."""
    ergebnis, einzeln = {}, {}
    for b in daten.get("benchmarks", []):
        name = grundname(b.get("run_name", b["name"]))
        if b.get("error_occurred"):
            ergebnis[name] = {"fehler": b.get("error_message", "error")}
        elif b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                ergebnis[name] = b
        else:
            einzeln.setdefault(name, []).append(b)
    for name, laeufe in einzeln.items():
        ergebnis.setdefault(name, laeufe[len(laeufe) // 2])
    return ergebnis


def wert(b, groesse):
    """The figure in ms (a time) or as the counter is, with its unit; None where missing."""
    if b is None or "fehler" in b:
        return None, ""
    if groesse is None:
        return b["real_time"] * EINHEIT_MS[b.get("time_unit", "ns")], "ms"
    if groesse not in b:
        return None, ""
    for endung, einheit in ENDUNGEN:
        if groesse.endswith(endung):
            return b[groesse], einheit
    return b[groesse], ""


def zahl(w, einheit):
    if w is None:
        return "—"
    if einheit == "ms" and w < 0.1:
        return f"{w * 1000:.1f} µs"
    text = f"{w:.3g}" if abs(w) < 100 else f"{w:.0f}"
    return f"{text} {einheit}".strip()


def tabelle(daten):
    m = mediane(daten)
    zeilen = ["| benchmark | median | floor | ratio | target |", "|---|---|---|---|---|"]
    for name, groesse, boden, bodengroesse, ziel, pruefung in ZEILEN:
        if name not in m:
            continue
        titel = f"`{name}`" + (f" {groesse}" if groesse else "")
        if "fehler" in m[name]:
            zeilen.append(f"| {titel} | error: {m[name]['fehler']} | — | — | {ziel} |")
            continue
        median, einheit = wert(m[name], groesse)
        bodenwert, bodeneinheit = wert(m.get(boden), bodengroesse) if boden else (None, "")
        bodentext = "—"
        if boden:
            quelle = f"`{boden}`" + (f" {bodengroesse}" if bodengroesse else "")
            bodentext = f"{zahl(bodenwert, bodeneinheit)} ({quelle})"
        verhaeltnis = f"{median / bodenwert:.2f}×" if bodenwert else "—"
        urteil = ""
        if pruefung is not None and median is not None:
            urteil = " met" if pruefung(median, bodenwert) else " missed"
        zeilen.append(f"| {titel} | {zahl(median, einheit)} | {bodentext} | {verhaeltnis} | {ziel}{urteil} |")
    return "\n".join(zeilen)


def main():
    quelle = open(sys.argv[1], encoding="utf-8") if len(sys.argv) > 1 else sys.stdin
    with quelle:
        daten = json.load(quelle)
    print(tabelle(daten))


if __name__ == "__main__":
    main()
