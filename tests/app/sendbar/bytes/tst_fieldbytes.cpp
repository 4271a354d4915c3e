// SPDX-License-Identifier: MIT
#include "FieldBytes.h"
#include "LineEnd.h"

#include <QtTest>

// Checks how the text of a send field becomes bytes, in plain mode with backslash escapes and in
// hex mode with digit pairs, and which bytes each line end stands for. Each table row gives the
// text, the mode, the expected bytes and a piece of the expected error. One test function runs
// them all through FieldBytes::fromText(), so a new case needs just a new row.
class TestFieldBytes : public QObject {
    Q_OBJECT
private slots:
    void bytes_data();
    void bytes();
    void lineEnds();
};

void TestFieldBytes::bytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QByteArray>("bytes");
    // Empty when the text is valid; else what the message must say.
    QTest::addColumn<QString>("error");

    QTest::newRow("empty text") << QString() << false << QByteArray() << QString();
    QTest::newRow("plain") << QStringLiteral("status") << false << QByteArray("status") << QString();
    QTest::newRow("escapes") << QStringLiteral("a\\r\\n\\t\\e\\\\b") << false << QByteArray("a\r\n\t\x1b\\b")
                             << QString();
    // The explicit length 3 is needed because the first byte is NUL, which would otherwise end the
    // array at once.
    QTest::newRow("hex escapes, both cases")
        << QStringLiteral("\\x00\\xe9\\xFF") << false << QByteArray("\x00\xe9\xff", 3) << QString();
    // The text is two backslashes and x41. The first pair gives one backslash, and x41 then stays
    // three ordinary characters instead of becoming "A".
    QTest::newRow("escaped backslash before x")
        << QStringLiteral("\\\\x41") << false << QByteArray("\\x41") << QString();
    QTest::newRow("UTF-8") << QStringLiteral("\u00e9\U0001F600") << false
                           << QByteArray("\xc3\xa9\xf0\x9f\x98\x80") << QString();
    // Positions count from 1 and point at the backslash: in ab\q it is the third character.
    QTest::newRow("unknown escape") << QStringLiteral("ab\\q") << false << QByteArray()
                                    << QStringLiteral("\"\\q\" at 3 is not an escape");
    QTest::newRow("backslash at the end")
        << QStringLiteral("ab\\") << false << QByteArray() << QStringLiteral("\"\\\" at 3 is not finished");
    QTest::newRow("\\x without digits")
        << QStringLiteral("\\x") << false << QByteArray() << QStringLiteral("\"\\x\" at 1 is not finished");
    QTest::newRow("\\x with one digit") << QStringLiteral("a\\x4") << false << QByteArray()
                                        << QStringLiteral("\"\\x4\" at 2 is not finished");
    // Here the position is that of the bad digit, not of the escape: g is the fourth character of
    // \x4g1.
    QTest::newRow("\\x with a bad digit") << QStringLiteral("\\x4g1") << false << QByteArray()
                                          << QStringLiteral("\"g\" at 4 is not a hex digit");
    // Both \q and the lone backslash after it are wrong; the message has to name the one that
    // comes first.
    QTest::newRow("first of two errors")
        << QStringLiteral("\\q\\") << false << QByteArray() << QStringLiteral("\"\\q\" at 1");

    QTest::newRow("empty hex") << QString() << true << QByteArray() << QString();
    // Blanks and tabs may stand between bytes or be left out, and the digits may be of either
    // case.
    QTest::newRow("hex with and without blanks")
        << QStringLiteral(" 55aa 01\t0D ") << true << QByteArray("\x55\xaa\x01\x0d") << QString();
    QTest::newRow("hex takes no escapes") << QStringLiteral("\\x41") << true << QByteArray()
                                          << QStringLiteral("\"\\\" at 1 is not a hex digit");
    QTest::newRow("bad hex digit") << QStringLiteral("55 aG") << true << QByteArray()
                                   << QStringLiteral("\"G\" at 5 is not a hex digit");
    // The character takes two UTF-16 units in a QString, and the message must quote both rather
    // than half of the pair.
    QTest::newRow("bad first digit, non-BMP") << QStringLiteral("55 \U0001F600") << true << QByteArray()
                                              << QStringLiteral("\"\U0001F600\" at 4 is not a hex digit");
    QTest::newRow("odd digit at the end")
        << QStringLiteral("55a") << true << QByteArray() << QStringLiteral("\"a\" at 3 is not finished");
    // A blank ends the byte, so the two digits do not join to 55 and the first one is reported.
    QTest::newRow("blank inside a byte")
        << QStringLiteral("5 5") << true << QByteArray() << QStringLiteral("\"5\" at 1 is not finished");
}

void TestFieldBytes::bytes()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    const FieldBytes result = FieldBytes::fromText(text, hex);
    QCOMPARE(result.isValid(), error.isEmpty());
    // Invalid text must yield no bytes at all, not the part before the error: the row "55 aG"
    // expects an empty array.
    QCOMPARE(result.bytes(), bytes);
    // Valid rows have an empty error column, which any string contains; for those rows the
    // validity check above does the work.
    QVERIFY2(result.error().contains(error), qPrintable(result.error()));
}

void TestFieldBytes::lineEnds()
{
    QCOMPARE(LineEnd::names(), QStringList({"None", "CR", "LF", "CR LF"}));
    // The start kind is used as an index into the names, so the order of the two has to agree.
    QCOMPARE(LineEnd::names().at(LineEnd::kStartKind), QStringLiteral("CR"));
    QCOMPARE(LineEnd::bytes(LineEnd::None), QByteArray());
    QCOMPARE(LineEnd::bytes(LineEnd::Cr), QByteArray("\r"));
    QCOMPARE(LineEnd::bytes(LineEnd::Lf), QByteArray("\n"));
    QCOMPARE(LineEnd::bytes(LineEnd::CrLf), QByteArray("\r\n"));
}

QTEST_GUILESS_MAIN(TestFieldBytes)
#include "tst_fieldbytes.moc"
