// SPDX-License-Identifier: MIT
#include "ElfSection.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <vector>

namespace {

// Reads exactly count bytes at offset; false when the file is shorter.
bool readAt(std::ifstream& file, std::uint64_t offset, void* out, std::size_t count)
{
    // A short read leaves the stream in a failed state, in which seekg() would do nothing.
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(file.gcount()) == count;
}

bool hostByteOrder(unsigned char dataEncoding)
{
    // The byte at the lowest address is 1 only on a little-endian machine. Headers are copied
    // straight into structs without swapping, so a file in the other order has to be refused.
    const std::uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return dataEncoding == (first == 1 ? ELFDATA2LSB : ELFDATA2MSB);
}

template <class Ehdr, class Shdr>
std::optional<std::string> readSection(std::ifstream& file, std::uint64_t fileSize, const std::string& name,
                                       std::size_t maxSize)
{
    Ehdr header{};
    // Entries are read at a stride of sizeof(Shdr), so a table with another entry size is refused;
    // offset 0 means there is no section table.
    if (!readAt(file, 0, &header, sizeof header) || header.e_shentsize != sizeof(Shdr) ||
        header.e_shoff == 0)
        return std::nullopt;
    auto sectionHeader = [&](std::uint64_t index) -> std::optional<Shdr> {
        Shdr section{};
        const std::uint64_t at = header.e_shoff + index * sizeof(Shdr);
        // Comparing at with fileSize first keeps the subtraction from wrapping below zero.
        if (at > fileSize || fileSize - at < sizeof(Shdr) || !readAt(file, at, &section, sizeof section))
            return std::nullopt;
        return section;
    };
    // Large section counts and string table indices live in the first section header.
    const std::optional<Shdr> first = sectionHeader(0);
    if (!first)
        return std::nullopt;
    const std::uint64_t count = header.e_shnum != 0 ? header.e_shnum : first->sh_size;
    const std::uint64_t namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first->sh_link;
    // Reading header 0 has shown that e_shoff lies within the file. Dividing the remaining bytes
    // avoids multiplying an untested count: with 1000 bytes, a table at 680 and 64-byte headers,
    // at most 5 sections fit.
    if (count > (fileSize - header.e_shoff) / sizeof(Shdr) || namesIndex >= count)
        return std::nullopt;

    auto contents = [&](const Shdr& section, std::uint64_t limit) -> std::optional<std::string> {
        // A SHT_NOBITS section takes no space in the file, so its size says nothing about bytes to
        // read there.
        if (section.sh_type == SHT_NOBITS || section.sh_size > limit || section.sh_offset > fileSize ||
            fileSize - section.sh_offset < section.sh_size)
            return std::nullopt;
        std::string bytes(static_cast<std::size_t>(section.sh_size), '\0');
        if (!readAt(file, section.sh_offset, bytes.data(), bytes.size()))
            return std::nullopt;
        return bytes;
    };
    const std::optional<Shdr> namesHeader = sectionHeader(namesIndex);
    if (!namesHeader)
        return std::nullopt;
    const std::optional<std::string> names = contents(*namesHeader, fileSize);
    if (!names)
        return std::nullopt;
    // Entry 0 is the reserved null section, never a candidate.
    for (std::uint64_t i = 1; i < count; ++i) {
        const std::optional<Shdr> section = sectionHeader(i);
        if (!section)
            return std::nullopt;
        // A bad name offset skips just this section, whereas an unreadable header ends the search.
        if (section->sh_name >= names->size())
            continue;
        // The string's own terminator stops the comparison even if the table's last name lacks
        // one.
        const char* sectionName = names->c_str() + section->sh_name;
        // The first match decides: if its contents are refused, no later section of the same name
        // is tried.
        if (name == sectionName)
            return contents(*section, maxSize);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ReadElfSection(const std::string& path, const std::string& sectionName,
                                          std::size_t maxSize)
{
    // Opening at the end lets tellg() report the file size, which the later bounds checks rely on.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return std::nullopt;
    const std::streamoff end = file.tellg();
    if (end <= 0)
        return std::nullopt;
    const auto fileSize = static_cast<std::uint64_t>(end);
    unsigned char ident[EI_NIDENT] = {};
    if (!readAt(file, 0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        !hostByteOrder(ident[EI_DATA]))
        return std::nullopt;
    // The class byte selects the struct widths; apart from these, both classes follow the same
    // steps.
    if (ident[EI_CLASS] == ELFCLASS64)
        return readSection<Elf64_Ehdr, Elf64_Shdr>(file, fileSize, sectionName, maxSize);
    if (ident[EI_CLASS] == ELFCLASS32)
        return readSection<Elf32_Ehdr, Elf32_Shdr>(file, fileSize, sectionName, maxSize);
    return std::nullopt;
}
