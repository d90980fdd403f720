/*
 * Reads the lookup lists of the store from a test database: lists by state, federal states,
 * process types, plants, permit numbers and chamber operators. Most expectations rest on seeded
 * rows, while the plant and operator tests add their own data first. Reads go through a fixture
 * helper that opens a transaction for the one call, so data created in another transaction has to
 * be committed before it is read.
 */
#include "StoreFixture.h"

#include "store/LookupStore.h"
#include "store/PlantCreation.h"

#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace k4;
using namespace k4::store;

namespace {

// id and name of each row, in the order the store gives them.
using Entries = std::vector<std::pair<int, std::string>>;

// Works for row types with id and name and keeps the order of the rows, so comparing two lists
// also checks the sorting.
template <typename Row> Entries entriesOf(const std::vector<Row>& rows) {
    Entries entries;
    for (const Row& row : rows)
        entries.emplace_back(row.id, row.name.toStdString());
    return entries;
}

class LookupStoreTest : public ::testing::Test {
protected:
    // The callback's result is complete before the transaction ends, so it must hold its own data
    // and not refer to the transaction. Nothing is committed here, which suits a helper meant for
    // reading.
    template <typename Read> auto read(Read read) {
        db::Transaction transaction(*admin);
        return read(transaction);
    }

