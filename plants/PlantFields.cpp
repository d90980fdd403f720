#include "PlantFields.h"

#include <algorithm>

using k4::store::PlantPart;

namespace {

const QStringList kAusfuehrung = {QStringLiteral("Beton, rund"),      QStringLiteral("Beton, eckig"),
                                  QStringLiteral("Kunststoff, rund"), QStringLiteral("Kunststoff, eckig"),
                                  QStringLiteral("Mauerwerk"),        QStringLiteral("Mauerwerk, verputzt")};
const QStringList kReinigungsklasse = {QStringLiteral("C - nur Kohlenstoffabbau"),
                                       QStringLiteral("N - Nitrifikation"),
                                       QStringLiteral("D - Denitrifikation")};
const QString kCoordinateMask = QStringLiteral("9999999;1;_");
const QString kDegreeMask = QStringLiteral("99°  99´  99,9´´;1;_");

// Builds the field table row by row.
class Fields {
public:
    Fields& on(PlantPart part, const QString& page) {
        m_part = part;
        m_page = page;
        return *this;
    }
    Fields& add(FieldKind kind, const char* column, const QString& control, const QString& caption,
                double limit = 0, const QStringList& entries = {}) {
        m_fields.push_back(
            {m_part, QString::fromLatin1(column), control, caption, kind, m_page, limit, entries});
        return *this;
    }
    Fields& text(const char* column, const QString& control, const QString& caption, int limit = 50) {
        return add(FieldKind::Text, column, control, caption, limit);
    }
    // A number field that always holds a number.
    Fields& fixedNumber(FieldKind kind, const char* column, const QString& control, const QString& caption,
                        double minimum, double maximum) {
        add(kind, column, control, caption, maximum);
        m_fields.back().alwaysNumber = true;
        m_fields.back().minimum = minimum;
        return *this;
    }
    std::vector<PlantField> take() { return std::move(m_fields); }

private:
    std::vector<PlantField> m_fields;
    PlantPart m_part = PlantPart::Plant;
    QString m_page;
};

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The kind-specific fields of a biological stage: group, column, kind, caption.
struct StageKindField {
    const char* group;
    const char* column;
    FieldKind kind;
    const char* caption;
};

const StageKindField kStageKindFields[] = {
    {"K2", "K2AnzahlStraenge", FieldKind::Number, "Anzahl der Stränge"},
    {"K2", "K2Gesamtlaenge", FieldKind::Number, "Gesamtlänge [m]"},
    {"K2", "K2Stossbeschickung", FieldKind::Flag, "Stoßbeschickung vorhanden"},
    {"K3", "K3AnzahlStraenge", FieldKind::Number, "Anzahl der Stränge"},
    {"K3", "K3Gesamtlaenge", FieldKind::Number, "Gesamtlänge [m]"},
    {"K3", "K3Stossbeschickung", FieldKind::Flag, "Stoßbeschickung"},
    {"K5", "K5Oberflaeche", FieldKind::Decimal1, "Oberfläche [m²]"},
    {"K5", "K5Beettiefe", FieldKind::Decimal2, "Beettiefe [m]"},
    {"K5", "K5Stossbeschickung", FieldKind::Flag, "Stoßbeschickung"},
    {"K6", "K6Reaktorvolumen", FieldKind::Decimal1, "Reaktorvolumen [m³]"},
    {"K6", "K6Membranflaeche", FieldKind::Decimal1, "Membranfläche [m²]"},
    {"K7", "K7Belueftet", FieldKind::List, "Art"},
    {"K7", "K7Gesamtvolumen", FieldKind::Decimal1, "Gesamtvolumen [m³]"},
    {"K7", "K7Oberflaeche", FieldKind::Decimal1, "Oberfläche [m²]"},
    {"K7", "K7Tiefe", FieldKind::Decimal1, "Tiefe [m]"},
    {"K8", "K8Oberflaeche", FieldKind::Decimal1, "Oberfläche [m²]"},
    {"K8", "K8Beettiefe", FieldKind::Decimal2, "Beettiefe [m]"},
    {"K8", "K8Stossbeschickung", FieldKind::Flag, "Stoßbeschickung"},
    {"K9", "K9Oberflaeche", FieldKind::Decimal1, "Oberfläche [m²]"},
    {"K9", "K9Beettiefe", FieldKind::Decimal2, "Beettiefe [m]"},
    {"K10", "K10Beschickung", FieldKind::List, "Beschickung"},
    {"K10", "K10Volumen", FieldKind::Decimal1, "Volumen [m³]"},
    {"K10", "K10Ruecklaufverhaeltnis", FieldKind::Number, "Rücklaufverhältnis 1 /"},
    {"K12", "K12Reaktorvolumen", FieldKind::Decimal1, "Reaktorvolumen [m³]"},
    {"K12", "K12SpezOberflaeche", FieldKind::Number, "spez. Oberfläche des Trägermaterials [m²/m³]"},
    {"K12", "K12Oberflaeche", FieldKind::Number, "Oberfläche des Trägermaterials [m²]"},
    {"K13", "K13Reaktorvolumen", FieldKind::Decimal1, "Reaktorvolumen [m³]"},
    {"K13", "K13SpezOberflaeche", FieldKind::Number, "spez. Oberfläche des Trägermaterials [m²/m³]"},
    {"K13", "K13Oberflaeche", FieldKind::Number, "Oberfläche des Trägermaterials [m²]"},
    {"K14", "K14Verfahren", FieldKind::Text, "Verfahren"},
    {"K14", "K14Kenngroesse1Art", FieldKind::Text, "Kenngröße 1"},
    {"K14", "K14Kenngroesse1Wert", FieldKind::Text, "Wert"},
    {"K14", "K14Kenngroesse2Art", FieldKind::Text, "Kenngröße 2"},
    {"K14", "K14Kenngroesse2Wert", FieldKind::Text, "Wert"},
    {"K15", "K15Reaktorvolumen", FieldKind::Decimal1, "Reaktorvolumen [m³]"},
    {"K15", "K15TSGehalt", FieldKind::Decimal1, "TS-Gehalt [kg/m³]"},
    {"K16", "K16Reaktorvolumen", FieldKind::Decimal1, "Reaktorvolumen [m³]"},
    {"K16", "K16TSGehalt", FieldKind::Decimal1, "TS-Gehalt [kg/m³]"},
    {"K16", "K16Austauschvolumen", FieldKind::Decimal1, "Austauschvolumen [m³]"},
    {"K17", "K17Reaktorvolumen", FieldKind::Decimal1, "Reaktorvolumen [m³]"},
    {"K17", "K17SpezOberflaeche", FieldKind::Number, "spez. Oberfläche des Trägermaterials [m²/m³]"},
    {"K17", "K17Oberflaeche", FieldKind::Number, "Oberfläche des Trägermaterials [m²]"},
};

// The control name prefix of each kind.
QString prefix(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text:
        return QStringLiteral("edt");
    case FieldKind::Memo:
        return QStringLiteral("mem");
    case FieldKind::Flag:
        return QStringLiteral("chk");
    case FieldKind::List:
    case FieldKind::ListPlusOne:
    case FieldKind::EditableList:
        return QStringLiteral("cmb");
    case FieldKind::Date:
        return QStringLiteral("dtp");
    case FieldKind::Mask:
        return QStringLiteral("mee");
    case FieldKind::Radio:
        return QStringLiteral("rgr");
    default:
        return QStringLiteral("ase");
    }
}

