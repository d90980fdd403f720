/*
 * Builds the table of element groups that make up the plant and maintenance records and answers
 * lookups on it. Small factories make single elements, GroupBuilder collects them into groups, and
 * buildGroups lists the groups in record order, taking checklist columns from the catalogue. The
 * first call of TransferRecords::groups() runs all of this once and keeps the result; the other
 * lookups filter that one table and hand out pointers or references into it. Names that do not fit
 * together, such as a checklist key the catalogue lacks, throw std::logic_error during that first
 * call, before a caller sees any group.
 */
#include "TransferRecords.h"

#include "store/ChecklistCatalogue.h"

#include <algorithm>
#include <stdexcept>

namespace k4::exchange {

namespace {

namespace checklist = k4::store;
using Form = TransferValueForm;
using Elements = std::vector<TransferElement>;

// The form factories below all go through here, so the rule for AbsentWhenNull is decided in one
// place from the form alone. A column that departs from the rule is corrected afterwards by a
// wrapper such as nullable().
TransferElement element(const char* name, Form form, int decimals = -1) {
    TransferElement e;
    e.Name = QString::fromLatin1(name);
    e.Form = form;
    e.ExportDecimals = decimals;
    // Text and decimal columns have no default and are NULL until written;
    // flags, codes and dates start with their column's default.
    e.AbsentWhenNull = form == Form::Text || form == Form::Decimal;
    return e;
}

TransferElement flag(const char* name) {
    return element(name, Form::Flag);
}
TransferElement whole(const char* name) {
    return element(name, Form::WholeNumber);
}
// The decimals only matter for the plant export: dec("GesamtgroesseVK", 1) asks for one decimal,
// while dec("AnlageAusgelegtEW") keeps -1, the general form.
TransferElement dec(const char* name, int decimals = -1) {
    return element(name, Form::Decimal, decimals);
}
TransferElement date(const char* name) {
    return element(name, Form::Date);
}
TransferElement text(const char* name) {
    return element(name, Form::Text);
}

// Marked "opt": may be absent or empty.
TransferElement opt(TransferElement e) {
    // The element arrives by value, so the wrappers change a copy and can be nested freely.
    // Optional makes both mayBeAbsent() and mayBeEmpty() true, whatever the form; an
    // opt(whole(...)) is therefore allowed to be absent although its AbsentWhenNull stays false.
    e.Optional = true;
    return e;
}
// A whole number whose column has no default.
TransferElement nullable(TransferElement e) {
    // Weaker than opt(): the element may be left out, but if it is there it needs a value. For
    // nullable(whole("DefBundeslaenderID")) mayBeAbsent() is true and mayBeEmpty() is false.
    e.AbsentWhenNull = true;
    return e;
}
// Applied to text elements only, whose form already permits an empty value, so the exported record
// still satisfies mayBeEmpty().
TransferElement emptyInPlantExport(TransferElement e) {
    e.EmptyInPlantExport = true;
    return e;
}
// Needed for a date, since its form does not permit an empty value by itself. The element must
// still be present, because mayBeAbsent() does not look at EmptyAllowed.
TransferElement mayBeEmpty(TransferElement e) {
    e.EmptyAllowed = true;
    return e;
}

// The checklist catalogue is read here and nowhere else in this folder: each
// option of an item is one element, a check box a flag, an entry cell an
// optional number.
TransferElement checklistElement(const checklist::TChecklistItemRecord& item,
                                 const checklist::TChecklistOptionRecord& option) {
    // The byte array is held in a local because constData() points into it; the factories copy the
    // characters into a QString before it goes away.
    const QByteArray name = item.columnName(option).toLatin1();
    TransferElement e = option.isEntry() ? opt(dec(name.constData())) : flag(name.constData());
    e.FromChecklist = true;
    return e;
}

// Every checklist column of a maintenance table, in catalogue order.
Elements checklistOfTable(const char* table) {
    Elements elements;
    // The order is family, then item, then option, and it becomes the element order of the record,
    // so reordering the catalogue reorders the record too. If the catalogue returns no family for
    // the table, the result is empty and nothing is thrown.
    for (const auto* family : checklist::ChecklistCatalogue::familiesOfTable(QString::fromLatin1(table)))
        for (const auto& item : family->Items)
            for (const auto& option : item.Options)
                elements.push_back(checklistElement(item, option));
    return elements;
}

// Checklist items of a table in an order of their own; an item whose options
// stand in another order than in the catalogue names its suffixes.
struct ItemOrder {
    // Compared with the catalogue's ItemKey including letter case, without any option suffix.
    const char* key;
    std::vector<const char*> suffixes; // empty: the catalogue's order
};

// The outer loop runs over the wanted order and the catalogue is searched anew for each key, so
// the result follows the list given here. An item of the table that the list does not name is left
// out without an error; a new catalogue item has to be entered in the list to reach the record.
Elements checklistItems(const char* table, const std::vector<ItemOrder>& order) {
    Elements elements;
    for (const ItemOrder& wanted : order) {
        // Points at the item inside its family, not into the temporary list of families, so it
        // stays usable after the search as long as the catalogue keeps its families. The search
        // runs to the end: if two families held the same key, the later one would count.
        const checklist::TChecklistItemRecord* found = nullptr;
        for (const auto* family : checklist::ChecklistCatalogue::familiesOfTable(QString::fromLatin1(table)))
            for (const auto& item : family->Items)
                if (item.ItemKey == QLatin1String(wanted.key))
                    found = &item;
        if (!found)
            throw std::logic_error(std::string("checklist item missing: ") + wanted.key);
        // No suffixes means all options as the catalogue lists them; options added to such an item
        // in the catalogue follow into the record without a change here.
        if (wanted.suffixes.empty()) {
            for (const auto& option : found->Options)
                elements.push_back(checklistElement(*found, option));
            continue;
        }
        // Equal counts, together with the search for each suffix below, ensure that no option is
        // dropped, provided no suffix is written twice. B_AblDichtigk names seven suffixes, so an
        // eighth option in the catalogue stops the build here instead of going missing from the
        // record.
        if (wanted.suffixes.size() != found->Options.size())
            throw std::logic_error(std::string("checklist options differ: ") + wanted.key);
        for (const char* suffix : wanted.suffixes) {
            const auto option =
                std::find_if(found->Options.begin(), found->Options.end(),
                             [&](const auto& o) { return o.Suffix == QLatin1String(suffix); });
            // Reached when the counts agree but a suffix was renamed or mistyped. The message
            // joins key and suffix, for example "checklist option missing: B_AblDichtigk_oF".
            if (option == found->Options.end())
                throw std::logic_error(std::string("checklist option missing: ") + wanted.key + "_" + suffix);
            elements.push_back(checklistElement(*found, *option));
        }
    }
    return elements;
}

// Collects one group through chained calls and gives it away in build(). Each setter returns the
// builder by reference, which also lets a chain started on a temporary be passed to the add lambda
// in buildGroups; the temporary lives until that statement ends. Setters overwrite what an earlier
// call set, whereas add() appends.
class GroupBuilder {
public:
    // Groups marked maintenanceOnly() pass an empty plant table, so
    // table(TransferRecordKind::Plant) gives an empty name for them. Ask inRecord() before using
    // the plant table.
    GroupBuilder(const char* name, const char* plantTable, const char* maintenanceTable) {
        m_group.Name = QString::fromLatin1(name);
        m_group.PlantTable = QString::fromLatin1(plantTable);
        m_group.MaintenanceTable = QString::fromLatin1(maintenanceTable);
    }
    // The parent is stored by name and not checked here; path() looks it up later and throws if no
    // such group exists. The call also sets Occurrences, to 1 unless told otherwise, so it would
    // undo an earlier repeated().
    GroupBuilder& below(const char* parent, int occurrences = 1) {
        m_group.Parent = QString::fromLatin1(parent);
        m_group.Occurrences = occurrences;
        return *this;
    }
    // For groups that introduce their own numbering. The named element must also be added, as the
    // first one, or build() throws.
    GroupBuilder& repeated(int occurrences, const char* numberElement) {
        m_group.Occurrences = occurrences;
        m_group.NumberElement = QString::fromLatin1(numberElement);
        return *this;
    }
    // Sets the key without touching Occurrences, which count per parent. Wartung_Vorklaerung stays
    // at 1: twelve chambers give twelve maintenance groups, one in each chamber, and each repeats
    // its chamber's VKNummer.
    GroupBuilder& numbered(const char* numberElement) {
        m_group.NumberElement = QString::fromLatin1(numberElement);
        return *this;
    }
    // Only the flag is set; it makes inRecord() false for plant records, which is how groups(kind)
    // and children() come to skip the group.
    GroupBuilder& maintenanceOnly() {
        m_group.MaintenanceOnly = true;
        return *this;
    }
    GroupBuilder& mayBeMissing() {
        m_group.MayBeMissing = true;
        return *this;
    }
    // Elements are appended, so the order of the add() calls is the order of the elements in the
    // record.
    GroupBuilder& add(std::initializer_list<TransferElement> elements) {
        m_group.Elements.insert(m_group.Elements.end(), elements.begin(), elements.end());
        return *this;
    }
    GroupBuilder& add(const Elements& elements) {
        m_group.Elements.insert(m_group.Elements.end(), elements.begin(), elements.end());
        return *this;
    }
    // The elements that version 4.05 lacks.
    GroupBuilder& notIn405(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            // Only elements added so far are found, so notIn405() belongs after the add() calls it
            // refers to. Just the first element of a name is marked.
            auto e = std::find_if(m_group.Elements.begin(), m_group.Elements.end(),
                                  [&](const TransferElement& x) { return x.Name == QLatin1String(name); });
            // An unknown name is an error, as a mistyped one would otherwise leave its element in
            // 4.05 records unnoticed. Names of checklist columns are checked against the catalogue
            // in the same way.
            if (e == m_group.Elements.end())
                throw std::logic_error(std::string("no element ") + name + " in " +
                                       m_group.Name.toStdString());
            e->NotIn405 = true;
        }
        return *this;
    }
    TransferGroup build() {
        // Keeps the number at the front of each numbered group, where it precedes the values it
        // belongs to. front() requires an element, so a group with a number element must have had
        // add() called before this.
        if (!m_group.NumberElement.isEmpty() && m_group.Elements.front().Name != m_group.NumberElement)
            throw std::logic_error("the number element comes first: " + m_group.Name.toStdString());
        // Moves the group out instead of copying all its elements; the builder is spent afterwards
        // and build() must not be called on it again.
        return std::move(m_group);
    }

private:
    TransferGroup m_group;
};

// The sludge-level readings of compartments 1 to 4: a "not required" box and three readings each.
Elements sludgeLevelReadings() {
    Elements elements;
    // Four compartments with four elements each give 16, grouped by compartment: the box of
    // compartment 1, its three readings, then compartment 2.
    for (int k = 1; k <= 4; ++k) {
        // Replaces %1 with the compartment and %2 with the suffix: k = 2 and "WT" give
        // "SchlSpiegelMessgK2_WT".
        const auto name = [k](const char* suffix) {
            return QStringLiteral("SchlSpiegelMessgK%1_%2").arg(k).arg(QLatin1String(suffix)).toLatin1();
        };
        // The byte array returned by name() lives to the end of this statement, long enough for
        // flag() to copy it. The box itself is not optional, unlike the readings that follow.
        elements.push_back(flag(name("nE").constData()));
        for (const char* reading : {"WT", "BodSchl", "SchwSchl"})
            elements.push_back(opt(dec(name(reading).constData())));
    }
    return elements;
}

// Makes one element per compartment from a pattern with a single %1: "Schlammanteil%1" gives
// Schlammanteil1 to Schlammanteil4. The decimals stay at the general form, and optional decides
// whether each goes through opt().
Elements compartmentElements(const char* pattern, Form form, bool optional) {
    Elements elements;
    for (int k = 1; k <= 4; ++k) {
        const QByteArray name = QString::fromLatin1(pattern).arg(k).toLatin1();
        TransferElement e = element(name.constData(), form);
        elements.push_back(optional ? opt(e) : e);
    }
    return elements;
}

// The sequence of the add calls is the sequence of groups in a maintenance record, and a plant
// record uses the same sequence without the maintenance-only groups. A nested group has to follow
// its parent, so insert new groups at their place in the record rather than at the end.
std::vector<TransferGroup> buildGroups() {
    std::vector<TransferGroup> groups;
    // Takes the builder by non-const reference because build() empties it.
    const auto add = [&groups](GroupBuilder& builder) { groups.push_back(builder.build()); };

    // The texts, the decimals and VerfahrenBRAnzBehaelter may be left out when NULL. IstAktiv and
    // the two dates must be present with a value, as they are neither optional nor allowed to be
    // empty.
    add(GroupBuilder("Anlage_Allgemein", "tblanl", "tblanl")
            .add({flag("IstAktiv"),
                  text("AnlagenNr"),
                  nullable(whole("VerfahrenBRAnzBehaelter")),
                  text("Strasse"),
                  text("HausNr"),
                  text("Laenderkennung"),
                  text("PLZ"),
                  text("Ort"),
                  text("Ortsteil"),
                  text("Ansprechpartner"),
                  emptyInPlantExport(text("TelefonNr")),
                  text("Gemarkung"),
                  text("Flur"),
                  text("Flurstueck"),
                  text("Rechtswert"),
                  text("Hochwert"),
                  date("DatumWartungsvertrag"),
                  dec("AnlageAusgelegtEW"),
                  dec("GesamtgroesseVK", 1),
                  date("DatumNaechsteWartung"),
                  text("Breitengrad"),
                  text("Laengengrad")}));

    // DefBundeslaenderID is the one whole number here that may be absent; the others are always
    // expected, since their columns start with a default.
    add(GroupBuilder("Anlage_Erlaubnis", "tblanl_erlaubnis", "tblanl_erlaubnis")
            .add({nullable(whole("DefBundeslaenderID")), whole("DefUWBID"), text("AZ_UWB"),
                  text("ErlaubnisNr"), date("DatumEinlErlaubnis"), date("ErlBefristungErlaubnis"),
                  date("ErlDatumGenehmigung"), date("ErlBefristungGenehmigung"),
                  date("ErlDatumInbetriebnahme"), date("ErlDatumAbnahme"), whole("Wartungshaeufigkeit"),
                  flag("Eigenwartung"), whole("Wartungsvertrag"), whole("ErlGefordReinigungsklasse"),
                  whole("ErlZusReinigungsklasse")}));

    // Up to twelve chambers, told apart by VKNummer. Being optional does not imply being absent
    // from 4.05: EW is in the list at the end, but the Groesse_VK values and
    // Anordnung_unter_Wasserspiegel are not and stay in both versions. The list therefore has to
    // be kept by hand.
    add(GroupBuilder("Anlage_Vorklaerung", "tblanl_vk", "tblanl_vk")
            .repeated(12, "VKNummer")
            .add({whole("VKNummer"), flag("IstAktiv"), flag("AbflusslSammelgr"), opt(dec("EW")),
                  flag("Haeuslich"), whole("HaeuslichTyp"), flag("Gewerblich"), whole("GewerblichTyp"),
                  opt(dec("Plaetze")), opt(dec("Mitarbeiter")), whole("Wasserversorgung"),
                  opt(dec("AbstandKKA", 2)), opt(dec("AbstandEinleitung", 2)), whole("DefGemeindenID"),
                  // The municipality's code number is typed text, kept as text.
                  text("KennNrGemeinde"), whole("DefVerbaendeID"), text("Bezeichnung"), text("Hersteller"),
                  whole("Art"), whole("DefAnlVKAusfuehrungenID"), whole("DefAnlVKUeberlaeufeID"),
                  opt(dec("Anordnung_unter_Wasserspiegel")), flag("Abscheider"), opt(dec("Nenngroesse", 1)),
                  opt(dec("Groesse_VK", 3)), opt(dec("Groesse_VK1", 3)), opt(dec("Groesse_VK2", 3)),
                  opt(dec("Groesse_VK3", 3)), opt(dec("Groesse_VK4", 3)), flag("KundeIdentisch"),
                  text("AnlagenNummerVK"), date("VertragsDatum"), text("Rechtswert"), text("Hochwert"),
                  text("Gemarkung"), text("Flur"), text("Flurstueck"), text("Breitengrad"),
                  text("Laengengrad")})
            .notIn405({"EW", "Plaetze", "Mitarbeiter", "AbstandKKA", "AbstandEinleitung", "Nenngroesse"}));

    // The plant record carries the owner's address in every chamber; the
    // maintenance record the chamber's operator at the time of the maintenance.
    add(GroupBuilder("Anlage_VorklaerungBetreiber", "tblanl_eigentuemer", "tblwrt_anl_vk_betreiber")
            .below("Anlage_Vorklaerung")
            .mayBeMissing()
            .add({text("Strasse"), text("HausNr"), text("Laenderkennung"), text("PLZ"), text("Ort"),
                  text("Ortsteil"), text("Nachname"), emptyInPlantExport(text("TelefonNr"))}));

    // Nested in the chamber of the plant part, so it exists once per chamber and only in
    // maintenance records. The checklist columns come from the catalogue and sit between the
    // number and flag at the front and the hand-written sludge elements, which are not part of it.
    add(GroupBuilder("Wartung_Vorklaerung", "", "tblwrt_vk")
            .below("Anlage_Vorklaerung")
            .numbered("VKNummer")
            .maintenanceOnly()
            .add({whole("VKNummer"), flag("IstAktiv")})
            .add(checklistOfTable("tblwrt_vk"))
            .add(sludgeLevelReadings())
            .add(compartmentElements("Schlammanteil%1", Form::Decimal, true))
            .add({opt(dec("SchlammWasser"))})
            .add(compartmentElements("FaekalSchlAbfErf_K%1", Form::Flag, false))
            .add({opt(whole("FaekalSchlAbfErf_TermQuartal")), opt(whole("FaekalSchlAbfErf_TermJahr")),
                  flag("FaekalSchlAbfErf_sofort"), flag("FaekalSchlAbfErf_Termin"),
                  flag("FaekalSchlAbfErf_nE"), flag("LetzteFaekalSchlAbfNV"),
                  opt(whole("LetzteFaekalSchlAbfMonat")), opt(whole("LetzteFaekalSchlAbfJahr")),
                  opt(whole("AnzahlAngschlEinw")), flag("Selbstentsorger")})
            .notIn405({"AnzahlAngschlEinw"}));

    // All four optional values are missing from 4.05, so a shaft has nine elements in 4.06 and
    // five in 4.05.
    add(GroupBuilder("Anlage_Pumpenschacht", "tblanl_ps", "tblanl_ps")
            .repeated(3, "PSNummer")
            .add({whole("PSNummer"), flag("Vorhanden"), whole("Ausfuehrung"), opt(whole("SchachtDN")),
                  text("Pumpenhersteller"), text("Pumpentyp"), opt(dec("Pumpenleistung", 1)),
                  opt(dec("Pumpensumpfvolumen", 2)), opt(dec("Pumpenlaufzeit", 1))})
            .notIn405({"SchachtDN", "Pumpenleistung", "Pumpensumpfvolumen", "Pumpenlaufzeit"}));

    // A single group without a number element, in contrast to the pump shafts, hence no key at the
    // front.
    add(GroupBuilder("Anlage_Pufferbehaelter", "tblanl_pufbehaelter", "tblanl_pufbehaelter")
            .add({flag("PBVorhanden"), whole("PBAusfuehrung"), opt(whole("PBSchachtDN")),
                  opt(dec("PBPuffervolumen", 1)), text("PBPumpenhersteller"), text("PBPumpentyp"),
                  opt(dec("PBPumpenleistung", 1))})
            .notIn405({"PBSchachtDN", "PBPuffervolumen", "PBPumpenleistung"}));

    // Every element made with opt() is also named in notIn405(), while the flags, texts, whole
    // numbers and dates stay in 4.05. A new optional value has to be entered in both places if
    // 4.05 is to go without it.
    add(GroupBuilder("Anlage_BiologischesVerfahren", "tblanl_bio", "tblanl_bio")
            .repeated(4, "BioNummer")
            .add({whole("BioNummer"),
                  flag("Vorhanden"),
                  text("Hersteller"),
                  text("Typ"),
                  whole("DefAnlTypenID"),
                  opt(dec("K2AnzahlStraenge")),
                  opt(dec("K2Gesamtlaenge")),
                  flag("K2Stossbeschickung"),
                  opt(dec("K3AnzahlStraenge")),
                  opt(dec("K3Gesamtlaenge")),
                  flag("K3Stossbeschickung"),
                  opt(dec("K5Oberflaeche", 1)),
                  opt(dec("K5Beettiefe", 2)),
                  flag("K5Stossbeschickung"),
                  opt(dec("K6Reaktorvolumen", 1)),
                  opt(dec("K6Membranflaeche", 1)),
                  flag("K7Belueftet"),
                  opt(dec("K7Gesamtvolumen", 1)),
                  opt(dec("K7Oberflaeche", 1)),
                  opt(dec("K7Tiefe", 1)),
                  opt(dec("K8Oberflaeche", 1)),
                  opt(dec("K8Beettiefe", 2)),
                  flag("K8Stossbeschickung"),
                  opt(dec("K9Oberflaeche", 1)),
                  opt(dec("K9Beettiefe", 2)),
                  flag("K10Beschickung"),
                  opt(dec("K10Volumen", 1)),
                  opt(dec("K10Ruecklaufverhaeltnis")),
                  opt(dec("K12Reaktorvolumen", 1)),
                  opt(dec("K12SpezOberflaeche")),
                  opt(dec("K12Oberflaeche")),
                  opt(dec("K13Reaktorvolumen", 1)),
                  opt(dec("K13SpezOberflaeche")),
                  opt(dec("K13Oberflaeche")),
                  text("K14Verfahren"),
                  text("K14Kenngroesse1Art"),
                  text("K14Kenngroesse1Wert"),
                  text("K14Kenngroesse2Art"),
                  text("K14Kenngroesse2Wert"),
                  opt(dec("K15Reaktorvolumen", 1)),
                  opt(dec("K15TSGehalt", 1)),
                  opt(dec("K16Reaktorvolumen", 1)),
                  opt(dec("K16TSGehalt", 1)),
                  opt(dec("K16Austauschvolumen", 1)),
                  opt(dec("K17Reaktorvolumen", 1)),
                  opt(dec("K17SpezOberflaeche")),
                  opt(dec("K17Oberflaeche")),
                  flag("NetzunabhAlarm"),
                  flag("SchlammKompost"),
                  text("BauaufsZul"),
                  date("BioGueltigBis"),
                  whole("BioReinigungsklassen"),
                  whole("BioZusReinigungsklasse")})
            .notIn405({"K2AnzahlStraenge",
                       "K2Gesamtlaenge",
                       "K3AnzahlStraenge",
                       "K3Gesamtlaenge",
                       "K5Oberflaeche",
                       "K5Beettiefe",
                       "K6Reaktorvolumen",
                       "K6Membranflaeche",
                       "K7Gesamtvolumen",
                       "K7Oberflaeche",
                       "K7Tiefe",
                       "K8Oberflaeche",
                       "K8Beettiefe",
                       "K9Oberflaeche",
                       "K9Beettiefe",
                       "K10Volumen",
                       "K10Ruecklaufverhaeltnis",
                       "K12Reaktorvolumen",
                       "K12SpezOberflaeche",
                       "K12Oberflaeche",
                       "K13Reaktorvolumen",
                       "K13SpezOberflaeche",
                       "K13Oberflaeche",
                       "K15Reaktorvolumen",
                       "K15TSGehalt",
                       "K16Reaktorvolumen",
                       "K16TSGehalt",
                       "K16Austauschvolumen",
                       "K17Reaktorvolumen",
                       "K17SpezOberflaeche",
                       "K17Oberflaeche"}));

    // The stage's checklist in the record's own item order, which is not the
    // order of the grid rows; the sludge-return item that no grid shows sits
    // between the return and the scoop wheel.
    add(GroupBuilder("Wartung_BiologischesVerfahren", "", "tblwrt_bio")
            .below("Anlage_BiologischesVerfahren")
            .numbered("BioNummer")
            .maintenanceOnly()
            .add({whole("BioNummer"), flag("Vorhanden")})
            .add(checklistItems("tblwrt_bio", {{"B_Lueftung", {}},
                                               {"B_SchachtAbd", {}},
                                               {"B_Korrosion", {}},
                                               {"B_Pflanzenb", {}},
                                               {"B_Draenage", {}},
                                               {"B_Abwassert", {}},
                                               {"B_AblDichtigk1", {}},
                                               {"B_AblDichtigk",
                                                {"nE", "iO", "AblaufVerstopft", "AnlageUndicht", "Rueckstau",
                                                 "verschlammt", "oF"}},
                                               {"B_Stossbesch1", {}},
                                               {"B_Stossbesch", {}},
                                               {"B_VertEinrichtungT", {}},
                                               {"B_Tropfkoerp", {}},
                                               {"B_FuellKpFestbett", {}},
                                               {"B_FuellKp", {}},
                                               {"B_GetrMotor", {}},
                                               {"B_Beschickung", {}},
                                               {"B_BtrStdZaehler", {}},
                                               {"B_BelKompressor", {}},
                                               {"B_DruckBelueft", {}},
                                               {"B_Filtereinheit", {}},
                                               {"B_UeberschSchlAbz", {}},
                                               {"B_KlarwAbzug", {}},
                                               {"B_SchlammRueckf", {}},
                                               {"B_Nachklaerung", {}},
                                               {"B_Filterk", {}},
                                               {"B_TauchK", {}},
                                               {"B_PumpeBetrStdZ", {}},
                                               {"B_Rieselrohr", {}},
                                               {"B_SchwimmerSpar", {}},
                                               {"B_Tauchbelueftung", {}},
                                               {"B_Filtergraben", {}},
                                               {"B_HebeKreis", {}},
                                               {"B_VertSchacht", {}},
                                               {"B_Einzaeunung", {}},
                                               {"B_HWasserAlarm", {}},
                                               {"B_Stoermelder", {}},
                                               {"B_Ruecklauf", {}}}))
            .add({flag("B_SchlammRueckfRL_nE"), flag("B_SchlammRueckfRL_iO"), flag("B_SchlammRueckfRL_oF"),
                  flag("B_SchlammRueckfRL_Einstellung"), opt(dec("B_SchlammRueckfRL_ZS"))})
            .add(checklistItems("tblwrt_bio", {{"B_Schoepfwerk", {}}, {"B_VertSystem", {}}}))
            .notIn405({"B_GetrMotor_ZS", "B_Beschickung_ZS", "B_BelKompressor_Kohle", "B_BelKompressor_ZS",
                       "B_Filtereinheit_FiltZeit", "B_Filtereinheit_FiltLeist",
                       "B_Filtereinheit_Permeabilitaet", "B_KlarwAbzug_ZS", "B_PumpeBetrStdZ_ZS",
                       "B_Tauchbelueftung_ZS", "B_HebeKreis_ZS", "B_Ruecklauf_ZS", "B_SchlammRueckfRL_ZS",
                       "B_VertSystem_Sickerleist"}));

    // GueltigBis is the only date in the table that may be written empty; it must still be
    // present. BioGueltigBis of the biological stage has no such allowance.
    add(GroupBuilder("Anlage_WeitergehendeBehandlung", "tblanl_weitgb", "tblanl_weitgb")
            .repeated(3, "WeitgbNummer")
            .add({whole("WeitgbNummer"), flag("Vorhanden"), text("Hersteller"), text("Typ"),
                  whole("Verfahren"), text("K1Art"), opt(dec("K1Volumen", 1)), text("K1Material"),
                  opt(dec("K1MaterialWert")), text("K2Faellmittel"), opt(dec("K2Volumen")), text("K3Art"),
                  text("K3Hersteller"), text("K3Typ"), opt(dec("K4GesamtVolumen", 1)),
                  opt(dec("K4Oberflaeche", 1)), opt(dec("K4Teichtiefe", 1)), text("K5Verfahren"),
                  text("K5Kenngroesse1Art"), text("K5Kenngroesse1Wert"), text("K5Kenngroesse2Art"),
                  text("K5Kenngroesse2Wert"),
                  // Spelled differently from the stage's "BauaufsZul".
                  text("BaufaufsZul"), whole("Reinigungsklassen"), mayBeEmpty(date("GueltigBis"))})
            .notIn405({"K1Volumen", "K1MaterialWert", "K2Volumen", "K4GesamtVolumen", "K4Oberflaeche",
                       "K4Teichtiefe"}));

    // All names in notIn405() are catalogue columns. Renaming one in the catalogue without
    // changing it here makes the build of the whole table throw, not just this group.
    add(GroupBuilder("Wartung_WeitergehendeBehandlung", "", "tblwrt_weitgb")
            .below("Anlage_WeitergehendeBehandlung")
            .numbered("WeitgbNummer")
            .maintenanceOnly()
            .add({whole("WeitgbNummer"), flag("Vorhanden")})
            .add(checklistOfTable("tblwrt_weitgb"))
            .notIn405(
                {"F_Beschickung_ZS", "F_Rueckl_ZS", "P_Dosierpumpe_ZS", "H_UVLampe_ZS", "H_Beschickung_ZS"}));

    // Directly below the root and not repeated; mayBeMissing() concerns the whole group, whereas
    // the optional diameter concerns one element of a group that is there.
    add(GroupBuilder("Anlage_Probenahmeschacht", "tblanl_prbschacht", "tblanl_prbschacht")
            .mayBeMissing()
            .add({flag("ProbeVorhanden"), text("ProbeHersteller"), text("ProbeTyp"), whole("ProbeMaterial"),
                  opt(whole("ProbeNenndurchmesser"))})
            .notIn405({"ProbeNenndurchmesser"}));

    // The six optional values are exactly those missing from 4.05. The whole numbers at the front
    // and the texts are carried by both versions.
    add(GroupBuilder("Anlage_Einleitung", "tblanl_einleitung", "tblanl_einleitung")
            .add({whole("EinlEinleitungIn"), whole("K4Grundwasser"),
                  opt(whole("K4K0GrundwGrabenAnzStraenge")), opt(dec("K4K0GrundwGrabenGesamtlaenge")),
                  opt(dec("K4K1GrundwSchachtDurchm")), opt(dec("K4K1GrundwSchachtVersicker", 1)),
                  opt(dec("K4K2GrundwMuldeVersicker", 1)), text("K0OberflGewaessername"),
                  opt(dec("K1GesamtVolumen")), text("K2StrassenBezeichnung"), text("K2StrassenName"),
                  text("K3KanalBezeichnung"), text("K3KanalGewaessername")})
            .notIn405({"K4K0GrundwGrabenAnzStraenge", "K4K0GrundwGrabenGesamtlaenge",
                       "K4K1GrundwSchachtDurchm", "K4K1GrundwSchachtVersicker", "K4K2GrundwMuldeVersicker",
                       "K1GesamtVolumen"}));

    // The plant's owner in a plant record, the operator at the time of the
    // maintenance in a maintenance record.
    add(GroupBuilder("Anlage_Betreiber", "tblanl_eigentuemer", "tblwrt_anl_betreiber")
            .mayBeMissing()
            .add({emptyInPlantExport(text("KundenNr")), text("Firma"), text("Nachname"), text("Vorname"),
                  text("Titel"), text("Anrede"), text("Strasse"), text("HausNr"), text("Laenderkennung"),
                  text("PLZ"), text("Ort"), text("Ortsteil")}));

    // Has no notIn405() list, so both versions carry the same three elements. The date must have a
    // value; the two texts may be absent when NULL.
    add(GroupBuilder("Wartung_Allgemein", "", "tblwrt")
            .maintenanceOnly()
            .add({date("Wartungstermin"), text("Wartungsbeauftragter"), text("BehobeneMaengel")}));

    // Three blocks in a fixed order: the P_ values, the table's checklist columns, then the B_
    // values. Most optional P_ values stay in 4.05, such as P_CSB; only three of them and all six
    // B_ values are taken out.
    add(GroupBuilder("Wartung_Probenahme", "", "tblwrt_probe")
            .maintenanceOnly()
            .add({flag("P_Transport_Kuehlung4GradC"),
                  flag("P_Transport_gefroren"),
                  flag("P_Transport_dunkelhalten"),
                  flag("P_Transport_Kuevette"),
                  whole("P_Analyse"),
                  whole("P_AnalyseVerf"),
                  whole("P_Wetter1"),
                  whole("P_Wetter2"),
                  opt(dec("P_Abwassertemperatur")),
                  opt(dec("P_pHWert")),
                  opt(dec("P_absetzbareStoffe")),
                  opt(dec("P_abfiltrierbareStoffe")),
                  opt(dec("P_CSB")),
                  opt(dec("P_BSB5")),
                  opt(dec("P_NH4N")),
                  opt(dec("P_Sichttiefe_NKB")),
                  opt(dec("P_Nges")),
                  opt(dec("P_NO2")),
                  opt(dec("P_NO3")),
                  opt(dec("P_Pges")),
                  opt(dec("P_TOC")),
                  opt(dec("P_Faekalcoliform")),
                  opt(whole("P_FaekalcoliformExponent"))})
            .add(checklistOfTable("tblwrt_probe"))
            // The first stage's values; stages 2 to 4 have no element.
            .add({opt(dec("B_Abwassertemperatur")), opt(dec("B_O2Gehalt")), opt(dec("B_Schlammvolumen")),
                  opt(dec("B_TSGehalt")), opt(dec("B_Leitfaehigkeit")), opt(dec("B_pHWert"))})
            .notIn405({"P_abfiltrierbareStoffe", "P_Faekalcoliform", "P_FaekalcoliformExponent",
                       "B_Abwassertemperatur", "B_O2Gehalt", "B_Schlammvolumen", "B_TSGehalt",
                       "B_Leitfaehigkeit", "B_pHWert"}));

    // Bewertung comes before the checklist and stays in 4.05. The names taken out of 4.05 all come
    // from the catalogue, so they must match its columns exactly.
    add(GroupBuilder("Wartung_Sonstiges", "", "tblwrt_sonst")
            .maintenanceOnly()
            .add({opt(whole("Bewertung"))})
            .add(checklistOfTable("tblwrt_sonst"))
            .notIn405({"PS1_Pumpe_ZS", "PS2_Pumpe_ZS", "PS3_Pumpe_ZS", "PB_FoerdP_ZS", "SK_BeschPumpe_ZS",
                       "SK_Fuellgrad_Sep", "SK_Fuellgrad_Komp", "SK_EntlSep_Monate", "SK_EntlKomp_Monate"}));

    // The three whole numbers at the end must be present, unlike DefBundeslaenderID, which is left
    // out when NULL.
    add(GroupBuilder("Wartung_Firma", "", "tblwrt_firmen")
            .maintenanceOnly()
            .add({text("Firma1"),
                  text("Firma2"),
                  text("Strasse"),
                  text("HausNr"),
                  text("Laenderkennung"),
                  text("PLZ"),
                  text("Ort"),
                  nullable(whole("DefBundeslaenderID")),
                  text("KreisRegion"),
                  text("TelefonNr"),
                  text("MobilNr"),
                  text("FaxNr"),
                  text("Email"),
                  text("Homepage"),
                  text("GeschFuehrer"),
                  text("Gerichtsstand"),
                  text("HRNr"),
                  text("StNr"),
                  whole("ZertFachunt"),
                  whole("ZugelassenerFachbetrieb"),
                  whole("SonstigesZertifikat")}));

    return groups;
}

} // namespace

