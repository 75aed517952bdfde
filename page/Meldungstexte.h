#pragma once

namespace zyklora::Meldungstext {

/// Language text keys of what the page tells the operator.
/// Input is not permitted on this panel.
inline constexpr const char* NichtErlaubt = "Standard.15000";
/// Values could not be written to the machine.
inline constexpr const char* NichtGeschrieben = "Standard.15001";
/// Putting back what the machine held failed too.
inline constexpr const char* TeilweiseGeschrieben = "Standard.15002";
/// The preset database could not be read.
inline constexpr const char* DatenbankNichtGelesen = "Standard.15003";
/// The machine holds other values than entered.
inline constexpr const char* AndersGeschrieben = "Standard.15004";
/// Entries were changed on the machine meanwhile.
inline constexpr const char* AufMaschineGeaendert = "Standard.15005";
/// New limits were not stored.
inline constexpr const char* GrenzenNichtGespeichert = "Standard.15006";
/// A row whose definition cannot be read.
inline constexpr const char* DefinitionUnbekannt = "Standard.15007";
/// The limits panel could not be loaded with a row's limits.
inline constexpr const char* GrenzenNichtGeladen = "Standard.15008";
/// Rows show no current value of the machine (header notice).
inline constexpr const char* WerteNichtAktuell = "Standard.15009";
/// OK refused: the machine is not reachable.
inline constexpr const char* NichtErreichbar = "Standard.15010";
/// OK refused: the values changed on the machine since they were read (another panel wrote);
/// the changed rows follow.
inline constexpr const char* Konflikt = "Standard.15011";
/// After a refusal for changed values: the question whether to show the machine's values.
inline constexpr const char* KonfliktFrage = "Standard.15012";
/// OK refused by the machine for another reason; the machine's reason follows.
inline constexpr const char* Abgewiesen = "Standard.15013";
/// OK refused because the change log cannot take the change; the log's reason comes first.
inline constexpr const char* NichtProtokolliert = "Standard.15020";
/// After OK the change log could not store the change: the machine got its values back.
inline constexpr const char* ProtokollZurueckgesetzt = "Standard.15021";
/// After OK the change log could not store the change, and putting the values back failed.
inline constexpr const char* ProtokollNichtZurueckgesetzt = "Standard.15022";
/// Review before writing: the question above the list of what will change.
inline constexpr const char* VorSchreibenPruefen = "Standard.15023";
/// Review before writing: the entries are what the machine holds, nothing changes.
inline constexpr const char* NichtsZuSchreiben = "Standard.15024";
/// New limits refused because the change log cannot take the change.
inline constexpr const char* GrenzenNichtProtokolliert = "Standard.15025";
/// New limits stored, but the change log could not store them: the old limits are back.
inline constexpr const char* GrenzenProtokollZurueckgesetzt = "Standard.15026";
/// New limits stored, the change log could not store them, and putting them back failed.
inline constexpr const char* GrenzenProtokollNichtZurueckgesetzt = "Standard.15027";
/// The keypad's "Machine value" on a row whose machine value is not known.
inline constexpr const char* MaschinenwertUnbekannt = "Standard.15030";
/// Values offered as entries (a recipe, an undo) refused; the reasons follow, per row.
inline constexpr const char* NichtVorgeschlagen = "Standard.15031";
/// Undo of the last write refused: rows changed on the machine since; the rows follow.
inline constexpr const char* SeitdemGeaendert = "Standard.15032";
/// Undo of the last write: the change log holds no write of the machine.
inline constexpr const char* KeinSchreibvorgang = "Standard.15033";
/// Undo of the last write: the change log cannot be read or its entries are not the page's.
inline constexpr const char* LogUnbrauchbar = "Standard.15034";
/// Values offered that the machine holds already: nothing became pending.
inline constexpr const char* SchonAufMaschine = "Standard.15035";
/// Why a row takes no offered value: locked at the level, limits unknown, no current machine
/// value, not on the page, no whole number in the base unit, given twice.
inline constexpr const char* ZeileGesperrt = "Standard.15036";
inline constexpr const char* ZeileOhneGrenzen = "Standard.15037";
inline constexpr const char* ZeileNichtAktuell = "Standard.15038";
inline constexpr const char* ZeileNichtAufSeite = "Standard.15039";
inline constexpr const char* KeineGanzeZahl = "Standard.15040";
inline constexpr const char* ZeileDoppelt = "Standard.15041";
/// Values offered while entries are pending or a panel is open.
inline constexpr const char* EingabenOffen = "Standard.15042";
inline constexpr const char* PanelOffen = "Standard.15043";
/// Values offered in limits-edit mode.
inline constexpr const char* GrenzModusAn = "Standard.15044";
/// A row changed on the machine since the page read it, in the list after a question or a
/// refusal: "%1: %2 read, %3 on the machine now", and with the operator's entry ", %4 entered".
inline constexpr const char* GelesenJetzt = "Standard.15045";
inline constexpr const char* GelesenJetztEingegeben = "Standard.15046";
/// A row an undo would not take back: "%1: %2 written, %3 on the machine now".
inline constexpr const char* GeschriebenJetzt = "Standard.15047";
/// A change the change log refused without saying why.
inline constexpr const char* ProtokollVerweigert = "Standard.15048";
/// The machine refused the values, and the change log could not store that refusal.
inline constexpr const char* AblehnungNichtProtokolliert = "Standard.15049";

}  // namespace zyklora::Meldungstext
