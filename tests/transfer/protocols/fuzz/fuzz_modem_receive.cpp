// SPDX-License-Identifier: MIT
#include "ModemReceiver.h"
#include "ModemSink.h"
#include "SafeFileName.h"

#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

// Counts what the engine writes and can be told to fail at a given call, as a full disk would.
class CountingSink : public ModemSink {
public:
    explicit CountingSink(unsigned failAt) : failAt_(failAt) {}

    std::string open(const std::string& sentName, std::optional<uint64_t> size) override
    {
        // Whatever a sender names, the safe name is one plain name of bounded length.
        std::string problem;
        const std::string name = SafeFileName::make(
            sentName, [&](const std::string& n) { return taken_.count(n) > 0; }, problem);
        if (name.size() > SafeFileName::kMaxBytes || name.find('/') != std::string::npos ||
            name.find("..") != std::string::npos || (!name.empty() && name[0] == '.') ||
            name.empty() == problem.empty())
            std::abort();
        if (taken_.size() < 4)
            taken_.insert(name);
        size_ = size;
        fileBytes_ = 0;
        return call();
    }
    std::string write(const uint8_t*, std::size_t size) override
    {
        fileBytes_ += size;
        total += size;
        if (size_ && fileBytes_ > *size_)
            std::abort();
        return call();
    }
    std::string close() override { return call(); }

    uint64_t total = 0;

private:
    std::string call() { return ++calls_ == failAt_ ? "The disk is full" : std::string(); }

    unsigned failAt_;
    unsigned calls_ = 0;
    std::set<std::string> taken_;
    std::optional<uint64_t> size_;
    uint64_t fileBytes_ = 0;
};

// An engine answers each byte or tick with a handful of control bytes at most.
constexpr std::size_t kMaxAnswer = 8;

} // namespace

// The first byte picks the sink call that fails (0: none). Then chunks: a length byte below 0x80 is
// followed by that many line bytes; one from 0x80 up lets (its low bits times 250) ms pass.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    CountingSink sink(data[0]);
    ModemReceiver receiver(FUZZ_PROTOCOL, sink);
    uint64_t fed = 0;
    if (receiver.takeOutgoing().size() != 1)
        std::abort();
    for (std::size_t at = 1; at < size;) {
        const uint8_t length = data[at++];
        const bool wasRunning = receiver.isRunning();
        std::size_t answer = 0;
        if (length >= 0x80) {
            receiver.tick(std::chrono::milliseconds((length & 0x7f) * 250));
            answer = receiver.takeOutgoing().size();
            if (answer > kMaxAnswer)
                std::abort();
        } else {
            const std::size_t piece = std::min<std::size_t>(length, size - at);
            receiver.receive(data + at, piece);
            at += piece;
            fed += piece;
            answer = receiver.takeOutgoing().size();
            if (answer > kMaxAnswer * (piece + 1))
                std::abort();
        }
        if (!wasRunning && answer > 0)
            std::abort();
    }
    if (sink.total > fed || receiver.bytes() > fed)
        std::abort();
    return 0;
}