    test::TestDatabase database;
    // Declared after the database on purpose: it is initialised from it, and members are destroyed
    // in reverse order, so the connection goes before the database.
    std::unique_ptr<db::Connection> admin = database.connectAdmin();
};

TEST_F(LookupStoreTest, TheListsOfAStateComeByNameAndNoStateGivesNone) {
    // Bundles the lists that take an optional state, so the same three questions can be put to
    // each of them.
    struct Case {
        const char* list;
        std::function<Entries(db::Transaction&, std::optional<int>)> read;
        Entries ofBavaria;
    };
    // The ids are out of order where the names are in order, as with 9101, 9105, 9104 for
    // Abensberg, Ergolding, Essenbach. Sorting by id would therefore fail.
    const Case cases[] = {
        {"water authorities",
         [](db::Transaction& t, std::optional<int> state) {
             return entriesOf(LookupStore::waterAuthorities(t, state));
         },
         {{901, "Landratsamt Kelheim"}, {902, "Landratsamt Landshut"}, {903, "Stadt Regensburg"}}},
        {"municipalities",
         [](db::Transaction& t, std::optional<int> state) {
             return entriesOf(LookupStore::municipalities(t, state));
         },
         {{9101, "Abensberg"},
          {9105, "Ergolding"},
          {9104, "Essenbach"},
          {9102, "Kelheim"},
          {9103, "Mainburg"}}},
        {"associations",
         [](db::Transaction& t, std::optional<int> state) {
             return entriesOf(LookupStore::associations(t, state));
         },
         {{255, "Abwasserzweckverband Mittlere Abens"},
          {256, "Zweckverband Isar-Vils"},
          {254, "Zweckverband zur Abwasserbeseitigung im Labertal"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(read([&](db::Transaction& t) { return c.read(t, 9); }), c.ofBavaria);
        // No state means an empty list and not the entries of all states; a state id without
        // entries, as 99 below, gives the same.
        EXPECT_TRUE(read([&](db::Transaction& t) { return c.read(t, std::nullopt); }).empty());
        EXPECT_TRUE(read([&](db::Transaction& t) { return c.read(t, 99); }).empty());
    }
}

TEST_F(LookupStoreTest, StatesAndProcessTypesComeWithTheirTexts) {
    const std::vector<State> states = read([](db::Transaction& t) { return LookupStore::states(t); });
    ASSERT_EQ(states.size(), 16u);
    // Found by its id and not by position, so the test does not depend on the order of the states.
    const auto bavaria = std::find_if(states.begin(), states.end(), [](const State& s) { return s.id == 9; });
    ASSERT_NE(bavaria, states.end());
    EXPECT_EQ(bavaria->abbreviation, "BY");

    const std::vector<ProcessType> types =
        read([](db::Transaction& t) { return LookupStore::processTypes(t); });
    ASSERT_EQ(types.size(), 15u);
    // Index 0 must hold id 1, index 14 id 15, so a gap or another order is noticed.
    for (std::size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(types[i].id, static_cast<int>(i) + 1); // SortierNr follows the id in the seed

    const std::vector<Municipality> municipalities =
        read([](db::Transaction& t) { return LookupStore::municipalities(t, 10); });
    ASSERT_EQ(municipalities.size(), 2u);
    EXPECT_EQ(municipalities[0].type, "Gemeinde");
    EXPECT_EQ(municipalities[0].key, "44115");
    // at() throws on an empty list, so missing seed data ends in a reported failure instead of an
    // invalid access.
    EXPECT_EQ(read([](db::Transaction& t) { return LookupStore::associations(t, 10); }).at(0).number,
              "10001");
    EXPECT_EQ(read([](db::Transaction& t) { return LookupStore::waterAuthorities(t, 10); }).at(0).type,
              "Landesamt");
}

TEST_F(LookupStoreTest, PlantChooserPermitNumbersAndCountFollowThePlants) {
    // Starts from a database without plants, which makes the counts after the creation exact.
    EXPECT_EQ(read([](db::Transaction& t) { return LookupStore::plantCount(t); }), 0);
    EXPECT_TRUE(read([](db::Transaction& t) { return LookupStore::plantChoices(t); }).empty());
    int anlId = 0;
    {
        db::Transaction transaction(*admin);
        anlId = PlantCreation::create(transaction);
        // The commit must come before the reads below, since each of them opens a transaction of
        // its own. The block ends this one first.
        transaction.commit();
    }
    run(*admin, "UPDATE \"tblanl\" SET \"Ort\" = 'Kelheim', \"HausNr\" = '3a' WHERE \"AnlID\" = ?", {anlId});
    run(*admin,
        "UPDATE \"tblanl_vk\" SET \"KennNrGemeinde\" = 'K-7' WHERE \"AnlID\" = ? AND \"VKNummer\" = 1",
        {anlId});
    // A new plant gets a provisional permit number of NEU and its id, so a plant with id 5 would
    // have NEU5.
    const QString permit = QStringLiteral("NEU") + QString::number(anlId);

    EXPECT_EQ(read([](db::Transaction& t) { return LookupStore::plantCount(t); }), 1);
    const std::vector<PlantChoice> choices =
        read([](db::Transaction& t) { return LookupStore::plantChoices(t); });
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].anlId, anlId);
    EXPECT_EQ(choices[0].permitNumber, permit);
    EXPECT_EQ(choices[0].municipalityNumber, "K-7");
    EXPECT_EQ(choices[0].town, "Kelheim");
    EXPECT_EQ(choices[0].houseNumber, "3a");

    EXPECT_EQ(read([&](db::Transaction& t) { return LookupStore::permitNumber(t, anlId); }), permit);
    // The id after the only plant belongs to none, and the answer is an empty text rather than an
    // error.
    EXPECT_EQ(read([&](db::Transaction& t) { return LookupStore::permitNumber(t, anlId + 1); }), QString());
    EXPECT_TRUE(read([&](db::Transaction& t) { return LookupStore::permitNumberTaken(t, permit); }));
    // One character more makes another number, so the check compares the whole number and not just
    // its beginning.
    EXPECT_FALSE(read([&](db::Transaction& t) { return LookupStore::permitNumberTaken(t, permit + "x"); }));
}

TEST_F(LookupStoreTest, ChamberOperatorsAreThoseOfFirstChambersBySurname) {
    // Zeller is inserted first and has the lowest key, so an answer in order of insertion or key
    // would not put Huber first.
    run(*admin, "INSERT INTO \"tblwrt_anl_vk_betreiber\" (\"WrtVKID\", \"WrtID\", \"VKNummer\", "
                "\"Nachname\", \"Ort\") "
                "VALUES (1, 10, 1, 'Zeller', 'Abensberg')");
    // Bauer would lead the list by surname but belongs to chamber 2, so the expected two rows
    // prove the filter as well as the sorting.
    run(*admin,
        "INSERT INTO \"tblwrt_anl_vk_betreiber\" (\"WrtVKID\", \"WrtID\", \"VKNummer\", \"Nachname\") "
        "VALUES (2, 10, 2, 'Bauer')");
    run(*admin,
        "INSERT INTO \"tblwrt_anl_vk_betreiber\" (\"WrtVKID\", \"WrtID\", \"VKNummer\", \"Nachname\") "
        "VALUES (3, 11, 1, 'Huber')");
    const std::vector<ChamberOperator> operators =
        read([](db::Transaction& t) { return LookupStore::chamberOperators(t); });
    ASSERT_EQ(operators.size(), 2u);
    EXPECT_EQ(operators[0].surname, "Huber");
    EXPECT_EQ(operators[0].wrtVkId, 3);
    EXPECT_EQ(operators[1].surname, "Zeller");
    EXPECT_EQ(operators[1].town, "Abensberg");
    EXPECT_EQ(operators[1].wrtId, 10);
}

} // namespace
