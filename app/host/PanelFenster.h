#pragma once

#include <QWidget>
#include <memory>

#include "platform/Seite.h"
#include "platform/qt/QtSeitenContainer.h"

namespace zyklora::host {

class SeitenModul;

/// The panel's window: holds one page in its container and raises the page's host events.
class PanelFenster : public QWidget {
    Q_OBJECT

  public:
    explicit PanelFenster(const SeitenModul& modul, QWidget* eltern = nullptr);
    ~PanelFenster() override;

    /// Creates the page and raises Initialize, shows the window, then raises Resize and Show.
    /// False (with `fehler()`) when the module gives no page.
    bool seiteStarten();
    /// Raises Terminate and destroys the page; nothing when there is none.
    void seiteBeenden();

    plattform::Seite* seite() const { return seite_.get(); }
    plattform::QtSeitenContainer* container() const { return container_; }
    const QString& fehler() const { return fehler_; }

  protected:
    void closeEvent(QCloseEvent* ereignis) override;

  private:
    const SeitenModul& modul_;
    plattform::QtSeitenContainer* container_ = nullptr;
    std::unique_ptr<plattform::Seite> seite_;
    QString fehler_;
};

}  // namespace zyklora::host
