#include "app/host/PanelFenster.h"

#include <QCloseEvent>
#include <QTimer>

#include "app/host/SeitenModul.h"
#include "platform/qt/QtMeldungen.h"

namespace zyklora::host {

PanelFenster::PanelFenster(const SeitenModul& modul, QWidget* eltern)
    : QWidget(eltern), modul_(modul) {
    setObjectName("Panel");
    setWindowTitle("Zyklora");
    setFocusPolicy(Qt::StrongFocus);
}

PanelFenster::~PanelFenster() {
    seiteBeenden();
}

bool PanelFenster::seiteBeschaeftigt() const {
    // A page routine waiting in a message box is still on the stack below the box's loop.
    return aufrufe_ > 0 || plattform::QtMeldungen::offen() > 0;
}

bool PanelFenster::seiteStarten() {
    seiteBeenden();
    container_ = new plattform::QtSeitenContainer(this);
    seite_.reset(modul_.seiteErzeugen(*container_));
    if (!seite_) {
        fehler_ = "the page module gave no page";
        return false;
    }
    Aufruf aufruf(*this);
    seite_->UserControl_Initialize();
    setFixedSize(container_->size());
    container_->move(0, 0);
    container_->show();
    // Show fills in the texts and values; a message box it opens (a missing database) must
    // not leave the design-time captions on view behind it.
    auto* abdeckung = new QWidget(this);
    abdeckung->setObjectName("Abdeckung");
    abdeckung->setAutoFillBackground(true);
    abdeckung->setGeometry(container_->geometry());
    abdeckung->raise();
    abdeckung->show();
    show();
    seite_->UserControl_Resize();
    seite_->UserControl_Show();
    delete abdeckung;
    setFocus();
    return true;
}

void PanelFenster::seiteBeenden() {
    if (seite_) {
        Aufruf aufruf(*this);
        seite_->UserControl_Terminate();
        seite_.reset();
    }
    delete container_;
    container_ = nullptr;
}

void PanelFenster::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // A kiosk has no task bar to bring a minimised panel back (nor its open question, whose
    // minimise takes the panel along): the panel comes back at once.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] {
            if (windowState() & Qt::WindowMinimized) {
                setWindowState(windowState() & ~Qt::WindowMinimized);
                show();
                raise();
                activateWindow();
            }
        });
}

void PanelFenster::closeEvent(QCloseEvent* e) {
    if (seiteBeschaeftigt()) {
        // Closing now would destroy the page under its own routine: close once it returned.
        e->ignore();
        // One close waits, however often the window system asked meanwhile: each would
        // otherwise come back as a question or a refusal of its own.
        if (!schliessenVorgemerkt_) {
            schliessenVorgemerkt_ = true;
            QTimer::singleShot(100, this, [this] {
                schliessenVorgemerkt_ = false;
                close();
            });
        }
        return;
    }
    // A kiosk: the window system's close is the exit key's, with its level and its questions.
    if (seite_ && schliessenPruefen_ && !schliessenPruefen_()) {
        e->ignore();
        return;
    }
    seiteBeenden();
    QWidget::closeEvent(e);
}

}  // namespace zyklora::host
