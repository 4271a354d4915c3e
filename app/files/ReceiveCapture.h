// SPDX-License-Identifier: MIT
#ifndef RECEIVECAPTURE_H
#define RECEIVECAPTURE_H

#include <cstdint>

class QFile;

// Writes received bytes to a file exactly as they were read.
class ReceiveCapture {
public:
    // file is open for writing and outlives the capture.
    explicit ReceiveCapture(QFile& file);

    // False when the file took not all of them; its error string says why.
    bool write(const std::uint8_t* bytes, std::int32_t count);

private:
    QFile& file;
};

#endif
