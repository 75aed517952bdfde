#pragma once

#include <QLabel>

#include "platform/Farben.h"
#include "platform/VWSIndex.h"
#include "platform/qt/QtElement.h"
#include "platform/qt/QtTextpuffer.h"

namespace zyklora::plattform {

/// Language label on a Qt page: shows the active language's text for its key, nothing for a
/// key without text. "FontClass" "LSU" + n sets the font to n points; alignments 3 … 5 are
/// 0 … 2 written right to left.
class QtVWSIndex : public QtElement<VWSIndex, QLabel> {
    Q_OBJECT
    Q_PROPERTY(QString textKey READ textKeyQt NOTIFY textChanged)
    Q_PROPERTY(QString shownText READ shownTextQt NOTIFY textChanged)

  public:
    QtVWSIndex(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern);

    void setTextSchluessel(const std::string& schluessel) override;
    std::string textSchluessel() const override { return schluessel_; }
    std::string angezeigterText() const override { return text().toStdString(); }
    float Textbreite() const override;
    void setTextFarbe(int32_t farbe) override;
    int32_t textFarbe() const override { return farbe_; }
    void beiMouseDown(MausHandler handler) override { mausHandler_ = std::move(handler); }

    Wert eigenschaft(const std::string& name) const override;
    void setzeEigenschaft(const std::string& name, const Wert& wert) override;
    void zustandSchreiben(QJsonObject& ziel) const override;

    QString textKeyQt() const { return QString::fromStdString(schluessel_); }
    QString shownTextQt() const { return text(); }

  signals:
    void textChanged();
    void mouseDown(int index, int knopf, int umschalt, float x, float y);

  protected:
    void mousePressEvent(QMouseEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void changeEvent(QEvent* ereignis) override;

  public:
    /// The kept picture of the control's look, for a control above it that paints itself whole.
    const QtTextpuffer& puffer() const { return puffer_; }

  protected:

  private:
    void ausrichtungAnwenden();
    void tinteMitten();

    std::string schluessel_;
    std::string schriftKlasse_;
    int32_t farbe_ = farbe::Schwarz;
    int16_t ausrichtung_ = 0;
    MausHandler mausHandler_;
    QtTextpuffer puffer_;
};

/// Button, shift state and position in twips of a mouse event, as the controls raise it.
struct MausDaten {
    int16_t knopf, umschalt;
    float x, y;
};
MausDaten mausDaten(const QMouseEvent* ereignis, float tppX, float tppY);

}  // namespace zyklora::plattform
