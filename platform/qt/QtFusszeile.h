#pragma once

#include <QIcon>
#include <QJsonArray>
#include <QWidget>
#include <array>
#include <map>
#include <memory>
#include <string>

#include "platform/Farben.h"
#include "platform/Fusszeile.h"
#include "platform/qt/QtElement.h"

namespace zyklora::plattform {

class QtFusstaste;

/// Footer key bar on a Qt page: eleven keys across the bottom, each with its picture (from the
/// panel folder), its label text (the language text of its text number), its colour and its
/// enabled state; a press, or keyboard key F1 … F11, raises the key's number.
class QtFusszeile : public QtElement<FusszeileSchnittstelle, QWidget> {
    Q_OBJECT

  public:
    QtFusszeile(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern);

    void setTasteFreigabe(uint8_t taste, bool freigabe) override;
    bool tasteFreigabe(uint8_t taste) const override;
    void setTasteTextNr(uint8_t taste, int16_t textNr) override;
    int16_t tasteTextNr(uint8_t taste) const override;
    void setTasteHintergrund(uint8_t taste, int32_t farbe) override;
    int32_t TasteHintergrundLesen(int16_t taste) const override;
    void setTasteBild(uint8_t taste, const std::string& bild) override;
    std::string tasteBild(uint8_t taste) const override;
    void beiTasteClick(std::function<void(int16_t)> handler) override {
        handler_ = std::move(handler);
    }
    void zustandSchreiben(QJsonObject& ziel) const override;

    /// Presses key `taste` as the operator would: only an enabled key reports its click.
    void druecken(int taste);

  protected:
    void resizeEvent(QResizeEvent* ereignis) override;

  private:
    struct Taste {
        QtFusstaste* knopf = nullptr;
        int16_t textNr = 0;
        int32_t farbe = farbe::Hellgrau;
        std::string bild;
        bool geladen = false;
    };
    Taste& taste(int nummer);
    const Taste& taste(int nummer) const;
    void beschriften(Taste& t);
    const QIcon& bildFuer(const std::string& bild);
    void anordnen();

    std::array<Taste, AnzahlTasten + 1> tasten_;
    std::function<void(int16_t)> handler_;
    std::map<std::string, QIcon> bilder_;
};

}  // namespace zyklora::plattform
