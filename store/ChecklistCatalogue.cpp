/*
 * Builds the constant table of checklist rows and options and answers lookups on it, from grid
 * cell to database column and back. Small notation structs describe the options, one builder
 * function per family lists its rows, and makeFamily turns such a list into a record with computed
 * row and column numbers. The first call to families() assembles the whole catalogue once, and the
 * lookups below read that shared constant data. Position matters throughout: the order of items
 * gives the grid row, the order of options gives the grid column, and the order of families must
 * follow the enum. Column names come from item key and suffix alone, so reordering moves cells on
 * screen but renames nothing in the database.
 */
#include "ChecklistCatalogue.h"

namespace k4::store {

namespace {

using Family = ChecklistFamily;
using Rule = ChecklistEntryRule;

// Source notation of one option of columns 3 and beyond (Proben: 1 and beyond).
struct Opt {
    // Read as Latin-1 by option(), so it must stay plain ASCII; umlauts are spelled out, as in
    // "ueberstaut". It becomes part of a database column name and can't be changed without the
    // table.
    const char* suffix;
    // Read as UTF-8 by option(), as is the hint, so umlauts and "²" are fine here.
    const char* caption;
    const char* hint;
    // Also decides the kind of cell: None gives a check box, any other rule an entry cell.
    Rule rule;
};

// Rule::None is what makes option() create a check box from this.
Opt box(const char* suffix, const char* caption) {
    return {suffix, caption, "", Rule::None};
}

// An entry has a hint in place of a caption. Don't pass Rule::None: option() would turn the entry
// into a check box and its hint would belong to no entry cell. Values that must not be rounded to
// one decimal need an explicit rule.
Opt entry(const char* suffix, const char* hint, Rule rule = Rule::OneDecimal) {
    return {suffix, "", hint, rule};
}

// The counter reading in hours that many rows carry.
Opt zs() {
    // Takes the default rule, so a reading of 1234.56 is kept to one decimal. A meter with another
    // unit needs its own entry even under the same suffix, as KE_DurchflIDM does for m³.
    return entry("ZS", "Zählerstand [h]");
}

// One grid row in source notation. It holds no row number; makeFamily derives that from the item's
// place in the list.
struct Item {
    // Must be unique among the families that share a table, since it is the stem of the column
    // names and findTableColumn returns the first match.
    QString key;
    QString caption; // literals convert from UTF-8
    // Without nE and iO, which makeFamily puts in front for families with a header row. The order
    // here is the order of the grid columns.
    std::vector<Opt> options;
};

// The layout of a family apart from its items. buildCatalogue fills it by position, so the three
// integers at the end are easy to swap unnoticed: {…, 9, 32, 6} means 9 columns, row height 32 and
// a header merged up to column 6.
struct Shape {
    const char* name;
    const char* table;
    const char* rowNumberColumn;
    QStringList grids;
    // Counts the caption column 0 too. With 8 columns the last one is 7, which leaves a family
    // with a header row space for five options of its own (3 to 7); a sixth needs a higher count
    // here.
    int colCount;
    int rowHeight;
    int headerMergeLastCol; // 0: the family has no header row
};

// Numbers start at 1 and replace "%1" wherever it stands in the pattern: "asgWB%1Filt" with count
// 3 gives asgWB1Filt, asgWB2Filt, asgWB3Filt. The list index is therefore one less than the number
// in the name.
QStringList numberedGrids(const char* pattern, int count) {
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << QString::fromLatin1(pattern).arg(n);
    return names;
}

// Copies the literals of an Opt into QStrings and attaches the column, which the caller counts.
// Kind is derived from the rule and not stored in Opt, so the two can't contradict each other.
TChecklistOptionRecord option(int col, const Opt& o) {
    TChecklistOptionRecord r;
    r.Col = col;
    r.Suffix = QString::fromLatin1(o.suffix);
    r.Kind = o.rule == Rule::None ? ChecklistOptionKind::CheckBox : ChecklistOptionKind::Entry;
    r.Caption = QString::fromUtf8(o.caption);
    r.Hint = QString::fromUtf8(o.hint);
    r.EntryRule = o.rule;
    return r;
}

// Families with a header row get the options nE and iO in columns 1 and 2 and
// their own options from column 3; the sample family starts its items in row 0
// and its options in column 1.
ChecklistFamilyRecord makeFamily(Family id, const Shape& shape, const std::vector<Item>& items) {
    // Example: the ten VK items get rows 1 to 10 and RowCount 11, while the four sample items get
    // rows 0 to 3 and RowCount 4. In the VK row "Lueftung", nE is column 1, iO column 2, and its
    // own options oF, nV and gering take columns 3, 4 and 5.
    ChecklistFamilyRecord f;
    f.Family = id;
    f.Name = QString::fromLatin1(shape.name);
    f.TableName = QString::fromLatin1(shape.table);
    f.RowNumberColumn = QString::fromLatin1(shape.rowNumberColumn);
    f.GridNames = shape.grids;
    f.ColCount = shape.colCount;
    f.RowHeight = shape.rowHeight;
    // There is no separate flag in Shape: a merge column of 0 switches off the header row, and
    // with it the row offset and the nE and iO options below.
    f.HasHeaderRow = shape.headerMergeLastCol > 0;
    f.HeaderMergeLastCol = shape.headerMergeLastCol;
    const int firstRow = f.HasHeaderRow ? 1 : 0;
    f.RowCount = static_cast<int>(items.size()) + firstRow;
    for (std::size_t i = 0; i < items.size(); ++i) {
        TChecklistItemRecord item;
        item.Family = id;
        item.Row = firstRow + static_cast<int>(i);
        item.ItemKey = items[i].key;
        item.Caption = items[i].caption;
        // Repeated in each item so that a caller holding just a ChecklistCell can tell which table
        // its column belongs to.
        item.TableName = f.TableName;
        int col = 1;
        if (f.HasHeaderRow) {
            // These two go first so that they land in columns 1 and 2; the running col then stands
            // at 3 for the item's own options. Their captions stay empty.
            item.Options.push_back(option(col++, box("nE", "")));
            item.Options.push_back(option(col++, box("iO", "")));
        }
        for (const Opt& o : items[i].options)
            item.Options.push_back(option(col++, o));
        f.Items.push_back(std::move(item));
    }
    return f;
}

// These keys carry no family prefix, as the VK family has its table to itself. The twelve numbered
// grids share this one list; RowNumberColumn tells their table rows apart, not the column names.
std::vector<Item> vkItems() {
    // The same three options serve the four chamber rows. The column names still differ through
    // the item key, for example SichtKontrWasserSpK1_undicht and SichtKontrWasserSpK2_undicht.
    const std::vector<Opt> waterLevel{box("undicht", "undicht"), box("nRueckstFr", "nicht rückstaufrei"),
                                      box("Fettabl", "Fettablagerungen")};
    return {
        {"Lueftung",
         "Lüftung",
         {box("oF", "ohne Funktion"), box("nV", "nicht vorhanden"), box("gering", "gering")}},
        {"Schachtabdeckungen",
         "Schachtabdeckungen",
         {box("zerstoert", "zerstört"), box("schadhaft", "schadhaft"), box("nfz", "nicht frei zugänglich"),
          box("nichtNormG", "nicht normgerecht")}},
        {"Korrosion",
         "Korrosion",
         {box("leicht", "leicht"), box("stark", "stark"), box("Tauchwand", "Tauchwand"),
          box("Trennwand", "Trennwand"), box("Wandungen", "Wandungen")}},
        {"ZuAblaufbereich",
         "Zu- und Ablaufbereich",
         {box("Undichtigkeiten", "Undichtigkeiten"), box("Verstopfungen", "Verstopfungen")}},
        {"ZuAblaufTauchrohre",
         "Zu-, Ablauf-, Tauchrohre",
         {box("ueberstaut", "überstaut"), box("nF", "nicht frei"), box("nSb", "nicht sichtbar")}},
        {"SichtKontrWasserSpK1", "Sichtkontrolle Wasserspiegel 1. Kammer", waterLevel},
        {"SichtKontrWasserSpK2", "Sichtkontrolle Wasserspiegel 2. Kammer", waterLevel},
        {"SichtKontrWasserSpK3", "Sichtkontrolle Wasserspiegel 3. Kammer", waterLevel},
        {"SichtKontrWasserSpK4", "Sichtkontrolle Wasserspiegel 4. Kammer", waterLevel},
        {"FettAbsch",
         "Fett-, Stärke-, Leichtflüssigkeitsabscheider",
         {box("UeberpruefFachb", "Überprüfung durch Fachbetrieb erforderlich")}},
    };
}

// Suffixes with the same caption are not spelled alike: "Schwimmerschalter defekt" is
// Schwimmerdefekt in one row, SchwimmDef in another and SchwSchDef in a third. They are parts of
// column names, so don't unify them. Captions don't identify a row either, since "Stoßbeschickung"
// and "Ablauf / Dichtigkeit" each appear twice under different keys.
std::vector<Item> bioItems() {
    // Shared only where both suffix and caption fit. B_AblDichtigk also uses the suffix oF but has
    // the caption "Staurohr ohne Funktion", so it writes out its own box.
    const Opt oF = box("oF", "ohne Funktion");
    const Opt einstellung = box("Einstellung", "Einstellung");
    return {
        {"B_Lueftung", "Lüftung", {oF, box("gering", "gering"), box("nV", "nicht vorhanden")}},
        {"B_SchachtAbd",
         "Schacht- Abdeckungen",
         {box("zerstoert", "zerstört"), box("schadh", "schadhaft"), box("nfz", "nicht frei zugänglich"),
          box("nichtNormG", "nicht normgerecht")}},
        {"B_Korrosion",
         "Korrosion",
         {box("leicht", "leicht"), box("stark", "stark"), box("Tauchwand", "Tauchwand"),
          box("Trennwand", "Trennwand"), box("Wandungen", "Wandungen")}},
        {"B_AblDichtigk",
         "Ablauf / Dichtigkeit",
         {box("oF", "Staurohr ohne Funktion"), box("AblaufVerstopft", "Ablauf verstopft"),
          box("AnlageUndicht", "Anlage undicht"), box("Rueckstau", "nicht rückstaufrei"),
          box("verschlammt", "verschlammt")}},
        {"B_SchwimmerSpar", "Schwimmer für Sparschaltung", {oF}},
        {"B_Stossbesch", "Stoßbeschickung", {einstellung, box("verschm", "verschmutzt")}},
        {"B_Beschickung",
         "Beschickung",
         {oF, einstellung, box("Schwimmerdefekt", "Schwimmerschalter defekt"), zs()}},
        {"B_VertEinrichtungT", "Verteilereinrichtung", {oF, box("verschmutzt", "verschmutzt")}},
        {"B_Tropfkoerp", "Tropfkörper", {box("Pfuetzenbildung", "Pfützenbildung")}},
        {"B_Schoepfwerk", "Schöpfwerk", {box("verschlammt", "verschlammt")}},
        {"B_GetrMotor", "Getriebemotor", {oF, box("AntrRiemenDefekt", "Antriebsriemen defekt"), zs()}},
        {"B_BtrStdZaehler", "Betriebsstundenzähler", {box("nichtAblesbar", "nicht ablesbar"), zs()}},
        {"B_TauchK",
         "Tauchkörper",
         {box("nichtBewachsen", "nicht bewachsen"), box("verschlammt", "verschlammt"),
          box("AchslagerDefekt", "Achslager defekt")}},
        {"B_FuellKpFestbett",
         "Füllkörper Festbett",
         {box("nichtBew", "nicht bewachsen"), box("verschl", "verschlammt")}},
        {"B_BelKompressor",
         "Belüftung, Kompressor",
         {oF, box("Membrane", "Membrane beschädigt"),
          entry("Kohle", "Stärke Kohlelamellen [mm]", Rule::WholeNumber), zs()}},
        {"B_Tauchbelueftung", "Tauchbelüftung", {oF, box("verstopft", "verstopft"), zs()}},
        {"B_DruckBelueft",
         "(Druck-)Belüftung",
         {oF, box("LuftEintrGering", "Lufteintrag gering"), box("BlasBildUnglm", "Blasenbild ungleichm."),
          box("Totzonen", "Totzonen")}},
        {"B_Pflanzenb",
         "Pflanzenbeet",
         {box("anlagefrPflanzen", "anlagenfremde Pflanzen"), box("abgestPflanzen", "abgestorbene Pflanzen"),
          box("RinnenPfuetzenbild", "Rinnen- / Pfützenbildung"), box("Schlammbildung", "Schlammbildung")}},
        {"B_Draenage", "Dränage", {oF, box("Gehoelzaufwuchs", "Gehölzaufwuchs")}},
        {"B_Rieselrohr",
         "Rieselrohre",
         {box("Aufstau", "Aufstau"), box("Gehoelzaufwuchs", "Gehölzaufwuchs"),
          box("Ueberbauung", "Überbauung"), box("verschlammt", "verschlammt")}},
        {"B_Filterk",
         "Filterkörper",
         {box("VertSpiraleVerschl", "Verteilerspirale verschlammt"),
          box("FilterMatVerschl", "Filtermaterial verschlammt"),
          box("FilterMatUngeeignet", "Filtermaterial ungeeignet"),
          box("DrainageVerst", "Drainageleitung verstopft")}},
        {"B_Filtergraben",
         "Filtergraben",
         {box("verschl", "Filtermaterial verschlammt"), box("ungeeign", "Filtermaterial ungeeignet"),
          box("DrainVerst", "Drainageleitung verstopft")}},
        {"B_SchlammRueckf", "Schlammrückführung / Rücklauf", {oF, einstellung, zs()}},
        {"B_Abwassert",
         "Abwasserteich",
         {box("Verkrautung", "Verkrautung"), box("Entengruetze", "Entengrütze"),
          box("BoeschungsSchd", "Böschungs- Schäden"), box("Schlamm", "Schlamm")}},
        {"B_HebeKreis",
         "Hebepumpe/Kreislaufführung",
         {oF, box("SchwimmDef", "Schwimmerschalter defekt"), zs()}},
        {"B_Nachklaerung",
         "Nachklärung",
         {box("Schlammabtrieb", "Schlammabtrieb"), box("SchwimmschlVorh", "Schwimmschlamm vorhanden")}},
        {"B_Filtereinheit",
         "Filtereinheit",
         {box("undicht", "undicht"), box("verstopft", "verstopft"),
          entry("FiltZeit", "Filtrationszeit [h/d]"), entry("FiltLeist", "Filtratleistung [l/(m²*h)]"),
          entry("Permeabilitaet", "Permeabilität [l/(m²*h*bar)]")}},
        {"B_UeberschSchlAbz", "Überschuss- Schlammabzug", {oF, einstellung, zs()}},
        {"B_KlarwAbzug",
         "Klarwasserabzug",
         {oF, einstellung, box("SchwimmDef", "Schwimmerschalter defekt"), zs()}},
        {"B_PumpeBetrStdZ",
         "Pumpe / Betriebsstundenz.",
         {oF, einstellung, zs(), box("nAblesbar", "nicht ablesbar")}},
        {"B_VertSchacht",
         "Verteilerschacht",
         {box("Rueckstau", "Rückstau"), box("nichtFZ", "nicht frei zugänglich"),
          box("BauwSchd", "Bauwerksschäden")}},
        {"B_Einzaeunung", "Einzäunung", {box("nV", "nicht vorhanden"), box("defekt", "defekt")}},
        {"B_HWasserAlarm", "Hochwasseralarm", {oF}},
        {"B_Stoermelder", "Störmelder", {oF, box("LampeDef", "Lampe defekt"), box("HupeDef", "Hupe defekt")}},
        {"B_Ruecklauf", "Rücklauf", {oF, einstellung, zs()}},
        {"B_VertSystem",
         "Verteilersystem",
         {box("unglVert", "ungleichmäßige Verteilung"), box("ZulSVerst", "Zulaufsieb verstopft"),
          box("RohrsVerst", "Rohrsystem verstopft"), entry("Sickerleist", "Sickerleistung [sek]")}},
        {"B_FuellKp",
         "Füllkörper",
         {box("nichtBew", "nicht bewachsen"), box("verschl", "verschlammt"), box("treibenAb", "treiben ab")}},
        {"B_Stossbesch1",
         "Stoßbeschickung",
         {einstellung, box("verschm", "verschmutzt"), box("SchwSchDef", "Schwimmerschalter defekt")}},
        {"B_AblDichtigk1",
         "Ablauf / Dichtigkeit",
         {box("AblaufVerstopft", "Ablauf verstopft"), box("verschlammt", "Ablauf verschlammt"),
          box("AnlageUndicht", "Anlage undicht"), box("Rueckstau", "Rückstau"),
          box("nSichtbar", "nicht sichtbar")}},
    };
}

// Shares its table with the STeich, PEli and Hyg families; the prefix F_ keeps names apart that
// would otherwise collide. Some suffixes are shorter than their Bio counterparts (zerst here,
// zerstoert there), so option lists can't be copied between the two.
std::vector<Item> filtItems() {
    const Opt oF = box("oF", "ohne Funktion");
    return {
        {"F_Lueftung", "Lüftung", {oF, box("gering", "gering"), box("nV", "nicht vorhanden")}},
        {"F_SchachtAbd",
         "Schachtabdeckungen",
         {box("zerst", "zerstört"), box("schadh", "schadhaft"), box("nFZ", "nicht frei zugänglich"),
          box("nichtNormG", "nicht normgerecht")}},
        {"F_Korrosion",
         "Korrosion",
         {box("leicht", "leicht"), box("stark", "stark"), box("Tauchwand", "Tauchwand"),
          box("Trennwand", "Trennwand"), box("Wandungen", "Wandungen")}},
        {"F_Beschickung", "Beschickung", {oF, box("SchwSchaltDef", "Schwimmerschalter defekt"), zs()}},
        {"F_FiltK",
         "Filterkörper",
         {box("VertSpVerschl", "Verteilerspirale verschlammt"),
          box("FiltMatVerschl", "Filtermaterial verschlammt"), box("FiltMatUng", "Filtermaterial ungeeignet"),
          box("DraenlVerst", "Dränageleitung verstopft")}},
        {"F_AblDicht",
         "Ablauf/Dichtigkeit",
         {box("StaurOF", "Staurohr ohne Funktion"), box("AblVerst", "Ablauf verstopft"),
          box("AblVerschl", "Ablauf verschlammt"), box("AnlUnd", "Anlage undicht"),
          box("Rueckst", "Rückstau")}},
        {"F_Rueckl", "Rücklauf", {oF, box("Einst", "Einstellung"), zs()}},
        {"F_HochwAl", "Hochwasseralarm", {oF}},
        {"F_Stoerm", "Störmelder", {oF, box("LampDef", "Lampe defekt"), box("HupDef", "Hupe defekt")}},
    };
}

// The prefix S_ matters here: F_AblDicht_AblVerst and S_AblDicht_AblVerst are two columns of the
// same table and differ in nothing else.
std::vector<Item> steichItems() {
    return {
        {"S_AbwasserT",
         "Abwasserteich",
         {box("Verkrautung", "Verkrautung"), box("Entengr", "Entengrütze"),
          box("BoeschSch", "Böschungsschäden"), box("Schlamm", "Schlamm")}},
        {"S_AblDicht",
         "Ablauf/Dichtigkeit",
         {box("AblVerst", "Ablauf verstopft"), box("AblVerschl", "Ablauf verschlammt"),
          box("AnlUndicht", "Anlage undicht"), box("Rueckstau", "Rückstau"), box("nS", "nicht sichtbar")}},
        {"S_Einzaeunung", "Einzäunung", {box("nV", "nicht vorhanden"), box("defekt", "defekt")}},
    };
}

// The sample family uses the prefix P_ as well, but in another table. A prefix alone therefore
// doesn't tell the family; a lookup also needs the family or the table name.
std::vector<Item> peliItems() {
    return {
        {"P_Korrosion", "Korrosion", {box("leicht", "leicht"), box("stark", "stark")}},
        {"P_Faellmittel",
         "Fällmittel",
         {box("MengZGering", "Menge zu gering"), box("ungeeignet", "ungeeignet")}},
        {"P_Dosierpumpe",
         "Dosierpumpe",
         {box("oF", "ohne Funktion"), box("Einstellung", "Einstellung"), zs()}},
    };
}

// H_Beschickung has the same options as F_Beschickung in the same table, so again the prefix alone
// separates the columns.
std::vector<Item> hygItems() {
    return {
        {"H_UVLampe", "UV-Lampe", {box("oF", "ohne Funktion"), zs()}},
        {"H_Beschickung",
         "Beschickung",
         {box("oF", "ohne Funktion"), box("SchwSchaltDef", "Schwimmerschalter defekt"), zs()}},
    };
}

// Unlike the families with numbered grids, this one puts its three numbered groups into a single
// grid and the number into the key. Shaft, pump and alarm of group n take the rows 3(n-1)+1 to 3n:
// "Pumpe 2" is row 5, and its counter reading is the column PS2_Pumpe_ZS.
std::vector<Item> psItems() {
    std::vector<Item> items;
    for (int n = 1; n <= 3; ++n) {
        // Fills the number into key and caption alike, so the two can't drift apart. UTF-8 is used
        // because captions may hold umlauts.
        auto text = [n](const char* pattern) { return QString::fromUtf8(pattern).arg(n); };
        items.push_back({text("PS%1_Schacht"),
                         text("Schacht %1"),
                         {box("BauwSchSchw", "Bauwerksschäden schwach"),
                          box("BauwSchStark", "Bauwerksschäden stark"), box("Verschl", "verschlammt"),
                          box("Rueckstau", "Rückstau"), box("nFZ", "nicht frei zugänglich")}});
        items.push_back({text("PS%1_Pumpe"),
                         text("Pumpe %1"),
                         {box("oF", "Ohne Funktion"), box("SchwSchDef", "Schwimmerschalter defekt"), zs()}});
        items.push_back(
            {text("PS%1_HWasserAlarm"), text("Hochwasseralarm %1"), {box("oF", "Ohne Funktion")}});
    }
    return items;
}

// Stands in the same table as the PS, SK and KE families. PB_Behaelter and PS1_Schacht offer the
// same five captions, yet the suffix for "Rückstau" is Rueckst here and Rueckstau there.
std::vector<Item> pbItems() {
    return {
        {"PB_Behaelter",
         "Behälter",
         {box("BauwSchSchw", "Bauwerksschäden schwach"), box("BauwSchStark", "Bauwerksschäden stark"),
          box("Verschl", "verschlammt"), box("Rueckst", "Rückstau"), box("nFZ", "nicht frei zugänglich")}},
        {"PB_FoerdP",
         "Förderpumpe",
         {box("oF", "ohne Funktion"), box("SchwSchDef", "Schwimmerschalter defekt"), zs()}},
        {"PB_Hochalarm", "Hochwasseralarm", {box("oF", "ohne Funktion")}},
        {"PB_Stoermeld",
         "Störmelder",
         {box("oF", "ohne Funktion"), box("LampeDef", "Lampe defekt"), box("HupeDef", "Hupe defekt")}},
    };
}

// Fill levels and months are TypedText, so what the user types is stored unchanged and not rounded
// as a number; the counter reading in the first row still follows the one-decimal rule.
std::vector<Item> skItems() {
    return {
        {"SK_BeschPumpe",
         "Beschickungspumpe",
         {box("oF", "ohne Funktion"), box("SchwSchDef", "Schwimmerschalter defekt"), zs()}},
        {"SK_Hochalarm", "Hochwasseralarm", {box("oF", "ohne Funktion")}},
        {"SK_Fuellgrad",
         "Füllgrad",
         {entry("Sep", "Separator [%]", Rule::TypedText), entry("Komp", "Komposter [%]", Rule::TypedText)}},
        {"SK_EntlSep",
         "Entleerung Separator",
         {box("Sofort", "sofort"), entry("Monate", "in x Monaten", Rule::TypedText)}},
        {"SK_EntlKomp",
         "Entleerung Komposter",
         {box("Sofort", "sofort"), entry("Monate", "in x Monaten", Rule::TypedText)}},
    };
}

// Two rows have the caption "Störmelder": KE_StMelder in row 2 and KE_Stoermelder in row 9. They
// have different options, so tell them apart by key or row, not by caption.
std::vector<Item> keItems() {
    const Opt oF = box("oF", "ohne Funktion");
    const Opt aufstau = box("Aufstau", "Aufstau");
    return {
        {"KE_BetrTagebuch", "Betriebstagebuch", {box("nG", "nicht geführt"), box("ausgh", "ausgehändigt")}},
        {"KE_StMelder",
         "Störmelder",
         {oF, box("Einst", "Einstellung"), box("SchwDef", "Schwimmerschalter defekt"),
          box("TestNM", "Test nicht möglich")}},
        {"KE_DurchflIDM", "Durchfluss/IDM", {oF, entry("ZS", "Zählerstand [m³]")}},
        {"KE_NetzunabhStrUeb", "Netzunabh. Stromüberwachung", {oF, box("TestNM", "Test nicht möglich")}},
        {"KE_KontrollSch",
         "Kontrollschacht",
         {box("BauwSchSchw", "Bauwerksschäden schwach"), box("BauwSchStark", "Bauwerksschäden stark"),
          box("Verschl", "verschlammt"), box("Rueckstau", "Rückstau"),
          box("ProbenNM", "Probenahme nicht möglich")}},
        {"KE_Stossbesch",
         "Stoßbeschickung",
         {box("Einstellung", "Einstellung"), box("verschm", "verschmutzt"), box("Rueckst", "Rückstau"),
          box("nFZ", "nicht frei zugänglich")}},
        {"KE_Pumpe", "Pumpe", {oF, box("Einstellung", "Einstellung"), zs()}},
        {"KE_HochwAlarm", "Hochwasseralarm", {oF}},
        {"KE_Stoermelder",
         "Störmelder",
         {oF, box("LampeDef", "Lampe defekt"), box("HupeDef", "Hupe defekt")}},
        {"KE_VertSchacht",
         "Verteilerschacht",
         {box("Rueckst", "Rückstau"), box("nFZ", "nicht frei zugänglich"),
          box("BauwSch", "Bauwerksschäden")}},
        {"KE_Sickergr",
         "Sickergraben",
         {aufstau, box("GehAufwuchs", "Gehölzaufwuchs"), box("Ueberb", "Überbauung"),
          box("verschlammt", "verschlammt")}},
        {"KE_Sickersch",
         "Sickerschacht",
         {aufstau, box("FunktB", "Funktion beeinträchtigt"), box("verschlammt", "verschlammt")}},
        {"KE_Sickermu", "Sickermulde", {aufstau, box("FunktB", "Funktion beeinträchtigt")}},
        {"KE_EinlStelle",
         "Einleitungsstelle",
         {box("BauwSch", "Bauwerksschäden"), box("AblNUngeh", "Ablauf nicht ungehindert")}},
    };
}

// With no header row, the first item sits in row 0 and the options start at column 1, without nE
// and iO. The seven options of P_GeruchsP fill columns 1 to 7, which is all that the family's
// column count of 8 allows.
std::vector<Item> probenItems() {
    return {
        {"P_GeruchsP",
         "Geruchsprobe",
         {box("ohne", "ohne"), box("schwach", "schwach"), box("stark", "stark"), box("faulig", "faulig"),
          box("jauchig", "jauchig"), box("muffig", "muffig"), box("erdig", "erdig")}},
        {"P_Faerbung",
         "Färbung",
         {box("keine", "keine"), box("schwach", "schwach"), box("stark", "stark"), box("gelb", "gelb"),
          box("braun", "braun"), box("grau", "grau")}},
        {"P_Truebung",
         "Trübung",
         {box("keine", "keine"), box("schwach", "schwach"), box("stark", "stark"),
          box("undurchsichtig", "undurchsichtig")}},
        {"P_Schwimmstoffe",
         "Schwimmstoffe",
         {box("keine", "keine"), box("gering", "gering"), box("viel", "viel")}},
    };
}

// The records must stand in the order of the ChecklistFamily enum, because family() uses the enum
// value as an index. A new family needs the same place in both lists. Families that share a table
// are found through equal table names, so the two shared names are written once.
std::vector<ChecklistFamilyRecord> buildCatalogue() {
    const char* weitgb = "tblwrt_weitgb";
    const char* sonst = "tblwrt_sonst";
    return {
        makeFamily(Family::VK, {"VK", "tblwrt_vk", "VKNummer", numberedGrids("asgVK%1", 12), 9, 32, 6},
                   vkItems()),
        makeFamily(Family::Bio, {"Bio", "tblwrt_bio", "BioNummer", numberedGrids("asgBio%1", 4), 9, 32, 8},
                   bioItems()),
        makeFamily(Family::Filt, {"Filt", weitgb, "WeitgbNummer", numberedGrids("asgWB%1Filt", 3), 8, 32, 7},
                   filtItems()),
        makeFamily(Family::STeich,
                   {"STeich", weitgb, "WeitgbNummer", numberedGrids("asgWB%1STeich", 3), 8, 32, 7},
                   steichItems()),
        makeFamily(Family::PEli, {"PEli", weitgb, "WeitgbNummer", numberedGrids("asgWB%1PEli", 3), 8, 32, 7},
                   peliItems()),
        makeFamily(Family::Hyg, {"Hyg", weitgb, "WeitgbNummer", numberedGrids("asgWB%1Hyg", 3), 8, 32, 7},
                   hygItems()),
        makeFamily(Family::PS, {"PS", sonst, "", {QStringLiteral("asgSonstPS")}, 8, 32, 7}, psItems()),
        makeFamily(Family::PB, {"PB", sonst, "", {QStringLiteral("asgSonstPB")}, 8, 32, 7}, pbItems()),
        makeFamily(Family::SK, {"SK", sonst, "", {QStringLiteral("asgSonstSK")}, 8, 32, 7}, skItems()),
        makeFamily(Family::KE, {"KE", sonst, "", {QStringLiteral("asgSonstKE")}, 8, 32, 7}, keItems()),
        makeFamily(Family::Proben, {"Proben", "tblwrt_probe", "", {QStringLiteral("asgProben")}, 8, 25, 0},
                   probenItems()),
    };
}

} // namespace

// Keys contain underscores themselves (B_Lueftung + gering gives B_Lueftung_gering), so the result
// can't be split at its first underscore; findColumn compares whole keys for the way back. The
// option is not checked to belong to this item.
QString TChecklistItemRecord::columnName(const TChecklistOptionRecord& option) const {
    return ItemKey + QLatin1Char('_') + option.Suffix;
}

// Built on the first call and exactly once, even if several threads call at the same time. The
// vector is constant and lives until the program ends, so the pointers that the lookups return
// into it stay valid and must not be deleted.
const std::vector<ChecklistFamilyRecord>& ChecklistCatalogue::families() {
    static const std::vector<ChecklistFamilyRecord> catalogue = buildCatalogue();
    return catalogue;
}

// Direct index access: SK has the enum value 8 and is the ninth record. A value outside the enum
// makes at() throw std::out_of_range.
const ChecklistFamilyRecord& ChecklistCatalogue::family(ChecklistFamily family) {
    return families().at(static_cast<std::size_t>(family));
}

// The comparison is case-sensitive, so "bio" finds nothing while "Bio" does. An unknown name gives
// an empty optional.
std::optional<ChecklistFamily> ChecklistCatalogue::familyByName(QStringView name) {
    for (const ChecklistFamilyRecord& f : families())
        if (f.Name == name)
            return f.Family;
    return std::nullopt;
}

// Table names are compared with their exact letter case. An unknown name gives an empty list, and
// findTableColumn and columnNames then come back empty too. The loop must keep taking references:
// the address of a copy would dangle.
std::vector<const ChecklistFamilyRecord*> ChecklistCatalogue::familiesOfTable(QStringView tableName) {
    std::vector<const ChecklistFamilyRecord*> found;
    for (const ChecklistFamilyRecord& f : families())
        if (f.TableName == tableName)
            found.push_back(&f);
    return found;
}

// Gives an empty cell for the header row, for the caption column 0 and for columns to the right of
// a row's last option. Test the result before using its pointers.
ChecklistCell ChecklistCatalogue::cell(ChecklistFamily family, int row, int col) {
    // The class name is needed because the parameter family hides the function of the same name.
    for (const TChecklistItemRecord& item : ChecklistCatalogue::family(family).Items) {
        if (item.Row != row)
            continue;
        for (const TChecklistOptionRecord& option : item.Options)
            if (option.Col == col)
                return {&item, &option};
    }
    return {};
}

// Matches the item key first, then the rest as suffix. Going on to the next item after a failed
// suffix is harmless, and a name that fits nowhere gives an empty cell.
ChecklistCell ChecklistCatalogue::findColumn(ChecklistFamily family, QStringView columnName) {
    for (const TChecklistItemRecord& item : ChecklistCatalogue::family(family).Items) {
        // The underscore after the key prevents false hits on longer keys: "B_Stossbesch1_nE" also
        // starts with "B_Stossbesch", but character 12 is "1", so that item is skipped and
        // B_Stossbesch1 matches later. The size check must come before the index, otherwise a name
        // equal to a key would read past its end.
        if (!columnName.startsWith(item.ItemKey, Qt::CaseInsensitive) ||
            columnName.size() <= item.ItemKey.size() || columnName[item.ItemKey.size()] != QLatin1Char('_'))
            continue;
        // Skips the key and its underscore. A name that ends right there leaves an empty suffix,
        // which matches no option.
        const QStringView suffix = columnName.mid(item.ItemKey.size() + 1);
        for (const TChecklistOptionRecord& option : item.Options)
            if (suffix.compare(option.Suffix, Qt::CaseInsensitive) == 0)
                return {&item, &option};
    }
    return {};
}

// Tries the table's families in catalogue order and returns the first hit. Letter case is ignored
// for the column but not for the table name.
ChecklistCell ChecklistCatalogue::findTableColumn(QStringView tableName, QStringView columnName) {
    for (const ChecklistFamilyRecord* f : familiesOfTable(tableName))
        if (ChecklistCell found = findColumn(f->Family, columnName))
            return found;
    return {};
}

// For a family with a header row, each item contributes nE and iO before its own options: the VK
// table starts with Lueftung_nE, Lueftung_iO, Lueftung_oF. Row number columns such as VKNummer are
// not included, so a caller building SQL has to add them.
QStringList ChecklistCatalogue::columnNames(QStringView tableName) {
    QStringList names;
    for (const ChecklistFamilyRecord* f : familiesOfTable(tableName))
        for (const TChecklistItemRecord& item : f->Items)
            for (const TChecklistOptionRecord& option : item.Options)
                names << item.columnName(option);
    return names;
}

// Families sharing a table yield its name once, at the place of the first of them, so the eleven
// families give five names.
QStringList ChecklistCatalogue::tableNames() {
    QStringList names;
    for (const ChecklistFamilyRecord& f : families())
        if (!names.contains(f.TableName))
            names << f.TableName;
    return names;
}

// Counts items, not grid rows on screen: the VK family adds 10, although twelve grids show those
// items.
int ChecklistCatalogue::itemCount() {
    int count = 0;
    for (const ChecklistFamilyRecord& f : families())
        count += static_cast<int>(f.Items.size());
    return count;
}

// Includes the nE and iO options that makeFamily adds. The two Hyg items, with two and three
// options of their own, count as 4 + 5 = 9.
int ChecklistCatalogue::optionCount() {
    int count = 0;
    for (const ChecklistFamilyRecord& f : families())
        for (const TChecklistItemRecord& item : f.Items)
            count += static_cast<int>(item.Options.size());
    return count;
}

} // namespace k4::store
