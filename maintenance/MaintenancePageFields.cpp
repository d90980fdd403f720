/*
 * Sets out as tables the controls of the window's header, the debug keys, the remarks, the sample,
 * the rating, the operator, the firm and the internal notes. Each public function builds its table
 * on the first call and then returns the same static vector, so pointers to its rows stay valid
 * for the bound fields. In a builder chain, on() gives the table and sheet for the rows added
 * after it, and with() adjusts the row just added. The helpers fill in the kind and the reset that
 * similar fields share. Control names tie rows to other code, such as undo buttons to memos and
 * command buttons to handlers.
 */
#include "MaintenancePageFields.h"

#include "platform/text/Utf8.h"
#include "platform/ui/FieldTable.h"

namespace k4::maintenance {

namespace {

using K = ui::FieldKind;
using C = MaintenanceControl;
using R = MaintenanceReset;
using text::s;
using Fields = ui::Fields<MaintenanceField>;

// These texts are set during the program's static initialisation, the field tables only on first
// use. A table function must therefore not be called from a static initialiser in another source
// file, where the names could still be empty.
const QString kRemarksHint = s("sonstige Mängelbeschreibungen und evtl. behobene Mängel");
// The maintenance row itself; the header, the remarks memos and the internal notes all draw on it.
const QString kMaintenance = QStringLiteral("tblwrt");
const QString kSample = QStringLiteral("tblwrt_probe");
const QString kOperator = QStringLiteral("tblwrt_anl_betreiber");
const QString kFirm = QStringLiteral("tblwrt_firmen");

// The remarks memo with its undo button; the table is the builder's.
std::vector<MaintenanceField> remarks(const char* column, const char* memo, const char* undo,
                                      const QString& hint, const QString& caption = {}) {
    // The undo row has no column and finds its memo by control name, so both rows take that name
    // from the same parameter. It gives no reset and is left as it is when the form is reset,
    // while the memo is emptied.
    return {
        {.data = {.column = s(column), .control = s(memo), .caption = caption, .kind = K::Memo, .hint = hint},
         .reset = R::Clear},
        {.data = {.control = s(undo)}, .control = C::Undo, .memo = s(memo)},
    };
}

// A measured value of the sample: a spin field the grid construction lets stay
// empty, emptied by the reset unless told otherwise.
MaintenanceField value(const QString& column, const QString& control, const char* caption, int decimals,
                       double minimum = 0, R reset = R::Clear) {
    // Staying empty matters because 0 is a possible reading: an empty field says that nothing was
    // measured. emptyAllowed is set even for rows that the reset keeps. Values that can fall below
    // zero have to pass their own minimum, as the temperatures do with -50.
    return {.data = {.column = column,
                     .control = control,
                     .caption = s(caption),
                     .kind = K::Number,
                     .minimum = minimum,
                     .decimals = decimals},
            .reset = reset,
            .emptyAllowed = true};
}

// Takes plain literals and converts them to QString. The overload above serves names put together
// at run time, as in sampleStageFields.
MaintenanceField value(const char* column, const char* control, const char* caption, int decimals,
                       double minimum = 0, R reset = R::Clear) {
    return value(s(column), s(control), caption, decimals, minimum, reset);
}

// A text field; `length`: the column's length, the most the field takes.
MaintenanceField text(const char* column, const char* control, const char* caption, int length = 100) {
    // The length goes into the same member that limits numbers, which is a double. The cast is
    // written out because an int variable inside braces would be a narrowing conversion.
    return {.data = {.column = s(column),
                     .control = s(control),
                     .caption = s(caption),
                     .limit = static_cast<double>(length)},
            .reset = R::Clear};
}

// The reset value 1 takes effect only with Fill. A list added with Keep, such as P_AnalyseVerf,
// carries it too, but the form reset leaves its choice alone.
MaintenanceField list(const char* column, const char* control, const char* caption,
                      const QStringList& entries, R reset = R::Fill) {
    return {.data = {.column = s(column),
                     .control = s(control),
                     .caption = s(caption),
                     .kind = K::List,
                     .entries = entries},
            .reset = reset,
            .resetValue = 1};
}

// The shared line puts these ticks side by side under the one caption "Transport", so each needs
// only its own short text.
MaintenanceField transport(const char* column, const char* control, const char* caption) {
    return {.data = {.column = s(column), .control = s(control), .caption = s(caption), .kind = K::Flag},
            .line = s("Transport"),
            .reset = R::Clear};
}

} // namespace

// The lines starting with "#" group controls without showing a caption: the date, the person in
// charge and the manual marker on one, operator and process on the next, the IDs on the last.
const std::vector<MaintenanceField>& headerFields() {
    static const std::vector<MaintenanceField> fields = [] {
        Fields f;
        f.on(kMaintenance)
            .add({.data = {.column = s("Wartungstermin"),
                           .control = s("dtpWartungstermin"),
                           .caption = s("Wartungstermin"),
                           .kind = K::Date},
                  .line = s("#termin"),
                  .reset = R::Fill,
                  .resetValue = s("01.01.1900")})
            .add({.data = {.column = s("Wartungsbeauftragter"),
                           .control = s("acbBeauftragter"),
                           .caption = s("Beauftragte(r)"),
                           .kind = K::EditableList,
                           .limit = 100,
                           .hint = s("Wartungsbeauftragte(n) aus Liste auswählen oder andere(n) eintragen")},
                  .line = s("#termin"),
                  .reset = R::Clear});
        // What the window shows of the record besides its columns.
        f.on({})
            .add({.data = {.control = s("lblManuell"), .caption = s("- manuell angelegte Wartung -")},
                  .control = C::Label,
                  .line = s("#termin")})
            .add({.data = {.control = s("edtBetreiber"), .caption = s("Betreibername"), .kind = K::Key},
                  .line = s("#anlage"),
                  .reset = R::Clear})
            .add({.data = {.control = s("edtVerfahren"), .caption = s("1. Rein.-Verfahren"), .kind = K::Key},
                  .line = s("#anlage"),
                  .reset = R::Clear});
        // These fields show no column, yet the window works with them while they are hidden: the
        // selector reads the maintenance ID from aedWartungenID and writes the plant ID to
        // aedAnlagenID. They have to be built even when the debug switch is off.
        const std::pair<const char*, const char*> identity[] = {{"aedWartungenID", "WartungenID"},
                                                                {"aedAnlagenID", "AnlagenID"},
                                                                {"aedKundenID", "KundenID"},
                                                                {"aedIPAdresse", "IP-Adresse"}};
        // No reset is given, so a form reset leaves the IDs standing. The window still knows which
        // maintenance it shows after its other fields have been emptied.
        for (const auto& [control, caption] : identity)
            f.add({.data = {.control = s(control), .caption = s(caption), .kind = K::Key},
                   .line = s("#identitaet"),
                   .debug = true});
        return f.take();
    }();
    return fields;
}

// Built once per stage: for number 2 the controls are aedDefAnlTyp2 and aedWrtBioID2. The first
// row is added before on() and names no column, so its content has to be set by code; the second
// shows the key of the stage row.
const std::vector<MaintenanceField>& stageKeyFields() {
    static const std::vector<MaintenanceField> fields =
        Fields()
            .add({.data = {.control = s("aedDefAnlTyp%1"), .caption = s("DefAnlTypenID %1"), .kind = K::Key},
                  .debug = true})
            .on(s("tblwrt_bio"))
            .add({.data = {.column = s("WrtBioID"),
                           .control = s("aedWrtBioID%1"),
                           .caption = s("WrtBioID %1"),
                           .kind = K::Key},
                  .debug = true})
            .take();
    return fields;
}

// Built once per treatment, with the number in place of "%1": treatment 3 gets aedWrtWeitgbID3.
// Like the stage keys, the field appears only with the debug switch.
const std::vector<MaintenanceField>& treatmentKeyFields() {
    static const std::vector<MaintenanceField> fields = Fields()
                                                            .on(s("tblwrt_weitgb"))
                                                            .add({.data = {.column = s("WrtWeitgbID"),
                                                                           .control = s("aedWrtWeitgbID%1"),
                                                                           .caption = s("WrtWeitgbID %1"),
                                                                           .kind = K::Key},
                                                                  .debug = true})
                                                            .take();
    return fields;
}

// The column BehobeneMaengel is shown by four memos in these tables: here, at the further
// treatments, at the other checks and at the sample. Each has its own control name, since the undo
// button looks its memo up by that name. A change to one memo's text concerns the same stored
// column as the other three.
const std::vector<MaintenanceField>& stageRemarksFields() {
    static const std::vector<MaintenanceField> fields =
        Fields()
            .on(kMaintenance)
            .add(remarks("BehobeneMaengel", "memBiologischSonstige", "agbBioUndo", kRemarksHint))
            .take();
    return fields;
}

// Same column and hint as the stage remarks; only the memo and its undo button have names of their
// own.
const std::vector<MaintenanceField>& treatmentRemarksFields() {
    static const std::vector<MaintenanceField> fields =
        Fields()
            .on(kMaintenance)
            .add(remarks("BehobeneMaengel", "memWBSonstige", "agbWBSonstigeUndo", kRemarksHint))
            .take();
    return fields;
}

// Again the shared remarks column, here for the page of the other checks.
const std::vector<MaintenanceField>& otherChecksRemarksFields() {
    static const std::vector<MaintenanceField> fields =
        Fields()
            .on(kMaintenance)
            .add(remarks("BehobeneMaengel", "memSonstigesBemerkungen", "agbSonstUndo", kRemarksHint))
            .take();
    return fields;
}

// The first sheet holds the values from the sample row and the second the remarks, which belong to
// the maintenance row.
const std::vector<MaintenanceField>& sampleFields() {
    static const std::vector<MaintenanceField> fields = [] {
        // The germ count, mantissa times ten to the power of the exponent; the reset keeps it.
        const QString germs = s("fäkalcoliforme Keime [KBE/100ml] ");
        // Sets the same line on mantissa and exponent, so that they stand side by side and read as
        // one number: 2.5 and 3 mean 2.5 x 10 hoch 3, that is 2500. The line's caption names the
        // value, which is why the mantissa has no caption of its own. The exponent may be
        // negative, down to -99.
        const auto onGermLine = [&germs](MaintenanceField& field) { field.line = germs; };
        Fields f;
        f.on(kSample, kFirstSheet)
            .add(list("P_Analyse", "acbProbenAnalyse", "Analyse wurde durchgeführt von",
                      {s("Fremdlabor, zertifiziert"), s("Fremdlabor, nicht zertifiziert"),
                       s("Eigenlabor, zertifiziert"), s("Eigenlabor, nicht zertifiziert")}))
            .add(list("P_AnalyseVerf", "acbProbenAnalyseverfahren", "Analyseverfahren",
                      {s("nach DIN"), s("Schnelltest (Küvettentest)")}, R::Keep))
            .add(list("P_Wetter1", "acbProbenWetter1", "Wetter während der Probenahme",
                      {s("Trocken"), s("Regen")}))
            .add(list("P_Wetter2", "acbProbenWetter2", "",
                      {s("Temperatur < 10° C"), s("Temperatur 10° C bis 20° C"), s("Temperatur > 20° C")}))
            .add(transport("P_Transport_Kuehlung4GradC", "chkProben4Grad", "Kühlung auf 4°"))
            .add(transport("P_Transport_gefroren", "chkProbenGefroren", "eingefroren"))
            .add(transport("P_Transport_dunkelhalten", "chkProbenDunkelhalten", "dunkelgehalten"))
            .add(transport("P_Transport_Kuevette", "chkProbenKuevette", "in Küvette gefüllt"))
            .add(value("P_Abwassertemperatur", "aseProbenAbwasertemperatur", "Abwassertemp. [°C]", 1, -50))
            .add(value("P_pHWert", "aseProbenphWert", "pH-Wert", 1))
            .add(value("P_absetzbareStoffe", "aseProbenAbsetzbareStoffe", "absetzbare Stoffe [ml/l]", 1))
            .add(value("P_abfiltrierbareStoffe", "aseProbenAbfiltrierbareStoffe",
                       "abfiltrierbare Stoffe [mg/l]", 1))
            .add(value("P_CSB", "aseProbenCSB", "CSB [mg/l]", 0))
            .add(value("P_BSB5", "aseProbenBSB5", "BSB5 [mg/l]", 0))
            .add(value("P_NH4N", "aseProbenNH4N", "NH4-N [mg/l]", 1))
            .add(value("P_Sichttiefe_NKB", "aseProbenSichttiefe_NKB", "Sichttiefe NKB [cm]", 0))
            .add(value("P_Nges", "aseProbenNges", "Nges [mg/l]", 1))
            .add(value("P_NO2", "aseProbenNO2", "NO2-N [mg/l]", 3))
            .add(value("P_NO3", "aseProbenNO3", "NO3-N [mg/l]", 2))
            .add(value("P_Pges", "aseProbenPges", "Pges [mg/l]", 1))
            .add(value("P_TOC", "aseProbenTOC", "TOC [mg/l]", 0))
            .add(value("P_Faekalcoliform", "aseProbenErlKeime", "", 1, 0, R::Keep))
            .with(onGermLine)
            .add(value("P_FaekalcoliformExponent", "aseProbenErlKeimeExponent", "x 10 hoch", 0, -99, R::Keep))
            .with(onGermLine);
        // Changes table and sheet for the rows that follow. Without it the remarks would be looked
        // for in the sample row and would stand among the measured values.
        f.on(kMaintenance, kSecondSheet)
            .add(remarks("BehobeneMaengel", "memProbeBemerkungen", "agbProbenUndo", s("Bemerkungen")));
        return f.take();
    }();
    return fields;
}

// Yields 24 rows, six values for each of four stages. The stage number is already written into the
// names, so these rows hold no "%1" to be replaced.
const std::vector<MaintenanceField>& sampleStageFields() {
    static const std::vector<MaintenanceField> fields = [] {
        struct StageValue {
            const char* column;
            const char* control;
            const char* caption;
            int decimals;
            double minimum;
        };
        // Column and control stem are listed separately because they do not match letter for
        // letter: B_pHWert goes with PHWert, for example. One cannot be derived from the other.
        const StageValue values[] = {
            {"B_Abwassertemperatur", "Abwasertemperatur", "Abwassertemperatur [°C]", 1, -50},
            {"B_O2Gehalt", "O2Gehalt", "O2-Gehalt [mg/l]", 1, 0},
            {"B_Schlammvolumen", "Schlammvolumen", "Schlammvolumen [ml/l]", 0, 0},
            {"B_TSGehalt", "TSGehalt", "TS-Gehalt [g/l]", 2, 0},
            {"B_Leitfaehigkeit", "Leitfaehigkeit", "Leitfähigkeit [µS/cm]", 0, 0},
            {"B_pHWert", "PHWert", "pH-Wert", 1, 0},
        };
        // Stage 1 reads the columns without a number, stages 2 to 4 with theirs; stage n stands on sheet n
        // - 1.
        Fields f;
        // For the oxygen content, stage 1 gives column B_O2Gehalt and control
        // aseProbenBio1O2Gehalt on sheet 0. Stage 3 gives B_O2Gehalt3 and aseProbenBio3O2Gehalt on
        // sheet 2. The control name carries the number for stage 1 as well; only the column leaves
        // it out.
        for (int stage = 1; stage <= 4; ++stage) {
            f.on(kSample, sheetKey(stage - 1));
            for (const StageValue& stageValue : values)
                f.add(value(s(stageValue.column) + (stage == 1 ? QString() : QString::number(stage)),
                            QStringLiteral("aseProbenBio") + QString::number(stage) + s(stageValue.control),
                            stageValue.caption, stageValue.decimals, stageValue.minimum));
        }
        return f.take();
    }();
    return fields;
}

// The order of the entries matters: the rating command selects index 0 and so sets the first one.
// The form reset leaves no entry chosen, which keeps an unrated maintenance apart from one rated
// without defects. The button stands after on({}) because it belongs to no table.
const std::vector<MaintenanceField>& ratingFields() {
    static const std::vector<MaintenanceField> fields =
        Fields()
            .on(s("tblwrt_sonst"))
            .add({.data = {.column = s("Bewertung"),
                           .control = s("rgrSonstigesMaengel"),
                           .caption = s(" Bewertung durch den/die Wartungsbeauftragte(n)"),
                           .kind = K::Radio,
                           .entries = {s("Anlage ohne sichtbare Mängel"), s("Anlage mit leichten Mängeln"),
                                       s("Anlage mit schweren Mängeln")}},
                  .reset = R::Clear})
            .on({})
            .add({.data = {.control = s("agbSetBewertung"),
                           .caption = s("Berechnen"),
                           .hint = s("Automatische Bewertung vornehmen lassen")},
                  .control = C::Button})
            .take();
    return fields;
}

// The fields show the operator as recorded with the maintenance, in a table of its own. The form
// of address is an editable list: its four entries are suggestions, and other text of up to 100
// characters can be typed. The remarks here have their own column, Anmerkungen, and a caption but
// no hint.
const std::vector<MaintenanceField>& operatorFields() {
    static const std::vector<MaintenanceField> fields =
        Fields()
            .on(kOperator)
            .add(text("KundenNr", "edtBetrKundenNr", "Kunden-Nr."))
            .add(text("Firma", "edtBetrFirma", "Firma"))
            .add(text("Nachname", "edtBetrNachname", "Nachname"))
            .add(text("Vorname", "edtBetrVorname", "Vorname"))
            .add(text("Titel", "edtBetrTitel", "Titel"))
            .add({.data = {.column = s("Anrede"),
                           .control = s("cmbBetrAnrede"),
                           .caption = s("Anrede"),
                           .kind = K::EditableList,
                           .limit = 100,
                           .entries = {s("Herr"), s("Frau"), s("Familie"), s("Firma")}},
                  .reset = R::Clear})
            .add(text("Strasse", "edtBetrStrassePostfach", "Straße/Postfach"))
            .add(text("HausNr", "edtBetrHausNr", "Hausnr."))
            .add(text("Laenderkennung", "edtBetrLaenderkennung", "Länderkennung"))
            .add(text("PLZ", "edtBetrPLZ", "PLZ"))
            .add(text("Ort", "edtBetrOrt", "Ort"))
            .add(text("Ortsteil", "edtBetrOrtsteil", "Ortsteil"))
            .add(remarks("Anmerkungen", "memBetrAnmerkungen", "agbBetrUndo", {}, s("Bemerkungen")))
            .take();
    return fields;
}

const std::vector<MaintenanceField>& firmFields() {
    static const std::vector<MaintenanceField> fields = [] {
        // Makes the function that with() applies to the row just added. The inner lambda copies
        // only the pointer, which is enough because the lines passed in are string literals and
        // last as long as the program.
        const auto onLine = [](const char* line) {
            return [line](MaintenanceField& field) { field.line = s(line); };
        };
        // A tick that the reset clears. The type is written out in the return because a lambda
        // cannot deduce its return type from a bare braced list.
        const auto certificate = [](const char* column, const char* control, const char* caption) {
            return MaintenanceField{
                .data = {.column = s(column), .control = s(control), .caption = s(caption), .kind = K::Flag},
                .reset = R::Clear};
        };
        Fields f;
        // The window's commands look up edtWFEmail, edtWFHomepage, agbMail and agbHomepage by
        // these names, so a rename has to be made in both places. Mail and homepage share a "#"
        // line with their button, which places the button beside the field. The row for the
        // federal state gives no reset, so its choice survives a form reset.
        f.on(kFirm)
            .add(text("Firma1", "edtWFFirma1", "Firma I"))
            .add(text("Firma2", "edtWFFirma2", "Firma II"))
            .add(text("Strasse", "edtWFStrassePostfach", "Straße/Postfach"))
            .add(text("HausNr", "edtWFHausNr", "Hausnr."))
            .add(text("Laenderkennung", "edtWFLaenderkennung", "Länderkennung"))
            .add(text("PLZ", "edtWFPLZ", "PLZ"))
            .add(text("Ort", "edtWFOrt", "Ort"))
            .add({.data = {.column = s("DefBundeslaenderID"),
                           .control = s("ccbWFBundesland"),
                           .caption = s("Bundesland"),
                           .kind = K::IdList,
                           .listColumns = {150, 50, 0},
                           .idColumn = 2}})
            .add(text("KreisRegion", "edtWFKreisRegion", "Kreis/Region"))
            .add(text("TelefonNr", "edtWFTelefonNr", "Telefon-Nr."))
            .add(text("MobilNr", "edtWFMobilTelNr", "Mobiltel.-Nr."))
            .add(text("FaxNr", "edtWFFaxNr", "Fax-Nr."))
            .add(text("Email", "edtWFEmail", "Email", 255))
            .with(onLine("#mail"))
            .add({.data = {.control = s("agbMail"), .caption = s("@"), .hint = s("EMail an Firma senden")},
                  .control = C::Button,
                  .line = s("#mail")})
            .add(text("Homepage", "edtWFHomepage", "Homepage", 255))
            .with(onLine("#homepage"))
            .add({.data = {.control = s("agbHomepage"),
                           .caption = s("www"),
                           .hint = s("Homepage im Standard-Browser aufrufen")},
                  .control = C::Button,
                  .line = s("#homepage")})
            .add(text("GeschFuehrer", "edtWFGeschaeftsfuehrer", "Geschäftsführer(in)"))
            .add(text("Gerichtsstand", "edtWFGerichtsstand", "Gerichtsstand"))
            .add(text("HRNr", "edtWFHRNr", "HR-Nr."));
        // The tax number: three parts that the firm row stores as one text joined with "/".
        for (int part = 1; part <= 3; ++part)
            f.add({.data = {.control = s("aseWFSteuernr") + QString::number(part),
                            .kind = K::Number,
                            .limit = 99999999},
                   .line = s("Steuer-Nr."),
                   .reset = R::Clear,
                   .emptyAllowed = true});
        // The certificate columns belong to the firm table set by on() at the start. The tax
        // number parts just before them name no column; their text is loaded separately from StNr
        // and split over the three fields.
        f.add(certificate("ZertFachunt", "chkWFDWA",
                          "Firma ist durch die DWA zertifiziertes Fachunternehmen für die Wartung von "
                          "Kleinkläranlagen"))
            .add(certificate("ZugelassenerFachbetrieb", "chkWFZugelassen",
                             "Zugelassener Fachbetrieb nach § 13b und § 15(5) Hamburgischen Abwassergesetz"))
            .add(certificate("SonstigesZertifikat", "chkWFSonstiges", "Sonstiges Zertifikat"));
        return f.take();
    }();
    return fields;
}

// These notes have a column of their own in the maintenance row, InterneVermerke, so they stay
// apart from the remarks on defects that several pages share. The hint promises the user that they
// are not exported; code that exports maintenance rows has to leave this column out.
const std::vector<MaintenanceField>& internalNotesFields() {
    static const std::vector<MaintenanceField> fields =
        Fields()
            .on(kMaintenance)
            .add(remarks("InterneVermerke", "memIntern", "agbInternUndo",
                         s("Hier können Sie firmeninterne Vermerke speichern, die nicht exportiert werden")))
            .take();
    return fields;
}

} // namespace k4::maintenance
