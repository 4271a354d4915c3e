// SPDX-License-Identifier: MIT
#ifndef SETTINGSDOCUMENT_H
#define SETTINGSDOCUMENT_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

class QXmlStreamReader;

// A settings file in memory: the root element "QUARNSettings1" and its children, each a name
// and a text, or a name and elements of its own. Reads and writes the file's bytes; knows nothing
// of the window.
class SettingsDocument {
public:
    // An element inside a child: a name, attributes and a text.
    struct Element {
        QString name;
        QList<std::pair<QString, QString>> attributes;
        QString text;
        // False when it holds elements or an entity that was not expanded: its text cannot be read.
        bool plainText = true;

        // The value of the attribute of that name, or none.
        std::optional<QString> attribute(const QString& attributeName) const;
    };

    struct Child {
        QString name;
        QString text;
        // False when the child holds elements or an entity that was not expanded: its text
        // cannot be read.
        bool plainText = true;
        QList<Element> elements;
    };

    enum class ParseResult {
        Parsed,
        Malformed,       // not well-formed XML
        NotSettings,     // well-formed, but no "QUARNSettings1" root
        DeclaresEntities // refused before its elements are looked at
    };

    // Settings files are a few hundred bytes; anything far larger is not one.
    static constexpr std::int64_t kMaxFileBytes = 1024 * 1024;

    static const QString kRootName;

    // Replaces the children by those of the document in xml.
    ParseResult parse(const QByteArray& xml);

    // The first child of that name, or none.
    const Child* find(const QString& name) const;

    void append(const QString& name, const QString& text);
    void append(const QString& name, const QList<Element>& elements);

    // The document as written to a file: UTF-8 without a declaration, the root's tags on the
    // first and last line, each child on a line of its own indented by two spaces (one with
    // elements has its tags on lines of their own and each element on a line indented by four),
    // CR LF line ends. None when a text or attribute holds a character that XML cannot carry.
    std::optional<QByteArray> toXml() const;

    const QList<Child>& children() const { return childList; }

private:
    // An element below a child; depth counts the root as 1.
    void startInner(int depth, const QXmlStreamReader& reader);

    QList<Child> childList;
};

#endif
