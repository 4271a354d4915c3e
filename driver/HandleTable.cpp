// SPDX-License-Identifier: MIT
#include "HandleTable.h"

// Gives each open channel a number and counts the calls running on it, so that closing can wait
// until the count is back to zero. The table's mutex guards the map and the next number, each
// entry's own mutex its count and closing flag; the two are never held together, so a long wait on
// one handle does not block the others.
HandleTable::Use::~Use()
{
    if (!entry_)
        return;
    std::lock_guard lock(entry_->mutex);
    if (--entry_->calls == 0)
        entry_->idle.notify_all();
}

ZU_HANDLE HandleTable::add(std::shared_ptr<Channel> channel)
{
    auto entry = std::make_shared<Entry>();
    entry->channel = std::move(channel);
    std::lock_guard lock(mutex_);
    const uintptr_t value = next_++;
    entries_.emplace(value, std::move(entry));
    return reinterpret_cast<ZU_HANDLE>(value);
}

HandleTable::Use HandleTable::use(ZU_HANDLE handle)
{
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(reinterpret_cast<uintptr_t>(handle));
        if (found == entries_.end())
            return Use(nullptr);
        entry = found->second;
    }
    std::lock_guard lock(entry->mutex);
    // A close may have removed the entry between the two locks; this flag catches it.
    if (entry->closing)
        return Use(nullptr);
    ++entry->calls;
    return Use(std::move(entry));
}

ZU_STATUS HandleTable::close(ZU_HANDLE handle)
{
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(reinterpret_cast<uintptr_t>(handle));
        if (found == entries_.end())
            return ZU_INVALID_HANDLE;
        entry = std::move(found->second);
        entries_.erase(found);
    }
    // Must precede the wait, or a call stuck on a far end would delay it.
    entry->channel->closing();
    std::unique_lock lock(entry->mutex);
    entry->closing = true;
    entry->idle.wait(lock, [&] { return entry->calls == 0; });
    lock.unlock();
    return entry->channel->close();
}
