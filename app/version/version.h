// SPDX-License-Identifier: MIT
#ifndef VERSION_H
#define VERSION_H

#include <memory>
#include <string_view>

// Build number shown after the version; not part of the version information.
constexpr int kBuildNumber = 7487;

// The About text, "<product name>\r\nV<product version> (<build>)\r\n<legal notice>", read afresh
// from the version information embedded in the running program's own file; none when that file
// cannot be opened or memory runs out.
std::unique_ptr<char[]> GetVersionText();

// The About text made from a version block (VersionBlock.h); values missing from it show as "?".
std::unique_ptr<char[]> VersionTextFromBlock(std::string_view block);

#endif
