#pragma once

// The page cache a database asks its server for. Firebird's SuperServer keeps
// one cache of a database's pages for every attachment, by default 2,048
// pages (32 MB of 16 KB pages); a database of 20,000 plants with 200,000
// maintenances holds about 11,500 pages, and a search through its plants and
// their latest maintenances touches most of them, so with the default cache
// every search reads thousands of pages again. The database's header can ask
// for a larger cache: the server takes it when it next opens the database.
//
// Where the server gives every attachment a cache of its own (Classic,
// SuperClassic), the header stays as it is: there each of the program's
// connections would take that much memory. A header that asks for a size
// already (an administrator's choice) is kept too.

namespace k4::db {
class Connection;
}

namespace k4::store {

// 256 MB of 16 KB pages.
inline constexpr int kDatabasePageBuffers = 16384;

// Whether the database's server keeps one cache for every attachment, the
// header asks for no size of its own, and the server's default is smaller
// than kDatabasePageBuffers.
bool PageCacheTooSmall(db::Connection& connection);

// Writes kDatabasePageBuffers into the header when PageCacheTooSmall; true
// when it did. Needs the administrator's (or the owner's) connection; throws
// DbError when the server refuses.
bool EnsurePageCache(db::Connection& administrator);

} // namespace k4::store
