// SPDX-License-Identifier: MIT
#include "LibraryModule.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {
constexpr const char* kLibraryFileName = "libZUkqio.so";
constexpr const char* kLibraryVariable = "ZUKQIO_LIBRARY";
} // namespace

LibraryModule::LibraryModule() : LibraryModule(driverLibraryPath()) {}

LibraryModule::LibraryModule(const std::string& path)
    : module(path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
}

LibraryModule::~LibraryModule()
{
    if (module != nullptr)
        dlclose(module);
}

LibraryModule::LibraryModule(LibraryModule&& other) noexcept : module(std::exchange(other.module, nullptr))
{
}

LibraryModule& LibraryModule::operator=(LibraryModule&& other) noexcept
{
    if (this != &other) {
        if (module != nullptr)
            dlclose(module);
        module = std::exchange(other.module, nullptr);
    }
    return *this;
}

void* LibraryModule::resolve(const char* name) const
{
    return module != nullptr ? dlsym(module, name) : nullptr;
}

std::string LibraryModule::driverLibraryPath()
{
    const char* chosen = std::getenv(kLibraryVariable);
    if (chosen != nullptr && *chosen != '\0')
        return chosen;
    // Found from the program's own folder, not on the loader's search path: the build tree and an
    // installed prefix hold the two in the same places.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without our own location there is nowhere trusted to load from: a bare name would make dlopen
    // search the system paths, a relative one the working directory.
    if (error)
        return {};
    return (program.parent_path() / QUARN_DRIVER_FROM_PROGRAM / kLibraryFileName)
        .lexically_normal()
        .string();
}
