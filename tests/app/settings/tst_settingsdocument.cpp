// SPDX-License-Identifier: MIT
#include "SettingsDocument.h"

#include <QtTest>

using Result = SettingsDocument::ParseResult;
// Lets the enum travel through QVariant, which addColumn<Result>() and QFETCH need. It has to
// stand at global scope and before those uses.
Q_DECLARE_METATYPE(SettingsDocument::ParseResult)

namespace {

// The children as "name=text" items, a child whose text cannot be read marked with a '!'.
QStringList describe(const SettingsDocument& document)
{
    QStringList items;
    for (const SettingsDocument::Child& child : document.children())
        items << (child.plainText ? QString() : QStringLiteral("!")) + child.name + QLatin1Char('=') +
                     child.text;
    return items;
}

// Builds a document whose entities nest: each level names the one below ten times. With levels = 9
// the single reference in Baud would expand to 10^9 copies of "lol", about three billion
// characters, from less than a kilobyte of input.
QByteArray laughs(int levels)
{
    // l0 is the only entity with literal text, so level 1 can refer to level - 1 like all the
    // others.
    QByteArray dtd = "<!DOCTYPE QUARNSettings1 [\n<!ENTITY l0 \"lol\">\n";
    for (int level = 1; level <= levels; ++level) {
        dtd += "<!ENTITY l" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i)
            dtd += "&l" + QByteArray::number(level - 1) + ';';
        dtd += "\">\n";
    }
    return dtd + "]>\n<QUARNSettings1><Baud>&l" + QByteArray::number(levels) + ";</Baud></QUARNSettings1>";
}

} // namespace

class TestSettingsDocument : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void writesLayout();
    void roundTripsAwkwardText_data();
    void roundTripsAwkwardText();
    void refusesUnwritableText_data();
    void refusesUnwritableText();
    void findTakesFirstOfName();
    void readsElements();
    void writesElements();
};

