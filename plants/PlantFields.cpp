/*
 * Builds one table describing the plant window's input fields: database table and column, control
 * name, caption, kind, limits, page. buildFields walks the pages one by one; each call of on sets
 * the table and page under which the following fields are filed. The fields of a stage's process
 * types come from a list of their own and are merged in by a loop that derives their control name
 * and page. plantFields builds the table on first use and then hands out that same object, and
 * plantTableOf leads from a field back to its plant table. The lists of page titles and the
 * operator's control-to-column pairs stand beside it; the titles correspond to the page numbers by
 * position, so their order matters.
 */
#include "PlantFields.h"

#include "platform/text/Utf8.h"
#include "platform/ui/FieldTable.h"

#include <stdexcept>

namespace k4::plants {

using store::PlantPart;
using store::PlantTable;
using store::plantTable;
using store::plantTables;

namespace {

// Shared by the pump shafts and the buffer tank, so a change here alters both lists.
const QStringList kAusfuehrung = {QStringLiteral("Beton, rund"),      QStringLiteral("Beton, eckig"),
                                  QStringLiteral("Kunststoff, rund"), QStringLiteral("Kunststoff, eckig"),
                                  QStringLiteral("Mauerwerk"),        QStringLiteral("Mauerwerk, verputzt")};
// Shared by the required class on the permit page and the classes of a biological stage. Both
// lists offer the same entries in the same order.
const QStringList kReinigungsklasse = {QStringLiteral("C - nur Kohlenstoffabbau"),
                                       QStringLiteral("N - Nitrifikation"),
                                       QStringLiteral("D - Denitrifikation")};
// This mask and the next have three parts separated by semicolons, not the two-part form that
// QLineEdit::setInputMask takes, so they need translating before a Qt line edit could use them.
// This one has seven digit places and serves both Rechtswert and Hochwert.
const QString kCoordinateMask = QStringLiteral("9999999;1;_");
// Two digits of degrees, two of minutes and three of seconds with a decimal comma, as in 51°  57´
// 44,5´´. The marks are acute accents, not apostrophes, and the groups are separated by two
// spaces; text compared with or parsed by this pattern has to use the same characters.
const QString kDegreeMask = QStringLiteral("99°  99´  99,9´´;1;_");

using k4::ui::Field;
using K = k4::ui::FieldKind;

// The shared field-table builder, with the plant's parts for tables.
class Fields : public ui::Fields<Field> {
public:
    // Sets table and page for all fields added after it, until the next call. Taking a PlantPart
    // instead of a name keeps table names out of this file: they come from plantTable alone. It
    // hides the inherited on, so a plain table name can't be passed to a Fields object by
    // accident.
    Fields& on(PlantPart part, const QString& page) {
        // The qualified name is needed because the overload above hides the inherited one.
        ui::Fields<Field>::on(plantTable(part).name, page);
        return *this;
    }
};

using text::s;

// The kind-specific fields of a biological stage by the group of their process
// type; the binder names their controls after the column.
struct StageKindField {
    // Must be one of the names in groupsByPage in buildFields, since the page is found by looking
    // it up there.
    const char* group;
    // Left without a control name, which buildFields fills in. A name entered here would be
    // overwritten.
    Field field;
};

// Within a group the fields are added in the order they stand here. The initializers name their
// members, and C++ demands that they follow the order in which Field declares them, so a new entry
// should keep the sequence seen here: column, caption, kind, limit, decimals, entries. Members
// left out keep their defaults. To add a process type, extend this list, groupsByPage and
// stageKindPages together.
const StageKindField kStageKindFields[] = {
    {"K2", {.column = "K2AnzahlStraenge", .caption = s("Anzahl der Stränge"), .kind = K::Number}},
    {"K2", {.column = "K2Gesamtlaenge", .caption = s("Gesamtlänge [m]"), .kind = K::Number}},
    {"K2", {.column = "K2Stossbeschickung", .caption = s("Stoßbeschickung vorhanden"), .kind = K::Flag}},
    {"K3", {.column = "K3AnzahlStraenge", .caption = s("Anzahl der Stränge"), .kind = K::Number}},
    {"K3", {.column = "K3Gesamtlaenge", .caption = s("Gesamtlänge [m]"), .kind = K::Number}},
    {"K3", {.column = "K3Stossbeschickung", .caption = s("Stoßbeschickung"), .kind = K::Flag}},
    {"K5", {.column = "K5Oberflaeche", .caption = s("Oberfläche [m²]"), .kind = K::Number, .decimals = 1}},
    {"K5", {.column = "K5Beettiefe", .caption = s("Beettiefe [m]"), .kind = K::Number, .decimals = 2}},
    {"K5", {.column = "K5Stossbeschickung", .caption = s("Stoßbeschickung"), .kind = K::Flag}},
    {"K6",
     {.column = "K6Reaktorvolumen", .caption = s("Reaktorvolumen [m³]"), .kind = K::Number, .decimals = 1}},
    {"K6",
     {.column = "K6Membranflaeche", .caption = s("Membranfläche [m²]"), .kind = K::Number, .decimals = 1}},
    {"K7",
     {.column = "K7Belueftet",
      .caption = s("Art"),
      .kind = K::List,
      .entries = {s("unbelüftet"), s("belüftet")}}},
    {"K7",
     {.column = "K7Gesamtvolumen", .caption = s("Gesamtvolumen [m³]"), .kind = K::Number, .decimals = 1}},
    {"K7", {.column = "K7Oberflaeche", .caption = s("Oberfläche [m²]"), .kind = K::Number, .decimals = 1}},
    {"K7", {.column = "K7Tiefe", .caption = s("Tiefe [m]"), .kind = K::Number, .decimals = 1}},
    {"K8", {.column = "K8Oberflaeche", .caption = s("Oberfläche [m²]"), .kind = K::Number, .decimals = 1}},
    {"K8", {.column = "K8Beettiefe", .caption = s("Beettiefe [m]"), .kind = K::Number, .decimals = 2}},
    {"K8", {.column = "K8Stossbeschickung", .caption = s("Stoßbeschickung"), .kind = K::Flag}},
    {"K9", {.column = "K9Oberflaeche", .caption = s("Oberfläche [m²]"), .kind = K::Number, .decimals = 1}},
    {"K9", {.column = "K9Beettiefe", .caption = s("Beettiefe [m]"), .kind = K::Number, .decimals = 2}},
    {"K10",
     {.column = "K10Beschickung",
      .caption = s("Beschickung"),
      .kind = K::List,
      .entries = {s("kontinuierlich"), s("stoßweise")}}},
    {"K10", {.column = "K10Volumen", .caption = s("Volumen [m³]"), .kind = K::Number, .decimals = 1}},
    {"K10", {.column = "K10Ruecklaufverhaeltnis", .caption = s("Rücklaufverhältnis 1 /"), .kind = K::Number}},
    {"K12",
     {.column = "K12Reaktorvolumen", .caption = s("Reaktorvolumen [m³]"), .kind = K::Number, .decimals = 1}},
    {"K12",
     {.column = "K12SpezOberflaeche",
      .caption = s("spez. Oberfläche des Trägermaterials [m²/m³]"),
      .kind = K::Number}},
    {"K12",
     {.column = "K12Oberflaeche", .caption = s("Oberfläche des Trägermaterials [m²]"), .kind = K::Number}},
    {"K13",
     {.column = "K13Reaktorvolumen", .caption = s("Reaktorvolumen [m³]"), .kind = K::Number, .decimals = 1}},
    {"K13",
     {.column = "K13SpezOberflaeche",
      .caption = s("spez. Oberfläche des Trägermaterials [m²/m³]"),
      .kind = K::Number}},
    {"K13",
     {.column = "K13Oberflaeche", .caption = s("Oberfläche des Trägermaterials [m²]"), .kind = K::Number}},
    {"K14", {.column = "K14Verfahren", .caption = s("Verfahren"), .kind = K::Text, .limit = 80}},
    {"K14", {.column = "K14Kenngroesse1Art", .caption = s("Kenngröße 1"), .kind = K::Text, .limit = 80}},
    {"K14", {.column = "K14Kenngroesse1Wert", .caption = s("Wert"), .kind = K::Text, .limit = 80}},
    {"K14", {.column = "K14Kenngroesse2Art", .caption = s("Kenngröße 2"), .kind = K::Text, .limit = 80}},
    {"K14", {.column = "K14Kenngroesse2Wert", .caption = s("Wert"), .kind = K::Text, .limit = 80}},
    {"K15",
     {.column = "K15Reaktorvolumen", .caption = s("Reaktorvolumen [m³]"), .kind = K::Number, .decimals = 1}},
    {"K15", {.column = "K15TSGehalt", .caption = s("TS-Gehalt [kg/m³]"), .kind = K::Number, .decimals = 1}},
    {"K16",
     {.column = "K16Reaktorvolumen", .caption = s("Reaktorvolumen [m³]"), .kind = K::Number, .decimals = 1}},
    {"K16", {.column = "K16TSGehalt", .caption = s("TS-Gehalt [kg/m³]"), .kind = K::Number, .decimals = 1}},
    {"K16",
     {.column = "K16Austauschvolumen",
      .caption = s("Austauschvolumen [m³]"),
      .kind = K::Number,
      .decimals = 1}},
    {"K17",
     {.column = "K17Reaktorvolumen", .caption = s("Reaktorvolumen [m³]"), .kind = K::Number, .decimals = 1}},
    {"K17",
     {.column = "K17SpezOberflaeche",
      .caption = s("spez. Oberfläche des Trägermaterials [m²/m³]"),
      .kind = K::Number}},
    {"K17",
     {.column = "K17Oberflaeche", .caption = s("Oberfläche des Trägermaterials [m²]"), .kind = K::Number}},
};

// The control name prefix of each kind.
QString prefix(K kind) {
    // Used only for the process type fields; the other controls are named in full where they are
    // added. The kinds that occur there are Text, Flag, List and Number.
    switch (kind) {
    case K::Text:
        return QStringLiteral("edt");
    case K::Flag:
        return QStringLiteral("chk");
    case K::List:
        return QStringLiteral("cmb");
    default:
        // Meant for Number. Any further kind would land here too, so a date in the process type
        // list would get "ase" although the date controls named by hand start with "dtp"; such a
        // kind needs a case of its own first.
        return QStringLiteral("ase");
    }
}

// Adds the fields page by page. A %1 in a page or control name is left standing as a placeholder
// for the number of the shaft, treatment or stage, while the column name never carries it. Column
// names repeat between tables, for example "Anmerkungen" in permit, shafts, treatments, intern and
// owner, so a field is identified by table and column together, not by the column alone.
std::vector<Field> buildFields() {
    Fields f;

    // The two counts have bounds and may not be left empty: 0 to 999 for the design size, but 1 to
    // 512 for the number of containers, so a plant has at least one container.
    f.on(PlantPart::Plant, QStringLiteral("Gesamt1"))
        .add({.column = "IstAktiv",
              .control = QStringLiteral("chkIstAktiv"),
              .caption = s("Anlage aktiv"),
              .kind = K::Flag,
              .hint = s("Neue Wartungen können nur bei aktiven Anlagen angelegt werden")})
        .text("AnlagenNr", QStringLiteral("edtWartungsvertragsnr"), s("Wartungsvertragsnr. / Anlagennr."))
        .list("Wartungsvertrag", QStringLiteral("cmbWartungsvertrag"), s("Wartungsvertrag"),
              {s("Eigenwartung"), s("WV liegt vor"), s("WV liegt nicht vor")})
        .date("DatumWartungsvertrag", QStringLiteral("dtpDatumWV"), s("Datum Wartungsvertrag"))
        .add({.column = "AnlageAusgelegtEW",
              .control = QStringLiteral("aseAnlageAusgelegtFuer"),
              .caption = s("Ausgelegt für (EW)"),
              .kind = K::Number,
              .limit = 999,
              .minimum = 0,
              .allowEmpty = false})
        .add({.column = "VerfahrenBRAnzBehaelter",
              .control = QStringLiteral("aseAnzBehaelterGesAnlage"),
              .caption = s("Anz. Behälter Ges.-Anlage"),
              .kind = K::Number,
              .limit = 512,
              .minimum = 1,
              .allowEmpty = false})
        .add({.column = "DatumNaechsteWartung",
              .control = QStringLiteral("dtpDatumNaechsteWartung"),
              .caption = s("Nächstes Datum"),
              .kind = K::Date,
              .hint = s("Datum eingeben")});
    // Same table as the page before, only another page. House number, postcode, contact and
    // telephone are spelled out with add because they carry a limit of their own, which the short
    // text call used for the other lines does not state.
    f.on(PlantPart::Plant, QStringLiteral("Gesamt2"))
        .text("Strasse", QStringLiteral("edtStrasse"), s("Strasse"))
        .add({.column = "HausNr",
              .control = QStringLiteral("edtHausNr"),
              .caption = s("Hausnummer"),
              .kind = K::Text,
              .limit = 10})
        .text("Laenderkennung", QStringLiteral("edtLaenderkennung"), s("Länderkennung"))
        .add({.column = "PLZ",
              .control = QStringLiteral("edtPLZ"),
              .caption = s("PLZ"),
              .kind = K::Text,
              .limit = 11})
        .text("Ort", QStringLiteral("edtOrt"), s("Standort"))
        .text("Ortsteil", QStringLiteral("edtOrtsteil"), s("Ortsteil"))
        .add({.column = "Ansprechpartner",
              .control = QStringLiteral("edtAnsprechpartner"),
              .caption = s("Ansprechpartner(in) vor Ort"),
              .kind = K::Text,
              .limit = 80})
        .add({.column = "TelefonNr",
              .control = QStringLiteral("edtTelefonNr"),
              .caption = s("Telefon-Nr."),
              .kind = K::Text,
              .limit = 30})
        .text("TourenNr", QStringLiteral("edtTourenNr"), s("Touren-Nr."))
        .mask("Rechtswert", QStringLiteral("meeRechtswert"), s("Rechtswert"), kCoordinateMask)
        .mask("Hochwert", QStringLiteral("meeHochwert"), s("Hochwert"), kCoordinateMask)
        .text("Gemarkung", QStringLiteral("edtGemarkung"), s("Gemarkung"))
        .text("Flur", QStringLiteral("edtFlur"), s("Flur"))
        .text("Flurstueck", QStringLiteral("edtFlurstueck"), s("Flurstück"))
        .mask("Breitengrad", QStringLiteral("meeBreitengrad"), s("Breitengrad (N)"), kDegreeMask)
        .mask("Laengengrad", QStringLiteral("meeLaengengrad"), s("Längengrad (E)"), kDegreeMask)
        .memo("AnmerkungenGesamt", QStringLiteral("memGesamtAnmerkungen"));

    // The permit is one table spread over the pages Erl1, Erl2 and Erl3, so its fields belong to
    // the same record whichever page shows them.
    f.on(PlantPart::Permit, QStringLiteral("Erl1"))
        .add({.column = "ErlaubnisNr",
              .control = QStringLiteral("edtErlaubnisnummer"),
              .caption = s("Erlaubnis-Nr."),
              .kind = K::Text,
              .limit = 50,
              .hint = s("Sollte keine eigenständige Erlaubnis-Nr. vorliegen, so ist das Aktenzeichen der "
                        "UWB hier nochmals einzutragen")})
        .text("AZ_UWB", QStringLiteral("edtAZ_UWB"), s("AZ UWB"))
        .date("DatumEinlErlaubnis", QStringLiteral("dtpDatumErlaubnis"), s("Datum der Einleitungserlaubnis"))
        .date("ErlBefristungErlaubnis", QStringLiteral("dtpErlBefristung"),
              s("Befristung der Einleitungserlaubnis"));
    // The additional class has its own entries here and again on the stage page, where "Ohne" and
    // "+P u. H" are worded "ohne" and "+P und H". The two lists agree in order but not in text, so
    // a comparison of permit and stage must not go by the wording.
    f.on(PlantPart::Permit, QStringLiteral("Erl2"))
        .date("ErlDatumGenehmigung", QStringLiteral("dtpErlDatumGenehmigung"),
              s("Datum der Genehmigung nach § 58 (2) LWG"))
        .date("ErlBefristungGenehmigung", QStringLiteral("dtpErlBefristungGenehmigung"),
              s("Befristung der Genehmigung nach § 58 (2) LWG"))
        .date("ErlDatumInbetriebnahme", QStringLiteral("dtpErlInbetriebnahme"), s("Datum der Inbetriebnahme"))
        .date("ErlDatumAbnahme", QStringLiteral("dtpErlAbnahme"), s("Datum der Abnahme"))
        .list("ErlGefordReinigungsklasse", QStringLiteral("cmbErlGefReinigungsklasse"),
              s("Geforderte Reinigungsklasse"), kReinigungsklasse)
        .list("ErlZusReinigungsklasse", QStringLiteral("cmbErlZusReinigungsklasse"),
              s("Zusätzliche Reinigungsklasse"),
              {s("Ohne"), s("+P -zusätzliche Phosphatelimination"), s("+H -zusätzliche Hygienisierung"),
               s("+P u. H")})
        .memo("Anmerkungen", QStringLiteral("memBemerkungen"));
    // Two of the limits are made of two fields each. The pH value is a range, from ErlPHWert to
    // ErlPHWertBis, each with a limit of 14. The germ count is a factor and a power of ten: 2,5 in
    // ErlFaekalcoliform and 3 in ErlFaekalcoliformExponent stand for 2,5 x 10³ = 2500 KBE/100ml.
    // Neither half means anything without the other, so read and change them as a pair.
    f.on(PlantPart::Permit, QStringLiteral("Erl3"))
        .add({.column = "ErlPHWert",
              .control = QStringLiteral("aseErlPH"),
              .caption = s("pH-Wert von"),
              .kind = K::Number,
              .limit = 14,
              .decimals = 1})
        .add({.column = "ErlPHWertBis",
              .control = QStringLiteral("aseErlPHBis"),
              .caption = s("bis"),
              .kind = K::Number,
              .limit = 14,
              .decimals = 1})
        .add({.column = "ErlBSB5",
              .control = QStringLiteral("aseErlBSB5"),
              .caption = s("BSB5 [mg/l]"),
              .kind = K::Number})
        .add({.column = "ErlCSB",
              .control = QStringLiteral("aseErlCSB"),
              .caption = s("CSB [mg/l]"),
              .kind = K::Number})
        .add({.column = "ErlNGes",
              .control = QStringLiteral("aseErlNGes"),
              .caption = s("N ges. [mg/l]"),
              .kind = K::Number,
              .decimals = 1})
        .add({.column = "ErlNH4N",
              .control = QStringLiteral("aseErlNH4N"),
              .caption = s("NH4-N [mg/l]"),
              .kind = K::Number,
              .decimals = 1})
        .add({.column = "ErlP",
              .control = QStringLiteral("aseErlP"),
              .caption = s("P ges. [mg/l]"),
              .kind = K::Number,
              .decimals = 1})
        .add({.column = "ErlAFS",
              .control = QStringLiteral("aseErlAFS"),
              .caption = s("AFS [mg/l]"),
              .kind = K::Number})
        .add({.column = "ErlASS",
              .control = QStringLiteral("aseErlASS"),
              .caption = s("ASS [ml/l]"),
              .kind = K::Number})
        .add({.column = "ErlFaekalcoliform",
              .control = QStringLiteral("aseErlKeime"),
              .caption = s("fäkalcoliforme Keime [KBE/100ml]"),
              .kind = K::Number,
              .decimals = 1})
        .add({.column = "ErlFaekalcoliformExponent",
              .control = QStringLiteral("aseErlKeimeExponent"),
              .caption = s("x 10 hoch"),
              .kind = K::Number,
              .limit = 9});

    // One description serves all pump shafts. With 2 in place of %1 the page is PS2 and the flag's
    // control chkPS2vorhanden, while the column stays "Vorhanden"; the number therefore cannot
    // select a column and has to select the record. The control prefix is no reliable sign of the
    // kind: Pumpenlaufzeit is a Number although its control starts with "edt".
    f.on(PlantPart::Shafts, QStringLiteral("PS%1"))
        .flag("Vorhanden", QStringLiteral("chkPS%1vorhanden"), s("vorhanden"))
        .list("Ausfuehrung", QStringLiteral("cmbPS%1Ausfuehrung"), s("Ausführung"), kAusfuehrung)
        .add({.column = "SchachtDN",
              .control = QStringLiteral("asePS%1Schacht"),
              .caption = s("Schacht-DN (mm)"),
              .kind = K::Number})
        .text("Pumpenhersteller", QStringLiteral("edtPS%1Pumpenhersteller"), s("Pumpenhersteller"))
        .text("Pumpentyp", QStringLiteral("edtPS%1Pumpentyp"), s("Pumpentyp"))
        .add({.column = "Pumpenleistung",
              .control = QStringLiteral("asePS%1Pumpenleistung"),
              .caption = s("Pumpenleistung (m³/h)"),
              .kind = K::Number,
              .decimals = 1})
        .add({.column = "Pumpensumpfvolumen",
              .control = QStringLiteral("asePS%1Pumpensumpfvolumen"),
              .caption = s("Pumpensumpfvolumen (m³)"),
              .kind = K::Number,
              .decimals = 2})
        .add({.column = "Pumpenlaufzeit",
              .control = QStringLiteral("edtPS%1Pumpenlaufzeit"),
              .caption = s("Pumpenlaufzeit (Min.)"),
              .kind = K::Number,
              .decimals = 1})
        .memo("Anmerkungen", QStringLiteral("memPSchacht%1Anmerkungen"));

    // There is a single buffer tank, so nothing here is numbered, and the columns carry the prefix
    // PB instead.
    f.on(PlantPart::Buffer, QStringLiteral("PB"))
        .flag("PBVorhanden", QStringLiteral("chkPBVorhanden"), s("vorhanden"))
        .list("PBAusfuehrung", QStringLiteral("cmbPBAusfuehrung"), s("Ausführung"), kAusfuehrung)
        .add({.column = "PBSchachtDN",
              .control = QStringLiteral("asePBSchacht"),
              .caption = s("Schacht-DN (mm)"),
              .kind = K::Number})
        .add({.column = "PBPuffervolumen",
              .control = QStringLiteral("asePBPuffervolumen"),
              .caption = s("Puffervolumen (m³)"),
              .kind = K::Number,
              .decimals = 1})
        .text("PBPumpenhersteller", QStringLiteral("edtPBPumpenhersteller"), s("Pumpenhersteller"))
        .text("PBPumpentyp", QStringLiteral("edtPBPumpentyp"), s("Pumpentyp"))
        .add({.column = "PBPumpenleistung",
              .control = QStringLiteral("asePBPumpenleistung"),
              .caption = s("Pumpenleistung (m³/h)"),
              .kind = K::Number,
              .decimals = 1})
        .memo("AnmerkungenPB", QStringLiteral("memPufferAnmerkungen"));

    // The common fields of a further treatment; those of its process follow on the pages WB%1.0 to
    // WB%1.4. The entries of Verfahren stand in the order of these pages and of
    // treatmentKindPages, so a new process has to be added at the same position in all three.
    // Verfahren is of kind ListPlusOne, not List as the other fixed choices are; keep that when
    // editing the entry.
    f.on(PlantPart::Treatments, QStringLiteral("WB%1"))
        .flag("Vorhanden", QStringLiteral("chkWB%1Vorhanden"), s("vorhanden"))
        .text("Hersteller", QStringLiteral("edtWB%1Hersteller"), s("Hersteller"))
        .text("Typ", QStringLiteral("edtWB%1Typ"), s("Typ"))
        .add({.column = "Verfahren",
              .control = QStringLiteral("cmbWB%1Verfahren"),
              .caption = s("Verfahren"),
              .kind = K::ListPlusOne,
              .entries = {s("zus. Filtration"), s("P-Elimination"), s("Hygienisierung"), s("Schönungsteich"),
                          s("Sonstiges")}})
        .memo("Anmerkungen", QStringLiteral("memWB%1Anmerkungen"));
    // Page numbers count from 0 but the column groups from 1: page 0, additional filtration, holds
    // the K1 columns, and page 4 holds K5.
    f.on(PlantPart::Treatments, QStringLiteral("WB%1.0"))
        .text("K1Art", QStringLiteral("edtWB%1K1Art"), s("Art"))
        .add({.column = "K1Volumen",
              .control = QStringLiteral("aseWB%1K1Volumen"),
              .caption = s("Volumen [m³]"),
              .kind = K::Number,
              .decimals = 1})
        .text("K1Material", QStringLiteral("edtWB%1K1Material"), s("Filtermaterial"))
        .add({.column = "K1MaterialWert",
              .control = QStringLiteral("aseWB%1K1MaterialWert"),
              .caption = s("[µm]"),
              .kind = K::Number});
    // Phosphorus removal. The volume here is in litres, while the volumes of the filtration and
    // pond pages are in m³.
    f.on(PlantPart::Treatments, QStringLiteral("WB%1.1"))
        .text("K2Faellmittel", QStringLiteral("edtWB%1K2Faellmittel"), s("Fällmittel"))
        .add({.column = "K2Volumen",
              .control = QStringLiteral("aseWB%1K2Volumen"),
              .caption = s("Volumen [Liter]"),
              .kind = K::Number});
    // Hygienisation, described by text fields only.
    f.on(PlantPart::Treatments, QStringLiteral("WB%1.2"))
        .text("K3Art", QStringLiteral("edtWB%1K3Art"), s("Art"))
        .text("K3Hersteller", QStringLiteral("edtWB%1K3Hersteller"), s("Hersteller"))
        .text("K3Typ", QStringLiteral("edtWB%1K3Typ"), s("Typ"));
    // The polishing pond, with one decimal for volume, area and depth alike.
    f.on(PlantPart::Treatments, QStringLiteral("WB%1.3"))
        .add({.column = "K4GesamtVolumen",
              .control = QStringLiteral("aseWB%1K4Gesamtvolumen"),
              .caption = s("Gesamtvolumen [m³]"),
              .kind = K::Number,
              .decimals = 1})
        .add({.column = "K4Oberflaeche",
              .control = QStringLiteral("aseWB%1K4Oberflaeche"),
              .caption = s("Oberfläche [m²]"),
              .kind = K::Number,
              .decimals = 1})
        .add({.column = "K4Teichtiefe",
              .control = QStringLiteral("aseWB%1K4Teichtiefe"),
              .caption = s("Teichtiefe [m]"),
              .kind = K::Number,
              .decimals = 1});
    // Any other process. Since its parameters aren't known beforehand, each is stored as a pair of
    // free texts, its name and its value, so the value can't be relied on to be a number.
    f.on(PlantPart::Treatments, QStringLiteral("WB%1.4"))
        .text("K5Verfahren", QStringLiteral("edtWB%1K5Verfahren"), s("Verfahren"))
        .text("K5Kenngroesse1Art", QStringLiteral("edtWB%1K5Kenngroesse1Art"), s("Kenngröße 1"))
        .text("K5Kenngroesse1Wert", QStringLiteral("edtWB%1K5Kenngroesse1Wert"), s("Wert"))
        .text("K5Kenngroesse2Art", QStringLiteral("edtWB%1K5Kenngroesse2Art"), s("Kenngröße 2"))
        .text("K5Kenngroesse2Wert", QStringLiteral("edtWB%1K5Kenngroesse2Wert"), s("Wert"));

    // A biological stage is spread over three kinds of page: S1 with the fields at the head, a
    // numbered page with the fields of the process type, and S2 with approval and remarks. All of
    // them belong to the same table.
    f.on(PlantPart::Stages, QStringLiteral("Bio%1.S1"))
        .flag("Vorhanden", QStringLiteral("chkBio%1Vorhanden"), s("vorhanden"))
        .add({.column = "Hersteller",
              .control = QStringLiteral("edtBio%1Hersteller"),
              .caption = s(" Hersteller"),
              .kind = K::Text,
              .limit = 80})
        .add({.column = "Typ",
              .control = QStringLiteral("edtBio%1Typ"),
              .caption = s("Typ"),
              .kind = K::Text,
              .limit = 80});
    // Kind page n of a stage holds the group of the n-th process type; page 0 has none.
    static const QStringList groupsByPage = {QString(),
                                             QStringLiteral("K2"),
                                             QStringLiteral("K3"),
                                             QStringLiteral("K5"),
                                             QStringLiteral("K6"),
                                             QStringLiteral("K7"),
                                             QStringLiteral("K8"),
                                             QStringLiteral("K9"),
                                             QStringLiteral("K10"),
                                             QStringLiteral("K12"),
                                             QStringLiteral("K13"),
                                             QStringLiteral("K14"),
                                             QStringLiteral("K15"),
                                             QStringLiteral("K16"),
                                             QStringLiteral("K17")};
    // The page number can't be computed from the group name because the names have gaps: there is
    // no K4 and no K11. K2 is on page 1, K5 on page 3, K10 on page 8 and K17 on page 14, hence the
    // lookup in groupsByPage.
    for (const StageKindField& kind : kStageKindFields) {
        // A copy, because the list is constant and the control name still has to be filled in.
        Field field = kind.field;
        // For K2AnzahlStraenge, a Number, this gives "aseBio%1K2AnzahlStraenge"; for K7Belueftet,
        // a List, "cmbBio%1K7Belueftet". Renaming a column in the list therefore renames its
        // control too, and code that looks the control up by name has to follow.
        field.control = prefix(field.kind) + QStringLiteral("Bio%1") + field.column;
        // indexOf returns -1 for a group missing from groupsByPage. Nothing stops the loop then,
        // and the field would be filed under "Bio%1.-1", so each group used in the list must be
        // entered there.
        const int page = static_cast<int>(groupsByPage.indexOf(QString::fromLatin1(kind.group)));
        // The number is appended with + because arg would replace the %1, which has to survive for
        // the number of the stage. K5 fields thus go to "Bio%1.3". Moving the field is harmless as
        // it is the local copy.
        f.on(PlantPart::Stages, QStringLiteral("Bio%1.") + QString::number(page)).add(std::move(field));
    }
    // The names of controls and columns differ slightly here: the column BioZusReinigungsklasse
    // belongs to the control cmbBio%1BioZusReinigungsklassen. One can't be derived from the other
    // as with the process type fields.
    f.on(PlantPart::Stages, QStringLiteral("Bio%1.S2"))
        .flag("NetzunabhAlarm", QStringLiteral("chkBio%1NetzunabhAlarm"),
              s("Netzunabhängiger Alarm vorhanden"))
        .flag("SchlammKompost", QStringLiteral("chkBio%1SchlammKompost"),
              s("Schlamm-Kompostier-System vorhanden"))
        .add({.column = "BauaufsZul",
              .control = QStringLiteral("edtBio%1BauaufsZul"),
              .caption = s("Bauaufsichtliche Zulassung"),
              .kind = K::Text,
              .limit = 80})
        .date("BioGueltigBis", QStringLiteral("dtpBio%1BioGueltigBis"), s("gültig bis"))
        .list("BioReinigungsklassen", QStringLiteral("cmbBio%1BioReinigungsklassen"), s("Reinigungsklassen"),
              kReinigungsklasse)
        .list("BioZusReinigungsklasse", QStringLiteral("cmbBio%1BioZusReinigungsklassen"),
              s("zus. Reinigungsklasse"),
              {s("ohne"), s("+P -zusätzliche Phosphatelimination"), s("+H -zusätzliche Hygienisierung"),
               s("+P und H")})
        .memo("AnmerkungenBiologie", QStringLiteral("memBio%1Anmerkungen"));

    // The sampling shaft has its own list of materials, which differs from the shared one of the
    // pump shafts and the buffer.
    f.on(PlantPart::Sampling, QStringLiteral("Probe"))
        .flag("ProbeVorhanden", QStringLiteral("chkProbeVorhanden"), s("vorhanden"))
        .text("ProbeHersteller", QStringLiteral("edtProbeHersteller"), s("Hersteller"))
        .text("ProbeTyp", QStringLiteral("edtProbeTyp"), s("Typ"))
        .list(
            "ProbeMaterial", QStringLiteral("cmbProbeMaterial"), s("Material"),
            {s("Beton-Fertigteil"), s("Ortbeton"), s("Mauerwerk"), s("Mauerwerk, verputzt"), s("Kunststoff")})
        .add({.column = "ProbeNenndurchmesser",
              .control = QStringLiteral("aseProbeNenndurchmesser"),
              .caption = s("Nenndurchmesser [mm]"),
              .kind = K::Number})
        .memo("ProbeAnmerkungen", QStringLiteral("memProbeAnmerkungen"));

    // The choice of where the water goes, above the pages Einl.0 to Einl.4. Its entries stand in
    // the order of these pages and of dischargeKindPages. The first is worded differently in the
    // two lists, "Oberirdisches Gewässer" here and "Oberflächengewässer" there, so they correspond
    // by position and not by text.
    f.on(PlantPart::Discharge, QStringLiteral("Einl"))
        .list("EinlEinleitungIn", QStringLiteral("cmbAbleitungIn"), s("Einleitung in ..."),
              {s("Oberirdisches Gewässer"), s("Güllegrube"), s("Str.-seitengraben"), s("Kanal/Gewässer"),
               s("Grundwasser")})
        .memo("AnmerkungenEinl", QStringLiteral("memEinleitungAnmerkungen"));
    // Unlike the treatments, page number and column group agree here: page 0 holds K0, page 4
    // holds K4.
    f.on(PlantPart::Discharge, QStringLiteral("Einl.0"))
        .text("K0OberflGewaessername", QStringLiteral("edtEinlOberflGewaessername"), s("Gewässername"));
    // The slurry pit's volume is a whole number from 0 to 9999 that may not be left empty, so an
    // unknown volume can't be told from the entry 0.
    f.on(PlantPart::Discharge, QStringLiteral("Einl.1"))
        .add({.column = "K1GesamtVolumen",
              .control = QStringLiteral("aseK1GesamtVolumen"),
              .caption = s("Gesamtvolumen in m³"),
              .kind = K::Number,
              .limit = 9999,
              .minimum = 0,
              .allowEmpty = false});
    // Roadside ditch: designation and name of the road.
    f.on(PlantPart::Discharge, QStringLiteral("Einl.2"))
        .text("K2StrassenBezeichnung", QStringLiteral("edtK2StrassenBezeichnung"), s("Straßenbezeichnung"))
        .text("K2StrassenName", QStringLiteral("edtK2StrassenName"), s("Straßenname"));
    // Sewer or water body: both names have a field, as the entry covers either.
    f.on(PlantPart::Discharge, QStringLiteral("Einl.3"))
        .text("K3KanalBezeichnung", QStringLiteral("edtK3KanalBezeichnung"), s("Kanalbezeichnung"))
        .text("K3KanalGewaessername", QStringLiteral("edtK3KanalGewaessername"), s("Gewässername"));
    // Infiltration has a second choice nested in the first. The radio entries trench, shaft and
    // hollow stand at positions 0, 1 and 2, and the columns of each begin with K4K0, K4K1 and
    // K4K2. All three sets lie on this one page, so a new kind of infiltration needs an entry at
    // the end and columns with the next number.
    f.on(PlantPart::Discharge, QStringLiteral("Einl.4"))
        .add({.column = "K4Grundwasser",
              .control = QStringLiteral("rgrEinleitungGrundwasser"),
              .caption = s("Versickerung"),
              .kind = K::Radio,
              .entries = {s("Sickergraben"), s("Sickerschacht"), s("Sickermulde")}})
        .add({.column = "K4K0GrundwGrabenAnzStraenge",
              .control = QStringLiteral("aseEinlGrundwGrabenAnzStraenge"),
              .caption = s("Anzahl der Stränge"),
              .kind = K::Number,
              .limit = 99,
              .minimum = 0,
              .allowEmpty = false})
        .add({.column = "K4K0GrundwGrabenGesamtlaenge",
              .control = QStringLiteral("aseEinlGrundwGrabenGesamtlaenge"),
              .caption = s("Gesamtlänge der Stränge [m]"),
              .kind = K::Number,
              .limit = 999,
              .minimum = 0,
              .decimals = 2,
              .allowEmpty = false})
        .add({.column = "K4K1GrundwSchachtDurchm",
              .control = QStringLiteral("aseEinlGrundwSchachtDurchm"),
              .caption = s("Schachtdurchmesser [mm]"),
              .kind = K::Number,
              .limit = 9999,
              .minimum = 0,
              .allowEmpty = false})
        .add({.column = "K4K1GrundwSchachtVersicker",
              .control = QStringLiteral("aseEinlGrundwSchachtVersicker"),
              .caption = s("Versickerungsfläche [m²]"),
              .kind = K::Number,
              .decimals = 1})
        .add({.column = "K4K2GrundwMuldeVersicker",
              .control = QStringLiteral("aseEinlGrundwMuldeVersicker"),
              .caption = s("Versickerungsfläche [m²]"),
              .kind = K::Number,
              .decimals = 1});

    // Stands alone because the loop adds the fields afterwards; table and page set here hold for
    // the loop and for the memo after it.
    f.on(PlantPart::Intern, QStringLiteral("Intern"));
    // The range has to agree with the file links in PageReactions, which are numbered 1 to 5 as
    // well. More links also need further columns in the table.
    for (int link = 1; link <= 5; ++link) {
        // Here the number belongs to the column itself, so the links are columns of one record,
        // unlike shafts or stages. It is filled in at once and no %1 remains: link 3 gives the
        // columns IntBezeichnung3 and IntDatei3 with the controls edtIntBezeichnung3 and
        // edtIntDatei3.
        const QByteArray title = QStringLiteral("IntBezeichnung%1").arg(link).toLatin1();
        const QByteArray file = QStringLiteral("IntDatei%1").arg(link).toLatin1();
        // The title has a limit of 128 and the file of 256; a longer path needs the limit raised
        // here and room in the column.
        f.add({.column = QString::fromLatin1(title),
               .control = QStringLiteral("edtIntBezeichnung%1").arg(link),
               .caption = s("Bezeichnung"),
               .kind = K::Text,
               .limit = 128})
            .add({.column = QString::fromLatin1(file),
                  .control = QStringLiteral("edtIntDatei%1").arg(link),
                  .caption = s("Datei"),
                  .kind = K::Text,
                  .limit = 256});
    }
    // Still under the table and page set before the loop, so it must stay ahead of the next call
    // of on.
    f.memo("Anmerkungen", QStringLiteral("memIntAnmerkungen"));

    // The salutation is an editable list: the entries are openings such as "Sehr geehrter Herr, "
    // that the user can change, so the stored text needn't be one of them. The limit of 100 covers
    // the whole text.
    f.on(PlantPart::Owner, QStringLiteral("Eigentuemer"))
        .text("Firma", QStringLiteral("edtEigFirma"), s("Firma"))
        .text("Nachname", QStringLiteral("edtEigNachname"), s("Nachname"))
        .text("Vorname", QStringLiteral("edtEigVorname"), s("Vorname"))
        .text("Titel", QStringLiteral("edtEigTitel"), s("Titel"))
        .add({.column = "Anrede",
              .control = QStringLiteral("cmbEigAnrede"),
              .caption = s("Anrede"),
              .kind = K::EditableList,
              .limit = 100,
              .entries = {s("Sehr geehrte Frau, "), s("Sehr geehrter Herr, "), s("Sehr geehrte Eheleute, "),
                          s("Sehr geehrte Familie, "), s("Sehr geehrte Damen und Herren,")}})
        .text("Strasse", QStringLiteral("edtEigStrasse"), s("Straße"))
        .text("HausNr", QStringLiteral("edtEigHausNr"), s("Hausnr."))
        .text("Laenderkennung", QStringLiteral("edtEigLaenderkennung"), s("Länderkennung"))
        .text("PLZ", QStringLiteral("edtEigPLZ"), s("PLZ"))
        .text("Ort", QStringLiteral("edtEigOrt"), s("Ort"))
        .text("Ortsteil", QStringLiteral("edtEigOrtsteil"), s("Ortsteil"));
    // The remarks shown on the operator's page are a column of the owner's table. The operator's
    // name and address aren't part of this table of fields; operatorFields lists them.
    f.on(PlantPart::Owner, QStringLiteral("Betreiber"))
        .memo("Anmerkungen", QStringLiteral("memBetreiberAnmerkungen"));
    // Takes the finished list out of the builder, which is not used after this.
    return f.take();
}

} // namespace

// Call it only once the program's static objects are set up: the lists and masks above are such
// objects, and a call from another file's static initializer could come before they exist.
const std::vector<ui::Field>& plantFields() {
    // Built on the first call and kept until the program ends, so references and pointers to
    // single fields stay valid. C++ makes this first initialization happen once even when several
    // threads call at the same time.
    static const std::vector<k4::ui::Field> fields = buildFields();
    return fields;
}

// Finds the table by comparing names one after the other. The result refers to the entry in the
// list from plantTables and is no copy. Fields from plantFields get their table name from
// plantTable.
const PlantTable& plantTableOf(const ui::Field& field) {
    for (const PlantTable& table : plantTables())
        if (table.name == field.table)
            return table;
    // Reached when no plant table has the field's name, as with a field that was not built for the
    // plant. That is a programming error rather than bad input, hence logic_error; there is no
    // table that could be returned instead.
    throw std::logic_error("a plant field of an unknown table");
}

// The titles of a stage's process type pages, in the order of groupsByPage: title n belongs to
// page Bio%1.n. Both lists have 15 entries, so "Flterkörp" at position 3 goes with K5 and
// "Wirbelbanl" at 14 with K17. The first, "VK", has no fields of its own. Inserting a title in the
// middle moves all later ones to the wrong fields unless groupsByPage changes likewise.
const QStringList& stageKindPages() {
    static const QStringList pages = {
        s("VK"),          s("U-Grdverrieselg"), s("Fltrgrb"),      s("Flterkörp"),   s("Membranl"),
        s("Teichanl"),    s("PflnzklanlHz"),    s("PflnzklanlVt"), s("Trpfkörpanl"), s("R-Tauchkörpanl"),
        s("Festbettanl"), s("Sonst"),           s("Belebgsanl"),   s("SBR-Anl"),     s("Wirbelbanl")};
    return pages;
}

// Title n belongs to page WB%1.n and to the entry at the same position of the list Verfahren. The
// spelling differs in places, so match them by position.
const QStringList& treatmentKindPages() {
    static const QStringList pages = {s("zus. Filtration"), s("P-Elemination"), s("Hygienisierung"),
                                      s("Schönungsteich"), s("Sonstiges")};
    return pages;
}

// Title n belongs to page Einl.n and to entry n of cmbAbleitungIn.
const QStringList& dischargeKindPages() {
    static const QStringList pages = {s("Oberflächengewässer"), s("Güllegrube"), s("Str.-seitengraben"),
                                      s("Kanal/Gewässer"), s("Grundwasser")};
    return pages;
}

// Pairs each control of the operator's address with its column. The columns have the same names as
// those of the owner on the page Eigentuemer, which makes the two addresses correspond field by
// field. No table is named here, so the caller has to know which one the columns belong to. Kind
// and limit are missing too; the salutation's control is named edtBetrAnrede, where the owner's is
// the list cmbEigAnrede.
const std::vector<OperatorField>& operatorFields() {
    static const std::vector<OperatorField> fields = {
        {"edtBetrFirma", "Firma"},      {"edtBetrNachname", "Nachname"},
        {"edtBetrVorname", "Vorname"},  {"edtBetrTitel", "Titel"},
        {"edtBetrAnrede", "Anrede"},    {"edtBetrStrasse", "Strasse"},
        {"edtBetrHausNr", "HausNr"},    {"edtBetrLaenderkennung", "Laenderkennung"},
        {"edtBetrPLZ", "PLZ"},          {"edtBetrOrt", "Ort"},
        {"edtBetrOrtsteil", "Ortsteil"}};
    return fields;
}

} // namespace k4::plants
