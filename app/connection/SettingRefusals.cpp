// SPDX-License-Identifier: MIT
#include "SettingRefusals.h"

#include "HappensBefore.h"

#include <QStringList>
#include <utility>

namespace {

// The entries of the Terminal page's lists, code 0 first.
const QStringList kFlowControls = {QStringLiteral("None"), QStringLiteral("CTS/RTS"),
                                   QStringLiteral("DTR/DSR"), QStringLiteral("XON/XOFF")};
// The position is the code the line settings carry, so the order must stay: word length code 0
// reads "8" and code 3 reads "5".
const QStringList kDataBits = {QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("6"),
                               QStringLiteral("5")};
const QStringList kParities = {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"),
                               QStringLiteral("Mark"), QStringLiteral("Space")};
const QStringList kStopBits = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};

// A list with no entry chosen sends all ones, which no entry names.
QString entry(const QStringList& entries, int code)
{
    // Only the upper end is tested, so code must not be negative. With three stop bit entries,
    // code 2 gives "2" and code 3 gives "(none chosen)".
    return code < entries.size() ? entries.at(code) : QStringLiteral("(none chosen)");
}

QString reason(ZU_STATUS status)
{
    switch (status) {
    case ZU_NOT_SUPPORTED:
        return QStringLiteral("this port cannot do it");
    case ZU_INVALID_BAUD_RATE:
        return QStringLiteral("not a rate this port can set");
    case ZU_INVALID_PARAMETER:
        return QStringLiteral("not a value the library knows");
    case ZU_NO_ANSWER:
        return QStringLiteral("the server did not answer");
    case ZU_IO_ERROR:
        return QStringLiteral("the device refused it");
    // A status without words of its own still reaches the user as its number.
    default:
        return QStringLiteral("status %1").arg(status);
    }
}

} // namespace

SettingRefusals::SettingRefusals(CUart& channel, QObject* parent) : QObject(parent)
{
    // The text is built inside the callback, on the thread that sent the setting, so only a
    // finished string crosses to this object's thread. Qt drops the queued call if this object is
    // destroyed before it is delivered.
    channel.OnRefused([this](CUart::Setting setting, const CUart::LineSettings& line, ZU_STATUS status) {
        const QString text = notice(setting, line, status);
        if (text.isEmpty())
            return;
        // Qt's queue orders the post before the call where the sanitizer cannot see it.
        QMetaObject::invokeMethod(
            this,
            [posted = Posted(std::pair(this, text))] {
                const auto [refusals, notice] = posted.get();
                emit refusals->refused(notice);
            },
            Qt::QueuedConnection);
    });
}

// Uses nothing but its arguments, so the sending thread can call it. Codes 0 for word length, 2
// for parity and 0 for stop bits with ZU_IO_ERROR give "Data Bits 8, Parity Even, Stop Bits 1
// refused: the device refused it".
QString SettingRefusals::notice(CUart::Setting setting, const CUart::LineSettings& line, ZU_STATUS status)
{
    using Setting = CUart::Setting;
    QString named;
    // There is no default: a setting added to the enum needs a case here, or its notice would
    // start at " refused: " with no name.
    switch (setting) {
    case Setting::BaudRate:
        named = QStringLiteral("Baud Rate %1").arg(line.baudRate);
        break;
    case Setting::DataBits:
    case Setting::StopBits:
    case Setting::Parity:
        // They go to the device together; the refusal may be of any of them.
        named = QStringLiteral("Data Bits %1, Parity %2, Stop Bits %3")
                    .arg(entry(kDataBits, line.wordLength), entry(kParities, line.parity),
                         entry(kStopBits, line.stopBits));
        break;
    case Setting::FlowControl:
        named = QStringLiteral("Flow Control ") + entry(kFlowControls, line.flowControl);
        break;
    case Setting::Rts:
    case Setting::Dtr:
        // Only this status is silent, and the empty text stops the callback before it posts.
        // ZU_NO_ANSWER for Rts still reads "RTS refused: the server did not answer".
        if (status == ZU_NOT_SUPPORTED)
            return {};
        named = setting == Setting::Rts ? QStringLiteral("RTS") : QStringLiteral("DTR");
        break;
    case Setting::Break:
        named = QStringLiteral("Break");
        break;
    }
    return named + QStringLiteral(" refused: ") + reason(status);
}
