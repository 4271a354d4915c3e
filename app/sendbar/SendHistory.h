// SPDX-License-Identifier: MIT
#ifndef SENDHISTORY_H
#define SENDHISTORY_H

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>

// The lines sent from the send bar this run, newest last, walked with Up and Down as a shell's
// history is. Held in memory only: typed lines carry passwords.
class SendHistory {
public:
    static constexpr qsizetype kMaxLines = 100;

    // A line sent; an empty one is not kept, the same line sent twice in a row is kept once. Ends
    // any walk.
    void add(const QString& line);
    // One line further back, or none at the oldest. The first step keeps draft, the field's text
    // before the walk, for newer() to give back.
    std::optional<QString> older(const QString& draft);
    // One line forward, the draft after the newest; none when not walking.
    std::optional<QString> newer();

    const QStringList& lines() const { return sent; }

private:
    QStringList sent;
    // The line shown, sent.size() while not walking.
    qsizetype position = 0;
    QString keptDraft;
};

#endif
