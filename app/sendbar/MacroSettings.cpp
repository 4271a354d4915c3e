// SPDX-License-Identifier: MIT
#include "MacroSettings.h"

// Converts macros to settings elements and back. Reading takes the elements one by one: macroOf()
// checks the form of each and leaves the macro's own rules to Macro::problem(), and fromChild()
// keeps the valid ones in order and collects a message for each of the others. One bad element
// therefore does not cost the user the rest.
const QString MacroSettings::kElementName = QStringLiteral("Macros");

namespace {

const QString kMacro = QStringLiteral("Macro");
const QString kName = QStringLiteral("name");
const QString kHex = QStringLiteral("hex");
const QString kPeriod = QStringLiteral("period");
const QString kOn = QStringLiteral("on");
const QString kOff = QStringLiteral("off");

// The macro an element describes, or why it describes none.
std::pair<Macro, QString> macroOf(const SettingsDocument::Element& element, qsizetype number)
{
    Macro macro;
    // The name is read before any check, so that every message can use it; a nameless macro is
    // told by its number.
    macro.name = element.attribute(kName).value_or(QString());
    const QString called = macro.name.isEmpty() ? QStringLiteral("Macro %1 (no name)").arg(number)
                                                : QStringLiteral("Macro \"%1\"").arg(macro.name);
    if (element.name != kMacro)
        return {macro, QStringLiteral("Element %1 (\"%2\") of \"Macros\" is not a \"Macro\".")
                           .arg(number)
                           .arg(element.name)};
    if (!element.plainText)
        return {macro, called + QStringLiteral(": its text holds elements or entities.")};
    const QString hex = element.attribute(kHex).value_or(kOff);
    // A missing attribute counts as off, but the comparison is exact, so "On" is refused.
    if (hex != kOn && hex != kOff)
        return {macro, called + QStringLiteral(": hex is \"%1\", neither \"on\" nor \"off\".").arg(hex)};
    macro.hex = hex == kOn;
    const QString period = element.attribute(kPeriod).value_or(QStringLiteral("0"));
    bool whole = false;
    // toInt() gives 0 on failure, which would look like a macro sent once; the flag tells "abc" or
    // "1.5" from a real "0".
    macro.period = std::chrono::milliseconds(period.toInt(&whole));
    if (!whole)
        return {
            macro,
            called +
                QStringLiteral(": the period \"%1\" is not a whole number of milliseconds.").arg(period)};
    macro.text = element.text;
    // A period of "5" is whole and gets this far, but is refused here as below the minimum.
    return {macro, macro.problem()};
}

} // namespace

QList<SettingsDocument::Element> MacroSettings::toElements(const QList<Macro>& macros)
{
    // The attributes use the same names and words that macroOf() reads, so the two must change
    // together.
    QList<SettingsDocument::Element> elements;
    for (const Macro& macro : macros)
        elements.append(SettingsDocument::Element{kMacro,
                                                  {{kName, macro.name},
                                                   {kHex, macro.hex ? kOn : kOff},
                                                   {kPeriod, QString::number(macro.period.count())}},
                                                  macro.text,
                                                  true});
    return elements;
}

MacroSettings::Loaded MacroSettings::fromChild(const SettingsDocument::Child& child)
{
    Loaded loaded;
    // Only text without elements is unreadable. An element that is empty or holds just white space
    // reads as a list of no macros.
    if (child.elements.isEmpty() && !child.text.trimmed().isEmpty()) {
        loaded.readable = false;
        loaded.problems.append(QStringLiteral(
            "\"Macros\" holds text instead of \"Macro\" elements; the macros stay as they are."));
        return loaded;
    }
    for (qsizetype i = 0; i < child.elements.size(); ++i) {
        // Messages count elements from 1, hence i + 1.
        auto [macro, problem] = macroOf(child.elements.at(i), i + 1);
        if (!problem.isEmpty()) {
            loaded.problems.append(problem);
        } else if (loaded.macros.size() == Macro::kMaxCount) {
            // Only valid macros count towards the limit: of 13 elements with one invalid, the
            // other 12 all fit.
            loaded.problems.append(QStringLiteral("Macro \"%1\": the bar holds %2 macros at most.")
                                       .arg(macro.name)
                                       .arg(Macro::kMaxCount));
        } else {
            loaded.macros.append(macro);
        }
    }
    return loaded;
}
