// SPDX-License-Identifier: MIT
#include "MacroSettings.h"
#include "SettingsDocument.h"

#include <cstdint>
#include <cstdlib>

// Parses any bytes as a settings file; whatever parses must write out and read back the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SettingsDocument document;
    // fromRawData() does not copy, so the fuzzer's buffer has to outlive bytes, which it does for
    // the length of this call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (document.parse(bytes) != SettingsDocument::ParseResult::Parsed)
        return 0;
    for (const SettingsDocument::Child& child : document.children()) {
        const MacroSettings::Loaded loaded = MacroSettings::fromChild(child);
        for (const Macro& macro : loaded.macros) {
            // A macro with a problem must be held back by fromChild() and never reach the loaded
            // list; abort() is what makes the fuzzer record the input.
            if (!macro.problem().isEmpty())
                std::abort();
        }
    }
    // Having no written form is an accepted outcome, so such input ends here without counting as a
    // failure.
    const std::optional<QByteArray> xml = document.toXml();
    if (!xml)
        return 0;
    SettingsDocument again;
    if (again.parse(*xml) != SettingsDocument::ParseResult::Parsed)
        std::abort();
    const QList<SettingsDocument::Child>& before = document.children();
    const QList<SettingsDocument::Child>& after = again.children();
    if (before.size() != after.size())
        std::abort();
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i].name != after[i].name || before[i].elements.size() != after[i].elements.size())
            std::abort();
        // A child's own text between its elements is not written.
        if (before[i].elements.isEmpty() && (before[i].text != after[i].text || !after[i].plainText))
            std::abort();
        // The sizes were compared above, so e is valid in both lists.
        for (qsizetype e = 0; e < before[i].elements.size(); ++e) {
            const SettingsDocument::Element& was = before[i].elements[e];
            const SettingsDocument::Element& is = after[i].elements[e];
            // plainText is asked of the reread element only: one that was unreadable at first is
            // written as bare text and so comes back readable.
            if (was.name != is.name || was.attributes != is.attributes || was.text != is.text ||
                !is.plainText)
                std::abort();
        }
    }
    return 0;
}
