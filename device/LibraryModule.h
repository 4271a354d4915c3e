// SPDX-License-Identifier: MIT
#ifndef LIBRARYMODULE_H
#define LIBRARYMODULE_H

#include <string>

// Owns one load of a shared library; unloads it when destroyed.
class LibraryModule {
public:
    // Loads the driver library: ZUKQIO_LIBRARY when set, else libZUkqio.so in the program's
    // library folder, ../lib/quarnterm from the program's own.
    LibraryModule();
    // An empty path loads nothing.
    explicit LibraryModule(const std::string& path);
    ~LibraryModule();
    LibraryModule(LibraryModule&& other) noexcept;
    LibraryModule& operator=(LibraryModule&& other) noexcept;
    LibraryModule(const LibraryModule&) = delete;
    LibraryModule& operator=(const LibraryModule&) = delete;

    bool isLoaded() const { return module != nullptr; }
    // The named symbol, or null when it is missing or nothing was loaded.
    void* resolve(const char* name) const;

    // Empty when the program cannot find its own location.
    static std::string driverLibraryPath();

private:
    void* module = nullptr;
};

#endif