QStringList kindEntries(const char* column) {
    if (QLatin1String(column) == QLatin1String("K7Belueftet"))
        return {QStringLiteral("unbelüftet"), QStringLiteral("belüftet")};
    if (QLatin1String(column) == QLatin1String("K10Beschickung"))
        return {QStringLiteral("kontinuierlich"), QStringLiteral("stoßweise")};
    return {};
}

std::vector<PlantField> buildFields() {
    Fields f;
    using K = FieldKind;

    f.on(PlantPart::Plant, QStringLiteral("Gesamt1"))
        .add(K::Flag, "IstAktiv", QStringLiteral("chkIstAktiv"), s("Anlage aktiv"))
        .text("AnlagenNr", QStringLiteral("edtWartungsvertragsnr"), s("Wartungsvertragsnr. / Anlagennr."))
        .add(K::List, "Wartungsvertrag", QStringLiteral("cmbWartungsvertrag"), s("Wartungsvertrag"), 0,
             {s("Eigenwartung"), s("WV liegt vor"), s("WV liegt nicht vor")})
        .add(K::Date, "DatumWartungsvertrag", QStringLiteral("dtpDatumWV"), s("Datum Wartungsvertrag"))
        .fixedNumber(K::Number, "AnlageAusgelegtEW", QStringLiteral("aseAnlageAusgelegtFuer"),
                     s("Ausgelegt für (EW)"), 0, 999)
        .fixedNumber(K::Number, "VerfahrenBRAnzBehaelter", QStringLiteral("aseAnzBehaelterGesAnlage"),
                     s("Anz. Behälter Ges.-Anlage"), 1, 512)
        .add(K::Date, "DatumNaechsteWartung", QStringLiteral("dtpDatumNaechsteWartung"), s("Nächstes Datum"));
    f.on(PlantPart::Plant, QStringLiteral("Gesamt2"))
        .text("Strasse", QStringLiteral("edtStrasse"), s("Strasse"))
        .text("HausNr", QStringLiteral("edtHausNr"), s("Hausnummer"), 10)
        .text("Laenderkennung", QStringLiteral("edtLaenderkennung"), s("Länderkennung"))
        .text("PLZ", QStringLiteral("edtPLZ"), s("PLZ"), 11)
        .text("Ort", QStringLiteral("edtOrt"), s("Standort"))
        .text("Ortsteil", QStringLiteral("edtOrtsteil"), s("Ortsteil"))
        .text("Ansprechpartner", QStringLiteral("edtAnsprechpartner"), s("Ansprechpartner(in) vor Ort"), 80)
        .text("TelefonNr", QStringLiteral("edtTelefonNr"), s("Telefon-Nr."), 30)
        .text("TourenNr", QStringLiteral("edtTourenNr"), s("Touren-Nr."))
        .add(K::Mask, "Rechtswert", QStringLiteral("meeRechtswert"), s("Rechtswert"), 0, {kCoordinateMask})
        .add(K::Mask, "Hochwert", QStringLiteral("meeHochwert"), s("Hochwert"), 0, {kCoordinateMask})
        .text("Gemarkung", QStringLiteral("edtGemarkung"), s("Gemarkung"))
        .text("Flur", QStringLiteral("edtFlur"), s("Flur"))
        .text("Flurstueck", QStringLiteral("edtFlurstueck"), s("Flurstück"))
        .add(K::Mask, "Breitengrad", QStringLiteral("meeBreitengrad"), s("Breitengrad (N)"), 0, {kDegreeMask})
        .add(K::Mask, "Laengengrad", QStringLiteral("meeLaengengrad"), s("Längengrad (E)"), 0, {kDegreeMask})
        .add(K::Memo, "AnmerkungenGesamt", QStringLiteral("memGesamtAnmerkungen"), s("Anmerkungen"));

    f.on(PlantPart::Permit, QStringLiteral("Erl1"))
        .text("ErlaubnisNr", QStringLiteral("edtErlaubnisnummer"), s("Erlaubnis-Nr."))
        .text("AZ_UWB", QStringLiteral("edtAZ_UWB"), s("AZ UWB"))
        .add(K::Date, "DatumEinlErlaubnis", QStringLiteral("dtpDatumErlaubnis"),
             s("Datum der Einleitungserlaubnis"))
        .add(K::Date, "ErlBefristungErlaubnis", QStringLiteral("dtpErlBefristung"),
             s("Befristung der Einleitungserlaubnis"));
    f.on(PlantPart::Permit, QStringLiteral("Erl2"))
        .add(K::Date, "ErlDatumGenehmigung", QStringLiteral("dtpErlDatumGenehmigung"),
             s("Datum der Genehmigung nach § 58 (2) LWG"))
        .add(K::Date, "ErlBefristungGenehmigung", QStringLiteral("dtpErlBefristungGenehmigung"),
             s("Befristung der Genehmigung nach § 58 (2) LWG"))
        .add(K::Date, "ErlDatumInbetriebnahme", QStringLiteral("dtpErlInbetriebnahme"),
             s("Datum der Inbetriebnahme"))
        .add(K::Date, "ErlDatumAbnahme", QStringLiteral("dtpErlAbnahme"), s("Datum der Abnahme"))
        .add(K::List, "ErlGefordReinigungsklasse", QStringLiteral("cmbErlGefReinigungsklasse"),
             s("Geforderte Reinigungsklasse"), 0, kReinigungsklasse)
        .add(K::List, "ErlZusReinigungsklasse", QStringLiteral("cmbErlZusReinigungsklasse"),
             s("Zusätzliche Reinigungsklasse"), 0,
             {s("Ohne"), s("+P -zusätzliche Phosphatelimination"), s("+H -zusätzliche Hygienisierung"),
              s("+P u. H")})
        .add(K::Memo, "Anmerkungen", QStringLiteral("memBemerkungen"), s("Anmerkungen"));
    f.on(PlantPart::Permit, QStringLiteral("Erl3"))
        .add(K::Decimal1, "ErlPHWert", QStringLiteral("aseErlPH"), s("pH-Wert von"), 14)
        .add(K::Decimal1, "ErlPHWertBis", QStringLiteral("aseErlPHBis"), s("bis"), 14)
        .add(K::Number, "ErlBSB5", QStringLiteral("aseErlBSB5"), s("BSB5 [mg/l]"))
        .add(K::Number, "ErlCSB", QStringLiteral("aseErlCSB"), s("CSB [mg/l]"))
        .add(K::Decimal1, "ErlNGes", QStringLiteral("aseErlNGes"), s("N ges. [mg/l]"))
        .add(K::Decimal1, "ErlNH4N", QStringLiteral("aseErlNH4N"), s("NH4-N [mg/l]"))
        .add(K::Decimal1, "ErlP", QStringLiteral("aseErlP"), s("P ges. [mg/l]"))
        .add(K::Number, "ErlAFS", QStringLiteral("aseErlAFS"), s("AFS [mg/l]"))
        .add(K::Number, "ErlASS", QStringLiteral("aseErlASS"), s("ASS [ml/l]"))
        .add(K::Decimal1, "ErlFaekalcoliform", QStringLiteral("aseErlKeime"),
             s("fäkalcoliforme Keime [KBE/100ml]"))
        .add(K::Number, "ErlFaekalcoliformExponent", QStringLiteral("aseErlKeimeExponent"), s("x 10 hoch"),
             9);

    f.on(PlantPart::Shafts, QStringLiteral("PS%1"))
        .add(K::Flag, "Vorhanden", QStringLiteral("chkPS%1vorhanden"), s("vorhanden"))
        .add(K::List, "Ausfuehrung", QStringLiteral("cmbPS%1Ausfuehrung"), s("Ausführung"), 0, kAusfuehrung)
        .add(K::Number, "SchachtDN", QStringLiteral("asePS%1Schacht"), s("Schacht-DN (mm)"))
        .text("Pumpenhersteller", QStringLiteral("edtPS%1Pumpenhersteller"), s("Pumpenhersteller"))
        .text("Pumpentyp", QStringLiteral("edtPS%1Pumpentyp"), s("Pumpentyp"))
        .add(K::Decimal1, "Pumpenleistung", QStringLiteral("asePS%1Pumpenleistung"),
             s("Pumpenleistung (m³/h)"))
        .add(K::Decimal2, "Pumpensumpfvolumen", QStringLiteral("asePS%1Pumpensumpfvolumen"),
             s("Pumpensumpfvolumen (m³)"))
        .add(K::Decimal1, "Pumpenlaufzeit", QStringLiteral("edtPS%1Pumpenlaufzeit"),
             s("Pumpenlaufzeit (Min.)"))
        .add(K::Memo, "Anmerkungen", QStringLiteral("memPSchacht%1Anmerkungen"), s("Anmerkungen"));

    f.on(PlantPart::Buffer, QStringLiteral("PB"))
        .add(K::Flag, "PBVorhanden", QStringLiteral("chkPBVorhanden"), s("vorhanden"))
        .add(K::List, "PBAusfuehrung", QStringLiteral("cmbPBAusfuehrung"), s("Ausführung"), 0, kAusfuehrung)
        .add(K::Number, "PBSchachtDN", QStringLiteral("asePBSchacht"), s("Schacht-DN (mm)"))
        .add(K::Decimal1, "PBPuffervolumen", QStringLiteral("asePBPuffervolumen"), s("Puffervolumen (m³)"))
        .text("PBPumpenhersteller", QStringLiteral("edtPBPumpenhersteller"), s("Pumpenhersteller"))
        .text("PBPumpentyp", QStringLiteral("edtPBPumpentyp"), s("Pumpentyp"))
        .add(K::Decimal1, "PBPumpenleistung", QStringLiteral("asePBPumpenleistung"),
             s("Pumpenleistung (m³/h)"))
        .add(K::Memo, "AnmerkungenPB", QStringLiteral("memPufferAnmerkungen"), s("Anmerkungen"));

    f.on(PlantPart::Treatments, QStringLiteral("WB%1"))
        .add(K::Flag, "Vorhanden", QStringLiteral("chkWB%1Vorhanden"), s("vorhanden"))
        .text("Hersteller", QStringLiteral("edtWB%1Hersteller"), s("Hersteller"))
        .text("Typ", QStringLiteral("edtWB%1Typ"), s("Typ"))
        .add(K::ListPlusOne, "Verfahren", QStringLiteral("cmbWB%1Verfahren"), s("Verfahren"), 0,
             {s("zus. Filtration"), s("P-Elimination"), s("Hygienisierung"), s("Schönungsteich"),
              s("Sonstiges")})
        .add(K::Memo, "Anmerkungen", QStringLiteral("memWB%1Anmerkungen"), s("Anmerkungen"));
    f.on(PlantPart::Treatments, QStringLiteral("WB%1.0"))
        .text("K1Art", QStringLiteral("edtWB%1K1Art"), s("Art"))
        .add(K::Decimal1, "K1Volumen", QStringLiteral("aseWB%1K1Volumen"), s("Volumen [m³]"))
        .text("K1Material", QStringLiteral("edtWB%1K1Material"), s("Filtermaterial"))
        .add(K::Number, "K1MaterialWert", QStringLiteral("aseWB%1K1MaterialWert"), s("[µm]"));
    f.on(PlantPart::Treatments, QStringLiteral("WB%1.1"))
        .text("K2Faellmittel", QStringLiteral("edtWB%1K2Faellmittel"), s("Fällmittel"))
        .add(K::Number, "K2Volumen", QStringLiteral("aseWB%1K2Volumen"), s("Volumen [Liter]"));
    f.on(PlantPart::Treatments, QStringLiteral("WB%1.2"))
        .text("K3Art", QStringLiteral("edtWB%1K3Art"), s("Art"))
        .text("K3Hersteller", QStringLiteral("edtWB%1K3Hersteller"), s("Hersteller"))
        .text("K3Typ", QStringLiteral("edtWB%1K3Typ"), s("Typ"));
    f.on(PlantPart::Treatments, QStringLiteral("WB%1.3"))
        .add(K::Decimal1, "K4GesamtVolumen", QStringLiteral("aseWB%1K4Gesamtvolumen"),
             s("Gesamtvolumen [m³]"))
        .add(K::Decimal1, "K4Oberflaeche", QStringLiteral("aseWB%1K4Oberflaeche"), s("Oberfläche [m²]"))
        .add(K::Decimal1, "K4Teichtiefe", QStringLiteral("aseWB%1K4Teichtiefe"), s("Teichtiefe [m]"));
    f.on(PlantPart::Treatments, QStringLiteral("WB%1.4"))
        .text("K5Verfahren", QStringLiteral("edtWB%1K5Verfahren"), s("Verfahren"))
        .text("K5Kenngroesse1Art", QStringLiteral("edtWB%1K5Kenngroesse1Art"), s("Kenngröße 1"))
        .text("K5Kenngroesse1Wert", QStringLiteral("edtWB%1K5Kenngroesse1Wert"), s("Wert"))
        .text("K5Kenngroesse2Art", QStringLiteral("edtWB%1K5Kenngroesse2Art"), s("Kenngröße 2"))
        .text("K5Kenngroesse2Wert", QStringLiteral("edtWB%1K5Kenngroesse2Wert"), s("Wert"));

    f.on(PlantPart::Stages, QStringLiteral("Bio%1.S1"))
        .add(K::Flag, "Vorhanden", QStringLiteral("chkBio%1Vorhanden"), s("vorhanden"))
        .text("Hersteller", QStringLiteral("edtBio%1Hersteller"), s(" Hersteller"), 80)
        .text("Typ", QStringLiteral("edtBio%1Typ"), s("Typ"), 80);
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
    for (const StageKindField& field : kStageKindFields) {
        const int page = static_cast<int>(groupsByPage.indexOf(QString::fromLatin1(field.group)));
        f.on(PlantPart::Stages, QStringLiteral("Bio%1.") + QString::number(page))
            .add(field.kind, field.column,
                 prefix(field.kind) + QStringLiteral("Bio%1") + QString::fromLatin1(field.column),
                 s(field.caption), field.kind == K::Text ? 80 : 0, kindEntries(field.column));
    }
    f.on(PlantPart::Stages, QStringLiteral("Bio%1.S2"))
        .add(K::Flag, "NetzunabhAlarm", QStringLiteral("chkBio%1NetzunabhAlarm"),
             s("Netzunabhängiger Alarm vorhanden"))
        .add(K::Flag, "SchlammKompost", QStringLiteral("chkBio%1SchlammKompost"),
             s("Schlamm-Kompostier-System vorhanden"))
        .text("BauaufsZul", QStringLiteral("edtBio%1BauaufsZul"), s("Bauaufsichtliche Zulassung"), 80)
        .add(K::Date, "BioGueltigBis", QStringLiteral("dtpBio%1BioGueltigBis"), s("gültig bis"))
        .add(K::List, "BioReinigungsklassen", QStringLiteral("cmbBio%1BioReinigungsklassen"),
             s("Reinigungsklassen"), 0, kReinigungsklasse)
        .add(K::List, "BioZusReinigungsklasse", QStringLiteral("cmbBio%1BioZusReinigungsklassen"),
             s("zus. Reinigungsklasse"), 0,
             {s("ohne"), s("+P -zusätzliche Phosphatelimination"), s("+H -zusätzliche Hygienisierung"),
              s("+P und H")})
        .add(K::Memo, "AnmerkungenBiologie", QStringLiteral("memBio%1Anmerkungen"), s("Anmerkungen"));

    f.on(PlantPart::Sampling, QStringLiteral("Probe"))
        .add(K::Flag, "ProbeVorhanden", QStringLiteral("chkProbeVorhanden"), s("vorhanden"))
        .text("ProbeHersteller", QStringLiteral("edtProbeHersteller"), s("Hersteller"))
        .text("ProbeTyp", QStringLiteral("edtProbeTyp"), s("Typ"))
        .add(
            K::List, "ProbeMaterial", QStringLiteral("cmbProbeMaterial"), s("Material"), 0,
            {s("Beton-Fertigteil"), s("Ortbeton"), s("Mauerwerk"), s("Mauerwerk, verputzt"), s("Kunststoff")})
        .add(K::Number, "ProbeNenndurchmesser", QStringLiteral("aseProbeNenndurchmesser"),
             s("Nenndurchmesser [mm]"))
        .add(K::Memo, "ProbeAnmerkungen", QStringLiteral("memProbeAnmerkungen"), s("Anmerkungen"));

    f.on(PlantPart::Discharge, QStringLiteral("Einl"))
        .add(K::List, "EinlEinleitungIn", QStringLiteral("cmbAbleitungIn"), s("Einleitung in ..."), 0,
             {s("Oberirdisches Gewässer"), s("Güllegrube"), s("Str.-seitengraben"), s("Kanal/Gewässer"),
              s("Grundwasser")})
        .add(K::Memo, "AnmerkungenEinl", QStringLiteral("memEinleitungAnmerkungen"), s("Anmerkungen"));
    f.on(PlantPart::Discharge, QStringLiteral("Einl.0"))
        .text("K0OberflGewaessername", QStringLiteral("edtEinlOberflGewaessername"), s("Gewässername"));
    f.on(PlantPart::Discharge, QStringLiteral("Einl.1"))
        .fixedNumber(K::Number, "K1GesamtVolumen", QStringLiteral("aseK1GesamtVolumen"),
                     s("Gesamtvolumen in m³"), 0, 9999);
    f.on(PlantPart::Discharge, QStringLiteral("Einl.2"))
        .text("K2StrassenBezeichnung", QStringLiteral("edtK2StrassenBezeichnung"), s("Straßenbezeichnung"))
        .text("K2StrassenName", QStringLiteral("edtK2StrassenName"), s("Straßenname"));
    f.on(PlantPart::Discharge, QStringLiteral("Einl.3"))
        .text("K3KanalBezeichnung", QStringLiteral("edtK3KanalBezeichnung"), s("Kanalbezeichnung"))
        .text("K3KanalGewaessername", QStringLiteral("edtK3KanalGewaessername"), s("Gewässername"));
    f.on(PlantPart::Discharge, QStringLiteral("Einl.4"))
        .add(K::Radio, "K4Grundwasser", QStringLiteral("rgrEinleitungGrundwasser"), s("Versickerung"), 0,
             {s("Sickergraben"), s("Sickerschacht"), s("Sickermulde")})
        .fixedNumber(K::Number, "K4K0GrundwGrabenAnzStraenge",
                     QStringLiteral("aseEinlGrundwGrabenAnzStraenge"), s("Anzahl der Stränge"), 0, 99)
        .fixedNumber(K::Decimal2, "K4K0GrundwGrabenGesamtlaenge",
                     QStringLiteral("aseEinlGrundwGrabenGesamtlaenge"), s("Gesamtlänge der Stränge [m]"), 0,
                     999)
        .fixedNumber(K::Number, "K4K1GrundwSchachtDurchm", QStringLiteral("aseEinlGrundwSchachtDurchm"),
                     s("Schachtdurchmesser [mm]"), 0, 9999)
        .add(K::Decimal1, "K4K1GrundwSchachtVersicker", QStringLiteral("aseEinlGrundwSchachtVersicker"),
             s("Versickerungsfläche [m²]"))
        .add(K::Decimal1, "K4K2GrundwMuldeVersicker", QStringLiteral("aseEinlGrundwMuldeVersicker"),
             s("Versickerungsfläche [m²]"));

    f.on(PlantPart::Intern, QStringLiteral("Intern"));
    for (int link = 1; link <= 5; ++link) {
        const QByteArray title = QStringLiteral("IntBezeichnung%1").arg(link).toLatin1();
        const QByteArray file = QStringLiteral("IntDatei%1").arg(link).toLatin1();
        f.text(title.constData(), QStringLiteral("edtIntBezeichnung%1").arg(link), s("Bezeichnung"), 128)
            .text(file.constData(), QStringLiteral("edtIntDatei%1").arg(link), s("Datei"), 256);
    }
    f.add(K::Memo, "Anmerkungen", QStringLiteral("memIntAnmerkungen"), s("Anmerkungen"));

    f.on(PlantPart::Owner, QStringLiteral("Eigentuemer"))
        .text("Firma", QStringLiteral("edtEigFirma"), s("Firma"))
        .text("Nachname", QStringLiteral("edtEigNachname"), s("Nachname"))
        .text("Vorname", QStringLiteral("edtEigVorname"), s("Vorname"))
        .text("Titel", QStringLiteral("edtEigTitel"), s("Titel"))
        .add(K::EditableList, "Anrede", QStringLiteral("cmbEigAnrede"), s("Anrede"), 100,
             {s("Sehr geehrte Frau, "), s("Sehr geehrter Herr, "), s("Sehr geehrte Eheleute, "),
              s("Sehr geehrte Familie, "), s("Sehr geehrte Damen und Herren,")})
        .text("Strasse", QStringLiteral("edtEigStrasse"), s("Straße"))
        .text("HausNr", QStringLiteral("edtEigHausNr"), s("Hausnr."))
        .text("Laenderkennung", QStringLiteral("edtEigLaenderkennung"), s("Länderkennung"))
        .text("PLZ", QStringLiteral("edtEigPLZ"), s("PLZ"))
        .text("Ort", QStringLiteral("edtEigOrt"), s("Ort"))
        .text("Ortsteil", QStringLiteral("edtEigOrtsteil"), s("Ortsteil"));
    f.on(PlantPart::Owner, QStringLiteral("Betreiber"))
        .add(K::Memo, "Anmerkungen", QStringLiteral("memBetreiberAnmerkungen"), s("Anmerkungen"));
    return f.take();
}

} // namespace

const std::vector<PlantField>& plantFields() {
    static const std::vector<PlantField> fields = buildFields();
    return fields;
}

const QStringList& stageKindPages() {
    static const QStringList pages = {
        s("VK"),          s("U-Grdverrieselg"), s("Fltrgrb"),      s("Flterkörp"),   s("Membranl"),
        s("Teichanl"),    s("PflnzklanlHz"),    s("PflnzklanlVt"), s("Trpfkörpanl"), s("R-Tauchkörpanl"),
        s("Festbettanl"), s("Sonst"),           s("Belebgsanl"),   s("SBR-Anl"),     s("Wirbelbanl")};
    return pages;
}

const QStringList& treatmentKindPages() {
    static const QStringList pages = {s("zus. Filtration"), s("P-Elemination"), s("Hygienisierung"),
                                      s("Schönungsteich"), s("Sonstiges")};
    return pages;
}

const QStringList& dischargeKindPages() {
    static const QStringList pages = {s("Oberflächengewässer"), s("Güllegrube"), s("Str.-seitengraben"),
                                      s("Kanal/Gewässer"), s("Grundwasser")};
    return pages;
}
