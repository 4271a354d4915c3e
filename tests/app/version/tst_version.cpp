// SPDX-License-Identifier: MIT
#include "ElfSection.h"
#include "VersionBlock.h"
#include "version.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The tests look this section up in the running test program itself, so that program must be
// linked with the version block or embeddedBlock() and the "own file" row fail.
constexpr char kSection[] = ".quarn_version";
// Upper bound handed to ReadElfSection(), 65536 bytes. elfSection() also passes 8 to see that a
// section above its limit is refused rather than cut short.
constexpr std::size_t kMaxSection = 0x10000;

// Stores the low byte first and keeps 16 bits only: 0x0809 becomes the bytes 09 08.
QByteArray u16(int value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(value & 0xFF);
    bytes[1] = static_cast<char>((value >> 8) & 0xFF);
    return bytes;
}

// Lays out one node as total length, value length, zero-terminated key, value, children, with no
// padding between them. The total counts its own four header bytes: key "ProductName" with value
// "Bare" gives 4 + 12 + 4 = 20 and a value length of 4.
QByteArray node(const QByteArray& key, const QByteArray& value, const QByteArray& children = {})
{
    // QByteArray does not count its hidden terminator in size(), so the zero has to be appended to
    // be both stored and counted.
    const QByteArray keyBytes = key + '\0';
    return u16(4 + keyBytes.size() + value.size() + children.size()) + u16(value.size()) + keyBytes + value +
           children;
}

// The terminator becomes part of the value length, so "2.0.1" is stored with length 6.
QByteArray text(const QByteArray& value)
{
    return value + '\0';
}

// A string table keyed like "080904e4" holding name/value pairs.
QByteArray table(const QByteArray& key, const QList<QPair<QByteArray, QByteArray>>& values)
{
    QByteArray strings;
    for (const auto& [name, value] : values)
        strings += node(name, text(value));
    return node(key, {}, strings);
}

// Each pair takes four bytes, language before code page. {0x0809, 0x04E4} is stored as 09 08 E4 04
// and selects the table keyed "080904e4". An empty list still yields a Translation node, with
// value length 0.
QByteArray translations(const QList<QPair<int, int>>& pairs)
{
    QByteArray value;
    for (const auto& [language, codePage] : pairs)
        value += u16(language) + u16(codePage);
    return node("VarFileInfo", {}, node("Translation", value));
}

// The string tables come before the translations, so damage to the StringFileInfo node also
// affects the way to what follows it. An empty varInfo leaves the translations out altogether.
QByteArray block(const QByteArray& tables, const QByteArray& varInfo)
{
    return node("VS_VERSION_INFO", {}, node("StringFileInfo", {}, tables) + varInfo);
}

const QList<QPair<QByteArray, QByteArray>> kGoodValues = {
    {"ProductName", "Widget Tool"}, {"ProductVersion", "2.0.1"}, {"LegalCopyright", "(C) Somebody"}};

QString programFile()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace

// Checks the version text in two ways: versionText() feeds hand-built blocks, whole and damaged,
// to the formatter, while the other tests read the block embedded in a real executable. Each
// function ending in _data fills the rows for the test of the same name.
class TestVersion : public QObject {
    Q_OBJECT
private slots:
    void versionText_data();
    void versionText();
    void embeddedText();
    void embeddedBlock_data();
    void embeddedBlock();
    void elfSection_data();
    void elfSection();
};

