// SPDX-License-Identifier: MIT
#include "VersionBlock.h"

#include <cstdint>

namespace {

// Finds a value in a tree of length-prefixed nodes by following a backslash-separated path down
// from the root. For each path step query() has findChild() scan the current node's children, and
// parseNode() checks a node's lengths before cutting it into views. Results point into the
// caller's bytes, which must outlive them.
constexpr std::size_t kNodeHeaderSize = 4;

struct Node {
    std::string_view key;
    std::string_view value;
    std::string_view children;
    std::size_t length = 0;
};

// The node at the start of bytes; none when its lengths do not fit inside bytes.
std::optional<Node> parseNode(std::string_view bytes)
{
    if (bytes.size() < kNodeHeaderSize)
        return std::nullopt;
    const std::size_t length = readU16(bytes, 0);
    const std::size_t valueLength = readU16(bytes, 2);
    // The smallest node is 5 bytes: the header and the zero of an empty key.
    if (length < kNodeHeaderSize + 1 || length > bytes.size())
        return std::nullopt;
    const std::string_view node = bytes.substr(0, length);
    const std::size_t keyEnd = node.find('\0', kNodeHeaderSize);
    // With length 12 and the key's zero at offset 6, at most 5 bytes remain for the value.
    if (keyEnd == std::string_view::npos || valueLength > length - keyEnd - 1)
        return std::nullopt;
    Node parsed;
    parsed.key = node.substr(kNodeHeaderSize, keyEnd - kNodeHeaderSize);
    parsed.value = node.substr(keyEnd + 1, valueLength);
    parsed.children = node.substr(keyEnd + 1 + valueLength);
    parsed.length = length;
    return parsed;
}

bool sameKey(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::optional<Node> findChild(std::string_view children, std::string_view key)
{
    while (!children.empty()) {
        const std::optional<Node> child = parseNode(children);
        if (!child)
            return std::nullopt;
        if (sameKey(child->key, key))
            return child;
        // parseNode() accepts no length below 5, so each pass shortens the list and the loop ends.
        children.remove_prefix(child->length);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string_view> VersionBlock::query(std::string_view path) const
{
    std::optional<Node> node = parseNode(bytes);
    if (!node || path.empty() || path.front() != '\\')
        return std::nullopt;
    path.remove_prefix(1);
    // The root's key is not compared, and a path of just one backslash yields the root's own
    // value.
    while (node && !path.empty()) {
        const std::size_t end = path.find('\\');
        node = findChild(node->children, path.substr(0, end));
        path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
    }
    if (!node)
        return std::nullopt;
    return node->value;
}
