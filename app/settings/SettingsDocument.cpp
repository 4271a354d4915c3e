// SPDX-License-Identifier: MIT
#include "SettingsDocument.h"

#include <QXmlStreamReader>

// Turns the bytes of a settings file into a flat list of named texts and back. Parsing streams
// through the XML once, tracking depth so that only the root's direct children become entries, and
// leaves the list empty unless it succeeds. Lookups and additions work on that same list, and
// writing walks it in order, escaping each text so that a later parse gives the same value back.
// This name is used for both the root check and the root tags, so changing it makes existing files
// unreadable.
const QString SettingsDocument::kRootName = QStringLiteral("QUARNSettings1");

namespace {

// Entities are refused outright rather than expanded within a limit: a settings file never needs
// one, and an external one could pull another file's contents into a value. Parameter entities
// are not listed among the declarations, so the DTD's own text is checked too.
bool declaresEntities(const QXmlStreamReader& reader)
{
    // On a DTD token the reader's text is the internal subset, where a parameter entity shows up
    // as a plain "<!ENTITY".
    return !reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY"));
}

// Line ends are written as references so a value keeps them and stays on its own line.
std::optional<QString> escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character beyond U+FFFF is two units, as U+1F600 is D83D DE00; both are copied and the
        // index skips the second. A surrogate without its partner falls through to the switch and
        // is refused there.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        const char16_t code = c.unicode();
        switch (code) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        // An XML reader turns a literal CR LF into a single LF, so the value "a", CR, LF, "b" goes
        // out as a&#13;&#10;b and comes back with both.
        case u'\r':
            out += QLatin1String("&#13;");
            break;
        case u'\n':
            out += QLatin1String("&#10;");
            break;
        default:
            // CR and LF were handled above, so tab is the only control character below 0x20 that
            // passes. The others have no legal form in XML 1.0, not even as a reference, so the
            // whole text is given up rather than changed silently.
            if ((code < 0x20 && code != u'\t') || c.isSurrogate() || code == 0xFFFE || code == 0xFFFF)
                return std::nullopt;
            out += c;
        }
    }
    return out;
}

} // namespace

SettingsDocument::ParseResult SettingsDocument::parse(const QByteArray& xml)
{
    // Cleared before reading, so a second parse on the same object never mixes in children of the
    // first.
    childList.clear();
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool isSettings = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (declaresEntities(reader)) {
                childList.clear();
                return ParseResult::DeclaresEntities;
            }
            break;
        case QXmlStreamReader::StartElement:
            // The root is depth 1 and its children depth 2. Anything deeper marks the child around
            // it as not plain; that child was appended at depth 2, so last() has an entry. Under a
            // foreign root nothing is collected, but reading goes on to the end to tell malformed
            // XML from a different document.
            ++depth;
            if (depth == 1)
                isSettings = reader.qualifiedName() == kRootName;
            else if (isSettings && depth == 2)
                childList.append({reader.qualifiedName().toString(), QString(), true});
            else if (isSettings)
                childList.last().plainText = false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // One text can arrive in several pieces, for instance around a CDATA section, hence
            // the appending. Blanks between children come at depth 1 and are dropped. For
            // <A>x<B>y</B>z</A> the text is "xz", with plainText false.
            if (isSettings && depth == 2)
                childList.last().text += reader.text();
            break;
        case QXmlStreamReader::EntityReference:
            if (isSettings && depth >= 2)
                childList.last().plainText = false;
            break;
        default:
            break;
        }
    }
    // An error also ends the loop, with the children read so far still in the list. It is tested
    // before the root's name, so a broken file counts as Malformed whatever its root is.
    if (reader.hasError()) {
        childList.clear();
        return ParseResult::Malformed;
    }
    if (!isSettings) {
        childList.clear();
        return ParseResult::NotSettings;
    }
    return ParseResult::Parsed;
}

// The comparison is case-sensitive. The pointer leads into the list, so it must not be kept across
// a later parse or append.
const SettingsDocument::Child* SettingsDocument::find(const QString& name) const
{
    for (const Child& child : childList) {
        if (child.name == name)
            return &child;
    }
    return nullptr;
}

// A name already present is not replaced: both children are written, and find keeps returning the
// earlier one. The name is written unescaped, so it must be a valid XML element name.
void SettingsDocument::append(const QString& name, const QString& text)
{
    childList.append({name, text, true});
}

std::optional<QByteArray> SettingsDocument::toXml() const
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString xml = QLatin1Char('<') + kRootName + QLatin1Char('>') + lineEnd;
    for (const Child& child : childList) {
        const std::optional<QString> text = escaped(child.text);
        // One unwritable text fails the whole document, so the caller never gets a file that lacks
        // a child.
        if (!text)
            return std::nullopt;
        xml += QLatin1String("  <") + child.name + QLatin1Char('>') + *text + QLatin1String("</") +
               child.name + QLatin1Char('>') + lineEnd;
    }
    xml += QLatin1String("</") + kRootName + QLatin1Char('>') + lineEnd;
    return xml.toUtf8();
}