void TestVersion::versionText_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray good = block(table("080904e4", kGoodValues), translations({{0x0809, 0x04E4}}));
    // Each of the three values falls back to its own question mark, while the "V", the bracketed
    // number and the line breaks stay.
    const QByteArray allMissing = "?\r\nV? (7487)\r\n?";
    QTest::newRow("good") << good << QByteArray("Widget Tool\r\nV2.0.1 (7487)\r\n(C) Somebody");
    QTest::newRow("none") << QByteArray() << allMissing;
    // The table is intact here, but without a translation pair there is no key to find it by.
    QTest::newRow("no translation table") << block(table("080904e4", kGoodValues), {}) << allMissing;
    QTest::newRow("empty translation table")
        << block(table("080904e4", kGoodValues), translations({})) << allMissing;
    // This pair asks for "040904b0". The block holds only "080904e4", which must not be used
    // instead.
    QTest::newRow("translation without a table")
        << block(table("080904e4", kGoodValues), translations({{0x0409, 0x04B0}})) << allMissing;
    QTest::newRow("missing value") << block(table("080904e4", {{"ProductName", "Widget Tool"},
                                                               {"LegalCopyright", "(C) Somebody"}}),
                                            translations({{0x0809, 0x04E4}}))
                                   << QByteArray("Widget Tool\r\nV? (7487)\r\n(C) Somebody");
    QTest::newRow("several translations, first used")
        << block(table("040704b0", {{"ProductName", "Werkzeug"}, {"ProductVersion", "3"}}) +
                     table("080904e4", kGoodValues),
                 translations({{0x0407, 0x04B0}, {0x0809, 0x04E4}}))
        << QByteArray("Werkzeug\r\nV3 (7487)\r\n?");
    QTest::newRow("keys compared without case")
        << block(table("080904E4", {{"productname", "Widget Tool"}}), translations({{0x0809, 0x04E4}}))
        << QByteArray("Widget Tool\r\nV? (7487)\r\n?");
    // The value must end by its length. The next node follows directly and starts with its own
    // length, 36 or 0x24, so reading on to a zero byte would give "Bare$".
    QTest::newRow("value without terminating zero")
        << block(node("080904e4", {}, node("ProductName", "Bare")), translations({{0x0809, 0x04E4}}))
        << QByteArray("Bare\r\nV? (7487)\r\n?");
    // The outer length still says 173 bytes while only 86 are left.
    QTest::newRow("truncated") << good.left(good.size() / 2) << allMissing;
    QByteArray overlong = good;
    // The first two bytes are the outer node's length, which now reads 65535.
    overlong[0] = '\xFF';
    overlong[1] = '\xFF';
    QTest::newRow("node longer than the block") << overlong << allMissing;
    QByteArray zeroLength = good;
    // A key starts four bytes after its node, behind the two length fields, so this is the offset
    // of the node's total length. With zero there, a walk that steps by length would never move
    // on.
    const int stringInfo = zeroLength.indexOf("StringFileInfo") - 4;
    zeroLength[stringInfo] = '\0';
    zeroLength[stringInfo + 1] = '\0';
    QTest::newRow("child of length zero") << zeroLength << allMissing;
}

void TestVersion::versionText()
{
    // The fetched variable hides the helper block(), as text hides text() below.
    QFETCH(QByteArray, block);
    QFETCH(QByteArray, expected);
    // The size is passed explicitly because the block contains zero bytes.
    const std::unique_ptr<char[]> text =
        VersionTextFromBlock(std::string_view(block.constData(), block.size()));
    QVERIFY(text);
    QCOMPARE(QByteArray(text.get()), expected);
}

void TestVersion::embeddedText()
{
    const std::unique_ptr<char[]> first = GetVersionText();
    // Both results are held at once, so the differing addresses checked below prove separate
    // buffers and not reuse of a freed one.
    const std::unique_ptr<char[]> second = GetVersionText();
    QVERIFY(first && second);
    QCOMPARE(QByteArray(first.get()),
             QByteArray("Quarn Board Terminal Application\r\nV1.2.0 (7487)\r\n"
                        "Copyright (c) 2026 The Quarn Terminal developers. MIT licence."));
    QVERIFY(first.get() != second.get());
}

void TestVersion::embeddedBlock_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("test program") << programFile();
    // Without this variable only the test program is checked.
    const QString program = qEnvironmentVariable("QUARN_PROGRAM");
    if (!program.isEmpty())
        QTest::newRow("QuarnTerm") << program;
}

