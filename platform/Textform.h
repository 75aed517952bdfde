#pragma once

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zyklora::plattform {

/// ASCII case and blanks, as names in panel folders and INI files are compared: one place for
/// the page, the platform and the tools. Only A … Z and a … z change case, whatever the
/// process's locale; every other byte stays as it is.
std::string gross(std::string s);
std::string klein(std::string s);
/// `s` without the characters of `zeichen` at either end.
std::string ohneRand(const std::string& s, const char* zeichen = " \t");
/// True when `a` and `b` are equal without regard to ASCII letter case.
bool gleichOhneGrossKlein(const std::string& a, const std::string& b);
/// The shortest text of `d`, with a point, that reads back as the same number ("?" when none).
std::string zahlText(double d);
/// As `zahlText`, never with an exponent: "18000000" for 1.8e7, "12.5" for 12.5.
std::string zahlTextOhneExponent(double d);
/// `zahl` with exactly three decimals and a point, whatever the locale: halves away from zero
/// ("2.001" for 2.0005), "0.000" for -0.0004, every digit of a large number; nothing when the
/// number or its rounding is not finite (above 1.8e305).
std::optional<std::string> dreiStellen(double zahl);
/// `text` with "%1" … "%9" replaced by `werte` in order, in one pass: a value that holds "%2"
/// itself stays as it is. A placeholder without a value stays in the text.
std::string einsetzen(const std::string& text, std::initializer_list<std::string> werte);
/// The byte-order mark Windows editors start a UTF-8 file with: no part of the file's text.
inline constexpr std::string_view Bytefolgemarke = "\xEF\xBB\xBF";

/// One record of comma-separated text, as spreadsheets read it: a field in double quotes
/// (quotes doubled) where it holds a comma, a quote, a line end or a blank at either end; ended
/// by "\n". One writer for the change log's export and the tools' files.
void csvZeile(std::ostream& ausgabe, const std::vector<std::string>& felder);

}  // namespace zyklora::plattform
