// SPDX-License-Identifier: MIT
#include "version.h"

#include "ElfSection.h"
#include "VersionBlock.h"
#include "VersionBlockWriter.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <new>
#include <optional>
#include <string>

namespace {

// Writes the program's version strings as a binary block into a named ELF section, then reads that
// section back from the program's own file to make the About text. GetVersionText fetches the
// bytes and hands them to VersionTextFromBlock, which must find the translation first, because its
// language and code page are part of the path under which each string is looked up.
constexpr VersionString kStrings[] = {
    {"CompanyName", "Quarn Systems Ltd"},
    {"FileDescription", "Quarn Board Terminal"},
    {"FileVersion", "1.2.0.0"},
    {"LegalCopyright", "Copyright (c) 2026 The Quarn Terminal developers. MIT licence."},
    {"LegalTrademarks", "Quarn is a trademark of Quarn Systems Ltd."},
    {"ProductName", "Quarn Board Terminal Application"},
    {"ProductVersion", "1.2.0"},
};
// English (United Kingdom), Windows-1252.
constexpr VersionTable kTables[] = {{0x0809, 0x04E4, kStrings, std::size(kStrings)}};
constexpr VersionDefinition kDefinition{kTables, std::size(kTables)};

// A writer of size 0 only counts the bytes, since the array type of kEmbeddedBlock needs its size
// before the block can be written.
constexpr std::size_t kBlockSize = VersionBlockWriter<0>(kDefinition).byteCount();
static_assert(kBlockSize <= 0xFFFF, "node lengths are 16-bit");

constexpr char kSectionName[] = ".quarn_version";
constexpr std::size_t kMaxBlockSize = 0x10000;
constexpr char kProgramFile[] = "/proc/self/exe";
constexpr char kMissing[] = "?";
constexpr std::size_t kPathCapacity = 256;

// Read back from the file on disk, never from memory, so the About box shows what the file says.
[[gnu::section(".quarn_version"), gnu::used]] const std::array<char, kBlockSize> kEmbeddedBlock =
    VersionBlockWriter<kBlockSize>(kDefinition).block();

std::string_view textValue(const VersionBlock& info, const char* name, std::uint16_t language,
                           std::uint16_t codePage)
{
    char path[kPathCapacity];
    // Language 0x0809, code page 0x04E4 and "ProductName" give
    // \StringFileInfo\080904e4\ProductName. A longer path is cut to fit the buffer.
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", language, codePage, name);
    const std::optional<std::string_view> value = info.query(path);
    if (!value)
        return kMissing;
    return value->substr(0, value->find('\0'));
}

std::uint16_t readU16(std::string_view bytes, std::size_t at)
{
    // Low byte first: E4 04 gives 0x04E4. The casts keep a byte above 0x7F from being
    // sign-extended over the other one. The caller checks that at + 1 is within bytes.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

} // namespace

std::unique_ptr<char[]> VersionTextFromBlock(std::string_view block)
{
    const VersionBlock info(block);
    // Without a translation of at least four bytes these stay, and the text is "?\r\nV?
    // (7487)\r\n?".
    std::string_view productVersion = kMissing;
    std::string_view legalCopyright = kMissing;
    std::string_view productName = kMissing;
    const std::optional<std::string_view> translation = info.query("\\VarFileInfo\\Translation");
    if (translation && translation->size() >= 4) {
        const std::uint16_t language = readU16(*translation, 0);
        const std::uint16_t codePage = readU16(*translation, 2);
        productVersion = textValue(info, "ProductVersion", language, codePage);
        legalCopyright = textValue(info, "LegalCopyright", language, codePage);
        productName = textValue(info, "ProductName", language, codePage);
    }
    // Room for the fixed text, the build number and the terminating zero.
    const std::size_t capacity = productName.size() + productVersion.size() + legalCopyright.size() + 32;
    std::unique_ptr<char[]> text(new (std::nothrow) char[capacity]);
    if (!text)
        return nullptr;
    // The views need not end in a zero, so each is printed with its length. The fixed characters
    // take 8, an int at most 11 and the zero 1: 20 of the 32 spare bytes.
    std::snprintf(text.get(), capacity, "%.*s\r\nV%.*s (%d)\r\n%.*s", static_cast<int>(productName.size()),
                  productName.data(), static_cast<int>(productVersion.size()), productVersion.data(),
                  kBuildNumber, static_cast<int>(legalCopyright.size()), legalCopyright.data());
    return text;
}

std::unique_ptr<char[]> GetVersionText()
{
    // A program that cannot open its own file has nothing to name: no text at all.
    if (!std::ifstream(kProgramFile))
        return nullptr;
    std::optional<std::string> block;
    // Names the line of the ReadElfSection call for the message below. Inserting or removing a
    // line between the two makes the number wrong.
    const int readLine = __LINE__ + 2;
    try {
        block = ReadElfSection(kProgramFile, kSectionName, kMaxBlockSize);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "File:%s Line:%d malloc Failed\n", __FILE__, readLine);
        return nullptr;
    }
    return VersionTextFromBlock(block ? *block : std::string_view());
}