void TestSettingsDocument::parse_data()
{
    // Each row gives the input, the expected result and the children in the form describe()
    // returns. Rows that do not end in Parsed expect no children at all, even where some were
    // readable before the error.
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QStringList>("children");

    // The line ends and indentation between the children belong to the root and must not show up
    // as children or in their values.
    QTest::newRow("written layout") << QByteArray("<QUARNSettings1>\r\n  <Baud>9600</Baud>\r\n  "
                                                  "<CRLF>on</CRLF>\r\n</QUARNSettings1>\r\n")
                                    << Result::Parsed << QStringList{"Baud=9600", "CRLF=on"};
    QTest::newRow("declaration, comment, instruction")
        << QByteArray("<?xml version=\"1.0\"?>\n<!-- mine -->\n<?x y?>\n<QUARNSettings1><Baud>1</Baud>"
                      "</QUARNSettings1>\n<!-- end -->")
        << Result::Parsed << QStringList{"Baud=1"};
    QTest::newRow("empty root") << QByteArray("<QUARNSettings1/>") << Result::Parsed << QStringList();
    // Values are neither trimmed nor collapsed, and an empty element still counts as a child, with
    // empty text.
    QTest::newRow("whitespace kept in values")
        << QByteArray("<QUARNSettings1><Baud> 96 00 </Baud><Parity></Parity></QUARNSettings1>")
        << Result::Parsed << QStringList{"Baud= 96 00 ", "Parity="};
    // Text, references and CDATA arrive from an XML reader in pieces and must be joined into one
    // value. The carriage return survives because it is a reference; a literal one would be
    // normalised to a line feed.
    QTest::newRow("references and CDATA")
        << QByteArray("<QUARNSettings1><Baud>a&amp;b&#13;<![CDATA[<c>]]>&#x263A;</Baud></QUARNSettings1>")
        << Result::Parsed << QStringList{QStringLiteral("Baud=a&b\r<c>\u263A")};
    // The comment splits the value into "96" and "00", which have to be put together again as
    // 9600.
    QTest::newRow("comment inside a value")
        << QByteArray("<QUARNSettings1><Baud>96<!-- x -->00</Baud></QUARNSettings1>") << Result::Parsed
        << QStringList{"Baud=9600"};
    // An element inside CRLF spoils only that child, marked '!' by describe(); Baud after it is
    // still read.
    QTest::newRow("child holding an element")
        << QByteArray("<QUARNSettings1><CRLF><on/></CRLF><Baud>1</Baud></QUARNSettings1>") << Result::Parsed
        << QStringList{"!CRLF=", "Baud=1"};
    // The name keeps its prefix, so q:Baud and Baud are two different children.
    QTest::newRow("attributes and prefixes")
        << QByteArray("<QUARNSettings1 xmlns:q=\"urn:q\"><q:Baud>1</q:Baud><Baud a=\"2\">3</Baud>"
                      "</QUARNSettings1>")
        << Result::Parsed << QStringList{"q:Baud=1", "Baud=3"};
    // The length is given because the text holds NUL bytes, and the fourth byte would otherwise
    // end it. It is 2 bytes of mark plus 17 characters of 2 bytes each, 36 in all. The literal is
    // split before the 1 because "\01" would be read as a single octal escape.
    QTest::newRow("UTF-16 with mark") << QByteArray("\xff\xfe<\0Q\0U\0A\0R\0N\0S\0e\0t\0t\0i\0n\0g\0s\0"
                                                    "1\0/\0>\0",
                                                    36)
                                      << Result::Parsed << QStringList();
    // A DTD alone is no reason to refuse a file; only entity declarations are.
    QTest::newRow("DTD without entities")
        << QByteArray("<!DOCTYPE QUARNSettings1 [<!ELEMENT Baud (#PCDATA)>]><QUARNSettings1><Baud>1</Baud>"
                      "</QUARNSettings1>")
        << Result::Parsed << QStringList{"Baud=1"};
    // The external subset might declare x, so XML does not treat the reference as an error when
    // that subset is not read. The entity stays unexpanded and the child is unreadable. Without
    // the subset, the same reference is Malformed, as a later row shows.
    QTest::newRow("undeclared entity with an external subset")
        << QByteArray("<!DOCTYPE QUARNSettings1 SYSTEM \"s.dtd\"><QUARNSettings1><Baud>&x;</Baud>"
                      "</QUARNSettings1>")
        << Result::Parsed << QStringList{"!Baud="};

    // XML names are case-sensitive, so this is a well-formed file of some other kind.
    QTest::newRow("root in other case") << QByteArray("<quarnsettings1><Baud>1</Baud></quarnsettings1>")
                                        << Result::NotSettings << QStringList();
    QTest::newRow("root below the top")
        << QByteArray("<Settings><QUARNSettings1><Baud>1</Baud></QUARNSettings1></Settings>")
        << Result::NotSettings << QStringList();
    // One short entity is refused just like a nested bomb: the declaration counts, not what it
    // would expand to.
    QTest::newRow("internal entity") << QByteArray("<!DOCTYPE QUARNSettings1 [<!ENTITY b \"9600\">]>"
                                                   "<QUARNSettings1><Baud>&b;</Baud></QUARNSettings1>")
                                     << Result::DeclaresEntities << QStringList();
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE QUARNSettings1 [<!ENTITY s SYSTEM \"file:///etc/hostname\">]>"
                      "<QUARNSettings1><Baud>&s;</Baud></QUARNSettings1>")
        << Result::DeclaresEntities << QStringList();
    // Nothing refers to p here, so the declaration is enough for a refusal even when it is unused.
    QTest::newRow("parameter entity") << QByteArray("<!DOCTYPE QUARNSettings1 [<!ENTITY % p \"x\">]>"
                                                    "<QUARNSettings1/>")
                                      << Result::DeclaresEntities << QStringList();
    QTest::newRow("billion laughs") << laughs(9) << Result::DeclaresEntities << QStringList();

    QTest::newRow("empty") << QByteArray() << Result::Malformed << QStringList();
    QTest::newRow("not XML") << QByteArray("Baud=9600\n") << Result::Malformed << QStringList();
    QTest::newRow("truncated") << QByteArray("<QUARNSettings1><Baud>1</Baud>") << Result::Malformed
                               << QStringList();
    QTest::newRow("mismatched tags") << QByteArray("<QUARNSettings1><Baud>1</Parity></QUARNSettings1>")
                                     << Result::Malformed << QStringList();
    QTest::newRow("second root") << QByteArray("<QUARNSettings1/><QUARNSettings1/>") << Result::Malformed
                                 << QStringList();
    // Both faults are present and Malformed wins. The root's name is known before the mismatched
    // tag is reached, so parse() has to read on to the end before it may answer NotSettings.
    QTest::newRow("bad root, malformed")
        << QByteArray("<Other><a></Other>") << Result::Malformed << QStringList();
    QTest::newRow("undeclared entity") << QByteArray("<QUARNSettings1><Baud>&x;</Baud></QUARNSettings1>")
                                       << Result::Malformed << QStringList();
    // XML 1.0 does not allow U+0001 even as a reference.
    QTest::newRow("control character reference")
        << QByteArray("<QUARNSettings1><Baud>&#1;</Baud></QUARNSettings1>") << Result::Malformed
        << QStringList();
}