// The pointer refers into this group's own Elements. It is lasting for a group of the shared
// table, but taken from a copy it ends with that copy.
const TransferElement* TransferGroup::element(QStringView name) const {
    for (const TransferElement& e : Elements)
        if (e.Name == name)
            return &e;
    return nullptr;
}

// For V406 the first condition holds for each element and nothing is filtered; for V405 the marked
// ones drop out. The relative order stays the same, and the pointers live as long as the group
// does.
std::vector<const TransferElement*> TransferGroup::elements(TransferVersion version) const {
    std::vector<const TransferElement*> carried;
    for (const TransferElement& e : Elements)
        if (version == TransferVersion::V406 || !e.NotIn405)
            carried.push_back(&e);
    return carried;
}

QString TransferRecords::rootName(TransferRecordKind kind) {
    return kind == TransferRecordKind::Plant ? QStringLiteral("TransferSatz_Anlage")
                                             : QStringLiteral("TransferSatz_Wartung");
}

QString TransferRecords::versionText(TransferVersion version) {
    return version == TransferVersion::V405 ? QStringLiteral("4.05") : QStringLiteral("4.06");
}

QString TransferRecords::versionElementName() {
    return QStringLiteral("Version");
}

QString TransferRecords::listRootName() {
    return QStringLiteral("TransferListe");
}

