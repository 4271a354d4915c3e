// SPDX-License-Identifier: MIT
#ifndef VERSIONBLOCK_H
#define VERSIONBLOCK_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Reads a version block: a tree of nodes addressed by paths such as "\VarFileInfo\Translation" or
// "\StringFileInfo\080904e4\ProductName", as a version resource is. A node is
//   u16 node length (little-endian, the whole node with its children)
//   u16 value length
//   key, zero-terminated 8-bit text
//   value (value length bytes)
//   child nodes, up to the node length.
// Text values carry their terminating zero; the translation table is a list of (language id,
// code page) pairs of little-endian u16. The block is only viewed, never copied.
class VersionBlock {
public:
    explicit VersionBlock(std::string_view bytes) : bytes(bytes) {}

    // The value bytes at path; none when the path is missing or the block is malformed there.
    // Keys compare without regard to ASCII letter case.
    std::optional<std::string_view> query(std::string_view path) const;

private:
    std::string_view bytes;
};

// The little-endian u16 at offset at; bytes holds at least two from there.
inline std::uint16_t readU16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

#endif
