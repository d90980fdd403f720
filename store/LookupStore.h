#pragma once

// The lookup lists and single values that the windows show: states, water
// authorities, municipalities, associations, process types, chamber operators,
// the rows of the plant chooser and a few counts.
// Rows travel as plain structs; texts as the database gives them (empty for
// NULL). The caller owns the transaction.

#include <QString>

#include <optional>
#include <vector>

namespace k4::db {
class Transaction;
}

namespace k4::store {

struct State {
    int id = 0; // DefBundeslaenderID
    QString name;
    QString abbreviation; // Kuerzel
};

struct ProcessType {
    int id = 0; // DefAnlTypenID
    QString name;
};

struct WaterAuthority {
    int id = 0; // DefUWBID
    QString name;
    QString type;
};

struct Municipality {
    int id = 0; // DefGemeindenID
    QString name;
    QString type;
    QString key; // Schluessel
};

struct Association {
    int id = 0; // DefVerbaendeID
    QString name;
    QString number; // VerbandNr
};

// An operator recorded with the first chamber of a maintenance.
struct ChamberOperator {
    QString surname;
    QString town;
    QString street;
    int wrtId = 0;
    int wrtVkId = 0;
};

// One row of the plant chooser.
struct PlantChoice {
    QString permitNumber;       // ErlaubnisNr
    QString municipalityNumber; // KennNrGemeinde of chamber 1
    QString town;
    QString street;
    QString houseNumber;
    int anlId = 0;
};

class LookupStore {
public:
    // Every state, in the order the database gives them.
    static std::vector<State> states(k4::db::Transaction& transaction);
    // The process types in their sort order.
    static std::vector<ProcessType> processTypes(k4::db::Transaction& transaction);
    // The lists of one state, by name; no state gives none.
    static std::vector<WaterAuthority> waterAuthorities(k4::db::Transaction& transaction,
                                                        std::optional<int> stateId);
    static std::vector<Municipality> municipalities(k4::db::Transaction& transaction,
                                                    std::optional<int> stateId);
    static std::vector<Association> associations(k4::db::Transaction& transaction,
                                                 std::optional<int> stateId);
    // The operators of first chambers, by surname.
    static std::vector<ChamberOperator> chamberOperators(k4::db::Transaction& transaction);
    // Every plant with its permit and first chamber, by permit number.
    static std::vector<PlantChoice> plantChoices(k4::db::Transaction& transaction);

    static int plantCount(k4::db::Transaction& transaction);
    // The plant's permit number; empty when the plant has none.
    static QString permitNumber(k4::db::Transaction& transaction, int anlId);
    // Whether some plant's permit carries the number.
    static bool permitNumberTaken(k4::db::Transaction& transaction, const QString& number);
};

} // namespace k4::store