// Built on the first call, and safely so if several threads arrive together. If buildGroups
// throws, nothing is kept and the next call tries again. The table is const and lasts until the
// program ends, so the pointers and references given out by the functions below stay valid.
const std::vector<TransferGroup>& TransferRecords::groups() {
    static const std::vector<TransferGroup> table = buildGroups();
    return table;
}

// A maintenance record gets all 18 groups; a plant record gets 11, without the seven that are
// maintenance-only.
std::vector<const TransferGroup*> TransferRecords::groups(TransferRecordKind kind) {
    std::vector<const TransferGroup*> found;
    for (const TransferGroup& g : groups())
        if (g.inRecord(kind))
            found.push_back(&g);
    return found;
}

// Starting with an empty parent and calling this again for each group found walks the whole record
// tree in order. For "Anlage_Vorklaerung" a maintenance record yields Anlage_VorklaerungBetreiber
// and Wartung_Vorklaerung, a plant record only the first. An unknown parent gives an empty list,
// not an exception.
std::vector<const TransferGroup*> TransferRecords::children(TransferRecordKind kind, QStringView parent) {
    std::vector<const TransferGroup*> found;
    for (const TransferGroup* g : groups(kind))
        if (g->Parent == parent)
            found.push_back(g);
    return found;
}

// Searches all groups regardless of record kind, so a maintenance-only group is found as well. A
// caller that handles plant records has to check inRecord() itself.
const TransferGroup& TransferRecords::group(QStringView name) {
    for (const TransferGroup& g : groups())
        if (g.Name == name)
            return g;
    throw std::out_of_range("no transfer group " + name.toString().toStdString());
}

// Climbs from the group to the root and joins the names on the way back. The kind only selects the
// root's name and is not checked against the group, so pass a kind for which inRecord() is true.
QString TransferRecords::path(TransferRecordKind kind, const TransferGroup& group) {
    const QString own = QLatin1Char('/') + group.Name;
    if (group.Parent.isEmpty())
        return QLatin1Char('/') + rootName(kind) + own;
    // For Wartung_Vorklaerung the inner call returns "/TransferSatz_Wartung/Anlage_Vorklaerung",
    // as that parent has none itself, and own is appended. The class name is needed because the
    // parameter group hides the function. The recursion ends only if the parent names form no
    // cycle.
    return path(kind, TransferRecords::group(group.Parent)) + own;
}

} // namespace k4::exchange
