// SPDX-License-Identifier: MIT
#include "ReceiveCapture.h"

#include "CheckedRead.h"

#include <QFile>

// Hands each block to the file in one write; a short write counts as failure, an empty block as
// success.
ReceiveCapture::ReceiveCapture(QFile& file) : file(file) {}

bool ReceiveCapture::write(const std::uint8_t* bytes, std::int32_t count)
{
    if (count <= 0)
        return true;
    // A receive worker's block, which Qt writes out of the sanitizer's sight.
    CheckedRead(bytes, std::size_t(count));
    return file.write(reinterpret_cast<const char*>(bytes), count) == count;
}
