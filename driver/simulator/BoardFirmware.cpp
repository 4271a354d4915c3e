// SPDX-License-Identifier: MIT
#include "BoardFirmware.h"

#include "SimulatedChip.h"

#include <cstdio>

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kHelp = "help              this list\r\n"
                                   "status            line settings and control byte\r\n"
                                   "echo <text>       answers <text>\r\n"
                                   "flood <n>         sends n bytes of text lines\r\n"
                                   "unplug [seconds]  goes away for that long (default 3)\r\n";

// Decimal digits only; values above cap count as cap.
bool parseCount(std::string_view text, uint64_t cap, uint64_t& value)
{
    if (text.empty())
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value > cap ? value : value * 10 + static_cast<uint64_t>(c - '0');
    }
    value = value > cap ? cap : value;
    return true;
}

} // namespace

void BoardFirmware::receive(const uint8_t* data, std::size_t size, const LineSettings& settings,
                            ReceiveQueue& out)
{
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        const bool skipLf = afterCr_ && c == '\n';
        afterCr_ = c == '\r';
        if (skipLf)
            continue;
        if (c == '\r') {
            if (lineTooLong_)
                out.append("?\r\n");
            else
                execute(line_, settings, out);
            line_.clear();
            lineTooLong_ = false;
        } else if (line_.size() < kMaxLine) {
            line_ += c;
        } else {
            lineTooLong_ = true;
        }
    }
}

void BoardFirmware::execute(std::string_view line, const LineSettings& settings, ReceiveQueue& out)
{
    const std::size_t blank = line.find(' ');
    const std::string_view command = line.substr(0, blank);
    const std::string_view argument = blank == std::string_view::npos ? "" : line.substr(blank + 1);
    const bool bare = blank == std::string_view::npos;
    uint64_t count = 0;
    if (command == "help" && bare) {
        out.append(kHelp);
    } else if (command == "status" && bare) {
        out.append(statusLine(settings));
    } else if (command == "echo") {
        out.append(argument);
        out.append(kCrLf);
    } else if (command == "flood" && parseCount(argument, kMaxFlood, count)) {
        out.appendFlood(count);
    } else if (command == "unplug" && (bare || parseCount(argument, kMaxUnplug.count(), count))) {
        chip_.unplug(bare ? kDefaultUnplug : std::chrono::seconds(count));
    } else {
        out.append("?\r\n");
    }
}

std::string BoardFirmware::statusLine(const LineSettings& settings) const
{
    static constexpr const char* kParity[] = {"none", "odd", "even", "mark", "space"};
    static constexpr const char* kStop[] = {"1", "1.5", "2"};
    static constexpr const char* kFlow[] = {"none", "rtscts", "dtrdsr", "xonxoff"};
    const int control = chip_.controlByte();
    char ctl[3] = "--";
    if (control >= 0)
        std::snprintf(ctl, sizeof ctl, "%02x", static_cast<unsigned>(control & 0xff));
    char text[160];
    std::snprintf(text, sizeof text, "baud=%u data=%d parity=%s stop=%s flow=%s rts=%d dtr=%d ctl=%s\r\n",
                  static_cast<unsigned>(settings.baud), 8 - settings.wordLength, kParity[settings.parity],
                  kStop[settings.stopBits], kFlow[settings.flow], settings.rts ? 1 : 0, settings.dtr ? 1 : 0,
                  ctl);
    return text;
}
