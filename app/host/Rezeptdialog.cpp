#include "app/host/Rezeptdialog.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/host/Maschinenwahl.h"
#include "platform/qt/Bedienmass.h"
#include "platform/qt/QtMeldungen.h"
#include "platform/qt/QtSprachtext.h"
#include "platform/qt/Texteingabe.h"

namespace zyklora::host {

using plattform::sprachtextQt;

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

Rezeptdialog::Rezeptdialog(QWidget* eltern, plattform::Seite& seite, plattform::Rezeptbuch& buch,
                           std::string maschine, std::vector<std::string> linie,
                           std::string benutzer, std::function<bool(const QString&)> fragen,
                           std::function<void(const std::string&)> protokollieren)
    : QDialog(eltern),
      seite_(seite),
      buch_(buch),
      maschine_(std::move(maschine)),
      linie_(std::move(linie)),
      benutzer_(std::move(benutzer)),
      fragen_(std::move(fragen)),
      protokollieren_(std::move(protokollieren)) {
    setObjectName("Rezepte");
    setWindowTitle("Zyklora");
    // A window of its own takes the application's direction, not the page's: set as the
    // language reads.
    plattform::QtMeldungen::richtungSetzen(*this);
    const plattform::Bedienmass mass = plattform::Bedienmass::aktuell();
    auto* spalte = new QVBoxLayout(this);
    auto* titel = new QLabel(sprachtextQt("Panel.Recipes", "Recipes of %1").arg(q(maschine_)), this);
    titel->setObjectName("Titel");
    spalte->addWidget(titel);

    auto* mitte = new QHBoxLayout;
    liste_ = new QListWidget(this);
    liste_->setObjectName("Rezeptliste");
    // A recipe is chosen with a tap, so each line is a key high.
    liste_->setStyleSheet(QString("QListWidget::item { min-height: %1px; }").arg(mass.taste()));
    liste_->setMinimumWidth(mass.pixel(220));
    // The dialog's letters and a finger's scroll bars on both lists: the list (with its style
    // sheet) and the table's header keep the application's small font otherwise.
    mass.listeAnpassen(*liste_);
    // The comparison gets the room: its columns and the recipe's name, "X7 2026-12-24 10:30"
    // as suggested, fit beside the list at 800.
    mitte->addWidget(liste_, 1);
    unterschiede_ = new QTableWidget(0, 4, this);
    unterschiede_->setObjectName("Unterschiede");
    unterschiede_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    unterschiede_->setSelectionMode(QAbstractItemView::NoSelection);
    unterschiede_->verticalHeader()->setVisible(false);
    // As wide as its contents: the header's own least width follows its font's height, which
    // is large for Arabic letters, and pushed the unit out of sight at 800.
    unterschiede_->horizontalHeader()->setMinimumSectionSize(mass.taste() / 2);
    unterschiede_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    unterschiede_->horizontalHeader()->setStretchLastSection(true);
    unterschiede_->setMinimumWidth(mass.pixel(380));
    mass.listeAnpassen(*unterschiede_);
    unterschiede_->horizontalHeader()->setFont(unterschiede_->font());
    // Headed from the start, not numbered, until a comparison names the two sides.
    unterschiede_->setHorizontalHeaderLabels(
        {sprachtextQt("Panel.DifferenceRow", "Row"),
         sprachtextQt("Panel.DifferenceMachine", "Machine"),
         sprachtextQt("Panel.DifferenceRecipe", "Recipe"),
         sprachtextQt("Panel.DifferenceUnit", "Unit")});
    mitte->addWidget(unterschiede_, 3);
    spalte->addLayout(mitte, 1);

    auto* zeile = new QHBoxLayout;
    auto* nameText = new QLabel(sprachtextQt("Panel.RecipeName", "Name"), this);
    nameText->setObjectName("NameText");
    zeile->addWidget(nameText);
    name_ = new QLineEdit(this);
    name_->setObjectName("Rezeptname");
    name_->setMinimumHeight(mass.taste());
    name_->setMaxLength(static_cast<int>(plattform::Rezeptbuch::HoechsteNamenslaenge));
    // A name that tells when and from which machine, changed on the keyboard when wanted.
    name_->setText(q(maschine_) + " " +
                   QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm"));
    // A tap on the field opens the on-screen keyboard: a panel has no other.
    name_->installEventFilter(this);
    zeile->addWidget(name_, 1);
    auto knopf = [this](const char* name, const QString& text) {
        auto* t = new QToolButton(this);
        t->setObjectName(name);
        t->setText(text);
        t->setFocusPolicy(Qt::NoFocus);
        t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return t;
    };
    QToolButton* speichernTaste = knopf("Speichern", sprachtextQt("Panel.RecipeSave", "Save"));
    zeile->addWidget(speichernTaste);
    spalte->addLayout(zeile);

    meldung_ = new QLabel(this);
    meldung_->setObjectName("Meldung");
    meldung_->setWordWrap(true);
    meldung_->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    // A refusal naming many rows scrolls in its own few lines: the dialog stays on the panel
    // and its keys in reach.
    auto* meldungsFlaeche = new QScrollArea(this);
    meldungsFlaeche->setObjectName("MeldungsFlaeche");
    meldungsFlaeche->setWidget(meldung_);
    meldungsFlaeche->setWidgetResizable(true);
    meldungsFlaeche->setFrameShape(QFrame::NoFrame);
    meldungsFlaeche->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    meldungsFlaeche->setMaximumHeight(mass.taste() * 2);
    mass.leistenAnpassen(*meldungsFlaeche);
    spalte->addWidget(meldungsFlaeche);

    auto* tasten = new QGridLayout;
    QToolButton* ladenTaste = knopf("Laden", sprachtextQt("Panel.RecipeLoad", "Load"));
    QToolButton* vergleichenTaste = knopf(
        "Vergleichen", sprachtextQt("Panel.RecipeCompare", "Compare with machine values"));
    QToolButton* maschineTaste = knopf(
        "MitMaschineVergleichen",
        sprachtextQt("Panel.RecipeCompareMachine", "Compare with machine \u2026"));
    QToolButton* loeschenTaste = knopf("Loeschen", sprachtextQt("Panel.RecipeDelete", "Delete"));
    QToolButton* esc = knopf("Abbrechen", plattform::escTaste());
    maschineTaste->setEnabled(linie_.size() > 1);
    tasten->addWidget(ladenTaste, 0, 0);
    tasten->addWidget(vergleichenTaste, 0, 1);
    tasten->addWidget(maschineTaste, 0, 2);
    tasten->addWidget(loeschenTaste, 1, 0);
    tasten->addWidget(esc, 1, 2);
    spalte->addLayout(tasten);

    connect(speichernTaste, &QToolButton::clicked, this, &Rezeptdialog::speichern);
    connect(ladenTaste, &QToolButton::clicked, this, &Rezeptdialog::laden);
    connect(vergleichenTaste, &QToolButton::clicked, this, &Rezeptdialog::mitRezeptVergleichen);
    connect(maschineTaste, &QToolButton::clicked, this, &Rezeptdialog::mitMaschineVergleichen);
    connect(loeschenTaste, &QToolButton::clicked, this, &Rezeptdialog::loeschen);
    connect(esc, &QToolButton::clicked, this, &QDialog::reject);
    mass.dialogAnpassen(*this);
    mass.groesseSetzen(*this, 780, 560);
    auflisten();
}

bool Rezeptdialog::eventFilter(QObject* ziel, QEvent* ereignis) {
    const bool druck = ereignis->type() == QEvent::MouseButtonPress;
    if (ziel != name_ || (!druck && ereignis->type() != QEvent::MouseButtonRelease))
        return QDialog::eventFilter(ziel, ereignis);
    const auto* maus = static_cast<QMouseEvent*>(ereignis);
    if (druck && maus->button() == Qt::LeftButton) gedrueckt_ = maus->position().toPoint();
    // A tap, not a drag that selects part of the name with a mouse.
    if (!druck && maus->button() == Qt::LeftButton && gedrueckt_ &&
        name_->rect().contains(maus->position().toPoint()) &&
        (maus->position().toPoint() - *gedrueckt_).manhattanLength() <
            QApplication::startDragDistance()) {
        gedrueckt_.reset();
        const std::optional<QString> name = plattform::Texteingabe::fragen(
            this, sprachtextQt("Panel.RecipeName", "Name"), name_->text(), name_->maxLength());
        if (name) name_->setText(*name);
        return true;
    }
    return QDialog::eventFilter(ziel, ereignis);
}

QStringList Rezeptdialog::rezepte() const {
    QStringList namen;
    for (int i = 0; i < liste_->count(); ++i) namen << liste_->item(i)->text();
    return namen;
}

QString Rezeptdialog::meldung() const {
    return meldung_->text();
}

void Rezeptdialog::zeigen(const QString& text) {
    meldung_->setText(text);
}

void Rezeptdialog::ablehnen(plattform::Rezeptbuch::Fehlerart art, const std::string& detail,
                            const QString& name, const QString& sonst) {
    using Art = plattform::Rezeptbuch::Fehlerart;
    QString text;
    switch (art) {
        case Art::NameLeer:
            return zeigen(sprachtextQt("Panel.RecipeNoName", "The recipe needs a name."));
        case Art::NameRand:
            return zeigen(sprachtextQt("Panel.RecipeNameBlank",
                                       "The recipe's name '%1' starts or ends with a blank.")
                              .arg(name));
        case Art::NameZuLang:
            return zeigen(sprachtextQt("Panel.RecipeNameLong",
                                       "The recipe's name '%1' is longer than %2 characters.")
                              .arg(name, QString::number(
                                             plattform::Rezeptbuch::HoechsteNamenslaenge)));
        case Art::NameSteuerzeichen:
            // Not the name itself: a line end or tab in it would break the line shown.
            return zeigen(sprachtextQt("Panel.RecipeNameControl",
                                       "A recipe's name may hold no line end and no tab."));
        case Art::KeineWerte:
            return zeigen(sprachtextQt("Panel.RecipeNoValues",
                                       "The machine has no values to save; nothing saved."));
        case Art::Vorhanden:
            return zeigen(sprachtextQt("Panel.RecipeExists",
                                       "The recipe '%1' exists already; nothing saved.")
                              .arg(name));
        case Art::Fehlt:
            return zeigen(
                sprachtextQt("Panel.RecipeMissing", "The recipe '%1' does not exist.").arg(name));
        case Art::Zeilenfehler:
            text = sprachtextQt("Panel.RecipeBadRow",
                                "The recipe '%1' holds a row that is no valid value and is not "
                                "used; the panel's log names the row.")
                       .arg(name);
            break;
        default:
            // The database's reason or a fault of the values the page gave: nothing the
            // operator's language has words for, and nothing to type differently.
            text = sonst;
            break;
    }
    if (protokollieren_)
        protokollieren_("recipes of " + maschine_ +
                        (name.isEmpty() ? std::string() : ", '" + name.toStdString() + "'") +
                        ": " + detail);
    zeigen(text);
}

void Rezeptdialog::auflisten(const QString& gewaehlt) {
    std::string fehler;
    const std::vector<std::string> namen = buch_.namen(maschine_, fehler);
    liste_->clear();
    for (const std::string& n : namen) {
        liste_->addItem(q(n));
        if (q(n) == gewaehlt) liste_->setCurrentRow(liste_->count() - 1);
    }
    // Whichever recipe it is, the list as a whole is unreadable.
    if (!fehler.empty())
        ablehnen(plattform::Rezeptbuch::Fehlerart::Datenbank, fehler, {},
                 sprachtextQt("Panel.RecipesNotRead",
                              "The recipes could not be read; the panel's log names the reason."));
}

QString Rezeptdialog::gewaehlt() {
    QListWidgetItem* eintrag = liste_->currentItem();
    if (eintrag == nullptr || !eintrag->isSelected()) {
        zeigen(sprachtextQt("Panel.RecipeChoose", "Choose a recipe first."));
        return {};
    }
    return eintrag->text();
}

void Rezeptdialog::speichern() {
    const QString name = name_->text().trimmed();
    const bool gibtEs = rezepte().contains(name);
    if (gibtEs && !fragen_(sprachtextQt("Panel.RecipeReplace",
                                        "The recipe '%1' exists. Replace it?")
                               .arg(name)))
        return;
    const plattform::Rezeptbuch::Ergebnis e =
        buch_.speichern(maschine_, name.toStdString(), seite_.sollwerte(""), benutzer_, gibtEs);
    if (!e.ok) {
        ablehnen(e.art, e.meldung, name,
                 sprachtextQt("Panel.RecipeNotSaved",
                              "The recipe '%1' could not be saved; the panel's log names the "
                              "reason.")
                     .arg(name));
        return;
    }
    zeigen(sprachtextQt("Panel.RecipeSaved", "Recipe '%1' saved.").arg(name));
    auflisten(name);
}

std::optional<plattform::Rezeptbuch::Rezept> Rezeptdialog::gewaehltesRezept() {
    const QString name = gewaehlt();
    if (name.isEmpty()) return std::nullopt;
    std::string fehler;
    plattform::Rezeptbuch::Fehlerart art{};
    std::optional<plattform::Rezeptbuch::Rezept> rezept =
        buch_.laden(maschine_, name.toStdString(), fehler, &art);
    if (!rezept)
        ablehnen(art, fehler, name,
                 sprachtextQt("Panel.RecipeNotRead",
                              "The recipe '%1' could not be read; the panel's log names the "
                              "reason.")
                     .arg(name));
    return rezept;
}

void Rezeptdialog::laden() {
    const std::optional<plattform::Rezeptbuch::Rezept> rezept = gewaehltesRezept();
    if (!rezept) return;
    const plattform::Vorschlagsergebnis e = seite_.vorschlagen(rezept->werte);
    // Refused, or taken with nothing to mark (the machine holds these values): said here, and
    // the dialog stays, as nothing became pending on the page.
    if (!e.ok || !e.meldung.empty()) {
        zeigen(q(e.meldung));
        return;
    }
    accept();
}

void Rezeptdialog::mitRezeptVergleichen() {
    const std::optional<plattform::Rezeptbuch::Rezept> rezept = gewaehltesRezept();
    if (!rezept) return;
    unterschiedeZeigen(seite_.vergleichen(seite_.sollwerte(""), rezept->werte),
                       sprachtextQt("Panel.DifferenceMachine", "Machine"),
                       // The name on a line of its own: a long one does not push the unit
                       // out of sight.
                       sprachtextQt("Panel.DifferenceRecipe", "Recipe") + "\n" + q(rezept->name));
}

void Rezeptdialog::mitMaschineVergleichen() {
    // The other machines of the line, each a key, as the machine choice offers them.
    QStringList tasten;
    std::vector<std::size_t> nummern;
    for (std::size_t i = 0; i < linie_.size(); ++i) {
        if (linie_[i] == maschine_) continue;
        tasten << QString("%1 %2").arg(i + 1).arg(q(linie_[i]));
        nummern.push_back(i);
    }
    if (nummern.empty()) return;
    Maschinenwahl wahl(this, sprachtextQt("Panel.RecipeCompareChoice", "Compare with machine"),
                       tasten, 0);
    if (wahl.exec() != QDialog::Accepted || wahl.gewaehlt() < 1) return;
    const std::string& andere = linie_[nummern[static_cast<std::size_t>(wahl.gewaehlt() - 1)]];
    // The shown machine first, then the other: read as close together as the line allows.
    const std::vector<plattform::Sollwert> hier = seite_.sollwerte("");
    unterschiedeZeigen(seite_.vergleichen(hier, seite_.sollwerte(andere)), q(maschine_),
                       q(andere));
}

void Rezeptdialog::unterschiedeZeigen(const std::vector<plattform::Unterschied>& unterschiede,
                                      const QString& links, const QString& rechts) {
    unterschiede_->setHorizontalHeaderLabels(
        {sprachtextQt("Panel.DifferenceRow", "Row"), links, rechts,
         sprachtextQt("Panel.DifferenceUnit", "Unit")});
    unterschiede_->setRowCount(static_cast<int>(unterschiede.size()));
    for (int i = 0; i < static_cast<int>(unterschiede.size()); ++i) {
        const plattform::Unterschied& u = unterschiede[static_cast<std::size_t>(i)];
        const QString zelle[] = {QString("%1 %2").arg(u.zeile).arg(q(u.beschriftung)), q(u.links),
                                 q(u.rechts), q(u.einheit)};
        for (int s = 0; s < 4; ++s) unterschiede_->setItem(i, s, new QTableWidgetItem(zelle[s]));
    }
    zeigen(unterschiede.empty() ? sprachtextQt("Panel.NoDifferences", "No differences.")
                                : QString());
}

void Rezeptdialog::loeschen() {
    const QString name = gewaehlt();
    if (name.isEmpty()) return;
    if (!fragen_(sprachtextQt("Panel.RecipeDeleteQuestion", "Delete the recipe '%1'?").arg(name)))
        return;
    const plattform::Rezeptbuch::Ergebnis e = buch_.loeschen(maschine_, name.toStdString());
    // Listed again first: what the operator reads is the answer to the key, not the list's.
    auflisten();
    if (e.ok)
        zeigen(sprachtextQt("Panel.RecipeDeleted", "Recipe '%1' deleted.").arg(name));
    else
        ablehnen(e.art, e.meldung, name,
                 sprachtextQt("Panel.RecipeNotDeleted",
                              "The recipe '%1' could not be deleted; the panel's log names the "
                              "reason.")
                     .arg(name));
}

}  // namespace zyklora::host
