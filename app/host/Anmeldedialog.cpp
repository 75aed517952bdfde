#include "app/host/Anmeldedialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/Bedienmass.h"
#include "platform/qt/Bildschirmtastatur.h"
#include "platform/qt/QtSprachtext.h"

namespace zyklora::host {

Anmeldedialog::Anmeldedialog(QWidget* eltern, bool angemeldet) : QDialog(eltern) {
    setObjectName("Anmeldung");
    auto text = &plattform::sprachtextQt;
    setWindowTitle(text("Panel.LoginTitle", "Log in"));
    // Sized for a finger at the panel's resolution, in the page's font.
    const plattform::Bedienmass mass = plattform::Bedienmass::aktuell();
    setFont(mass.schrift(11));
    auto* spalte = new QVBoxLayout(this);
    auto* formular = new QFormLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName("Name");
    passwort_ = new QLineEdit(this);
    passwort_->setObjectName("Passwort");
    passwort_->setEchoMode(QLineEdit::Password);
    // Nothing but the keys below and the filter puts text into the field: no paste, drop,
    // input method or context menu, whose text would reach the field's QString.
    passwort_->setAcceptDrops(false);
    passwort_->setContextMenuPolicy(Qt::NoContextMenu);
    passwort_->setAttribute(Qt::WA_InputMethodEnabled, false);
    passwort_->installEventFilter(this);
    for (QLineEdit* e : {name_, passwort_}) e->setMinimumHeight(mass.taste());
    formular->addRow(text("Panel.LoginUser", "User"), name_);
    formular->addRow(text("Panel.LoginPassword", "Password"), passwort_);
    spalte->addLayout(formular);
    meldung_ = new QLabel(this);
    meldung_->setObjectName("AnmeldeMeldung");
    spalte->addWidget(meldung_);
    aktuell_ = name_;
    fokus_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* neu) {
        if (neu == name_ || neu == passwort_) aktuell_ = static_cast<QLineEdit*>(neu);
    });
    auto* tastatur = new plattform::Bildschirmtastatur(mass, this);
    connect(tastatur, &plattform::Bildschirmtastatur::getippt, this,
            [this](const QString& t) { tippen(t); });
    connect(tastatur, &plattform::Bildschirmtastatur::zurueckGetippt, this, [this] { zurueck(); });
    const int unten = plattform::Bildschirmtastatur::Zeilen;
    connect(tastatur->taste(plattform::escTaste(), "Abbrechen", unten, 0, 3),
            &QToolButton::clicked, this, &QDialog::reject);
    QToolButton* abmelden =
        tastatur->taste(text("Panel.LogOut", "Log out"), "Abmelden", unten, 3, 3);
    abmelden->setEnabled(angemeldet);
    connect(abmelden, &QToolButton::clicked, this, [this] { done(Abmelden); });
    connect(tastatur->taste(plattform::okTaste(), "Anmelden", unten, 6, 4), &QToolButton::clicked,
            this, &QDialog::accept);
    spalte->addWidget(tastatur);
}

Anmeldedialog::~Anmeldedialog() {
    // The fields give up the focus as they are destroyed, after this class's part is gone.
    disconnect(fokus_);
}

QString Anmeldedialog::name() const {
    return name_->text().trimmed();
}
std::string_view Anmeldedialog::passwort() const {
    return passwortText_.text();
}

void Anmeldedialog::passwortLoeschen() {
    passwortText_.leeren();
    passwortZeigen();
}

QLineEdit* Anmeldedialog::feld() const {
    // The field last given the focus, also while the window is not active yet (focusChanged
    // comes only once it is): the keys take no focus, so it stays the field typed in.
    QWidget* f = focusWidget();
    return f == name_ || f == passwort_ ? static_cast<QLineEdit*>(f) : aktuell_;
}

void Anmeldedialog::tippen(const QString& text) {
    if (feld() != passwort_) {
        feld()->insert(text);
        return;
    }
    for (const QChar c : text) {
        // The keyboards type printable ASCII only; the users file holds no other password.
        if (c.unicode() < ' ' || c.unicode() > '~') continue;
        passwortText_.anhaengen(static_cast<char>(c.unicode()));
    }
    passwortZeigen();
}

void Anmeldedialog::zurueck() {
    if (feld() != passwort_) {
        feld()->backspace();
        return;
    }
    passwortText_.letztesEntfernen();
    passwortZeigen();
}

void Anmeldedialog::passwortZeigen() {
    // setText also empties the field's undo history; it only ever holds '*'.
    passwort_->setText(QString(static_cast<qsizetype>(passwortText_.text().size()), QChar('*')));
}

bool Anmeldedialog::eventFilter(QObject* ziel, QEvent* ereignis) {
    if (ziel != passwort_) return QDialog::eventFilter(ziel, ereignis);
    switch (ereignis->type()) {
        case QEvent::KeyPress: {
            auto* taste = static_cast<QKeyEvent*>(ereignis);
            switch (taste->key()) {
                case Qt::Key_Tab:
                case Qt::Key_Backtab:
                case Qt::Key_Escape:
                    return false;  // focus and cancel as in every dialog
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    accept();
                    return true;
                case Qt::Key_Backspace:
                    aktuell_ = passwort_;
                    zurueck();
                    return true;
                default:
                    break;
            }
            // Characters only: shortcuts (a paste among them) and keys that move the cursor
            // are eaten, as the password is always typed at its end.
            if (!(taste->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                aktuell_ = passwort_;
                tippen(taste->text());
            }
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The middle button pastes the selection.
            return static_cast<QMouseEvent*>(ereignis)->button() == Qt::MiddleButton;
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}
void Anmeldedialog::setMeldung(const QString& text) {
    meldung_->setText(text);
}

}  // namespace zyklora::host
