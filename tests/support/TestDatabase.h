#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace k4::test {

// A fresh database of the current version for one test suite: a copy of one of
// the templates that scripts/test creates (seeded only, or with the demo data
// set), on the server that scripts/test started,
// together with a program folder of its own (daten/ with the data files, the
// configuration file pointing at the test server and the credentials).
class TestDatabase {
public:
    enum class Content { Seeded, Demo };

    explicit TestDatabase(Content content = Content::Seeded);
    ~TestDatabase();

    const QString& file() const { return m_file; }
    QString connectString() const; // "127.0.0.1/port:/path/file.fdb"
    QString server() const;        // "127.0.0.1"
    QString port() const;
    db::ConnectParams adminParams() const;
    db::ConnectParams applicationParams() const;
    QString programFolder() const { return m_programFolder; }

    // Points the program's own connection functions (DatabaseConnectString and
    // friends) at this database and this program folder.
    void activate() const;

    // A connection as the administrator, for arranging and checking rows.
    std::unique_ptr<db::Connection> connectAdmin() const;

private:
    QTemporaryDir m_dir;
    QString m_file;
    QString m_programFolder;
};

// The first field of the first row of a SELECT as text; empty when there is no row.
QString valueOf(db::Connection& connection, const QString& sql, const db::Params& params = {});

// Recomputes the selectivity of the indexes of `table` (of every table when
// empty), as a database restored from a backup has it; a new database keeps
// that of its empty tables.
void recomputeIndexStatistics(db::Connection& connection, const QString& table = {});

// Opens a folder or database file of a test to the server's group when the
// server runs as another user (KLARION4_TEST_SERVER_GROUP, set by scripts/test
// for the packaged service); does nothing otherwise.
void shareWithServer(const QString& path);

// The administrator and application passwords the test run uses, read from the
// installation's credentials file.
QString adminPassword();
QString applicationPassword();

} // namespace k4::test
