/*
 * Compares the server's page cache with kDatabasePageBuffers and writes that size to the header if
 * the cache is shared, smaller and not set there.
 */
#include "PageCache.h"

#include "platform/db/Connection.h"

namespace k4::store {

bool PageCacheTooSmall(db::Connection& connection) {
    const db::PageCache cache = connection.pageCache();
    return cache.shared && cache.headerBuffers == 0 && cache.buffers < kDatabasePageBuffers;
}

bool EnsurePageCache(db::Connection& administrator) {
    if (!PageCacheTooSmall(administrator))
        return false;
    administrator.setHeaderPageBuffers(kDatabasePageBuffers);
    return true;
}

} // namespace k4::store
