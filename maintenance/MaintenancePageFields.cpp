#include "MaintenancePageFields.h"

#include "platform/text/Utf8.h"

namespace k4::maintenance {

namespace {

using K = ui::FieldKind;
using C = MaintenanceControl;
using R = MaintenanceReset;
using text::s;

const QString kRemarksHint = s("sonstige Mängelbeschreibungen und evtl. behobene Mängel");
const QString kMaintenance = QStringLiteral("tblwrt");
const QString kSample = QStringLiteral("tblwrt_probe");
const QString kOperator = QStringLiteral("tblwrt_anl_betreiber");
const QString kFirm = QStringLiteral("tblwrt_firmen");

std::vector<MaintenanceField> remarks(const char* column, const char* memo, const char* undo,
                                      const QString& hint, const QString& caption = {}) {
    return {
        {.data = {.table = kMaintenance,
                  .column = s(column),
                  .control = s(memo),
                  .caption = caption,
                  .kind = K::Memo,
                  .hint = hint},
         .reset = R::Clear},
        {.data = {.control = s(undo)}, .control = C::Undo, .memo = s(memo)},
    };
}

// A measured value of the sample: a spin field the grid construction lets stay
// empty, emptied by the reset unless told otherwise.
MaintenanceField value(const QString& column, const QString& control, const char* caption, int decimals,
                       double minimum = 0, R reset = R::Clear) {
    return {.data = {.table = kSample,
                     .column = column,
                     .control = control,
                     .caption = s(caption),
                     .kind = K::Number,
                     .minimum = minimum,
                     .decimals = decimals},
            .reset = reset,
            .emptyAllowed = true};
}

MaintenanceField value(const char* column, const char* control, const char* caption, int decimals,
                       double minimum = 0, R reset = R::Clear) {
    return value(s(column), s(control), caption, decimals, minimum, reset);
}

// A text field; `length`: the column's length, the most the field takes.
MaintenanceField text(const QString& table, const char* column, const char* control, const char* caption,
                      int length = 100) {
    return {.data = {.table = table,
                     .column = s(column),
                     .control = s(control),
                     .caption = s(caption),
                     .limit = static_cast<double>(length)},
            .reset = R::Clear};
}

MaintenanceField list(const char* column, const char* control, const char* caption,
                      const QStringList& entries, R reset = R::Fill) {
    return {.data = {.table = kSample,
                     .column = s(column),
                     .control = s(control),
                     .caption = s(caption),
                     .kind = K::List,
                     .entries = entries},
            .reset = reset,
            .resetValue = 1};
}

MaintenanceField transport(const char* column, const char* control, const char* caption) {
    return {.data = {.table = kSample,
                     .column = s(column),
                     .control = s(control),
                     .caption = s(caption),
                     .kind = K::Flag},
            .line = s("Transport"),
            .reset = R::Clear};
}

} // namespace

const std::vector<MaintenanceField>& headerFields() {
    static const std::vector<MaintenanceField> fields = [] {
        std::vector<MaintenanceField> table = {
            {.data = {.table = kMaintenance,
                      .column = s("Wartungstermin"),
                      .control = s("dtpWartungstermin"),
                      .caption = s("Wartungstermin"),
                      .kind = K::Date},
             .line = s("#termin"),
             .reset = R::Fill,
             .resetValue = s("01.01.1900")},
            {.data = {.table = kMaintenance,
                      .column = s("Wartungsbeauftragter"),
                      .control = s("acbBeauftragter"),
                      .caption = s("Beauftragte(r)"),
                      .kind = K::EditableList,
                      .limit = 100,
                      .hint = s("Wartungsbeauftragte(n) aus Liste auswählen oder andere(n) eintragen")},
             .line = s("#termin"),
             .reset = R::Clear},
            {.data = {.control = s("lblManuell"), .caption = s("- manuell angelegte Wartung -")},
             .control = C::Label,
             .line = s("#termin")},
            {.data = {.control = s("edtBetreiber"), .caption = s("Betreibername"), .kind = K::Key},
             .line = s("#anlage"),
             .reset = R::Clear},
            {.data = {.control = s("edtVerfahren"), .caption = s("1. Rein.-Verfahren"), .kind = K::Key},
             .line = s("#anlage"),
             .reset = R::Clear},
        };
        const std::pair<const char*, const char*> identity[] = {{"aedWartungenID", "WartungenID"},
                                                                {"aedAnlagenID", "AnlagenID"},
                                                                {"aedKundenID", "KundenID"},
                                                                {"aedIPAdresse", "IP-Adresse"}};
        for (const auto& [control, caption] : identity)
            table.push_back({.data = {.control = s(control), .caption = s(caption), .kind = K::Key},
                             .line = s("#identitaet"),
                             .debug = true});
        return table;
    }();
    return fields;
}

const std::vector<MaintenanceField>& stageKeyFields() {
    static const std::vector<MaintenanceField> fields = {
        {.data = {.control = s("aedDefAnlTyp%1"), .caption = s("DefAnlTypenID %1"), .kind = K::Key},
         .debug = true},
        {.data = {.table = s("tblwrt_bio"),
                  .column = s("WrtBioID"),
                  .control = s("aedWrtBioID%1"),
                  .caption = s("WrtBioID %1"),
                  .kind = K::Key},
         .debug = true},
    };
    return fields;
}

const std::vector<MaintenanceField>& treatmentKeyFields() {
    static const std::vector<MaintenanceField> fields = {
        {.data = {.table = s("tblwrt_weitgb"),
                  .column = s("WrtWeitgbID"),
                  .control = s("aedWrtWeitgbID%1"),
                  .caption = s("WrtWeitgbID %1"),
                  .kind = K::Key},
         .debug = true},
    };
    return fields;
}

const std::vector<MaintenanceField>& stageRemarksFields() {
    static const std::vector<MaintenanceField> fields =
        remarks("BehobeneMaengel", "memBiologischSonstige", "agbBioUndo", kRemarksHint);
    return fields;
}

const std::vector<MaintenanceField>& treatmentRemarksFields() {
    static const std::vector<MaintenanceField> fields =
        remarks("BehobeneMaengel", "memWBSonstige", "agbWBSonstigeUndo", kRemarksHint);
    return fields;
}

const std::vector<MaintenanceField>& otherChecksRemarksFields() {
    static const std::vector<MaintenanceField> fields =
        remarks("BehobeneMaengel", "memSonstigesBemerkungen", "agbSonstUndo", kRemarksHint);
    return fields;
}

const std::vector<MaintenanceField>& sampleFields() {
    static const std::vector<MaintenanceField> fields = [] {
        std::vector<MaintenanceField> table = {
            list("P_Analyse", "acbProbenAnalyse", "Analyse wurde durchgeführt von",
                 {s("Fremdlabor, zertifiziert"), s("Fremdlabor, nicht zertifiziert"),
                  s("Eigenlabor, zertifiziert"), s("Eigenlabor, nicht zertifiziert")}),
            list("P_AnalyseVerf", "acbProbenAnalyseverfahren", "Analyseverfahren",
                 {s("nach DIN"), s("Schnelltest (Küvettentest)")}, R::Keep),
            list("P_Wetter1", "acbProbenWetter1", "Wetter während der Probenahme",
                 {s("Trocken"), s("Regen")}),
            list("P_Wetter2", "acbProbenWetter2", "",
                 {s("Temperatur < 10° C"), s("Temperatur 10° C bis 20° C"), s("Temperatur > 20° C")}),
            transport("P_Transport_Kuehlung4GradC", "chkProben4Grad", "Kühlung auf 4°"),
            transport("P_Transport_gefroren", "chkProbenGefroren", "eingefroren"),
            transport("P_Transport_dunkelhalten", "chkProbenDunkelhalten", "dunkelgehalten"),
            transport("P_Transport_Kuevette", "chkProbenKuevette", "in Küvette gefüllt"),
            value("P_Abwassertemperatur", "aseProbenAbwasertemperatur", "Abwassertemp. [°C]", 1, -50),
            value("P_pHWert", "aseProbenphWert", "pH-Wert", 1),
            value("P_absetzbareStoffe", "aseProbenAbsetzbareStoffe", "absetzbare Stoffe [ml/l]", 1),
            value("P_abfiltrierbareStoffe", "aseProbenAbfiltrierbareStoffe", "abfiltrierbare Stoffe [mg/l]",
                  1),
            value("P_CSB", "aseProbenCSB", "CSB [mg/l]", 0),
            value("P_BSB5", "aseProbenBSB5", "BSB5 [mg/l]", 0),
            value("P_NH4N", "aseProbenNH4N", "NH4-N [mg/l]", 1),
            value("P_Sichttiefe_NKB", "aseProbenSichttiefe_NKB", "Sichttiefe NKB [cm]", 0),
            value("P_Nges", "aseProbenNges", "Nges [mg/l]", 1),
            value("P_NO2", "aseProbenNO2", "NO2-N [mg/l]", 3),
            value("P_NO3", "aseProbenNO3", "NO3-N [mg/l]", 2),
            value("P_Pges", "aseProbenPges", "Pges [mg/l]", 1),
            value("P_TOC", "aseProbenTOC", "TOC [mg/l]", 0),
        };
        // The germ count, mantissa times ten to the power of the exponent; the reset keeps it.
        const QString germs = s("fäkalcoliforme Keime [KBE/100ml] ");
        table.push_back(value("P_Faekalcoliform", "aseProbenErlKeime", "", 1, 0, R::Keep));
        table.back().line = germs;
        table.push_back(
            value("P_FaekalcoliformExponent", "aseProbenErlKeimeExponent", "x 10 hoch", 0, -99, R::Keep));
        table.back().line = germs;
        for (MaintenanceField& field :
             remarks("BehobeneMaengel", "memProbeBemerkungen", "agbProbenUndo", s("Bemerkungen"))) {
            field.sheet = 1;
            table.push_back(field);
        }
        return table;
    }();
    return fields;
}

const std::vector<MaintenanceField>& sampleStageFields() {
    static const std::vector<MaintenanceField> fields = [] {
        struct StageValue {
            const char* column;
            const char* control;
            const char* caption;
            int decimals;
            double minimum;
        };
        const StageValue values[] = {
            {"B_Abwassertemperatur", "Abwasertemperatur", "Abwassertemperatur [°C]", 1, -50},
            {"B_O2Gehalt", "O2Gehalt", "O2-Gehalt [mg/l]", 1, 0},
            {"B_Schlammvolumen", "Schlammvolumen", "Schlammvolumen [ml/l]", 0, 0},
            {"B_TSGehalt", "TSGehalt", "TS-Gehalt [g/l]", 2, 0},
            {"B_Leitfaehigkeit", "Leitfaehigkeit", "Leitfähigkeit [µS/cm]", 0, 0},
            {"B_pHWert", "PHWert", "pH-Wert", 1, 0},
        };
        // Stage 1 reads the columns without a number, stages 2 to 4 with theirs.
        std::vector<MaintenanceField> table;
        for (int stage = 1; stage <= 4; ++stage) {
            for (const StageValue& stageValue : values) {
                const QString column =
                    s(stageValue.column) + (stage == 1 ? QString() : QString::number(stage));
                const QString control =
                    QStringLiteral("aseProbenBio") + QString::number(stage) + s(stageValue.control);
                table.push_back(
                    value(column, control, stageValue.caption, stageValue.decimals, stageValue.minimum));
                table.back().sheet = stage - 1;
            }
        }
        return table;
    }();
    return fields;
}

const std::vector<MaintenanceField>& ratingFields() {
    static const std::vector<MaintenanceField> fields = {
        {.data = {.table = s("tblwrt_sonst"),
                  .column = s("Bewertung"),
                  .control = s("rgrSonstigesMaengel"),
                  .caption = s(" Bewertung durch den/die Wartungsbeauftragte(n)"),
                  .kind = K::Radio,
                  .entries = {s("Anlage ohne sichtbare Mängel"), s("Anlage mit leichten Mängeln"),
                              s("Anlage mit schweren Mängeln")}},
         .reset = R::Clear},
        {.data = {.control = s("agbSetBewertung"),
                  .caption = s("Berechnen"),
                  .hint = s("Automatische Bewertung vornehmen lassen")},
         .control = C::Button},
    };
    return fields;
}

const std::vector<MaintenanceField>& operatorFields() {
    static const std::vector<MaintenanceField> fields = [] {
        std::vector<MaintenanceField> table = {
            text(kOperator, "KundenNr", "edtBetrKundenNr", "Kunden-Nr."),
            text(kOperator, "Firma", "edtBetrFirma", "Firma"),
            text(kOperator, "Nachname", "edtBetrNachname", "Nachname"),
            text(kOperator, "Vorname", "edtBetrVorname", "Vorname"),
            text(kOperator, "Titel", "edtBetrTitel", "Titel"),
            {.data = {.table = kOperator,
                      .column = s("Anrede"),
                      .control = s("cmbBetrAnrede"),
                      .caption = s("Anrede"),
                      .kind = K::EditableList,
                      .limit = 100,
                      .entries = {s("Herr"), s("Frau"), s("Familie"), s("Firma")}},
             .reset = R::Clear},
            text(kOperator, "Strasse", "edtBetrStrassePostfach", "Straße/Postfach"),
            text(kOperator, "HausNr", "edtBetrHausNr", "Hausnr."),
            text(kOperator, "Laenderkennung", "edtBetrLaenderkennung", "Länderkennung"),
            text(kOperator, "PLZ", "edtBetrPLZ", "PLZ"),
            text(kOperator, "Ort", "edtBetrOrt", "Ort"),
            text(kOperator, "Ortsteil", "edtBetrOrtsteil", "Ortsteil"),
        };
        for (const MaintenanceField& field :
             remarks("Anmerkungen", "memBetrAnmerkungen", "agbBetrUndo", {}, s("Bemerkungen"))) {
            table.push_back(field);
            table.back().data.table = kOperator;
        }
        return table;
    }();
    return fields;
}

const std::vector<MaintenanceField>& firmFields() {
    static const std::vector<MaintenanceField> fields = [] {
        const auto onLine = [](MaintenanceField field, const char* line) {
            field.line = s(line);
            return field;
        };
        const auto certificate = [](const char* column, const char* control, const char* caption) {
            return MaintenanceField{.data = {.table = kFirm,
                                             .column = s(column),
                                             .control = s(control),
                                             .caption = s(caption),
                                             .kind = K::Flag},
                                    .reset = R::Clear};
        };
        std::vector<MaintenanceField> table = {
            text(kFirm, "Firma1", "edtWFFirma1", "Firma I"),
            text(kFirm, "Firma2", "edtWFFirma2", "Firma II"),
            text(kFirm, "Strasse", "edtWFStrassePostfach", "Straße/Postfach"),
            text(kFirm, "HausNr", "edtWFHausNr", "Hausnr."),
            text(kFirm, "Laenderkennung", "edtWFLaenderkennung", "Länderkennung"),
            text(kFirm, "PLZ", "edtWFPLZ", "PLZ"),
            text(kFirm, "Ort", "edtWFOrt", "Ort"),
            {.data = {.table = kFirm,
                      .column = s("DefBundeslaenderID"),
                      .control = s("ccbWFBundesland"),
                      .caption = s("Bundesland"),
                      .kind = K::IdList,
                      .listColumns = {150, 50, 0},
                      .idColumn = 2}},
            text(kFirm, "KreisRegion", "edtWFKreisRegion", "Kreis/Region"),
            text(kFirm, "TelefonNr", "edtWFTelefonNr", "Telefon-Nr."),
            text(kFirm, "MobilNr", "edtWFMobilTelNr", "Mobiltel.-Nr."),
            text(kFirm, "FaxNr", "edtWFFaxNr", "Fax-Nr."),
            onLine(text(kFirm, "Email", "edtWFEmail", "Email", 255), "#mail"),
            {.data = {.control = s("agbMail"), .caption = s("@"), .hint = s("EMail an Firma senden")},
             .control = C::Button,
             .line = s("#mail")},
            onLine(text(kFirm, "Homepage", "edtWFHomepage", "Homepage", 255), "#homepage"),
            {.data = {.control = s("agbHomepage"),
                      .caption = s("www"),
                      .hint = s("Homepage im Standard-Browser aufrufen")},
             .control = C::Button,
             .line = s("#homepage")},
            text(kFirm, "GeschFuehrer", "edtWFGeschaeftsfuehrer", "Geschäftsführer(in)"),
            text(kFirm, "Gerichtsstand", "edtWFGerichtsstand", "Gerichtsstand"),
            text(kFirm, "HRNr", "edtWFHRNr", "HR-Nr."),
        };
        // The tax number: three parts that the firm row stores as one text joined with "/".
        for (int part = 1; part <= 3; ++part)
            table.push_back({.data = {.control = s("aseWFSteuernr") + QString::number(part),
                                      .kind = K::Number,
                                      .limit = 99999999},
                             .line = s("Steuer-Nr."),
                             .reset = R::Clear,
                             .emptyAllowed = true});
        table.push_back(certificate(
            "ZertFachunt", "chkWFDWA",
            "Firma ist durch die DWA zertifiziertes Fachunternehmen für die Wartung von Kleinkläranlagen"));
        table.push_back(
            certificate("ZugelassenerFachbetrieb", "chkWFZugelassen",
                        "Zugelassener Fachbetrieb nach § 13b und § 15(5) Hamburgischen Abwassergesetz"));
        table.push_back(certificate("SonstigesZertifikat", "chkWFSonstiges", "Sonstiges Zertifikat"));
        return table;
    }();
    return fields;
}

const std::vector<MaintenanceField>& internalNotesFields() {
    static const std::vector<MaintenanceField> fields =
        remarks("InterneVermerke", "memIntern", "agbInternUndo",
                s("Hier können Sie firmeninterne Vermerke speichern, die nicht exportiert werden"));
    return fields;
}

} // namespace k4::maintenance
