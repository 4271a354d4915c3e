// SPDX-License-Identifier: MIT
#include "MacroSettings.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Checks how macros are written to and read back from the XML settings document. One test sends a
// list through toElements(), toXml(), parse() and fromChild() and expects the same list; the
// others feed hand-written elements through load(), which wraps them in a whole document. Reading
// is forgiving: a bad macro is left out and reported while its neighbours stay. This helper builds
// the expected macros, with text mode and no repeat as defaults.
Macro macro(const QString& name, const QString& text, bool hex = false,
            std::chrono::milliseconds period = 0ms)
{
    return {name, text, hex, period};
}

// The "Macros" element of a file holding the given Macro elements, read back.
MacroSettings::Loaded load(const QByteArray& macroElements)
{
    // Parses a full document rather than a bare fragment, with another setting ahead of the
    // macros, so that find() has something to pass over.
    SettingsDocument document;
    if (document.parse("<QUARNSettings1><Baud>9600</Baud><Macros>" + macroElements +
                       "</Macros></QUARNSettings1>") != SettingsDocument::ParseResult::Parsed)
        return {};
    return MacroSettings::fromChild(*document.find(MacroSettings::kElementName));
}

} // namespace

class TestMacroSettings : public QObject {
    Q_OBJECT
private slots:
    void roundTripsThroughTheFile();
    void writesOneLineAMacro();
    void leavesOutInvalidMacros_data();
    void leavesOutInvalidMacros();
    void keepsTwelve();
    void emptyClearsAndTextIsRefused();
};

void TestMacroSettings::roundTripsThroughTheFile()
{
    // Chosen for what XML could spoil: quotes, angle brackets, an ampersand and a tab in a name,
    // and blanks at both ends of a text. The periods 10 ms and 3600000 ms are the two ends of the
    // allowed range. The \x00 is stored as four characters, so no NUL reaches the file.
    const QList<Macro> macros{
        macro(QStringLiteral("Reset"), QStringLiteral("reset\\r")),
        macro(QStringLiteral("Poll <\"&\">\t\u00e9"), QStringLiteral("55 aa 01 0d"), true, 10ms),
        macro(QStringLiteral("Blanks"), QStringLiteral("  a & <b>\\x00  "), false, 3'600'000ms),
    };
    SettingsDocument document;
    // Settings stand before and after the macros, to show that the nested element does not disturb
    // its neighbours.
    document.append(QStringLiteral("SendHex"), QStringLiteral("off"));
    document.append(MacroSettings::kElementName, MacroSettings::toElements(macros));
    document.append(QStringLiteral("FileProtocol"), QStringLiteral("Raw"));
    const std::optional<QByteArray> xml = document.toXml();
    QVERIFY(xml);

    SettingsDocument back;
    QCOMPARE(back.parse(*xml), SettingsDocument::ParseResult::Parsed);
    // Finding the element after the macros proves that their nested elements were closed properly.
    QCOMPARE(back.find(QStringLiteral("FileProtocol"))->text, QStringLiteral("Raw"));
    const MacroSettings::Loaded loaded = MacroSettings::fromChild(*back.find(MacroSettings::kElementName));
    QCOMPARE(loaded.problems, QStringList());
    QCOMPARE(loaded.macros, macros);
}

void TestMacroSettings::writesOneLineAMacro()
{
    SettingsDocument document;
    document.append(MacroSettings::kElementName,
                    MacroSettings::toElements(
                        {macro(QStringLiteral("Ping"), QStringLiteral("ping\\r"), false, 1000ms)}));
    // Fixes the file format to the byte: CR LF line ends, two blanks per level, the period in
    // milliseconds. The \r of the text stays a backslash and a letter and is not turned into a
    // line end.
    QCOMPARE(document.toXml(), std::optional<QByteArray>(
                                   "<QUARNSettings1>\r\n  <Macros>\r\n"
                                   "    <Macro name=\"Ping\" hex=\"off\" period=\"1000\">ping\\r</Macro>\r\n"
                                   "  </Macros>\r\n</QUARNSettings1>\r\n"));
}

