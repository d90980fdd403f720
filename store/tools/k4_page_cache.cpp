// Gives a database the page cache of store/PageCache where its server keeps
// one cache for every attachment: k4_page_cache DATABASE, the administrator's
// password on standard input (never on the command line). scripts/create-db
// runs it on every database it makes. Prints nothing on success.

#include "store/PageCache.h"

#include "platform/db/ClientLibrary.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QString>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: k4_page_cache SERVER/PORT:DATABASE < administrator-password\n");
        return 2;
    }
    std::string password;
    std::getline(std::cin, password);
    const k4::db::ClientLibrary client;
    try {
        k4::db::Connection connection;
        k4::db::ConnectParams params;
        params.database = QString::fromLocal8Bit(argv[1]);
        params.user = QStringLiteral("SYSDBA");
        params.password = QString::fromStdString(password);
        connection.connect(params);
        k4::store::EnsurePageCache(connection);
        connection.disconnect();
    } catch (const k4::db::DbError& error) {
        std::fprintf(stderr, "k4_page_cache: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
