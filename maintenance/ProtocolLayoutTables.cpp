/*
 * Supplies the rows of the maintenance protocol as constant tables: captions, cells and the
 * condition attached to each row. Small builders make the cells, and others wrap them into rows,
 * so that a table reads line by line in its final order. Each accessor builds its table on the
 * first call and afterwards returns a reference to the same object. The Older... accessors hold a
 * separate set whose stems, suffixes and keys partly differ, so a row cannot be carried from one
 * set to the other unchecked.
 */
#include "ProtocolLayoutTables.h"

#include <initializer_list>

namespace k4::maintenance {

namespace {

using Cells = std::initializer_list<ProtocolCell>;
using When = ProtocolRowCondition;

// A box has no mask, so that member stays empty. The literals hold umlauts, and fromUtf8 reads
// their two bytes as one character; a Latin-1 conversion would turn "verstärkt"-like captions into
// garbage. Suffixes are plain ASCII, such as "ueberstaut" beside the caption "überstaut".
ProtocolCell box(const char* suffix, const char* caption = "") {
    return {ProtocolCellKind::Box, QString::fromUtf8(suffix), QString::fromUtf8(caption), {}};
}

// A reading differs from a box by its mask, which is passed on as given; the tables use just "0.0"
// and "0". The unit stands in the caption, as in "Stärke Kohlelamellen [mm]:", and has no member
// of its own, so a new caption must name it too.
ProtocolCell reading(const char* suffix, const char* caption, const char* mask) {
    return {ProtocolCellKind::Reading, QString::fromUtf8(suffix), QString::fromUtf8(caption),
            QString::fromUtf8(mask)};
}

// The counter reading in hours that many rows carry.
ProtocolCell hours() {
    // Fixes suffix, caption and mask together so that the rows agree. Not every counter comes from
    // here: the two flow meter rows use the suffix ZS with a caption in cubic metres, and the
    // older row B_Beschickung2 has this caption and mask under the suffix Zaehlerstand. Replacing
    // that cell by hours() would change its suffix.
    return reading("ZS", "Zählerstand [h]:", "0.0");
}

// A gap that holds a position. A cell has no column number, just its index in the list, so in
// {reading(...), empty(), hours()} the counter is the third cell; without the gap it would move up
// to second.
ProtocolCell empty() {
    return {};
}

// The first line of an entry: it has a caption and a stem but no key. The condition defaults to
// Always, so a row meant for some protocols only must name its condition. The cells come as an
// initializer_list, whose array lives just until the end of the caller's full expression; the
// row's own cells are built from it within this return.
ProtocolRow item(const char* caption, const char* stem, Cells cells, When when = When::Always) {
    return {QString::fromUtf8(caption), QString::fromUtf8(stem), {}, when, cells};
}

// A further line of the entry above it, marked by an empty caption and tied to that entry by the
// same stem. Nothing else links the two, so it has to stand directly below. The condition is not
// inherited either: a conditional entry must repeat it here, or its second line falls back to
// Always and stays while the first goes.
ProtocolRow more(const char* stem, Cells cells, When when = When::Always) {
    return {{}, QString::fromUtf8(stem), {}, when, cells};
}

// A row with a key beside its stem; it takes no condition and is always Always. The key is
// separate because it can't be derived from the stem in each table: B_Stossbesch has the key
// Stossbesch in one and AbwasserfoerderungM in the other.
ProtocolRow bio(const char* caption, const char* stem, const char* key, Cells cells) {
    return {QString::fromUtf8(caption), QString::fromUtf8(stem), QString::fromUtf8(key), When::Always, cells};
}

// A row of caption alone: stem, key and cells are empty, which tells it from an entry. The
// condition has no default, so that whoever adds a heading decides when it applies; it should hold
// whenever a row below it does, or that row would appear without its title.
ProtocolRow heading(const char* caption, When when) {
    return {QString::fromUtf8(caption), {}, {}, when, {}};
}

} // namespace

// Rows without a key or a condition, told apart by their stems. The Korrosion entry takes two
// lines, the degree first and the affected parts below, both under one stem. The four chamber
// checks offer the same three boxes and differ just in caption and in the digit that ends the
// stem, K1 to K4, so a box added to one usually belongs in all four.
const std::vector<ProtocolRow>& ProtocolChamberRows() {
    // Built once, on the first call, and by the language rules safely so even when several threads
    // call at the same time. The reference stays valid until the program ends, so callers can keep
    // pointers to rows. As the vector is const, whatever varies between protocols has to be
    // applied by the caller and cannot be written into the rows.
    static const std::vector<ProtocolRow> kRows = {
        item("Lüftung", "Lueftung",
             {box("oF", "ohne Funktion"), box("nV", "nicht vorhanden"), box("gering", "gering")}),
        item("Schachtabdeckung", "Schachtabdeckungen",
             {box("zerstoert", "zerstoert"), box("schadhaft", "schadhaft"),
              box("nfz", "nicht\nfrei zugänglich"), box("nichtNormG", "nicht normger.")}),
        item("Korrosion", "Korrosion", {box("leicht", "leicht"), box("stark", "stark")}),
        more("Korrosion",
             {box("Tauchwand", "Tauchwand"), box("Trennwand", "Trennwand"), box("Wandungen", "Wandungen")}),
        item("Zu- und Ablaufbereich", "ZuAblaufbereich",
             {box("Undichtigkeiten", "Undichtigkeit"), box("Verstopfungen", "Verstopfungen")}),
        item("Zu/Ablauf-,Tauchrohre", "ZuAblaufTauchrohre",
             {box("ueberstaut", "überstaut"), box("nF", "nicht frei"), box("nSb", "nicht sichtbar")}),
        item("Sichtkontr. 1. Kammer", "SichtKontrWasserSpK1",
             {box("undicht", "undicht"), box("nRueckstFr", "nicht rückstaufrei"),
              box("Fettabl", "Fettablagerungen")}),
        item("Sichtkontr. 2. Kammer", "SichtKontrWasserSpK2",
             {box("undicht", "undicht"), box("nRueckstFr", "nicht rückstaufrei"),
              box("Fettabl", "Fettablagerungen")}),
        item("Sichtkontr. 3. Kammer", "SichtKontrWasserSpK3",
             {box("undicht", "undicht"), box("nRueckstFr", "nicht rückstaufrei"),
              box("Fettabl", "Fettablagerungen")}),
        item("Sichtkontr. 4. Kammer", "SichtKontrWasserSpK4",
             {box("undicht", "undicht"), box("nRueckstFr", "nicht rückstaufrei"),
              box("Fettabl", "Fettablagerungen")}),
        item("Abscheider", "FettAbsch", {box("UeberpruefFachb", "Überpr. d. Fachbtr. erf.")}),
    };
    return kRows;
}

// Each captioned row carries a key that equals its stem without the leading "B_": B_GetrMotor goes
// with GetrMotor. The lines made by more() have an empty key, so whoever selects rows by key has
// to carry the choice over to the lines that follow with the same stem. Captions do not identify a
// row: "Stoßbeschickung", "Ablauf / Dichtigkeit" and "Füllkörper" each appear twice, with stems
// such as B_Stossbesch and B_Stossbesch1.
const std::vector<ProtocolRow>& ProtocolBioRows() {
    // No row holds more than four cells, so an entry with more is split: B_Korrosion has five
    // boxes, four on its first line and Wandungen on the next. Some shorter entries are split as
    // well, such as B_KlarwAbzug, where the counter reading gets a line of its own after three
    // boxes. The same suffix can carry another caption in a sister entry: Rueckstau reads "nicht
    // rückstaufrei" under B_AblDichtigk but "Rückstau" under B_AblDichtigk1.
    static const std::vector<ProtocolRow> kRows = {
        bio("Lüftung", "B_Lueftung", "Lueftung",
            {box("oF", "ohne Funktion"), box("gering", "gering"), box("nV", "nicht vorhanden")}),
        bio("Schacht- Abdeckungen", "B_SchachtAbd", "SchachtAbd",
            {box("zerstoert", "zerstört"), box("schadh", "schadhaft"), box("nfz", "nicht frei zugänglich"),
             box("nichtNormG", "nicht normgerecht")}),
        bio("Korrosion", "B_Korrosion", "Korrosion",
            {box("leicht", "leicht"), box("stark", "stark"), box("Tauchwand", "Tauchwand"),
             box("Trennwand", "Trennwand")}),
        more("B_Korrosion", {box("Wandungen", "Wandungen")}),
        bio("Ablauf / Dichtigkeit", "B_AblDichtigk", "AblDichtigk",
            {box("oF", "Staurohr o. F."), box("AblaufVerstopft", "Ablauf verstopft"),
             box("AnlageUndicht", "Anlage undicht"), box("Rueckstau", "nicht rückstaufrei")}),
        more("B_AblDichtigk", {box("verschlammt", "verschlammt")}),
        bio("Schwimmer f. Spars.", "B_SchwimmerSpar", "SchwimmerSpar", {box("oF", "ohne Funktion")}),
        bio("Stoßbeschickung", "B_Stossbesch", "Stossbesch",
            {box("Einstellung", "Einstellung"), box("verschm", "verschmutzt")}),
        bio("Beschickung", "B_Beschickung", "Beschickung",
            {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"),
             box("Schwimmerdefekt", "Schwimmsch. defekt")}),
        more("B_Beschickung", {hours()}),
        bio("Verteilereinrichtung", "B_VertEinrichtungT", "VertEinrichtungT",
            {box("oF", "ohne Funktion"), box("verschmutzt", "verschmutzt")}),
        bio("Tropfkörper", "B_Tropfkoerp", "Tropfkoerp", {box("Pfuetzenbildung", "Pfützenbildung")}),
        bio("Schöpfwerk", "B_Schoepfwerk", "Schoepfwerk", {box("verschlammt", "verschlammt")}),
        bio("Getriebemotor", "B_GetrMotor", "GetrMotor",
            {box("oF", "ohne Funktion"), box("AntrRiemenDefekt", "Antriebsriemen defekt"), hours()}),
        bio("Betriebsstundenzähler", "B_BtrStdZaehler", "BtrStdZaehler",
            {box("nichtAblesbar", "nicht ablesbar"), hours()}),
        bio("Tauchkörper", "B_TauchK", "TauchK",
            {box("nichtBewachsen", "nicht bewachsen"), box("verschlammt", "verschlammt"),
             box("AchslagerDefekt", "Achslager defekt")}),
        bio("Füllkörper", "B_FuellKpFestbett", "FuellKpFestbett",
            {box("nichtBew", "nicht bewachsen"), box("verschl", "verschlammt")}),
        bio("Belüftung, Kompressor", "B_BelKompressor", "BelKompressor",
            {box("oF", "ohne Funktion"), box("Membrane", "Membrane beschädigt")}),
        more("B_BelKompressor", {reading("Kohle", "Stärke Kohlelamellen [mm]:", "0.0"), empty(), hours()}),
        bio("Tauchbelüftung", "B_Tauchbelueftung", "Tauchbelueftung",
            {box("oF", "ohne Funktion"), box("verstopft", "verstopft"), hours()}),
        bio("(Druck-)Belüftung", "B_DruckBelueft", "DruckBelueft",
            {box("oF", "ohne Funktion"), box("LuftEintrGering", "Lufteintrag gering"),
             box("BlasBildUnglm", "Blasenb. ungleichm."), box("Totzonen", "Totzonen")}),
        bio("Pflanzenbeet", "B_Pflanzenb", "Pflanzenb",
            {box("anlagefrPflanzen", "anlagenfremde Pfl."), box("abgestPflanzen", "abgestorbene Pfl."),
             box("RinnenPfuetzenbild", "Rinnen-/Pfützenb."), box("Schlammbildung", "Schlammbildung")}),
        bio("Dränage", "B_Draenage", "Draenage",
            {box("oF", "ohne Funktion"), box("Gehoelzaufwuchs", "Gehölzaufwuchs")}),
        bio("Rieselrohre", "B_Rieselrohr", "Rieselrohr",
            {box("Aufstau", "Aufstau"), box("Gehoelzaufwuchs", "Gehölzaufwuchs"),
             box("Ueberbauung", "Überbauung"), box("verschlammt", "verschlammt")}),
        bio("Filterkörper", "B_Filterk", "Filterk",
            {box("VertSpiraleVerschl", "Vert.spirale verschl."),
             box("FilterMatVerschl", "Filtermat. verschl."),
             box("FilterMatUngeeignet", "Filtermat. ungeeignet"),
             box("DrainageVerst", "Drainagelt. verstpft.")}),
        bio("Filtergraben", "B_Filtergraben", "Filtergraben",
            {box("verschl", "Filtermat. verschl."), box("ungeeign", "Filtermat. ungeeignet"),
             box("DrainVerst", "Drainageleitung verstopft")}),
        bio("Schlammrückf./Rücklauf", "B_SchlammRueckf", "SchlammRueckf",
            {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"), hours()}),
        bio("Abwasserteich", "B_Abwassert", "Abwassert",
            {box("Verkrautung", "Verkrautung"), box("Entengruetze", "Entengrütze"),
             box("BoeschungsSchd", "Böschungs- Schäden"), box("Schlamm", "Schlamm")}),
        bio("Hebepumpe/Kreislauff.", "B_HebeKreis", "HebeKreis",
            {box("oF", "ohne Funktion"), box("SchwimmDef", "Schwimmers. defekt"), hours()}),
        bio("Nachklärung", "B_Nachklaerung", "Nachklaerung",
            {box("Schlammabtrieb", "Schlammabtrieb"), box("SchwimmschlVorh", "Schwimmschlamm vorhanden")}),
        bio("Filtereinheit", "B_Filtereinheit", "Filtereinheit",
            {box("undicht", "undicht"), box("verstopft", "verstopft"),
             reading("FiltZeit", "Filtrationszeit [h/d]:", "0.0")}),
        more("B_Filtereinheit", {reading("FiltLeist", "Filtratleistung [l/(m²*h)]:", "0.0"), empty(),
                                 reading("Permeabilitaet", "Permeabilität [l/(m²*h*bar)]:", "0.0")}),
        bio("Übers.-Schlammabz.", "B_UeberschSchlAbz", "UeberschSchlAbz",
            {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"), hours()}),
        bio("Klarwasserabzug", "B_KlarwAbzug", "KlarwAbzug",
            {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"),
             box("SchwimmDef", "Schwimmsch. defekt")}),
        more("B_KlarwAbzug", {hours()}),
        bio("Pumpe/Betriebsstd.z.", "B_PumpeBetrStdZ", "PumpeBetrStdZ",
            {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"), hours(),
             box("nAblesbar", "nicht ablesbar")}),
        bio("Verteilerschacht", "B_VertSchacht", "VertSchacht",
            {box("Rueckstau", "Rückstau"), box("nichtFZ", "nicht frei zugänglich"),
             box("BauwSchd", "Bauwerksschäden")}),
        bio("Einzäunung", "B_Einzaeunung", "Einzaeunung",
            {box("nV", "nicht vorhanden"), box("defekt", "defekt")}),
        bio("Hochwasseralarm", "B_HWasserAlarm", "HWasserAlarm", {box("oF", "ohne Funktion")}),
        bio("Störmelder", "B_Stoermelder", "Stoermelder",
            {box("oF", "ohne Funktion"), box("LampeDef", "Lampe defekt"), box("HupeDef", "Hupe defekt")}),
        bio("Rücklauf", "B_Ruecklauf", "Ruecklauf",
            {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"), hours()}),
        bio("Verteilersystem", "B_VertSystem", "VertSystem",
            {box("unglVert", "ungleichmäßige Vert."), box("ZulSVerst", "Zulaufsieb verstopft"),
             box("RohrsVerst", "Rohrsystem verstopft")}),
        more("B_VertSystem", {reading("Sickerleist", "Sickerleistung [sek]:", "0")}),
        bio("Füllkörper", "B_FuellKp", "FuellKp",
            {box("nichtBew", "nicht bewachsen"), box("verschl", "verschlammt"),
             box("treibenAb", "treiben ab")}),
        bio("Stoßbeschickung", "B_Stossbesch1", "Stossbesch1",
            {box("Einstellung", "Einstellung"), box("verschm", "verschmutzt"),
             box("SchwSchDef", "Schwimms. defekt")}),
        bio("Ablauf / Dichtigkeit", "B_AblDichtigk1", "AblDichtigk1",
            {box("AblaufVerstopft", "Ablauf verstopft"), box("verschlammt", "Ablauf verschlammt"),
             box("AnlageUndicht", "Anlage undicht"), box("Rueckstau", "Rückstau")}),
        more("B_AblDichtigk1", {box("nSichtbar", "nicht sichtbar")}),
    };
    return kRows;
}

// One layout for each kind of further treatment: a number, a title and the rows. The layouts stand
// in the order 1, 4, 2, 3, so the position does not give the number: index 1 holds number 4,
// "Schönungsteich". A lookup has to compare the number, and sorting the list by it would change
// the order in which the layouts are walked.
const std::vector<FurtherTreatmentProtocol>& ProtocolFurtherTreatmentLayouts() {
    // The stems of a layout share a letter: F_, S_, P_ or H_ in the order listed. The S_ is not
    // unique across the protocol, as the rows of OlderProtocolOtherRows start with it too, so a
    // stem says nothing about its table by prefix alone. The rows have neither key nor condition;
    // the choice is made for a layout as a whole, by its number.
    static const std::vector<FurtherTreatmentProtocol> kLayouts = {
        {1,
         QStringLiteral("Filtration"),
         {
             item("Lüftung", "F_Lueftung",
                  {box("oF", "ohne Funktion"), box("gering", "gering"), box("nV", "nicht vorhanden")}),
             item("Schachtabdeckungen", "F_SchachtAbd",
                  {box("zerst", "zerstört"), box("schadh", "schadhaft"), box("nFZ", "nicht frei zugänglich"),
                   box("nichtNormG", "nicht normgerecht")}),
             item("Korrosion", "F_Korrosion",
                  {box("leicht", "leicht"), box("stark", "stark"), box("Tauchwand", "Tauchwand"),
                   box("Trennwand", "Trennwand")}),
             more("F_Korrosion", {box("Wandungen", "Wandungen")}),
             item("Beschickung", "F_Beschickung",
                  {box("oF", "ohne Funktion"), box("SchwSchaltDef", "Schwimmers. defekt"), hours()}),
             item("Filterkörper", "F_FiltK",
                  {box("VertSpVerschl", "Vert.-spirale verschl."),
                   box("FiltMatVerschl", "Filtermat. verschl."), box("FiltMatUng", "Filtermat. ungeeignet"),
                   box("DraenlVerst", "Dränageleitung verst.")}),
             item("Ablauf/Dichtigkeit", "F_AblDicht",
                  {box("StaurOF", "Staur. ohne Funkt."), box("AblVerst", "Ablauf verstopft"),
                   box("AblVerschl", "Ablauf verschlammt"), box("AnlUnd", "Anlage undicht")}),
             more("F_AblDicht", {box("Rueckst", "Rückstau")}),
             item("Rücklauf", "F_Rueckl", {box("oF", "ohne Funktion"), box("Einst", "Einstellung"), hours()}),
             item("Hochwasseralarm", "F_HochwAl", {box("oF", "ohne Funktion")}),
             item("Störmelder", "F_Stoerm",
                  {box("oF", "ohne Funktion"), box("LampDef", "Lampe defekt"), box("HupDef", "Hupe defekt")}),
         }},
        {4,
         QStringLiteral("Schönungsteich"),
         {
             item("Abwasserteich", "S_AbwasserT",
                  {box("Verkrautung", "Verkrautung"), box("Entengr", "Entengrütze"),
                   box("BoeschSch", "Böschungsschäden"), box("Schlamm", "Schlamm")}),
             item("Ablauf/Dichtigkeit", "S_AblDicht",
                  {box("AblVerst", "Ablauf verstopft"), box("AblVerschl", "Ablauf verschlammt"),
                   box("AnlUndicht", "Anlage undicht"), box("Rueckstau", "Rückstau")}),
             more("S_AblDicht", {box("nS", "nicht sichtbar")}),
             item("Einzäunung", "S_Einzaeunung", {box("nV", "nicht vorhanden"), box("defekt", "defekt")}),
         }},
        {2,
         QStringLiteral("P-Elimination"),
         {
             item("Korrosion", "P_Korrosion", {box("leicht", "leicht"), box("stark", "stark")}),
             item("Fällmittel", "P_Faellmittel",
                  {box("MengZGering", "Menge zu gering"), box("ungeeignet", "ungeeignet")}),
             item("Dosierpumpe", "P_Dosierpumpe",
                  {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"), hours()}),
         }},
        {3,
         QStringLiteral("Hygienisierung"),
         {
             item("UV-Lampe", "H_UVLampe", {box("oF", "ohne Funktion"), hours()}),
             item("Beschickung", "H_Beschickung",
                  {box("oF", "ohne Funktion"), box("SchwSchaltDef", "Schwimmers. defekt"), hours()}),
         }},
    };
    return kLayouts;
}

// Four sections, each opened by a heading: pump shafts, buffer tank, sludge composting, and
// control with discharge. Unlike the chamber and bio tables, rows here depend on conditions. This
// function just attaches them and evaluates none, so the table is the same for every protocol and
// the caller decides which rows apply.
const std::vector<ProtocolRow>& ProtocolOtherRows() {
    // A lambda called on the spot, because the shaft rows come from a loop and a plain initializer
    // list cannot hold one. It runs once, and the finished vector becomes the const table.
    static const std::vector<ProtocolRow> kRows = [] {
        // The heading has a condition of its own, since the rows below it belong to three separate
        // ones; tied to PumpShaft1 it would be lost for a protocol that has just the second shaft.
        std::vector<ProtocolRow> rows = {heading("[PUMPENSCHÄCHTE]", When::AnyPumpShaft)};
        // Indexed by n - 1, so the order must follow the shaft numbers.
        const When shafts[] = {When::PumpShaft1, When::PumpShaft2, When::PumpShaft3};
        for (int n = 1; n <= 3; ++n) {
            // For n = 2 this takes shafts[1], PumpShaft2; the number gives the caption "Schacht
            // 2", and the prefix "PS2_" gives the stem "PS2_Schacht".
            const When when = shafts[n - 1];
            const QByteArray number = QByteArray::number(n);
            const QByteArray prefix = "PS" + number + "_";
            // The joined byte arrays are temporaries that live until the end of this statement.
            // That is long enough, as item() copies the bytes into QStrings before it returns; a
            // builder that kept the pointers would be left with dangling ones. Each pass adds four
            // rows, so shaft 1 takes indices 1 to 4, shaft 2 takes 5 to 8 and shaft 3 takes 9 to
            // 12.
            rows.push_back(
                item(("Schacht " + number).constData(), (prefix + "Schacht").constData(),
                     {box("BauwSchSchw", "Bauwerkssch. schwach"), box("BauwSchStark", "Bauwerkssch. stark"),
                      box("Verschl", "Verschlammung"), box("Rueckstau", "Rückstau")},
                     when));
            // The fifth box of the shaft, moved to a second line. It repeats both the stem and
            // `when`, so that the line comes and goes with its shaft.
            rows.push_back(
                more((prefix + "Schacht").constData(), {box("nFZ", "nicht frei zugänglich")}, when));
            rows.push_back(
                item(("Pumpe " + number).constData(), (prefix + "Pumpe").constData(),
                     {box("oF", "Ohne Funktion"), box("SchwSchDef", "Schwimmersch. def."), hours()}, when));
            // The alarm has a single box and closes the block of a shaft; the next pass starts the
            // following shaft, so the rows are grouped by shaft and not by device.
            rows.push_back(item(("Hochwasseralarm " + number).constData(),
                                (prefix + "HWasserAlarm").constData(), {box("oF", "Ohne Funktion")}, when));
        }
        // In the buffer tank and composting sections the heading and its rows share one condition,
        // so a section appears or goes as a whole. The last section mixes them: its heading and
        // first six rows apply always, then five rows follow for Groundwater, one for each of the
        // three infiltration kinds and one for NotGroundwater. Two rows there are captioned
        // "Störmelder": KE_StMelder is unconditional, KE_Stoermelder is not. Suffixes vary between
        // similar entries, as with Rueckst for the tank but Rueckstau for the control shaft.
        const std::vector<ProtocolRow> rest = {
            heading("[PUFFERBEHÄLTER]", When::BufferTank),
            item("Behälter", "PB_Behaelter",
                 {box("BauwSchSchw", "Bauwerkssch. schwach"), box("BauwSchStark", "Bauwerkssch. stark"),
                  box("Verschl", "Verschlammung"), box("Rueckst", "Rückstau")},
                 When::BufferTank),
            more("PB_Behaelter", {box("nFZ", "nicht frei zugänglich")}, When::BufferTank),
            item("Förderpumpe", "PB_FoerdP",
                 {box("oF", "ohne Funktion"), box("SchwSchDef", "Schwimmersch. def."), hours()},
                 When::BufferTank),
            item("Hochwasseralarm", "PB_Hochalarm", {box("oF", "ohne Funktion")}, When::BufferTank),
            item("Störmelder", "PB_Stoermeld",
                 {box("oF", "ohne Funktion"), box("LampeDef", "Lampe defekt"), box("HupeDef", "Hupe defekt")},
                 When::BufferTank),
            heading("[SCHLAMM-KOMPOSTIER-SYSTEM]", When::SludgeComposting),
            item("Beschickungspumpe", "SK_BeschPumpe",
                 {box("oF", "ohne Funktion"), box("SchwSchDef", "Schwimmersch. def."), hours()},
                 When::SludgeComposting),
            item("Hochwasseralarm", "SK_Hochalarm", {box("oF", "ohne Funktion")}, When::SludgeComposting),
            item("Füllgrad", "SK_Fuellgrad",
                 {reading("Sep", "Separator [%]:", "0"), reading("Komp", "Komposter [%]:", "0")},
                 When::SludgeComposting),
            item("Entleerung Separator", "SK_EntlSep",
                 {box("Sofort", "sofort"), reading("Monate", "in x Monaten:", "0")}, When::SludgeComposting),
            item("Entleerung Komposter", "SK_EntlKomp",
                 {box("Sofort", "sofort"), reading("Monate", "in x Monaten:", "0")}, When::SludgeComposting),
            heading("[KONTROLLE / EINLEITUNG]", When::Always),
            item("Betriebstagebuch", "KE_BetrTagebuch",
                 {box("nG", "nicht geführt"), box("ausgh", "ausgehändigt")}),
            item("Störmelder", "KE_StMelder",
                 {box("oF", "ohne Funktion"), box("Einst", "Einstellung"),
                  box("SchwDef", "Schwimmsch. defekt"), box("TestNM", "Test nicht möglich")}),
            item("Durchfluss/IDM", "KE_DurchflIDM",
                 {box("oF", "ohne Funktion"), reading("ZS", "Zählerstand [m³]:", "0.0")}),
            item("Netzunabh. Stromüberw.", "KE_NetzunabhStrUeb",
                 {box("oF", "ohne Funktion"), box("TestNM", "Test nicht möglich")}),
            item("Kontrollschacht", "KE_KontrollSch",
                 {box("BauwSchSchw", "Bauwerkssch. schwach"), box("BauwSchStark", "Bauwerkssch. stark"),
                  box("Verschl", "Verschlammung"), box("Rueckstau", "Rückstau")}),
            more("KE_KontrollSch", {box("ProbenNM", "Probenahme nicht möglich")}),
            item("Stoßbeschickung", "KE_Stossbesch",
                 {box("Einstellung", "Einstellung"), box("verschm", "verschmutzt"),
                  box("Rueckst", "Rückstau"), box("nFZ", "nicht frei zugänglich")},
                 When::Groundwater),
            item("Pumpe", "KE_Pumpe",
                 {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"), hours()}, When::Groundwater),
            item("Hochwasseralarm", "KE_HochwAlarm", {box("oF", "ohne Funktion")}, When::Groundwater),
            item("Störmelder", "KE_Stoermelder",
                 {box("oF", "ohne Funktion"), box("LampeDef", "Lampe defekt"), box("HupeDef", "Hupe defekt")},
                 When::Groundwater),
            item("Verteilerschacht", "KE_VertSchacht",
                 {box("Rueckst", "Rückstau"), box("nFZ", "nicht frei zugänglich"),
                  box("BauwSch", "Bauwerksschäden")},
                 When::Groundwater),
            item("Sickergraben", "KE_Sickergr",
                 {box("Aufstau", "Aufstau"), box("GehAufwuchs", "Gehölzaufwuchs"),
                  box("Ueberb", "Überbauung"), box("verschlammt", "verschlammt")},
                 When::InfiltrationTrench),
            item("Sickerschacht", "KE_Sickersch",
                 {box("Aufstau", "Aufstau"), box("FunktB", "Funkt. beeinträchtigt"),
                  box("verschlammt", "verschlammt")},
                 When::InfiltrationShaft),
            item("Sickermulde", "KE_Sickermu",
                 {box("Aufstau", "Aufstau"), box("FunktB", "Funkt. beeinträchtigt")},
                 When::InfiltrationBasin),
            item("Einleitungsstelle", "KE_EinlStelle",
                 {box("BauwSch", "Bauwerksschäden"), box("AblNUngeh", "Ablauf nicht ungehindert")},
                 When::NotGroundwater),
        };
        // Appended at the end, so the fixed sections follow the 13 rows made so far: one heading
        // and three times four shaft rows.
        rows.insert(rows.end(), rest.begin(), rest.end());
        return rows;
    }();
    return kRows;
}

// The older counterpart of ProtocolChamberRows. Many stems are the same, but their boxes are not:
// Schachtabdeckungen has nichtDIN here and nichtNormG there, and the chamber checks do without
// Fettabl. Equal captions can also hide different suffixes: "Tauchwand" belongs to Schuerze here
// and to Tauchwand there, "Trennwand" to Kreuz and to Trennwand. Matching the two tables by
// caption would therefore pair the wrong names.
const std::vector<ProtocolRow>& OlderProtocolChamberRows() {
    // Two entries have no counterpart in the other chamber table: FoerderPSchwSchalt and
    // Pufferspeicher. FettAbsch is in both, but with three boxes here against one other box there.
    // A "\n" in a caption is a line break within the cell's text, so whoever lays out these rows
    // has to allow for two lines.
    static const std::vector<ProtocolRow> kRows = {
        item("Lüftung", "Lueftung",
             {box("oF", "ohne Funktion"), box("nV", "nicht vorhanden"), box("gering", "gering")}),
        item("Schachtabdeckung", "Schachtabdeckungen",
             {box("zerstoert", "zerstoert"), box("nfz", "nicht\nfrei zugänglich"),
              box("nichtDIN", "nicht DIN")}),
        item("Korrosion", "Korrosion", {box("leicht", "leicht"), box("stark", "stark")}),
        more("Korrosion", {box("Schuerze", "Tauchwand"), box("Abdeckung", "Abdeckung"),
                           box("Kreuz", "Trennwand"), box("Wandungen", "Wandungen")}),
        item("Zu- und Ablaufbereich", "ZuAblaufbereich",
             {box("Undichtigkeiten", "Undichtigkeit"), box("Verstopfungen", "Verstopfungen")}),
        item("Zu/Ablauf-,Tauchrohre", "ZuAblaufTauchrohre",
             {box("ueberstaut", "überstaut"), box("nF", "nicht frei"), box("nZ", "nicht frei\nzugänglich")}),
        item("Sichtkontr. 1. Kammer", "SichtKontrWasserSpK1",
             {box("undicht", "undicht"), box("nRueckstFr", "nicht rückstaufrei")}),
        item("Sichtkontr. 2. Kammer", "SichtKontrWasserSpK2",
             {box("undicht", "undicht"), box("nRueckstFr", "nicht rückstaufrei")}),
        item("Sichtkontr. 3. Kammer", "SichtKontrWasserSpK3",
             {box("undicht", "undicht"), box("nRueckstFr", "nicht rückstaufrei")}),
        item("Sichtkontr. 4. Kammer", "SichtKontrWasserSpK4",
             {box("undicht", "undicht"), box("nRueckstFr", "nicht rückstaufrei")}),
        item("Förderp. / Schwimms.", "FoerderPSchwSchalt",
             {box("PumpeOF", "Pumpe\nohne Funktion"), box("SchalterOF", "Schalter\nohne Funktion"),
              box("nichtVDE", "nicht VDE")}),
        item("Pufferspeicher", "Pufferspeicher",
             {box("PumpeOF", "ohne Funktion"), box("Zeiteinstellung", "Zeiteinstellung")}),
        item("Fettabscheider", "FettAbsch",
             {box("oF", "ohne Funktion"), box("Korrosion", "Korrosion"),
              box("EntsVeranlassen", "Entsorgung\nveranlassen")}),
    };
    return kRows;
}

// The older counterpart of ProtocolBioRows. Here the key must be written out, since cutting "B_"
// off the stem does not give it: B_Beschickung2 has the key Beschickung, B_AblDichtigk has
// AblaufDichtigkeit and B_HWasserAlarm has Hochwasseralarm. Even letter case can differ, as with
// B_Tauchbelueftung and TauchBelueftung. Some pairs do match, such as B_Filtergraben, which makes
// a wrong shortcut easy to miss.
const std::vector<ProtocolRow>& OlderProtocolBioRows() {
    // Entries are cut differently from the other bio table. Filtration time and filtrate output
    // are entries of their own here, each with the suffix Wert, while there they are the readings
    // FiltZeit and FiltLeist under B_Filtereinheit. The compressor is B_Kompressor and not
    // B_BelKompressor, and its reading Kohle has the mask "0" where the other has "0.0". One row
    // is written as a plain aggregate because it needs a caption without a key, which bio() does
    // not offer.
    static const std::vector<ProtocolRow> kRows = {
        bio("Lüftung", "B_Lueftung", "Lueftung", {box("oF", "ohne Funktion"), box("gering", "gering")}),
        bio("Schachtabdeckungen", "B_SchachtAbd", "Schachtabdeckungen",
            {box("zerstoert", "zerstört"), box("nfz", "nicht frei zugänglich"),
             box("nichtDIN", "nicht DIN")}),
        bio("Korrosion", "B_Korrosion", "Korrosion",
            {box("Schuerze", "Tauchwand"), box("Abdeckung", "Abdeckung"), box("Kreuz", "Trennwand"),
             box("Wandungen", "Wandungen")}),
        bio("Ablauf / Dichtigkeit", "B_AblDichtigk", "AblaufDichtigkeit",
            {box("StaurohrOF", "Staurohr ohne Funktion"), box("AblaufVerstopft", "Ablauf verstopft"),
             box("AnlageUndicht", "Anlage undicht")}),
        more("B_AblDichtigk",
             {box("nichtRueckstauFr", "nicht rückstaufrei"), box("verschlammt", "verschlammt")}),
        bio("Schw. f. Sparschaltung", "B_SchwimmerSpar", "SchwimmerSpar", {box("oF", "ohne Funktion")}),
        bio("Stoßbeschickung", "B_Stossbesch", "AbwasserfoerderungM",
            {box("Justierung", "Justierung"), box("Einstellung", "Einstellung"),
             box("verschm", "verschmutzt"), box("Korrosion", "Korrosion")}),
        bio("Beschickung", "B_Beschickung2", "Beschickung",
            {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"),
             box("Schwimmerdefekt", "Schwimmer defekt")}),
        more("B_Beschickung2", {reading("Zaehlerstand", "Zählerstand [h]:", "0.0")}),
        bio("Verteilereinrichtung", "B_VertEinrichtungT", "VerteilereinrichtungT",
            {box("oF", "ohne Funktion"), box("verschmutzt", "verschmutzt")}),
        bio("Tropfkörper", "B_Tropfkoerp", "Tropfkoerper",
            {box("Verschlammung", "Füllmat. verschlammt"), box("Pfuetzenbildung", "Pfützenbildung"),
             box("TropfkoerpVerschl", "Tropfkörperboden verschlammt")}),
        bio("Schöpfwerk", "B_Schlammtaschen", "Schlammtaschen", {box("verschl", "Verschlammung")}),
        bio("Getriebemotor", "B_GetrMotor", "Getriebemotor",
            {box("oF", "ohne Funktion"), box("DrehgFalsch", "Drehgeschw. falsch"),
             box("AntrRiemenDefekt", "Antriebsriemen defekt")}),
        more("B_GetrMotor", {hours()}),
        bio("Betriebsstundenzähler", "B_BtrStdZaehler", "Betriebsstundenzaehler",
            {box("nichtAblesbar", "nicht ablesbar"), hours()}),
        bio("Tauchkörper", "B_TauchK", "Tauchkoerper",
            {box("nichtBewachsen", "nicht bewachsen"), box("verschlammt", "verschlammt"),
             box("AchslagerDefekt", "Achslager defekt")}),
        bio("Füllkörper Festbett", "B_FuellKpFestbett", "FuellkoerperFestbett",
            {box("nichtBew", "nicht bewachsen"), box("verschl", "verschlammt"),
             box("Schaumbildg", "schaumbildung")}),
        bio("Kompressor (Belüftung)", "B_Kompressor", "KompressorBelueftung",
            {box("WartungErf", "Wartung erforderlich"), box("oF", "ohne Funktion"),
             reading("Kohle", "Stärke Kohlelamellen [mm]:", "0")}),
        more("B_Kompressor", {hours()}),
        bio("Tauchbelüft. (Belüftung)", "B_Tauchbelueftung", "TauchBelueftung",
            {box("oF", "ohne Funktion"), box("verstopft", "verstopft"), hours()}),
        bio("(Druck-)Belüftung", "B_DruckBelueft", "Druckbelueftung",
            {box("oF", "ohne Funktion"), box("LuftEintrGering", "Lufteintrag gering"),
             box("BlasBildUnglm", "Blasenbildung ungleichm.")}),
        bio("Pflanzenbeet", "B_Pflanzenb", "Pflanzenbeet",
            {box("anlagefrPflanzen", "anlagefremde Pflanzen"), box("abgestPflanzen", "abgestorbene Pflanzen"),
             box("RinnenPfuetzenbild", "Rinnen- /\nPfützenbildung"),
             box("Schlammbildung", "Schlammbildung")}),
        bio("Dränage", "B_Draenage", "Draenage",
            {box("oF", "ohne Funktion"), box("Gehoelzaufwuchs", "Gehölzaufwuchs")}),
        bio("Rieselrohre", "B_Rieselrohr", "Rieselrohrstraenge",
            {box("Aufstau", "Aufstau"), box("Gehoelzaufwuchs", "Gehölzaufwuchs"),
             box("Ueberbauung", "Überbauung")}),
        bio("Filterkörper", "B_Filterk", "Filterkoerper",
            {box("VertSpiraleVerschl", "Verteilerspirale\nverschlammt"),
             box("FilterMatVerschl", "Filtermaterial\nverschlammt"),
             box("FilterMatUngeeignet", "Filtermaterial\nungeeignet")}),
        bio("Filtergraben", "B_Filtergraben", "Filtergraben",
            {box("verschl", "Filtermaterial\nverschlammt"), box("ungeeign", "Filtermaterial\nungeeignet"),
             box("DrainVerst", "Drainageleitung\nverstopft")}),
        bio("Schlammrückführung /", "B_SchlammRueckf", "Schlammrueckfuehrung",
            {box("oF", "ohne Funktion"), box("Korrosion", "Korrosion"), box("Einstellung", "Einstellung"),
             box("Justierung", "Justierung")}),
        // The second line of the caption above, with the counter reading.
        {QStringLiteral("Rücklauf"), QStringLiteral("B_SchlammRueckf"), {}, When::Always, {hours()}},
        bio("Abwasserteich", "B_Abwassert", "Abwasserteich",
            {box("Verkrautung", "Verkrautung"), box("Entengruetze", "Entengrütze"),
             box("BoeschungsSchd", "Böschungs- Schäden"), box("Schlamm", "Schlamm")}),
        bio("Hebep. / Kreislaufführ.", "B_HebeKreis", "HebeKreis",
            {box("oF", "ohne Funktion"), box("SchwimmDef", "Schwimmerschalter\ndefekt"), hours()}),
        bio("Nachklärung", "B_Nachklaerung", "Nachklaerung",
            {box("Schlammabtrieb", "Schlammabtrieb"), box("nfz", "nicht frei zugänglich")}),
        bio("Filtereinheit", "B_Filtereinheit", "Filtereinheit",
            {box("undicht", "undicht"), box("verstopft", "verstopft"),
             reading("Permeabilitaet", "Permeabilität [l/(m²*h*bar)]:", "0.0")}),
        bio("Filtrationszeit", "B_Filtrationszeit", "Filtrationszeit",
            {reading("Wert", "Filtrationszeit [h/d]:", "0.0")}),
        bio("Filtratleistung", "B_Filtratleistung", "Filtratleistung",
            {reading("Wert", "Filtratleistung [l/(m²*h)]:", "0.0")}),
        bio("Überschussschlammabz.", "B_UeberschSchlAbz", "Ueberschussschlammabzug",
            {box("oF", "ohne Funktion"), box("MengeFEing", "Menge\nfalsch eingestellt"), hours()}),
        bio("Klarwasserabzug", "B_KlarwAbzugSBR", "KlarwasserabzugSBR",
            {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"), box("Justierung", "Justierung")}),
        more("B_KlarwAbzugSBR", {hours()}),
        bio("Pumpe", "B_Pumpe", "Pumpe",
            {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"), box("Justierung", "Justierung"),
             box("nichtVDE", "nicht VDE")}),
        bio("Verteilerschacht", "B_VertSchacht", "Verteilerschacht",
            {box("Rueckstau", "Rückstau"), box("nichtFZ", "nicht frei zugänglich"),
             box("BauwSchd", "Bauwerksschäden")}),
        bio("Einzäunung", "B_Einzaeunung", "Einzaeunung",
            {box("nV", "nicht vorhanden"), box("defekt", "defekt")}),
        bio("Hochwasseralarm", "B_HWasserAlarm", "Hochwasseralarm", {box("oF", "ohne Funktion")}),
        bio("Störmelder", "B_Stoermelder", "Stoermelder",
            {box("oF", "ohne Funktion"), box("LampeDef", "Lampe defekt"), box("HupeDef", "Hupe defekt")}),
    };
    return kRows;
}

// The older counterpart of ProtocolOtherRows, as one flat list without headings or sections.
// Conditions come in a pair: Einleitungsstelle applies for DischargeNot0, and the five rows from
// S_VertSchKippheb to S_Sickergrube for Discharge0. The other rows are unconditional, so the
// conditional ones sit in between and not at the end.
const std::vector<ProtocolRow>& OlderProtocolOtherRows() {
    // Both continuation lines name Discharge0 again, as more() would otherwise make them
    // unconditional. Suffixes that look alike are separate names and are kept as written: TestNM
    // under S_StoerungsMeld but Testnm under S_NetzunabhStrom, Verschlammung under S_Schacht but
    // Verschl under S_ProbenSch. The flow meter has the suffix ZS as hours() does, but counts
    // cubic metres with the mask "0", so it is spelled out with reading().
    static const std::vector<ProtocolRow> kRows = {
        item("Schacht", "S_Schacht",
             {box("BauWrkSchd", "Bauwerksschäden"), box("Verschlammung", "Verschlammung"),
              box("Rueckstau", "Rückstau"), box("nfz", "nicht frei\nzugänglich")}),
        item("Hebeanlage", "S_Hebeanlage",
             {box("PumpeOF", "Pumpe ohne\nFunktion"), box("SchalterOF", "Schalter ohne\nFunktion"),
              box("nichtVDE", "nicht VDE")}),
        item("Einleitungsstelle", "S_EinleitgsSt",
             {box("BauWrkSchd", "Bauwerkschäden"), box("AblNichtUngeh", "Ablauf nicht\nungehindert")},
             When::DischargeNot0),
        item("Betriebstagebuch", "S_Betriebstagebuch",
             {box("nG", "nicht geführt"), box("aus", "ausgehändigt")}),
        item("Störungsmelder", "S_StoerungsMeld",
             {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"),
              box("TestNM", "Test nicht möglich"), box("SchwSchDefekt", "Schwimmschalter\ndefekt")}),
        item("Probenahmeschacht", "S_ProbenSch",
             {box("Verschl", "Verschlammung"), box("BauWrkSchd", "Bauwerkschäden"),
              box("ProbNM", "Probenahme\nnicht möglich"), box("oF", "ohne Funktion")}),
        item("Pumpe", "S_Pumpe",
             {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"), box("Justierung", "Justierung"),
              box("nichtVDE", "nicht VDE")}),
        item("Verteilerschacht / \nKippheber ggf.", "S_VertSchKippheb",
             {box("Rueckstau", "Rückstau"), box("nfz", "nicht frei\nzugänglich"),
              box("verschmutzt", "verschmutzt"), box("BauWrkSchd", "Bauwerkschäden")},
             When::Discharge0),
        more("S_VertSchKippheb", {box("stosswBesch", "stossweise Besch.\nnicht funktionsfähig")},
             When::Discharge0),
        item("Rieselrohrstränge", "S_Rieselrohr",
             {box("Aufstau", "Aufstau"), box("Gehoelzaufwuchs", "Gehölzaufwuchs"),
              box("Ueberbauung", "Überbauung")},
             When::Discharge0),
        more("S_Rieselrohr", {reading("HoeheGWunterGOK", "Höhe GW unter GOK (cm):", "0")}, When::Discharge0),
        item(
            "Sickergrube", "S_Sickergrube",
            {box("Einstau", "Einstau"), box("Korrosion", "Korrosion"), box("Verschlammung", "Verschlammung")},
            When::Discharge0),
        item("Durchlasskontr. IDM", "S_DurchlKontrIDM",
             {box("oF", "ohne Funktion"), reading("ZS", "Zählerstand [m3]:", "0")}),
        item("Betriebsstundenz.", "S_Betriebsstundenz", {box("nA", "nicht ablesbar"), hours()}),
        item("Netzunab. Stromüberw.", "S_NetzunabhStrom",
             {box("oF", "ohne Funktion"), box("Testnm", "Test nicht möglich")}),
    };
    return kRows;
}

} // namespace k4::maintenance