void TestVersion::embeddedBlock()
{
    QFETCH(QString, file);
    const std::optional<std::string> bytes = ReadElfSection(file.toStdString(), kSection, kMaxSection);
    QVERIFY(bytes);
    const VersionBlock info(*bytes);
    // No byte of the expected value is zero, so the view built from the literal has the full
    // length of 4.
    QCOMPARE(info.query("\\VarFileInfo\\Translation"), std::optional<std::string_view>("\x09\x08\xe4\x04"));
    const QList<QPair<const char*, std::string_view>> expected = {
        {"ProductName", "Quarn Board Terminal Application"},
        {"ProductVersion", "1.2.0"},
        {"FileVersion", "1.2.0.0"},
        {"CompanyName", "Quarn Systems Ltd"},
        {"LegalTrademarks", "Quarn is a trademark of Quarn Systems Ltd."},
    };
    for (const auto& [name, value] : expected) {
        const std::optional<std::string_view> stored =
            info.query(std::string("\\StringFileInfo\\080904e4\\") + name);
        QVERIFY2(stored, name);
        // Stored strings include their terminator. One byte more than the view is still inside the
        // literal, so "1.2.0" is compared as six bytes.
        QCOMPARE(*stored, std::string_view(value.data(), value.size() + 1));
    }
}

void TestVersion::elfSection_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: the test program itself
    QTest::addColumn<QString>("section");
    QTest::addColumn<qulonglong>("maxSize");
    QTest::addColumn<bool>("found");

    QFile self(programFile());
    QVERIFY(self.open(QIODevice::ReadOnly));
    const QByteArray program = self.readAll();

    QTest::newRow("own file") << QByteArray() << kSection << qulonglong(kMaxSection) << true;
    QTest::newRow("missing section") << QByteArray() << ".no_such_section" << qulonglong(kMaxSection)
                                     << false;
    QTest::newRow("section above the size limit") << QByteArray() << kSection << qulonglong(8) << false;
    // A marker, not contents: elfSection() then uses a path at which no file was created.
    QTest::newRow("missing file") << QByteArray("<missing>") << kSection << qulonglong(kMaxSection) << false;
    QTest::newRow("not an ELF file") << QByteArray("#!/bin/sh\necho hello\n") << kSection
                                     << qulonglong(kMaxSection) << false;
    // A 64-bit ELF header is 64 bytes long, so the header is whole but what it points to is gone.
    QTest::newRow("header only") << program.left(64) << kSection << qulonglong(kMaxSection) << false;
    QTest::newRow("cut in half") << program.left(program.size() / 2) << kSection << qulonglong(kMaxSection)
                                 << false;
    QByteArray farTable = program;
    const int sectionTableOffset = 0x28; // e_shoff of a 64-bit header
    for (int i = 0; i < 8; ++i)
        farTable[sectionTableOffset + i] = '\xF0';
    QTest::newRow("section table beyond the end")
        << farTable << kSection << qulonglong(kMaxSection) << false;
    QByteArray badNames = program;
    const int namesIndexOffset = 0x3E; // e_shstrndx
    // Low byte first, this reads as section index 0x7FFE, or 32766.
    badNames[namesIndexOffset] = '\xFE';
    badNames[namesIndexOffset + 1] = '\x7F';
    QTest::newRow("names table index out of range")
        << badNames << kSection << qulonglong(kMaxSection) << false;
}

void TestVersion::elfSection()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, section);
    QFETCH(qulonglong, maxSize);
    QFETCH(bool, found);

    QString path = programFile();
    // Deletes the candidate file when it goes out of scope, so it has to outlive the read below.
    QTemporaryDir folder;
    if (contents == "<missing>") {
        path = folder.filePath(QStringLiteral("absent"));
    } else if (!contents.isEmpty()) {
        path = folder.filePath(QStringLiteral("candidate"));
        // Closed at the end of this branch, which flushes the bytes before ReadElfSection() opens
        // the file.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
    const std::optional<std::string> bytes =
        ReadElfSection(path.toStdString(), section.toStdString(), maxSize);
    // Leaves the test on a mismatch, so the dereference below happens only with a value present.
    QCOMPARE(bytes.has_value(), found);
    if (found)
        QVERIFY(VersionBlock(*bytes).query("\\VarFileInfo\\Translation"));
}

QTEST_GUILESS_MAIN(TestVersion)
#include "tst_version.moc"
