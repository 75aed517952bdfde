#include "app/host/Anmeldedialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/QtSprachtext.h"
#include "platform/qt/Bedienmass.h"

namespace zyklora::host {

namespace {

// Forty keys a layer; together the layers hold every printable ASCII character but the space,
// which has a key of its own: every password --set-password takes can be typed.
const char* const Klein = "1234567890qwertzuiopasdfghjkl-yxcvbnm,._";
const char* const Gross = "1234567890QWERTZUIOPASDFGHJKL-YXCVBNM,._";
const char* const Symbole = "!\"#$%&'()*+/:;<=>?@[\\]^`{|}~-,._";
constexpr int Spalten = 10;
constexpr int Tasten = 40;

}  // namespace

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
    auto* tasten = new QGridLayout;
    auto knopf = [this, tasten, &mass](const QString& text, const QString& name, int zeile,
                                       int spalteNr, int breite) {
        auto* t = new QToolButton(this);
        t->setText(text);
        t->setObjectName(name);
        t->setFocusPolicy(Qt::NoFocus);
        mass.tasteAnpassen(*t);
        t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        tasten->addWidget(t, zeile, spalteNr, 1, breite);
        return t;
    };
    for (int i = 0; i < Tasten; ++i) {
        QToolButton* t = knopf(QString(), QString("Taste_%1").arg(i), i / Spalten, i % Spalten, 1);
        connect(t, &QToolButton::clicked, this,
                [this, t] { tippen(t->property("zeichen").toString()); });
        zeichenTasten_.push_back(t);
    }
    const int unten = Tasten / Spalten;
    connect(knopf(QString::fromUtf8("\u21e7"), "Umschalten", unten, 0, 2), &QToolButton::clicked,
            this, [this] { ebeneZeigen(ebene_ == Ebene::Gross ? Ebene::Klein : Ebene::Gross); });
    connect(knopf("#+=", "Symbole", unten, 2, 2), &QToolButton::clicked, this,
            [this] { ebeneZeigen(ebene_ == Ebene::Symbole ? Ebene::Klein : Ebene::Symbole); });
    connect(knopf(QString(), "Leerzeichen", unten, 4, 4), &QToolButton::clicked, this,
            [this] { tippen(" "); });
    connect(knopf(QString::fromUtf8("\u2190"), "Zurueck", unten, 8, 2), &QToolButton::clicked,
            this, [this] { zurueck(); });
    connect(knopf(plattform::escTaste(), "Abbrechen", unten + 1, 0, 3), &QToolButton::clicked, this,
            &QDialog::reject);
    QToolButton* abmelden = knopf(text("Panel.LogOut", "Log out"), "Abmelden", unten + 1, 3, 3);
    abmelden->setEnabled(angemeldet);
    connect(abmelden, &QToolButton::clicked, this, [this] { done(Abmelden); });
    connect(knopf(plattform::okTaste(), "Anmelden", unten + 1, 6, 4), &QToolButton::clicked, this,
            &QDialog::accept);
    spalte->addLayout(tasten);
    ebeneZeigen(Ebene::Klein);
}

Anmeldedialog::~Anmeldedialog() {
    // The fields give up the focus as they are destroyed, after this class's part is gone.
    disconnect(fokus_);
}

void Anmeldedialog::ebeneZeigen(Ebene ebene) {
    ebene_ = ebene;
    const QString zeichen = QString::fromLatin1(ebene == Ebene::Klein   ? Klein
                                                : ebene == Ebene::Gross ? Gross
                                                                        : Symbole);
    for (int i = 0; i < Tasten; ++i) {
        QToolButton* t = zeichenTasten_[static_cast<std::size_t>(i)];
        const QString c = i < zeichen.size() ? QString(zeichen[i]) : QString();
        t->setProperty("zeichen", c);
        // A button shows '&' only doubled; a single one would mark a shortcut.
        t->setText(c == "&" ? "&&" : c);
        t->setEnabled(!c.isEmpty());
    }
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
