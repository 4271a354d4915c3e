// SPDX-License-Identifier: MIT
#include "SettingsDocument.h"

#include <QXmlStreamReader>

// Turns settings XML into a list of children and back. parse() reads the XML as a stream and
// counts depth: the root is 1, a child 2, an element inside a child 3, and startInner() takes
// every start tag from 3 down. Text is added to the last child or element, so each is appended as
// soon as its start tag is read. toXml() builds the file line by line and gives nothing when
// escaped() meets a character it cannot write. Element and attribute names are not escaped, so
// callers must pass valid XML names.
const QString SettingsDocument::kRootName = QStringLiteral("QUARNSettings1");

namespace {

// Entities are refused outright rather than expanded within a limit: a settings file never needs
// one, and an external one could pull another file's contents into a value. Parameter entities
// are not listed among the declarations, so the DTD's own text is checked too.
bool declaresEntities(const QXmlStreamReader& reader)
{
    return !reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY"));
}

enum class Quoting { Text, Attribute };

// Line ends are written as references so a value keeps them and stays on its own line; in an
// attribute so are tabs and quotes, which the reader would otherwise turn into blanks or take as
// the value's end.
std::optional<QString> escaped(const QString& text, Quoting quoting = Quoting::Text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper pair is copied whole here, so a surrogate that reaches the default case below
        // has no partner and is refused.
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
        case u'\r':
            out += QLatin1String("&#13;");
            break;
        case u'\n':
            out += QLatin1String("&#10;");
            break;
        case u'\t':
            out += quoting == Quoting::Attribute ? QLatin1String("&#9;") : QLatin1String("\t");
            break;
        case u'"':
            out += quoting == Quoting::Attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        default:
            // Tab, CR and LF have their own cases above; the other codes below 0x20 are forbidden
            // in XML 1.0 even as references, so the whole text fails.
            if (code < 0x20 || c.isSurrogate() || code == 0xFFFE || code == 0xFFFF)
                return std::nullopt;
            out += c;
        }
    }
    return out;
}

// One attribute or text that cannot be written fails the whole line, so no element is saved with a
// part missing.
std::optional<QString> elementLine(const SettingsDocument::Element& element)
{
    const std::optional<QString> text = escaped(element.text);
    if (!text)
        return std::nullopt;
    QString line = QLatin1String("    <") + element.name;
    for (const auto& [name, value] : element.attributes) {
        const std::optional<QString> quoted = escaped(value, Quoting::Attribute);
        if (!quoted)
            return std::nullopt;
        line += QLatin1Char(' ') + name + QLatin1String("=\"") + *quoted + QLatin1Char('"');
    }
    return line + QLatin1Char('>') + *text + QLatin1String("</") + element.name + QLatin1Char('>');
}

} // namespace

std::optional<QString> SettingsDocument::Element::attribute(const QString& attributeName) const
{
    for (const auto& [name, value] : attributes) {
        if (name == attributeName)
            return value;
    }
    return std::nullopt;
}

// Each failure clears the list, so a refused file leaves no children behind, nor any from an
// earlier parse.
SettingsDocument::ParseResult SettingsDocument::parse(const QByteArray& xml)
{
    childList.clear();
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool isSettings = false;
    // atEnd() is also true after an error, so malformed XML ends the loop and is told apart by
    // hasError() below.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (declaresEntities(reader)) {
                childList.clear();
                return ParseResult::DeclaresEntities;
            }
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            // Only the root decides this; an element of the same name deeper down has no effect.
            if (depth == 1)
                isSettings = reader.qualifiedName() == kRootName;
            else if (isSettings && depth == 2)
                childList.append(Child{reader.qualifiedName().toString(), QString(), true, {}});
            else if (isSettings)
                startInner(depth, reader);
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // The reader may deliver one text in several pieces, hence the appending. A child with
            // elements also collects the blanks between them here, which is why startInner() marks
            // its text as unreadable.
            if (isSettings && depth == 2)
                childList.last().text += reader.text();
            else if (isSettings && depth == 3)
                childList.last().elements.last().text += reader.text();
            break;
        case QXmlStreamReader::EntityReference:
            // The text would lack what the entity stands for, so the child is marked and, from
            // depth 3 down, its element too. last() is valid because a child is appended on
            // reaching depth 2 and an element on reaching depth 3.
            if (isSettings && depth >= 2)
                childList.last().plainText = false;
            if (isSettings && depth >= 3)
                childList.last().elements.last().plainText = false;
            break;
        default:
            break;
        }
    }
    // Tested before the root's name, so a broken file counts as malformed whatever its root is.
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

// Any element inside a child makes the child's own text unreadable. Below depth 3 only the
// enclosing element is marked: the deeper one is not stored, and parse() ignores its text.
void SettingsDocument::startInner(int depth, const QXmlStreamReader& reader)
{
    Child& child = childList.last();
    child.plainText = false;
    if (depth > 3) {
        child.elements.last().plainText = false;
        return;
    }
    Element element{reader.qualifiedName().toString(), {}, QString(), true};
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        element.attributes.append(
            std::pair(attribute.qualifiedName().toString(), attribute.value().toString()));
    child.elements.append(element);
}

const SettingsDocument::Child* SettingsDocument::find(const QString& name) const
{
    for (const Child& child : childList) {
        if (child.name == name)
            return &child;
    }
    return nullptr;
}

void SettingsDocument::append(const QString& name, const QString& text)
{
    childList.append(Child{name, text, true, {}});
}

void SettingsDocument::append(const QString& name, const QList<Element>& elements)
{
    // With no elements the child counts as plain and empty, and toXml() writes it on one line as
    // it does a text child.
    childList.append(Child{name, QString(), elements.isEmpty(), elements});
}

std::optional<QByteArray> SettingsDocument::toXml() const
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString xml = QLatin1Char('<') + kRootName + QLatin1Char('>') + lineEnd;
    for (const Child& child : childList) {
        // The child's own text is not written in this form, so whatever stood between its elements
        // in a parsed file is dropped.
        if (!child.elements.isEmpty()) {
            xml += QLatin1String("  <") + child.name + QLatin1Char('>') + lineEnd;
            for (const Element& element : child.elements) {
                const std::optional<QString> line = elementLine(element);
                if (!line)
                    return std::nullopt;
                xml += *line + lineEnd;
            }
            xml += QLatin1String("  </") + child.name + QLatin1Char('>') + lineEnd;
            continue;
        }
        const std::optional<QString> text = escaped(child.text);
        if (!text)
            return std::nullopt;
        xml += QLatin1String("  <") + child.name + QLatin1Char('>') + *text + QLatin1String("</") +
               child.name + QLatin1Char('>') + lineEnd;
    }
    xml += QLatin1String("</") + kRootName + QLatin1Char('>') + lineEnd;
    return xml.toUtf8();
}