void TestSettingsDocument::parse()
{
    QFETCH(QByteArray, xml);
    QFETCH(Result, result);
    QFETCH(QStringList, children);

    SettingsDocument document;
    // A child from before must not survive parse(), neither next to new children nor after a
    // failure, where the expected list is empty.
    document.append(QStringLiteral("Stale"), QStringLiteral("1"));
    QCOMPARE(document.parse(xml), result);
    QCOMPARE(describe(document), children);
}

void TestSettingsDocument::writesLayout()
{
    SettingsDocument document;
    // With no children, the root is still written as a start and an end tag on two lines, not as a
    // self-closing tag.
    QCOMPARE(document.toXml(), std::optional<QByteArray>("<QUARNSettings1>\r\n</QUARNSettings1>\r\n"));
    document.append(QStringLiteral("Baud"), QStringLiteral("9600"));
    document.append(QStringLiteral("CRLF"), QStringLiteral("off"));
    QCOMPARE(document.toXml(), std::optional<QByteArray>("<QUARNSettings1>\r\n  <Baud>9600</Baud>\r\n"
                                                         "  <CRLF>off</CRLF>\r\n</QUARNSettings1>\r\n"));
}

void TestSettingsDocument::roundTripsAwkwardText_data()
{
    // written is the exact form expected between the tags, so a change of escaping fails here even
    // if it would still read back the same.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    // The '>' is escaped as well, because "]]>" may not appear literally in XML text.
    QTest::newRow("markup") << QStringLiteral("<a> & ]]>") << QByteArray("&lt;a&gt; &amp; ]]&gt;");
    // A reader turns a literal CR LF into a single LF, so both are written as references. A tab in
    // text is left alone by readers and needs none.
    QTest::newRow("line ends and tab") << QStringLiteral("a\r\nb\tc") << QByteArray("a&#13;&#10;b\tc");
    // Text made only of blanks must not be taken for layout.
    QTest::newRow("blanks") << QStringLiteral("  ") << QByteArray("  ");
    QTest::newRow("non-ASCII") << QStringLiteral("\u00e9\U0001F600")
                               << QByteArray("\xc3\xa9\xf0\x9f\x98\x80");
}

void TestSettingsDocument::roundTripsAwkwardText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    SettingsDocument document;
    document.append(QStringLiteral("Baud"), text);
    const std::optional<QByteArray> xml = document.toXml();
    QVERIFY(xml);
    QVERIFY2(xml->contains("<Baud>" + written + "</Baud>\r\n"), xml->constData());
    SettingsDocument back;
    QCOMPARE(back.parse(*xml), Result::Parsed);
    // Reading back proves that the escaped form means the original text, which the byte comparison
    // above cannot show.
    QCOMPARE(describe(back), QStringList{QStringLiteral("Baud=") + text});
}

void TestSettingsDocument::refusesUnwritableText_data()
{
    // XML 1.0 has no way to write these characters, not even as references, so the whole document
    // is refused rather than written with the character lost or changed.
    QTest::addColumn<QString>("text");
    QTest::newRow("NUL") << QString(QChar(0));
    QTest::newRow("escape") << QStringLiteral("96\x1b");
    // U+D800 needs a low surrogate after it; followed by '1' it stands for no character and has no
    // UTF-8 form.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QLatin1Char('1');
    QTest::newRow("non-character") << QString(QChar(0xFFFF));
}

void TestSettingsDocument::refusesUnwritableText()
{
    QFETCH(QString, text);
    SettingsDocument document;
    document.append(QStringLiteral("Baud"), text);
    QCOMPARE(document.toXml(), std::nullopt);
}

void TestSettingsDocument::findTakesFirstOfName()
{
    SettingsDocument document;
    // The lower-case child comes first and a second Baud last, so a find() that ignored case would
    // give 0 and one that took the last match would give 2.
    QCOMPARE(document.parse("<QUARNSettings1><baud>0</baud><Baud>1</Baud><Baud>2</Baud></QUARNSettings1>"),
             Result::Parsed);
    QVERIFY(document.find(QStringLiteral("Baud")));
    QCOMPARE(document.find(QStringLiteral("Baud"))->text, QStringLiteral("1"));
    QCOMPARE(document.find(QStringLiteral("Parity")), nullptr);
}

