// SPDX-License-Identifier: MIT
#include "PortProbe.h"

#include "Uart.h"

#include <pthread.h>
#include <utility>

// Runs one look at a time on a thread and hands its result over through lookEnded: the thread
// stores true last, and opened() touches the plain fields only after loading that true.
PortProbe::~PortProbe()
{
    if (look.joinable())
        look.join();
}

bool PortProbe::opened(const std::string& description)
{
    if (!lookEnded.load())
        return false;
    // Assigning to a joinable std::thread ends the program, so the finished one is joined first.
    if (look.joinable())
        look.join();
    // The exchange spends the result: a successful look answers true once, and one for another
    // description is dropped.
    if (std::exchange(lookOpened, false) && lookedFor == description)
        return true;
    lookedFor = description;
    lookEnded.store(false);
    look = std::thread([this] {
        pthread_setname_np(pthread_self(), "PortProbe");
        // A channel of its own, opened and closed at once: the window's channels stay the UI
        // thread's.
        CUart channel;
        const std::uint32_t count = channel.EnumerateDevices();
        for (std::uint32_t i = 0; i < count && !lookOpened; ++i) {
            const OwnedText listed = channel.GetDescription(i);
            if (listed && lookedFor == listed.get() && channel.OpenDevice(i) == ZU_OK) {
                channel.CloseDevice();
                lookOpened = true;
            }
        }
        lookEnded.store(true);
    });
    return false;
}
