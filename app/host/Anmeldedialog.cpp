#include "app/host/Anmeldedialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace zyklora::host {

Anmeldedialog::Anmeldedialog(QWidget* eltern) : QDialog(eltern) {
    setObjectName("Anmeldung");
    setWindowTitle("Log in");
    auto* spalte = new QVBoxLayout(this);
    auto* formular = new QFormLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName("Name");
    passwort_ = new QLineEdit(this);
    passwort_->setObjectName("Passwort");
    passwort_->setEchoMode(QLineEdit::Password);
    formular->addRow("User", name_);
    formular->addRow("Password", passwort_);
    spalte->addLayout(formular);
    meldung_ = new QLabel(this);
    meldung_->setObjectName("AnmeldeMeldung");
    spalte->addWidget(meldung_);
    aktuell_ = name_;
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* neu) {
        if (neu == name_ || neu == passwort_) aktuell_ = static_cast<QLineEdit*>(neu);
    });
    // The on-screen keyboard: digits and letters, backspace, OK and cancel.
    auto* tasten = new QGridLayout;
    const QString zeichen = "1234567890qwertzuiopasdfghjklyxcvbnm";
    for (int i = 0; i < zeichen.size(); ++i) {
        auto* t = new QToolButton(this);
        t->setText(QString(zeichen[i]));
        t->setObjectName(QString("Taste_") + zeichen[i]);
        t->setFocusPolicy(Qt::NoFocus);
        t->setMinimumSize(40, 40);
        connect(t, &QToolButton::clicked, this,
                [this, c = zeichen[i]] { aktuell_->insert(QString(c)); });
        tasten->addWidget(t, i / 10, i % 10);
    }
    auto knopf = [this, tasten](const QString& text, const char* name, int zeile, int spalteNr,
                                int breite) {
        auto* t = new QToolButton(this);
        t->setText(text);
        t->setObjectName(name);
        t->setFocusPolicy(Qt::NoFocus);
        t->setMinimumSize(40, 40);
        t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        tasten->addWidget(t, zeile, spalteNr, 1, breite);
        return t;
    };
    connect(knopf(QString::fromUtf8("\u2190"), "Zurueck", 3, 6, 4), &QToolButton::clicked, this,
            [this] { aktuell_->backspace(); });
    connect(knopf("ESC", "Abbrechen", 4, 0, 5), &QToolButton::clicked, this, &QDialog::reject);
    connect(knopf("OK", "Anmelden", 4, 5, 5), &QToolButton::clicked, this, &QDialog::accept);
    spalte->addLayout(tasten);
    connect(passwort_, &QLineEdit::returnPressed, this, &QDialog::accept);
}

QString Anmeldedialog::name() const {
    return name_->text().trimmed();
}
QString Anmeldedialog::passwort() const {
    return passwort_->text();
}
void Anmeldedialog::setMeldung(const QString& text) {
    meldung_->setText(text);
}

}  // namespace zyklora::host
