// SPDX-License-Identifier: MIT
#ifndef VERSIONBLOCKWRITER_H
#define VERSIONBLOCKWRITER_H

#include <array>
#include <cstddef>
#include <cstdint>

// Builds a version block (layout in VersionBlock.h) at compile time from one definition: one
// string table per translation, and the translation table listing them in the same order.

struct VersionString {
    const char* name;
    const char* text;
};

struct VersionTable {
    std::uint16_t language;
    std::uint16_t codePage;
    const VersionString* strings;
    std::size_t stringCount;
};

struct VersionDefinition {
    const VersionTable* tables;
    std::size_t tableCount;
};

// Writes into an array of N bytes and counts every byte offered, so a first pass with N = 0
// measures the block and a second pass with that size fills it.
template <std::size_t N> class VersionBlockWriter {
public:
    constexpr VersionBlockWriter(const VersionDefinition& definition)
    {
        const std::size_t root = beginNode("VS_VERSION_INFO", 0);
        const std::size_t stringInfo = beginNode("StringFileInfo", 0);
        for (std::size_t t = 0; t < definition.tableCount; ++t) {
            const VersionTable& table = definition.tables[t];
            char key[9] = {};
            writeHex(key, table.language);
            writeHex(key + 4, table.codePage);
            const std::size_t tableNode = beginNode(key, 0);
            for (std::size_t s = 0; s < table.stringCount; ++s) {
                const VersionString& string = table.strings[s];
                const std::size_t stringNode = beginNode(string.name, length(string.text) + 1);
                putText(string.text);
                endNode(stringNode);
            }
            endNode(tableNode);
        }
        endNode(stringInfo);
        const std::size_t varInfo = beginNode("VarFileInfo", 0);
        const std::size_t translation = beginNode("Translation", 4 * definition.tableCount);
        for (std::size_t t = 0; t < definition.tableCount; ++t) {
            putU16(definition.tables[t].language);
            putU16(definition.tables[t].codePage);
        }
        endNode(translation);
        endNode(varInfo);
        endNode(root);
    }

    constexpr std::size_t byteCount() const { return size; }
    constexpr const std::array<char, N>& block() const { return bytes; }

private:
    static constexpr std::size_t length(const char* text)
    {
        std::size_t n = 0;
        while (text[n] != '\0')
            ++n;
        return n;
    }

    static constexpr void writeHex(char* out, std::uint16_t value)
    {
        constexpr char kDigits[] = "0123456789abcdef";
        for (int i = 0; i < 4; ++i)
            out[i] = kDigits[(value >> (12 - 4 * i)) & 0xF];
    }

    constexpr void put(char byte)
    {
        if (size < N)
            bytes[size] = byte;
        ++size;
    }

    constexpr void putU16(std::size_t value)
    {
        put(static_cast<char>(value & 0xFF));
        put(static_cast<char>((value >> 8) & 0xFF));
    }

    constexpr void putText(const char* text)
    {
        for (std::size_t i = 0; i <= length(text); ++i)
            put(text[i]);
    }

    // Starts a node whose value the caller writes next; returns where the node starts.
    constexpr std::size_t beginNode(const char* key, std::size_t valueLength)
    {
        const std::size_t start = size;
        putU16(0);
        putU16(valueLength);
        putText(key);
        return start;
    }

    constexpr void endNode(std::size_t start)
    {
        const std::size_t nodeLength = size - start;
        if (start + 1 < N) {
            bytes[start] = static_cast<char>(nodeLength & 0xFF);
            bytes[start + 1] = static_cast<char>((nodeLength >> 8) & 0xFF);
        }
    }

    std::array<char, N> bytes{};
    std::size_t size = 0;
};

#endif