void TestMacroSettings::leavesOutInvalidMacros_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("problem");

    // Positions count from 1 within the element's text: in "55 zz" the first z is the fourth
    // character.
    QTest::newRow("bad hex") << QByteArray("<Macro name=\"Bad\" hex=\"on\">55 zz</Macro>")
                             << QStringLiteral("Macro \"Bad\": \"z\" at 4 is not a hex digit.");
    QTest::newRow("unfinished escape")
        << QByteArray("<Macro name=\"Bad\">login\\</Macro>")
        << QStringLiteral("Macro \"Bad\": The escape \"\\\" at 6 is not finished.");
    // One below the shortest period; the next row is one above the longest.
    QTest::newRow("period too short") << QByteArray("<Macro name=\"Bad\" period=\"9\">x</Macro>")
                                      << QStringLiteral("Macro \"Bad\": the repeat period 9 ms is neither 0 "
                                                        "nor between 10 and 3600000 ms.");
    QTest::newRow("period too long") << QByteArray("<Macro name=\"Bad\" period=\"3600001\">x</Macro>")
                                     << QStringLiteral("Macro \"Bad\": the repeat period 3600001 ms");
    // Read as a floating-point number this would be 1000, but just plain digits count.
    QTest::newRow("period not a number")
        << QByteArray("<Macro name=\"Bad\" period=\"1e3\">x</Macro>")
        << QStringLiteral("Macro \"Bad\": the period \"1e3\" is not a whole");
    QTest::newRow("hex neither on nor off") << QByteArray("<Macro name=\"Bad\" hex=\"yes\">x</Macro>")
                                            << QStringLiteral("Macro \"Bad\": hex is \"yes\"");
    QTest::newRow("no name") << QByteArray("<Macro>x</Macro>") << QStringLiteral("A macro has no name.");
    QTest::newRow("nothing to send") << QByteArray("<Macro name=\"Bad\"></Macro>")
                                     << QStringLiteral("Macro \"Bad\": it sends nothing.");
    // Rejected as a whole: the "a" before the nested element is not kept as the macro's text.
    QTest::newRow("element inside") << QByteArray("<Macro name=\"Bad\">a<b/></Macro>")
                                    << QStringLiteral("Macro \"Bad\": its text holds elements");
    // It is the second element because the test puts the macro "Before" ahead of it.
    QTest::newRow("not a macro") << QByteArray("<Button name=\"Bad\">x</Button>")
                                 << QStringLiteral(
                                        "Element 2 (\"Button\") of \"Macros\" is not a \"Macro\".");
}

void TestMacroSettings::leavesOutInvalidMacros()
{
    QFETCH(QByteArray, element);
    QFETCH(QString, problem);

    // The good macros on both sides show that reading goes on after the bad one. "Before" has
    // neither a hex nor a period attribute, and so also checks what a missing one means: text,
    // sent once.
    const MacroSettings::Loaded loaded = load("<Macro name=\"Before\">a</Macro>" + element +
                                              "<Macro name=\"After\" hex=\"on\" period=\"10\">0d</Macro>");
    QCOMPARE(loaded.macros,
             QList<Macro>({macro(QStringLiteral("Before"), QStringLiteral("a")),
                           macro(QStringLiteral("After"), QStringLiteral("0d"), true, 10ms)}));
    // One bad element gives one message, even if more than one thing could be said about it.
    QCOMPARE(loaded.problems.size(), 1);
    // Compares the start alone, so a row may give just the first words of a long message.
    QVERIFY2(loaded.problems.first().startsWith(problem), qPrintable(loaded.problems.first()));
}

void TestMacroSettings::keepsTwelve()
{
    QByteArray elements;
    // One more than the limit: M1 to M13.
    for (int i = 1; i <= Macro::kMaxCount + 1; ++i)
        elements += "<Macro name=\"M" + QByteArray::number(i) + "\">x</Macro>";
    const MacroSettings::Loaded loaded = load(elements);
    QCOMPARE(loaded.macros.size(), Macro::kMaxCount);
    // The first twelve stay in file order, and the surplus one is named in a message rather than
    // dropped silently.
    QCOMPARE(loaded.macros.last().name, QStringLiteral("M12"));
    QCOMPARE(loaded.problems,
             QStringList{QStringLiteral("Macro \"M13\": the bar holds 12 macros at most.")});
}

void TestMacroSettings::emptyClearsAndTextIsRefused()
{
    // An element with just white space is a valid empty list, which differs from one that cannot
    // be read: readable stays true, so a caller can tell "no macros" from "not understood".
    const MacroSettings::Loaded empty = load(" \r\n ");
    QVERIFY(empty.readable);
    QCOMPARE(empty.macros, QList<Macro>());
    QCOMPARE(empty.problems, QStringList());
    // Bare text where Macro elements belong makes the whole element unreadable, not merely one
    // macro of it.
    const MacroSettings::Loaded text = load("reset\\r");
    QVERIFY(!text.readable);
    QCOMPARE(text.problems.size(), 1);
}

QTEST_GUILESS_MAIN(TestMacroSettings)
#include "tst_macrosettings.moc"
