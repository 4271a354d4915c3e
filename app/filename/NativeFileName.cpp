// SPDX-License-Identifier: MIT
#include "NativeFileName.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns file names given as bytes into text and back without loss, and opens files by those bytes.
// decode() takes each valid UTF-8 sequence as text and turns any other byte into a lone low
// surrogate, which encode() turns back. fromDialog() mends names that Qt has already read lossily
// by searching their folders, and open() goes round QFile's own name encoding where that would
// give other bytes.
constexpr char16_t kEscapeBase = 0xDC00;

// Bytes below 0x80 decode as ASCII and are not escaped, so U+DC00 to U+DC7F do not count as
// escapes.
bool isEscape(char16_t unit)
{
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

// The length of the valid UTF-8 sequence at bytes[at] and its code point; 0 when there is none.
int validSequence(const QByteArray& bytes, qsizetype at, char32_t& codePoint)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        // The least code point that needs this length; a smaller result is an overlong form and is
        // refused at the end, as E0 80 80 is, giving 0 where 0x800 is the least.
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is no sequence; decode() then escapes its lead
    // byte alone.
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        // Six bits join per byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    // ED B2 80 would give U+DC80, the very unit that stands for the byte 0x80, and encode() could
    // not tell the two apart.
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint < minimum || codePoint > 0x10FFFF || surrogate ? 0 : length;
}

// The one entry of folder (empty: the current one) that Qt reads as part, by its bytes; part's
// own bytes when none or several do.
QString entryReadAs(const QByteArray& folder, const QString& part)
{
    // A folder that cannot be opened leaves listing null: the loop is passed over and part comes
    // back unchanged.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.isEmpty() ? "." : folder.constData()),
                                                      ::closedir);
    QByteArray found;
    int matches = 0;
    while (listing) {
        const dirent* entry = ::readdir(listing.get());
        if (entry == nullptr)
            break;
        if (QFile::decodeName(entry->d_name) == part) {
            found = entry->d_name;
            ++matches;
        }
    }
    // Names that differ only in their invalid bytes can read alike in Qt, so with two matches none
    // is picked.
    return matches == 1 ? NativeFileName::decode(found) : part;
}

int openFlags(QIODevice::OpenMode mode)
{
    if (!(mode & QIODevice::WriteOnly))
        return O_RDONLY;
    return O_WRONLY | O_CREAT | (mode & QIODevice::Append ? O_APPEND : O_TRUNC);
}

} // namespace

QString NativeFileName::decode(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t codePoint = 0;
        if (const int length = validSequence(bytes, at, codePoint); length > 0) {
            name.append(QStringView(QChar::fromUcs4(codePoint)));
            at += length;
        } else {
            // Only one byte is used up, so a valid sequence right behind it is still found: 61 FF
            // 62 gives a, U+DCFF, b.
            name.append(QChar(kEscapeBase + static_cast<unsigned char>(bytes[at])));
            ++at;
        }
    }
    return name;
}

QByteArray NativeFileName::encode(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        // The low half of a real pair can lie in the escape range: U+10080 is D800 DC80. It
        // belongs to its character and must not become the byte 0x80.
        const bool pairedLow = i > 0 && name.at(i - 1).isHighSurrogate();
        if (!isEscape(unit) || pairedLow)
            continue;
        bytes += QStringView(name).mid(runStart, i - runStart).toUtf8();
        bytes += static_cast<char>(unit - kEscapeBase);
        runStart = i + 1;
    }
    bytes += QStringView(name).mid(runStart).toUtf8();
    return bytes;
}

bool NativeFileName::isEscapedByte(QChar unit)
{
    return isEscape(unit.unicode());
}

uint NativeFileName::escapedByte(QChar unit)
{
    return unit.unicode() - kEscapeBase;
}

QString NativeFileName::fromDialog(const QString& chosen)
{
    struct stat status {};
    // A name that exists just as given may really contain U+FFFD and is kept. lstat() lets a link
    // count even if its target is gone.
    if (!chosen.contains(QChar::ReplacementCharacter) || ::lstat(encode(chosen).constData(), &status) == 0)
        return chosen;
    QString found;
    const QStringList parts = chosen.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            found += QLatin1Char('/');
        // The path mended so far is the folder searched for the next part, so the parts have to be
        // taken from left to right.
        found +=
            parts[i].contains(QChar::ReplacementCharacter) ? entryReadAs(encode(found), parts[i]) : parts[i];
    }
    return found;
}

bool NativeFileName::open(QFile& file, const QString& name, QIODevice::OpenMode mode)
{
    const QByteArray bytes = encode(name);
    if (bytes == QFile::encodeName(name)) {
        file.setFileName(name);
        return file.open(mode);
    }
    int descriptor = -1;
    do
        descriptor = ::open(bytes.constData(), openFlags(mode) | O_CLOEXEC, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return false;
    // On success file owns the descriptor and closes it; on failure it is still ours to close.
    if (file.open(descriptor, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(descriptor);
    return false;
}
