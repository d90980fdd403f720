#include "MaintenancePageFields.h"

namespace k4::maintenance {

namespace {

using K = MaintenanceFieldKind;
using R = MaintenanceFieldReset;

QString s(const char* text) {
    return QString::fromUtf8(text);
}

const QString kRemarksHint = s("sonstige Mängelbeschreibungen und evtl. behobene Mängel");

std::vector<MaintenanceField> remarks(const char* memo, const char* undo, const QString& hint) {
    return {
        {.control = s(memo), .caption = {}, .kind = K::Memo, .reset = R::Empty, .hint = hint},
        {.control = s(undo), .caption = {}, .kind = K::Undo, .entries = {s(memo)}},
    };
}

// A measured value: a spin field that may stay empty, emptied by the reset.
MaintenanceField value(const char* control, const char* caption, int decimals, R reset = R::Empty,
                       double minimum = 0) {
    return {.control = s(control),
            .caption = s(caption),
            .kind = K::Spin,
            .reset = reset,
            .minimum = minimum,
            .maximum = 999999,
            .decimals = decimals,
            .emptyAllowed = true};
}

MaintenanceField text(const char* control, const char* caption) {
    return {.control = s(control), .caption = s(caption), .kind = K::Edit, .reset = R::Empty};
}

} // namespace

const std::vector<MaintenanceField>& stageKeyFields() {
    static const std::vector<MaintenanceField> fields = {
        {.control = s("aedDefAnlTyp{n}"), .caption = s("DefAnlTypenID {n}"), .kind = K::Key, .debug = true},
        {.control = s("aedWrtBioID{n}"), .caption = s("WrtBioID {n}"), .kind = K::Key, .debug = true},
    };
    return fields;
}

const std::vector<MaintenanceField>& treatmentKeyFields() {
    static const std::vector<MaintenanceField> fields = {
        {.control = s("aedWrtWeitgbID{n}"), .caption = s("WrtWeitgbID {n}"), .kind = K::Key, .debug = true},
    };
    return fields;
}

const std::vector<MaintenanceField>& stageRemarksFields() {
    static const std::vector<MaintenanceField> fields =
        remarks("memBiologischSonstige", "agbBioUndo", kRemarksHint);
    return fields;
}

const std::vector<MaintenanceField>& treatmentRemarksFields() {
    static const std::vector<MaintenanceField> fields =
        remarks("memWBSonstige", "agbWBSonstigeUndo", kRemarksHint);
    return fields;
}

const std::vector<MaintenanceField>& otherChecksRemarksFields() {
    static const std::vector<MaintenanceField> fields =
        remarks("memSonstigesBemerkungen", "agbSonstUndo", kRemarksHint);
    return fields;
}

const std::vector<MaintenanceField>& sampleFields() {
    static const std::vector<MaintenanceField> fields = [] {
        std::vector<MaintenanceField> table = {
            {.control = s("acbProbenAnalyse"),
             .caption = s("Analyse wurde durchgeführt von"),
             .kind = K::List,
             .reset = R::SecondEntry,
             .entries = {s("Fremdlabor, zertifiziert"), s("Fremdlabor, nicht zertifiziert"),
                         s("Eigenlabor, zertifiziert"), s("Eigenlabor, nicht zertifiziert")}},
            {.control = s("acbProbenAnalyseverfahren"),
             .caption = s("Analyseverfahren"),
             .kind = K::List,
             .entries = {s("nach DIN"), s("Schnelltest (Küvettentest)")}},
            {.control = s("acbProbenWetter1"),
             .caption = s("Wetter während der Probenahme"),
             .kind = K::List,
             .reset = R::SecondEntry,
             .entries = {s("Trocken"), s("Regen")}},
            {.control = s("acbProbenWetter2"),
             .caption = {},
             .kind = K::List,
             .reset = R::SecondEntry,
             .entries = {s("Temperatur < 10° C"), s("Temperatur 10° C bis 20° C"), s("Temperatur > 20° C")}},
            {.control = s("chkProben4Grad"),
             .caption = s("Kühlung auf 4°"),
             .kind = K::Check,
             .line = s("Transport"),
             .reset = R::Untick},
            {.control = s("chkProbenGefroren"),
             .caption = s("eingefroren"),
             .kind = K::Check,
             .line = s("Transport"),
             .reset = R::Untick},
            {.control = s("chkProbenDunkelhalten"),
             .caption = s("dunkelgehalten"),
             .kind = K::Check,
             .line = s("Transport"),
             .reset = R::Untick},
            {.control = s("chkProbenKuevette"),
             .caption = s("in Küvette gefüllt"),
             .kind = K::Check,
             .line = s("Transport"),
             .reset = R::Untick},
            value("aseProbenAbwasertemperatur", "Abwassertemp. [°C]", 1, R::Empty, -50),
            value("aseProbenphWert", "pH-Wert", 1),
            value("aseProbenAbsetzbareStoffe", "absetzbare Stoffe [ml/l]", 1),
            value("aseProbenAbfiltrierbareStoffe", "abfiltrierbare Stoffe [mg/l]", 1),
            value("aseProbenCSB", "CSB [mg/l]", 0),
            value("aseProbenBSB5", "BSB5 [mg/l]", 0),
            value("aseProbenNH4N", "NH4-N [mg/l]", 1),
            value("aseProbenSichttiefe_NKB", "Sichttiefe NKB [cm]", 0),
            value("aseProbenNges", "Nges [mg/l]", 1),
            value("aseProbenNO2", "NO2-N [mg/l]", 3),
            value("aseProbenNO3", "NO3-N [mg/l]", 2),
            value("aseProbenPges", "Pges [mg/l]", 1),
            value("aseProbenTOC", "TOC [mg/l]", 0),
        };
        // The germ count, mantissa times ten to the power of the exponent; the reset keeps it.
        MaintenanceField mantissa = value("aseProbenErlKeime", "fäkalcoliforme Keime", 1, R::Keep);
        mantissa.line = s("fäkalcoliforme Keime [KBE/100ml] ");
        MaintenanceField exponent = value("aseProbenErlKeimeExponent", "x 10 hoch", 0, R::Keep, -99);
        exponent.line = mantissa.line;
        table.push_back(mantissa);
        table.push_back(exponent);
        for (MaintenanceField& field : remarks("memProbeBemerkungen", "agbProbenUndo", s("Bemerkungen"))) {
            field.sheet = 1;
            table.push_back(field);
        }
        return table;
    }();
    return fields;
}

const std::vector<MaintenanceField>& sampleStageFields() {
    static const std::vector<MaintenanceField> fields = {
        value("aseProbenBio{n}Abwasertemperatur", "Abwassertemperatur [°C]", 1, R::Empty, -50),
        value("aseProbenBio{n}O2Gehalt", "O2-Gehalt [mg/l]", 1),
        value("aseProbenBio{n}Schlammvolumen", "Schlammvolumen [ml/l]", 0),
        value("aseProbenBio{n}TSGehalt", "TS-Gehalt [g/l]", 2),
        value("aseProbenBio{n}Leitfaehigkeit", "Leitfähigkeit [µS/cm]", 0),
        value("aseProbenBio{n}PHWert", "pH-Wert", 1),
    };
    return fields;
}

const std::vector<MaintenanceField>& operatorFields() {
    static const std::vector<MaintenanceField> fields = [] {
        std::vector<MaintenanceField> table = {
            text("edtBetrKundenNr", "Kunden-Nr."),
            text("edtBetrFirma", "Firma"),
            text("edtBetrNachname", "Nachname"),
            text("edtBetrVorname", "Vorname"),
            text("edtBetrTitel", "Titel"),
            {.control = s("cmbBetrAnrede"),
             .caption = s("Anrede"),
             .kind = K::EditableList,
             .reset = R::Empty,
             .entries = {s("Herr"), s("Frau"), s("Familie"), s("Firma")}},
            text("edtBetrStrassePostfach", "Straße/Postfach"),
            text("edtBetrHausNr", "Hausnr."),
            text("edtBetrLaenderkennung", "Länderkennung"),
            text("edtBetrPLZ", "PLZ"),
            text("edtBetrOrt", "Ort"),
            text("edtBetrOrtsteil", "Ortsteil"),
        };
        for (const MaintenanceField& field : remarks("memBetrAnmerkungen", "agbBetrUndo", {})) {
            table.push_back(field);
            if (field.kind == K::Memo)
                table.back().caption = s("Bemerkungen");
        }
        return table;
    }();
    return fields;
}

const std::vector<MaintenanceField>& firmFields() {
    static const std::vector<MaintenanceField> fields = {
        text("edtWFFirma1", "Firma I"),
        text("edtWFFirma2", "Firma II"),
        text("edtWFStrassePostfach", "Straße/Postfach"),
        text("edtWFHausNr", "Hausnr."),
        text("edtWFLaenderkennung", "Länderkennung"),
        text("edtWFPLZ", "PLZ"),
        text("edtWFOrt", "Ort"),
        text("edtWFKreisRegion", "Kreis/Region"),
        text("edtWFTelefonNr", "Telefon-Nr."),
        text("edtWFMobilTelNr", "Mobiltel.-Nr."),
        text("edtWFFaxNr", "Fax-Nr."),
        text("edtWFEmail", "Email"),
        {.control = s("agbMail"), .caption = s("@"), .kind = K::Button, .hint = s("EMail an Firma senden")},
        text("edtWFHomepage", "Homepage"),
        {.control = s("agbHomepage"),
         .caption = s("www"),
         .kind = K::Button,
         .hint = s("Homepage im Standard-Browser aufrufen")},
        text("edtWFGeschaeftsfuehrer", "Geschäftsführer(in)"),
        text("edtWFGerichtsstand", "Gerichtsstand"),
        text("edtWFHRNr", "HR-Nr."),
        {.control = s("aseWFSteuernr{k}"),
         .caption = {},
         .kind = K::Spin,
         .line = s("Steuer-Nr."),
         .parts = 3,
         .reset = R::Empty,
         .maximum = 99999999},
        {.control = s("chkWFDWA"),
         .caption =
             s("Firma ist durch die DWA zertifiziertes Fachunternehmen für die Wartung von Kleinkläranlagen"),
         .kind = K::Check,
         .reset = R::Untick},
        {.control = s("chkWFZugelassen"),
         .caption = s("Zugelassener Fachbetrieb nach § 13b und § 15(5) Hamburgischen Abwassergesetz"),
         .kind = K::Check,
         .reset = R::Untick},
        {.control = s("chkWFSonstiges"),
         .caption = s("Sonstiges Zertifikat"),
         .kind = K::Check,
         .reset = R::Untick},
    };
    return fields;
}

const std::vector<MaintenanceField>& internalNotesFields() {
    static const std::vector<MaintenanceField> fields =
        remarks("memIntern", "agbInternUndo",
                s("Hier können Sie firmeninterne Vermerke speichern, die nicht exportiert werden"));
    return fields;
}

} // namespace k4::maintenance
