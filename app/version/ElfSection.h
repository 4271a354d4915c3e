// SPDX-License-Identifier: MIT
#ifndef ELFSECTION_H
#define ELFSECTION_H

#include <optional>
#include <string>

// The contents of the named section of an ELF file on disk, found through its section headers;
// none when the file cannot be read, is not an ELF file of this machine's byte order, lacks the
// section, or names offsets outside itself. Sections larger than maxSize bytes count as missing.
std::optional<std::string> ReadElfSection(const std::string& path, const std::string& sectionName,
                                          std::size_t maxSize);

#endif
