#pragma once

#include <QWidget>
#include <functional>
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

    /// Creates the page and raises Initialize, shows the window, then raises Resize and Show;
    /// the page is covered until Show has returned, so nothing half-built is seen.
    /// False (with `fehler()`) when the module gives no page.
    bool seiteStarten();
    /// Raises Terminate and destroys the page; nothing when there is none.
    void seiteBeenden();

    /// True while one of the page's routines runs (also when it waits in a message box):
    /// the page must not be destroyed now.
    bool seiteBeschaeftigt() const;

    /// Counts, while it lives, a routine the page must outlive: a host event of the page, or a
    /// question of the panel's about the page's entries. The page is busy meanwhile.
    class Aufruf {
      public:
        explicit Aufruf(PanelFenster& f) : f_(f) { ++f_.aufrufe_; }
        ~Aufruf() { --f_.aufrufe_; }
        Aufruf(const Aufruf&) = delete;
        Aufruf& operator=(const Aufruf&) = delete;

      private:
        PanelFenster& f_;
    };

    /// `pruefung` decides whether the window system may close the window (Alt+F4, its close
    /// button): false keeps it open. Not asked once the page is ended (the panel ends); null:
    /// the window closes.
    void beimSchliessen(std::function<bool()> pruefung) {
        schliessenPruefen_ = std::move(pruefung);
    }

    plattform::Seite* seite() const { return seite_.get(); }
    plattform::QtSeitenContainer* container() const { return container_; }
    const QString& fehler() const { return fehler_; }

  protected:
    void changeEvent(QEvent* ereignis) override;
    void closeEvent(QCloseEvent* ereignis) override;

  private:
    const SeitenModul& modul_;
    int aufrufe_ = 0;
    bool schliessenVorgemerkt_ = false;
    plattform::QtSeitenContainer* container_ = nullptr;
    std::unique_ptr<plattform::Seite> seite_;
    QString fehler_;
    std::function<bool()> schliessenPruefen_;
};

}  // namespace zyklora::host
