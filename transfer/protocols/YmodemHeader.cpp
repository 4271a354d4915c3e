// SPDX-License-Identifier: MIT
#include "YmodemHeader.h"

#include "ModemBlock.h"

#include <algorithm>
#include <cstring>

namespace {

// More digits than this could overflow; such a size counts as not given.
constexpr std::size_t kMaxSizeDigits = 19;

} // namespace

std::vector<uint8_t> YmodemHeader::encode() const
{
    const std::string sizeText = size ? std::to_string(*size) : std::string();
    // The name, its NUL, the size and a NUL for receivers that read the size up to one.
    const std::size_t needed = name.size() + sizeText.size() + 2;
    const std::size_t block =
        needed <= ModemBlock::kShortSize ? ModemBlock::kShortSize : ModemBlock::kLongSize;
    const std::string cut = name.substr(0, std::min(name.size(), block - sizeText.size() - 2));
    std::vector<uint8_t> data(cut.begin(), cut.end());
    data.push_back(0);
    data.insert(data.end(), sizeText.begin(), sizeText.end());
    data.resize(block, 0);
    return data;
}

bool YmodemHeader::decode(const uint8_t* data, std::size_t size, YmodemHeader& header, std::string& problem)
{
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    if (end == nullptr) {
        problem = "it does not end within its block";
        return false;
    }
    header.name.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(end - data));
    header.size.reset();
    const uint8_t* digit = end + 1;
    const uint8_t* limit = data + size;
    uint64_t value = 0;
    std::size_t digits = 0;
    for (; digit < limit && *digit >= '0' && *digit <= '9'; ++digit, ++digits)
        value = value * 10 + (*digit - '0');
    if (digits > 0 && digits <= kMaxSizeDigits)
        header.size = value;
    return true;
}
