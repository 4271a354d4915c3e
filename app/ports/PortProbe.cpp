// SPDX-License-Identifier: MIT
#include "PortProbe.h"

#include <pthread.h>
#include <utility>

PortProbe::PortProbe(std::function<void()> ended) : ended(std::move(ended)) {}

PortProbe::~PortProbe()
{
    // Cancelling first spares the settings still to be sent. The join must follow, because the
    // look uses this object's members and a std::thread may not be destroyed while joinable.
    cancel();
    if (look.joinable())
        look.join();
}

std::unique_ptr<CUart> PortProbe::opened(const std::string& description, const CUart::LineSettings& settings)
{
    if (looking())
        return nullptr;
    if (std::unique_ptr<CUart> channel = take(description))
        return channel;
    start(description, settings);
    return nullptr;
}

std::unique_ptr<CUart> PortProbe::take(const std::string& description)
{
    if (looking())
        return nullptr;
    // lookEnded is set before ended runs, so this can wait briefly for that callback to return.
    // Calling take from within ended would make the thread join itself.
    if (look.joinable())
        look.join();
    // Moving the channel out leaves lookOpened empty, so a second take gets null. With another
    // description the channel stays here until the next start drops it.
    return lookedFor == description ? std::move(lookOpened) : nullptr;
}

bool PortProbe::start(const std::string& description, const CUart::LineSettings& settings)
{
    if (looking())
        return false;
    if (look.joinable())
        look.join();
    lookOpened.reset();
    lookRefusal = {};
    lookedFor = description;
    lookSettings = settings;
    // Both flags are set before the thread exists: looking() is true at once, and the end of a
    // very short look cannot be overwritten.
    cancelled.store(false);
    lookEnded.store(false);
    look = std::thread([this] {
        pthread_setname_np(pthread_self(), "PortProbe");
        // A channel of its own: the window's channels stay the UI thread's.
        auto channel = std::make_unique<CUart>();
        const std::uint32_t count = channel->EnumerateDevices();
        for (std::uint32_t i = 0; i < count && !channel->IsOpen(); ++i) {
            const OwnedText listed = channel->GetDescription(i);
            if (!listed || lookedFor != listed.get())
                continue;
            if (const ZU_STATUS status = channel->OpenDevice(i); status != ZU_OK)
                lookRefusal = {status, channel->GetOpenMessage().get()};
        }
        if (channel->IsOpen())
            channel->SetLineSettings(lookSettings, cancelled);
        // Once moved from, the local pointer is null, so the reset below closes only a channel
        // that is not handed over.
        if (channel->IsOpen() && !cancelled.load())
            lookOpened = std::move(channel);
        channel.reset(); // closes what was opened for nothing
        // Stored after all results, so whoever sees looking() turn false may read them, and before
        // ended, so the callback already finds the look over.
        lookEnded.store(true);
        if (ended)
            ended();
    });
    return true;
}
