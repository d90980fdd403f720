/*
 * Holds the one SystemServices object of the process; installServices() must have run before
 * services() is first called, or that call throws.
 */
#include "SystemServices.h"

#include <stdexcept>

namespace k4::sys {

namespace {

std::unique_ptr<SystemServices>& installed() {
    static std::unique_ptr<SystemServices> instance;
    return instance;
}

} // namespace

SystemServices& services() {
    auto& instance = installed();
    if (!instance)
        throw std::logic_error("no SystemServices installed");
    return *instance;
}

std::unique_ptr<SystemServices> installServices(std::unique_ptr<SystemServices> replacement) {
    // The caller now owns the old object; references taken from services() earlier end with it.
    return std::exchange(installed(), std::move(replacement));
}

} // namespace k4::sys
