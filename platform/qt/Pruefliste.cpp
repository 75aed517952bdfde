/*
 * Builds a dialog that shows a question above a table of current and new values and lets the
 * operator choose Write or Back. The constructor does all the work, and the choice comes out only
 * as the dialog's accepted or rejected result; the caller has to act on it.
 */
#include "platform/qt/Pruefliste.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/Bedienmass.h"
#include "platform/qt/QtMeldungen.h"
#include "platform/qt/QtSprachtext.h"

namespace zyklora::plattform {

Pruefliste::Pruefliste(QWidget* eltern, const QString& text,
                       const std::vector<Meldungen::Pruefzeile>& zeilen)
    : QDialog(eltern) {
    setObjectName("Pruefliste");
    setWindowTitle("Zyklora");
    QtMeldungen::richtungSetzen(*this);
    // Read once, so an open dialog keeps the measure it was built with.
    const Bedienmass mass = Bedienmass::aktuell();
    auto* spalte = new QVBoxLayout(this);
    auto* frage = new QLabel(text, this);
    frage->setObjectName("Text");
    frage->setWordWrap(true);
    spalte->addWidget(frage);

    auto* liste = new QTreeWidget(this);
    liste->setObjectName("Zeilen");
    liste->setHeaderLabels({sprachtextQt("Panel.ReviewRow", "Row"),
                            sprachtextQt("Panel.ReviewNow", "On the machine"),
                            sprachtextQt("Panel.ReviewNew", "New"),
                            sprachtextQt("Panel.ReviewUnit", "Unit")});
    liste->setRootIsDecorated(false);
    // The table is for reading only: without selection or focus, the keyboard stays with the two
    // keys.
    liste->setSelectionMode(QAbstractItemView::NoSelection);
    liste->setFocusPolicy(Qt::NoFocus);
    // The texts are copied into items the tree owns, so `zeilen` need not outlive the constructor.
    for (const Meldungen::Pruefzeile& z : zeilen)
        liste->addTopLevelItem(new QTreeWidgetItem(
            {QString::fromStdString(z.zeile), QString::fromStdString(z.jetzt),
             QString::fromStdString(z.neu), QString::fromStdString(z.einheit)}));
    mass.listeAnpassen(*liste);
    liste->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // A tree view stretches its last column by default; switched off, the spare width goes to the
    // row names in column 0.
    liste->header()->setStretchLastSection(false);
    for (int i = 1; i < liste->columnCount(); ++i)
        liste->header()->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    spalte->addWidget(liste, 1);

    // Back is the default: a stray Return, as Escape, writes nothing.
    auto* tasten = new QHBoxLayout;
    auto* schreiben = new QPushButton(sprachtextQt("Panel.ReviewWrite", "Write"), this);
    schreiben->setObjectName("Schreiben");
    // Push buttons in a dialog are auto-default, so Return would press this one while it has the
    // focus. Without that, Return goes to the default key, Back.
    schreiben->setAutoDefault(false);
    auto* zurueck = new QPushButton(sprachtextQt("Panel.ReviewBack", "Back"), this);
    zurueck->setObjectName("Zurueck");
    zurueck->setDefault(true);
    connect(schreiben, &QPushButton::clicked, this, &QDialog::accept);
    connect(zurueck, &QPushButton::clicked, this, &QDialog::reject);
    tasten->addStretch(1);
    tasten->addWidget(schreiben);
    tasten->addWidget(zurueck);
    spalte->addLayout(tasten);
    // Must follow the creation of both keys, since it adapts the buttons it finds among the
    // children.
    mass.dialogAnpassen(*this);
    // At resolution 1280 the factor 1.6 makes this 1024 by 672 pixels, cut down if the panel's
    // window is too small.
    mass.groesseSetzen(*this, 640, 420);
}

}  // namespace zyklora::plattform
