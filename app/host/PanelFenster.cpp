#include "app/host/PanelFenster.h"

#include <QCloseEvent>

#include "app/host/SeitenModul.h"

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

bool PanelFenster::seiteStarten() {
    seiteBeenden();
    container_ = new plattform::QtSeitenContainer(this);
    seite_.reset(modul_.seiteErzeugen(*container_));
    if (!seite_) {
        fehler_ = "the page module gave no page";
        return false;
    }
    seite_->UserControl_Initialize();
    setFixedSize(container_->size());
    container_->move(0, 0);
    container_->show();
    show();
    seite_->UserControl_Resize();
    seite_->UserControl_Show();
    setFocus();
    return true;
}

void PanelFenster::seiteBeenden() {
    if (seite_) {
        seite_->UserControl_Terminate();
        seite_.reset();
    }
    delete container_;
    container_ = nullptr;
}

void PanelFenster::closeEvent(QCloseEvent* e) {
    seiteBeenden();
    QWidget::closeEvent(e);
}

}  // namespace zyklora::host
