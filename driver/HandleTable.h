// SPDX-License-Identifier: MIT
// The handles handed out by ZU_OpenEx. A handle is a number, never an address, so a stale or
// invented one is simply not found. A call holds a Use while it runs; closing waits for the calls
// in progress and lets no new one in, so a channel is never used after its close.
#ifndef HANDLETABLE_H
#define HANDLETABLE_H

#include "Channel.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

class HandleTable {
    struct Entry {
        std::shared_ptr<Channel> channel;
        std::mutex mutex;
        std::condition_variable idle;
        int calls = 0;
        bool closing = false;
    };

public:
    class Use {
    public:
        explicit Use(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
        Use(Use&&) = default;
        ~Use();
        explicit operator bool() const { return entry_ != nullptr; }
        Channel& operator*() const { return *entry_->channel; }

    private:
        std::shared_ptr<Entry> entry_;
    };

    ZU_HANDLE add(std::shared_ptr<Channel> channel);
    // An empty Use when the handle is unknown or closing.
    Use use(ZU_HANDLE handle);
    // ZU_INVALID_HANDLE when unknown or already closing, else the channel's close status.
    ZU_STATUS close(ZU_HANDLE handle);

private:
    std::mutex mutex_;
    std::unordered_map<uintptr_t, std::shared_ptr<Entry>> entries_;
    uintptr_t next_ = 1;
};

#endif
