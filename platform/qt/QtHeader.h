#pragma once

#include <QFrame>

#include "platform/Header.h"
#include "platform/qt/QtElement.h"

class QLabel;
class QToolButton;

namespace zyklora::plattform {

/// Page header band on a Qt page: the page title, the machine's designation, the user and
/// level, the time, a key that changes the language, and the state of the machine line.
class QtHeader : public QtElement<Header, QFrame> {
    Q_OBJECT

  public:
    QtHeader(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern);

    void setTitel(const QString& text);
    void setMaschine(const QString& text);
    void setBenutzer(const QString& text);
    void setZeit(const QString& text);
    void setSprache(const QString& text);
    /// The machine line's state ("line connected", "line: machine X7 offline" …); `ok` false
    /// shows it as a fault. Empty: nothing shown (the simulated line).
    void setLinie(const QString& text, bool ok);
    void setHinweis(const std::string& text) override;
    void zustandSchreiben(QJsonObject& ziel) const override;

  signals:
    void spracheGedrueckt();

  protected:
    void resizeEvent(QResizeEvent* ereignis) override;

  private:
    QLabel* titel_;
    QLabel* maschine_;
    QLabel* benutzer_;
    QLabel* zeit_;
    QToolButton* sprache_;
    QLabel* hinweis_;
    QLabel* linie_;
    bool linieOk_ = true;
};

}  // namespace zyklora::plattform
