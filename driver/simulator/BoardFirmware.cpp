// SPDX-License-Identifier: MIT
#include "BoardFirmware.h"

#include "SimulatedChip.h"
#include "ZUkqio.h"

#include <cstdio>

namespace {

// Splits what the host sends between a file transfer under way and a command line, answering into
// the queue passed in. A CR hands the gathered line to execute, which replies, changes the board
// or starts a transfer; answerLoad passes on the transfer's replies and drops it once it has
// ended, so that commands work again. Nothing here runs by itself: a transfer sees time pass only
// through idle. The class has no lock of its own; SimulatedChannel calls into it with its mutex
// held.
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kHelp = "help              this list\r\n"
                                   "status            line settings and control byte\r\n"
                                   "echo <text>       answers <text>\r\n"
                                   "flood <n>         sends n bytes of text lines\r\n"
                                   "unplug [seconds]  goes away for that long (default 3)\r\n"
                                   "lines <line> <v>  sets input line cts, dsr, ri or cd to 0 or 1\r\n"
                                   "loadx             receives a file by XMODEM (or XMODEM-1K)\r\n"
                                   "loady             receives a file by YMODEM\r\n";

struct InputLine {
    std::string_view name;
    uint32_t bit;
};
// setInputLine looks names up here and statusLine prints them in this order, so a new line needs
// only an entry here and a word in the help text.
constexpr InputLine kInputLines[] = {
    {"cts", ZU_MODEM_CTS}, {"dsr", ZU_MODEM_DSR}, {"ri", ZU_MODEM_RI}, {"cd", ZU_MODEM_CD}};

// Decimal digits only; values above cap count as cap.
bool parseCount(std::string_view text, uint64_t cap, uint64_t& value)
{
    if (text.empty())
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // Once past cap the value stops growing, which rules out overflow, yet the loop goes on so
        // that a later non-digit is still rejected. With cap 3600, "99999" stops at 9999 and comes
        // out as 3600.
        value = value > cap ? value : value * 10 + static_cast<uint64_t>(c - '0');
    }
    value = value > cap ? cap : value;
    return true;
}

} // namespace

void BoardFirmware::receive(const uint8_t* data, std::size_t size, const LineSettings& settings,
                            ReceiveQueue& out)
{
    if (load_) {
        const std::size_t taken = load_->receive(data, size);
        answerLoad(out);
        if (load_ || taken == size)
            return;
        // What the host sent after the transfer is a command again.
        data += taken;
        size -= taken;
    }
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        // afterCr_ outlives the call, so a CR LF pair split over two writes still counts as one
        // line end; an LF elsewhere joins the line as text.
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
            // Byte 257 marks the line, which is then refused whole at its CR rather than run cut
            // short.
            lineTooLong_ = true;
        }
    }
}

void BoardFirmware::idle(ReceiveQueue& out)
{
    if (!load_)
        return;
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - ticked_);
    if (elapsed.count() <= 0)
        return;
    // Advancing by whole milliseconds instead of jumping to now keeps the fraction: polls 0.6 ms
    // apart give 0 ms, then 1 ms with 0.2 ms carried over.
    ticked_ += elapsed;
    load_->tick(elapsed);
    answerLoad(out);
}

void BoardFirmware::startLoad(ModemProtocol protocol, ReceiveQueue& out)
{
    // The receiver is given the image to write to, so the image is made first and, in answerLoad,
    // released last.
    image_ = std::make_unique<LoadedImage>();
    load_ = std::make_unique<ModemReceiver>(protocol, *image_);
    ticked_ = std::chrono::steady_clock::now();
    answerLoad(out);
}

void BoardFirmware::answerLoad(ReceiveQueue& out)
{
    // Outgoing bytes are taken before the end is checked, so the transfer's last reply comes ahead
    // of the result line.
    const std::vector<uint8_t> bytes = load_->takeOutgoing();
    out.append(bytes.data(), bytes.size());
    if (load_->isRunning())
        return;
    char text[160];
    if (load_->state() == ModemEngine::State::Finished)
        std::snprintf(text, sizeof text, "received %llu bytes, crc32 %08x\r\n",
                      static_cast<unsigned long long>(image_->bytes()),
                      static_cast<unsigned>(image_->crc32()));
    else
        std::snprintf(text, sizeof text, "load failed: %s\r\n", load_->failure().c_str());
    out.append(text);
    load_.reset();
    image_.reset();
}

void BoardFirmware::breakReceived(ReceiveQueue& out)
{
    line_.clear();
    lineTooLong_ = false;
    afterCr_ = false;
    out.append("break\r\n");
}

// "<line> <0|1>"; false, and nothing changed, for anything else.
bool BoardFirmware::setInputLine(std::string_view argument)
{
    for (const InputLine& line : kInputLines) {
        // The length test comes first, so the index below stays in range and nothing may follow
        // the digit: "cts 1" is 3 + 2 characters.
        if (argument.size() != line.name.size() + 2 || argument.substr(0, line.name.size()) != line.name ||
            argument[line.name.size()] != ' ')
            continue;
        const char value = argument.back();
        if (value != '0' && value != '1')
            return false;
        inputLines_ = value == '1' ? inputLines_ | line.bit : inputLines_ & ~line.bit;
        return true;
    }
    return false;
}

void BoardFirmware::execute(std::string_view line, const LineSettings& settings, ReceiveQueue& out)
{
    const std::size_t blank = line.find(' ');
    const std::string_view command = line.substr(0, blank);
    const std::string_view argument = blank == std::string_view::npos ? "" : line.substr(blank + 1);
    // Tells "help" from "help ": a trailing blank leaves an empty argument but not a bare command,
    // so the second gets "?".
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
    } else if (command == "loadx" && bare) {
        startLoad(ModemProtocol::Xmodem, out);
    } else if (command == "loady" && bare) {
        startLoad(ModemProtocol::Ymodem, out);
    } else if (command == "lines" && setInputLine(argument)) {
        // No answer: the host sees the line change itself.
    } else {
        out.append("?\r\n");
    }
}

std::string BoardFirmware::statusLine(const LineSettings& settings) const
{
    // Indexed by the library's codes, so the order matters: parity 2 prints even, stop code 1
    // prints 1.5. Word length counts down from 8, so code 0 shows 8 data bits and code 1 shows 7.
    static constexpr const char* kParity[] = {"none", "odd", "even", "mark", "space"};
    static constexpr const char* kStop[] = {"1", "1.5", "2"};
    static constexpr const char* kFlow[] = {"none", "rtscts", "dtrdsr", "xonxoff"};
    const int control = chip_.controlByte();
    // A negative control byte leaves the dashes; the mask keeps any other to the two digits ctl
    // has room for.
    char ctl[3] = "--";
    if (control >= 0)
        std::snprintf(ctl, sizeof ctl, "%02x", static_cast<unsigned>(control & 0xff));
    char text[160];
    std::snprintf(text, sizeof text, "baud=%u data=%d parity=%s stop=%s flow=%s rts=%d dtr=%d ctl=%s",
                  static_cast<unsigned>(settings.baud), 8 - settings.wordLength, kParity[settings.parity],
                  kStop[settings.stopBits], kFlow[settings.flow], settings.rts ? 1 : 0, settings.dtr ? 1 : 0,
                  ctl);
    std::string status = text;
    for (const InputLine& line : kInputLines) {
        status += ' ';
        status += line.name;
        status += (inputLines_ & line.bit) != 0 ? "=1" : "=0";
    }
    return status + std::string(kCrLf);
}