void TestSettingsDocument::readsElements()
{
    SettingsDocument document;
    // The external subset is named so that &y; stays an unexpanded entity instead of making the
    // file malformed.
    QCOMPARE(document.parse(
                 "<!DOCTYPE QUARNSettings1 SYSTEM \"s.dtd\"><QUARNSettings1 xmlns:q=\"urn:q\"><Macros>\n <M "
                 "a=\"1\" q:b=\"x&#9;&quot;\">t&amp;<![CDATA[<u>]]></M>"
                 "<N><deep/>x</N><O>&y;</O></Macros><Baud>1</Baud></QUARNSettings1>"),
             Result::Parsed);
    // Macros is marked unreadable because it holds elements, and its own text is just the line end
    // and blank before M.
    QCOMPARE(describe(document), QStringList({"!Macros=\n ", "Baud=1"}));
    const QList<SettingsDocument::Element>& elements = document.find(QStringLiteral("Macros"))->elements;
    QCOMPARE(elements.size(), 3);
    QCOMPARE(elements[0].name, QStringLiteral("M"));
    QCOMPARE(elements[0].attribute(QStringLiteral("a")), QStringLiteral("1"));
    // A literal tab in an attribute is normalised to a space by the reader; written as &#9; it is
    // kept.
    QCOMPARE(elements[0].attribute(QStringLiteral("q:b")), QStringLiteral("x\t\""));
    // A missing attribute gives std::nullopt, which keeps it apart from one that is present but
    // empty.
    QCOMPARE(elements[0].attribute(QStringLiteral("c")), std::nullopt);
    QCOMPARE(elements[0].text, QStringLiteral("t&<u>"));
    QVERIFY(elements[0].plainText);
    // Deeper elements and unexpanded entities make an element's text unreadable, not the file.
    QVERIFY(!elements[1].plainText);
    QVERIFY(!elements[2].plainText);
    QVERIFY(document.find(QStringLiteral("Baud"))->elements.isEmpty());
}

void TestSettingsDocument::writesElements()
{
    SettingsDocument document;
    document.append(QStringLiteral("Baud"), QStringLiteral("9600"));
    // The initialisers fill name, attributes, text and plainText in that order. The second Item
    // has neither attributes nor text, to show that it still gets a start and an end tag.
    document.append(QStringLiteral("List"), QList<SettingsDocument::Element>{
                                                {QStringLiteral("Item"),
                                                 {{QStringLiteral("name"), QStringLiteral("<\"a\tb\r\n&>")}},
                                                 QStringLiteral("x\ty"),
                                                 true},
                                                {QStringLiteral("Item"), {}, QString(), true}});
    // An empty list is written like empty text, so None reads back below as a plain child.
    document.append(QStringLiteral("None"), QList<SettingsDocument::Element>());
    const std::optional<QByteArray> xml = document.toXml();
    // The tab becomes &#9; in the attribute but stays literal in the text: attribute normalisation
    // would turn tab, CR and LF into spaces, while text keeps its tabs.
    QCOMPARE(xml, std::optional<QByteArray>(
                      "<QUARNSettings1>\r\n  <Baud>9600</Baud>\r\n  <List>\r\n"
                      "    <Item name=\"&lt;&quot;a&#9;b&#13;&#10;&amp;&gt;\">x\ty</Item>\r\n"
                      "    <Item></Item>\r\n  </List>\r\n  <None></None>\r\n"
                      "</QUARNSettings1>\r\n"));
    SettingsDocument back;
    QCOMPARE(back.parse(*xml), Result::Parsed);
    const QList<SettingsDocument::Element>& elements = back.find(QStringLiteral("List"))->elements;
    QCOMPARE(elements.size(), 2);
    QCOMPARE(elements[0].attribute(QStringLiteral("name")), QStringLiteral("<\"a\tb\r\n&>"));
    QCOMPARE(elements[0].text, QStringLiteral("x\ty"));
    QVERIFY(back.find(QStringLiteral("None"))->plainText);

    // Attribute values are held to the same rule as text: one escape character in one attribute
    // makes toXml() give up the whole document.
    SettingsDocument unwritable;
    unwritable.append(
        QStringLiteral("List"),
        QList<SettingsDocument::Element>{
            {QStringLiteral("Item"), {{QStringLiteral("name"), QString(QChar(0x1b))}}, QString(), true}});
    QCOMPARE(unwritable.toXml(), std::nullopt);
}

QTEST_GUILESS_MAIN(TestSettingsDocument)
#include "tst_settingsdocument.moc"
