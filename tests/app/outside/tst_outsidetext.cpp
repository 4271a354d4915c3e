// SPDX-License-Identifier: MIT
#include "NativeFileName.h"
#include "OutsideText.h"

#include <QtTest>

class TestOutsideText : public QObject {
    Q_OBJECT
private slots:
    void shown_data();
    void shown();
    void messageKeepsItsLineBreaks();
    void shownBytes_data();
    void shownBytes();
};

void TestOutsideText::shown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "/dev/ttyUSB0"
                           << "/dev/ttyUSB0";
    QTest::newRow("markup stays characters") << "<h1 style=color:red>log</h1>"
                                             << "<h1 style=color:red>log</h1>";
    QTest::newRow("escape sequence") << "/dev/tty\x1b[8mUSB0"
                                     << "/dev/tty\\x1b[8mUSB0";
    // A line feed is escaped here like any other control, unlike in shownMessage().
    QTest::newRow("line break and tab") << "a\nb\tc\r"
                                        << "a\\x0ab\\x09c\\x0d";
    // Built from QChar values, since a NUL inside a plain literal would end the string there.
    QTest::newRow("nul and delete") << QString(QStringLiteral("a") + QChar(0) + QChar(0x7F))
                                    << "a\\x00\\x7f";
    QTest::newRow("C1 control") << QString(QChar(0x9B)) << "\\u009b";
    QTest::newRow("right-to-left override")
        << QStringView(u"evil\u202Etxt.exe").toString() << "evil\\u202etxt.exe";
    QTest::newRow("line separator") << QStringView(u"a\u2028b").toString() << "a\\u2028b";
    // The decoded name still carries which byte was bad, so the display can print e9 rather than a
    // replacement character.
    QTest::newRow("byte of a name that was no UTF-8") << NativeFileName::decode("caf\xe9") << "caf\\xe9";
    QTest::newRow("letters beyond ASCII") << QStringView(u"Gr\u00FC\u00DFe \u20AC \U0001F600").toString()
                                          << QStringView(u"Gr\u00FC\u00DFe \u20AC \U0001F600").toString();
}

void TestOutsideText::shown()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(OutsideText::shown(text), shown);
    // Shown twice is shown once: a message built from escaped parts can go through it again.
    QCOMPARE(OutsideText::shown(shown), shown);
}

void TestOutsideText::messageKeepsItsLineBreaks()
{
    QCOMPARE(OutsideText::shownMessage(u"Settings file refused: a\x1b\nIt is larger"),
             QStringLiteral("Settings file refused: a\\x1b\nIt is larger"));
}

void TestOutsideText::shownBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII") << QByteArray("settings.quarn") << "settings.quarn";
    QTest::newRow("UTF-8") << QByteArray("gr\xc3\xbc\xc3\x9f.quarn")
                           << QStringView(u"gr\u00FC\u00DF.quarn").toString();
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.quarn") << "caf\\xe9.quarn";
    // e2 announces a three-byte sequence, but the input ends after two. Both bytes are escaped one
    // by one, with no read past the end.
    QTest::newRow("cut sequence at the end") << QByteArray("a\xe2\x82") << "a\\xe2\\x82";
    // c0 af would give 2f, the slash, by plain bit arithmetic, but UTF-8 forbids the longer form.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << "\\xc0\\xaf";
    // These bytes would decode to U+D800, a surrogate, which UTF-8 does not allow.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << "\\xed\\xa0\\x80";
    // Decodes arithmetically to 0x110000, one past the last code point.
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << "\\xf4\\x90\\x80\\x80";
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << QStringView(u"\U0001F600").toString();
    QTest::newRow("control between bad bytes") << QByteArray("\xff\x1b\xfe") << "\\xff\\x1b\\xfe";
    // A raw byte and an escaped code point of the same value read apart.
    QTest::newRow("C1 as a code point") << QByteArray("\xc2\x9b") << "\\u009b";
}

void TestOutsideText::shownBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(OutsideText::shownBytes(bytes), shown);
}

QTEST_APPLESS_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
