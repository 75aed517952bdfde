#include "app/host/Aenderungsansicht.h"

#include <QCollator>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/LaufzeitFehler.h"
#include "platform/Plattform.h"
#include "platform/qt/Bedienmass.h"
#include "platform/qt/QtMeldungen.h"
#include "platform/qt/QtSprachtext.h"

namespace zyklora::host {

using plattform::sprachtextQt;

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The list's columns: time, user, level, row, old → new, unit, outcome.
constexpr int AenderungSpalte = 4;
constexpr int ErgebnisSpalte = 6;

// The locale of the language the panel shows: its dates, digits and clock.
QLocale sprachgebiet() {
    const plattform::Sprachtexte* texte = plattform::Plattform::instanz().sprachtexte();
    return texte != nullptr ? QLocale(q(texte->sprache())) : QLocale();
}

QString benutzerText(const std::string& benutzer) {
    return benutzer.empty() ? sprachtextQt("Panel.NoUser", "no user") : q(benutzer);
}

// A value the log keeps as the panel wrote it, and its language text.
struct Gesprochen {
    const char* gespeichert;
    const char* schluessel;
    const char* englisch;
};

// `wert` in the operator's language when `tabelle` has it, also with the detail the log keeps
// after it (": …"), else as the log holds it.
template <std::size_t N>
QString gesprochen(const std::string& wert, const Gesprochen (&tabelle)[N]) {
    for (const Gesprochen& g : tabelle) {
        const std::string gespeichert = g.gespeichert;
        if (wert == gespeichert || wert.rfind(gespeichert + ": ", 0) == 0)
            return sprachtextQt(g.schluessel, g.englisch);
    }
    return q(wert);
}

// A reason as the operator reads it: the panel's own reasons in his language, a machine's
// reason as the machine gave it.
QString grundText(const std::string& grund) {
    static const Gesprochen eigene[] = {
        {plattform::Aenderung::NichtZurueckgelesen, "Panel.LogNotReadBack",
         "the machine's value could not be read back"},
        {plattform::Aenderung::NichtGenommen, "Panel.LogNotTaken",
         "the machine did not take the values"},
        {plattform::Aenderung::NichtGespeichert, "Panel.LogNotStored",
         "the preset database did not store it"},
        {plattform::Aenderung::NichtErreichbar, "Panel.LogNotReachable",
         "the machine was not reachable"},
        {plattform::Aenderung::Konflikt, "Panel.LogChanged",
         "the values changed on the machine since they were read"},
    };
    return gesprochen(grund, eigene);
}

// A limits column as the limits panel names it; the log keeps the table's own column name.
QString spaltenText(const std::string& spalte) {
    static const Gesprochen spalten[] = {
        {"Min", "Panel.LowerLimit", "Lower limit"},
        {"Max", "Panel.UpperLimit", "Upper limit"},
        {"Pass", "Panel.PasswordLevel", "Password level"},
        {"abs_min", "Panel.AbsoluteMin", "Absolute minimum"},
        {"abs_max", "Panel.AbsoluteMax", "Absolute maximum"},
    };
    return gesprochen(spalte, spalten);
}

// The unit as the operator reads it: the log keeps timers in milliseconds, "ms".
QString einheitText(const std::string& einheit) {
    static const Gesprochen einheiten[] = {{"ms", "Panel.UnitMs", "ms"}};
    return gesprochen(einheit, einheiten);
}

// Old to new, the arrow pointing from the old value to the new one in the direction the
// language reads.
QString aenderungText(const plattform::Aenderung& a, Qt::LayoutDirection richtung) {
    const QString pfeil = QString::fromUtf8(richtung == Qt::RightToLeft ? " ← " : " → ");
    const QString text = q(a.alt) + pfeil + q(a.neu);
    // A record has several limits: which one changed belongs to the change.
    return a.art == plattform::Aenderung::Art::Grenzen ? spaltenText(a.element) + ":\n" + text
                                                        : text;
}

QString ergebnisText(const plattform::Aenderung& a) {
    if (a.bestaetigt == "?")
        return sprachtextQt("Panel.LogUnconfirmed", "written, not confirmed: %1")
            .arg(grundText(a.grund));
    if (!a.grund.empty())
        return sprachtextQt("Panel.LogRefused", "refused: %1").arg(grundText(a.grund));
    if (!a.bestaetigt.empty())
        return sprachtextQt("Panel.LogConfirmed", "confirmed: %1").arg(q(a.bestaetigt));
    return QString::fromUtf8("–");
}

// A chooser a finger opens and picks from: "All" first, then each of `werte` once as
// `anzeige` shows it, in a reader's order (numbers by value: "Time 2" before "Time 10"), each
// entry a key high.
void waehlerFuellen(QComboBox& wahl, std::vector<QString> werte,
                    const std::function<QString(const QString&)>& anzeige,
                    const plattform::Bedienmass& mass) {
    std::sort(werte.begin(), werte.end());
    werte.erase(std::unique(werte.begin(), werte.end()), werte.end());
    std::vector<std::pair<QString, QString>> eintraege;
    for (const QString& w : werte) eintraege.emplace_back(anzeige(w), w);
    QCollator ordnung(sprachgebiet());
    ordnung.setNumericMode(true);
    std::sort(eintraege.begin(), eintraege.end(),
              [&](const auto& a, const auto& b) { return ordnung(a.first, b.first); });
    wahl.setItemDelegate(new QStyledItemDelegate(&wahl));
    wahl.addItem(sprachtextQt("Panel.LogAll", "All"));
    for (const auto& [text, wert] : eintraege) wahl.addItem(text, wert);
    for (int i = 0; i < wahl.count(); ++i)
        wahl.setItemData(i, QSize(0, mass.taste()), Qt::SizeHintRole);
    wahl.setMinimumHeight(mass.taste());
    wahl.setFocusPolicy(Qt::NoFocus);
    wahl.setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

// True when `wahl` lets `wert` through: "All", or just that value.
bool passt(const QComboBox& wahl, const std::string& wert) {
    const QVariant gewaehlt = wahl.currentData();
    return !gewaehlt.isValid() || gewaehlt.toString() == q(wert);
}

}  // namespace

QString Aenderungsansicht::ortszeit(const std::string& zeit, const QString& trenner) {
    const QDateTime utc = QDateTime::fromString(q(zeit), Qt::ISODate);
    if (!utc.isValid()) return q(zeit);
    const QDateTime lokal = utc.toLocalTime();
    const QLocale ort = sprachgebiet();
    // The language's own long clock with seconds, without the zone's name: every time of the
    // list is the panel's local time.
    QString uhr = ort.timeFormat(QLocale::LongFormat);
    uhr.remove(QRegularExpression("\\s*t+\\s*"));
    return ort.toString(lokal.date(), QLocale::ShortFormat) + trenner +
           ort.toString(lokal.time(), uhr.trimmed());
}

Aenderungsansicht::Aenderungsansicht(QWidget* eltern, const std::string& maschine,
                                     Zuruecknehmen zuruecknehmen)
    : QDialog(eltern), zuruecknehmen_(std::move(zuruecknehmen)) {
    setObjectName("Aenderungsansicht");
    const QString titel = sprachtextQt("Panel.LogTitle", "Changes of %1").arg(q(maschine));
    setWindowTitle(titel);
    plattform::QtMeldungen::richtungSetzen(*this);
    const plattform::Bedienmass mass = plattform::Bedienmass::aktuell();
    setFont(mass.schrift(11));

    std::string fehler;
    try {
        eintraege_ = plattform::Plattform::instanz().aenderungen().eintraege(maschine, Hoechstens,
                                                                            fehler);
    } catch (const plattform::LaufzeitFehler&) {
        fehler = plattform::sprachtext("Panel.LogMissing", "This panel keeps no change log.");
    }

    auto* spalte = new QVBoxLayout(this);
    auto* kopf = new QLabel(titel, this);
    kopf->setObjectName("Titel");
    spalte->addWidget(kopf);

    auto* filter = new QHBoxLayout;
    zeilenwahl_ = new QComboBox(this);
    zeilenwahl_->setObjectName("Zeilenwahl");
    benutzerwahl_ = new QComboBox(this);
    benutzerwahl_->setObjectName("Benutzerwahl");
    std::vector<QString> zeilen, benutzer;
    for (const plattform::Aenderung& a : eintraege_) {
        zeilen.push_back(q(a.zeile));
        benutzer.push_back(q(a.benutzer));
    }
    waehlerFuellen(*zeilenwahl_, zeilen, [](const QString& z) { return z; }, mass);
    waehlerFuellen(*benutzerwahl_, benutzer,
                   [](const QString& b) { return benutzerText(b.toStdString()); }, mass);
    const struct {
        const char* name;
        QComboBox* wahl;
        QString text;
    } waehler[] = {{"ZeileBeschriftung", zeilenwahl_, sprachtextQt("Panel.LogRow", "Row")},
                   {"BenutzerBeschriftung", benutzerwahl_, sprachtextQt("Panel.LogUser", "User")}};
    for (const auto& w : waehler) {
        auto* beschriftung = new QLabel(w.text, this);
        beschriftung->setObjectName(w.name);
        filter->addWidget(beschriftung);
        filter->addWidget(w.wahl, 1);
        connect(w.wahl, &QComboBox::currentIndexChanged, this, [this] { zeigen(); });
    }
    spalte->addLayout(filter);

    liste_ = new QTreeWidget(this);
    liste_->setObjectName("Eintraege");
    liste_->setHeaderLabels(
        {sprachtextQt("Panel.LogTime", "Time"), sprachtextQt("Panel.LogUser", "User"),
         sprachtextQt("Panel.LogLevel", "Level"), sprachtextQt("Panel.LogRow", "Row"),
         sprachtextQt("Panel.LogChange", "Old → new"), sprachtextQt("Panel.LogUnit", "Unit"),
         sprachtextQt("Panel.LogOutcome", "Outcome")});
    liste_->setRootIsDecorated(false);
    liste_->setSelectionMode(QAbstractItemView::NoSelection);
    liste_->setFocusPolicy(Qt::NoFocus);
    mass.listeAnpassen(*liste_);
    // Every column as wide as its widest entry but the change's and the outcome's, which share
    // the width left and wrap: a refusal's reason is the longest text of a line, and it stays
    // readable without scrolling sideways at the panel's narrowest width.
    liste_->setWordWrap(true);
    // The header's own least width follows its font's height, which is large for Arabic
    // letters: a narrow column such as the level is as wide as its contents, no wider.
    liste_->header()->setMinimumSectionSize(mass.taste() / 2);
    liste_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    liste_->header()->setSectionResizeMode(AenderungSpalte, QHeaderView::Stretch);
    liste_->header()->setSectionResizeMode(ErgebnisSpalte, QHeaderView::Stretch);
    spalte->addWidget(liste_, 1);

    meldung_ = new QLabel(this);
    meldung_->setObjectName("Meldung");
    meldung_->setWordWrap(true);
    if (!fehler.empty())
        meldung_->setText(
            sprachtextQt("Panel.LogUnreadable", "The change log can not be read. %1").arg(q(fehler)));
    else if (eintraege_.empty())
        meldung_->setText(sprachtextQt("Panel.LogEmpty", "No change of %1 is logged.").arg(q(maschine)));
    spalte->addWidget(meldung_);

    auto* tasten = new QHBoxLayout;
    auto* zurueck = new QPushButton(sprachtextQt("Panel.LogUndo", "Undo last write"), this);
    zurueck->setObjectName("Zuruecknehmen");
    zurueck->setAutoDefault(false);
    connect(zurueck, &QPushButton::clicked, this, &Aenderungsansicht::zuruecknehmenGedrueckt);
    auto* schliessen = new QPushButton(sprachtextQt("Panel.Close", "Close"), this);
    schliessen->setObjectName("Schliessen");
    schliessen->setAutoDefault(false);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);
    tasten->addWidget(zurueck);
    tasten->addStretch(1);
    tasten->addWidget(schliessen);
    spalte->addLayout(tasten);

    zeigen();
    mass.dialogAnpassen(*this);
    mass.groesseSetzen(*this, 760, 520);
}

void Aenderungsansicht::zeigen() {
    liste_->clear();
    for (const plattform::Aenderung& a : eintraege_) {
        if (!passt(*zeilenwahl_, a.zeile) || !passt(*benutzerwahl_, a.benutzer)) continue;
        // A limits entry names its column, so it needs no column of its own for its kind: the
        // list is to fit the panel's narrowest width.
        liste_->addTopLevelItem(new QTreeWidgetItem(
            {ortszeit(a.zeit, "\n"), benutzerText(a.benutzer), QString::number(a.stufe), q(a.zeile),
             aenderungText(a, layoutDirection()), einheitText(a.einheit), ergebnisText(a)}));
    }
}

void Aenderungsansicht::zuruecknehmenGedrueckt() {
    const plattform::Vorschlagsergebnis ergebnis =
        zuruecknehmen_ ? zuruecknehmen_() : plattform::Vorschlagsergebnis{};
    if (ergebnis.ok) {
        accept();
        return;
    }
    meldung_->setText(q(ergebnis.meldung));
}

}  // namespace zyklora::host
