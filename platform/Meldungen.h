#pragma once

#include <string>
#include <vector>

namespace zyklora::plattform {

/// Modal message boxes with an OK button, and questions; without an operator they are logged and acknowledged.
class Meldungen {
  public:
    virtual ~Meldungen() = default;
    /// Shows `text` and returns when it was acknowledged.
    virtual void zeige(const std::string& text) = 0;
    /// Asks `text` with Yes and No; true for Yes. Without an operator the answer is the one set
    /// for that case.
    virtual bool frage(const std::string& text) = 0;

    /// One line of a list to confirm: the row, the value the machine holds now, the new value
    /// and the unit of both.
    struct Pruefzeile {
        std::string zeile, jetzt, neu, einheit;
    };
    /// Shows `zeilen` under `text` and asks to confirm them; true when confirmed. Without an
    /// operator as `frage`. This one asks the list as a question's text.
    virtual bool pruefen(const std::string& text, const std::vector<Pruefzeile>& zeilen) {
        std::string alles = text;
        for (const Pruefzeile& z : zeilen)
            alles += "\n" + z.zeile + ": " + z.jetzt + " → " + z.neu + " " + z.einheit;
        return frage(alles);
    }
};

}  // namespace zyklora::plattform
