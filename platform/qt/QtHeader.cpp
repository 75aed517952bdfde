/*
 * Builds the band at the top of a page from labels and one key, and lays them out by hand in
 * resizeEvent instead of through a Qt layout. The setters write straight into the labels, which
 * are the only store of the texts; zustandSchreiben reads them back from there. A notice and the
 * line's state change the arrangement, so their setters run resizeEvent themselves after changing
 * the text.
 */
#include "platform/qt/QtHeader.h"

#include <QLabel>
#include <QToolButton>

#include "platform/Farben.h"

namespace zyklora::plattform {

QtHeader::QtHeader(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "Header", tppX, tppY, eltern) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, alsQFarbe(farbe::Kopfblau));
    p.setColor(QPalette::WindowText, alsQFarbe(farbe::Weiss));
    setPalette(p);
    // Each label copies the header's palette as it is at that moment, so setPalette(p) has to come
    // before the first call.
    auto beschriftung = [this](const char* name, Qt::Alignment ausrichtung) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setAlignment(ausrichtung | Qt::AlignVCenter);
        l->setPalette(palette());
        return l;
    };
    titel_ = beschriftung("Titel", Qt::AlignLeft);
    maschine_ = beschriftung("Maschine", Qt::AlignHCenter);
    benutzer_ = beschriftung("Benutzer", Qt::AlignRight);
    zeit_ = beschriftung("Zeit", Qt::AlignRight);
    hinweis_ = beschriftung("Hinweis", Qt::AlignLeft);
    QPalette rot = palette();
    rot.setColor(QPalette::Window, alsQFarbe(farbe::Meldungsrot));
    hinweis_->setPalette(rot);
    hinweis_->setAutoFillBackground(true);
    hinweis_->setVisible(false);
    hinweis_->setWordWrap(true);
    linie_ = beschriftung("Linie", Qt::AlignLeft);
    linie_->setVisible(false);
    linie_->setWordWrap(true);
    sprache_ = new QToolButton(this);
    sprache_->setObjectName("Sprache");
    // Without focus of its own, the key leaves the keyboard with the field being edited when it is
    // tapped.
    sprache_->setFocusPolicy(Qt::NoFocus);
    // Signal to signal: the header only passes the press on and changes no language or text
    // itself.
    connect(sprache_, &QToolButton::clicked, this, &QtHeader::spracheGedrueckt);
}

void QtHeader::setTitel(const QString& text) {
    titel_->setText(text);
}
void QtHeader::setMaschine(const QString& text) {
    maschine_->setText(text);
}
void QtHeader::setBenutzer(const QString& text) {
    benutzer_->setText(text);
}
void QtHeader::setZeit(const QString& text) {
    zeit_->setText(text);
}
void QtHeader::setSprache(const QString& text) {
    sprache_->setText(text);
}

// An unchanged state returns at once, so repeated reports cost no new layout. The palette starts
// from the header's each time, which takes the red away again when `ok` returns to true. An empty
// text hides the label even when `ok` is false.
void QtHeader::setLinie(const QString& text, bool ok) {
    if (text == linie_->text() && ok == linieOk_) return;
    linie_->setText(text);
    linieOk_ = ok;
    QPalette p = palette();
    if (!ok) p.setColor(QPalette::Window, alsQFarbe(farbe::Meldungsrot));
    linie_->setPalette(p);
    linie_->setAutoFillBackground(!ok);
    linie_->setVisible(!text.isEmpty());
    resizeEvent(nullptr);
}

void QtHeader::setHinweis(const std::string& text) {
    hinweis_->setText(QString::fromStdString(text));
    hinweis_->setVisible(!text.empty());
    resizeEvent(nullptr);
}

// The event is not read, so the setters may pass nullptr. Whether a notice or line is shown is
// judged by its text, not by isVisible(), which is also false while the page itself is hidden.
void QtHeader::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height(), rand = h / 8;
    const int punkte = std::max(8, h / 5);
    for (QWidget* l :
         std::initializer_list<QWidget*>{titel_, maschine_, benutzer_, zeit_, sprache_})
        l->setFont(seitenSchrift(static_cast<float>(punkte) * 0.75f));
    // A notice and the line's state take the lower half below the title and the machine,
    // which move up; the two share it when both are shown.
    const bool hinweis = !hinweis_->text().isEmpty();
    const bool linie = !linie_->text().isEmpty();
    const bool unten = hinweis || linie;
    titel_->setGeometry(rand, 0, w * 4 / 10, unten ? h / 2 : h);
    maschine_->setGeometry(w * 4 / 10, 0, w * 2 / 10, unten ? h / 2 : h);
    // The lower left strip is 60 % of the width. With w = 1000 both together get 300 pixels each,
    // a notice alone gets 600, and a line alone starts at 0 and gets 600. The height h - h / 2
    // gives the odd pixel to the lower half.
    const int teilung = hinweis && linie ? w * 3 / 10 : (linie ? 0 : w * 6 / 10);
    hinweis_->setGeometry(0, h / 2, teilung, h - h / 2);
    linie_->setGeometry(teilung, h / 2, w * 6 / 10 - teilung, h - h / 2);
    for (QLabel* l : {hinweis_, linie_}) {
        l->setContentsMargins(rand, 0, rand, 0);
        l->setFont(seitenSchrift(static_cast<float>(punkte) * 0.5f));
    }
    benutzer_->setGeometry(w * 6 / 10, 0, w * 2 / 10, h / 2);
    zeit_->setGeometry(w * 6 / 10, h / 2, w * 2 / 10, h / 2);
    sprache_->setGeometry(w * 85 / 100, h / 4, w * 12 / 100, h / 2);
}

void QtHeader::zustandSchreiben(QJsonObject& z) const {
    QtElement::zustandSchreiben(z);
    z["title"] = titel_->text();
    z["machine"] = maschine_->text();
    z["user"] = benutzer_->text();
    z["time"] = zeit_->text();
    z["language"] = sprache_->text();
    z["notice"] = hinweis_->text();
    z["line"] = linie_->text();
    // Kept as a flag of its own because the label's text does not tell a fault from a normal
    // state.
    z["lineOk"] = linieOk_;
}

}  // namespace zyklora::plattform
