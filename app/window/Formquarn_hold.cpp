// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"
#include "HoldQueue.h"
#include "TerminalView.h"

#include <QLabel>
#include <QTimer>

namespace {

// Held bytes are rendered this many at a time between a view's update brackets: few enough that
// a line without an end stays small before it is trimmed, many enough that releasing a full queue
// does not pay the brackets per byte.
constexpr int kReleaseSlice = 64 * 1024;

} // namespace

void TForm1::buttonHoldToggled(bool down)
{
    holding = down;
    if (!down)
        ReleaseHold();
    UpdateHoldStatus();
}

void TForm1::UpdateHoldStatus()
{
    ui->timerHoldStatus->stop();
    ui->statusHold->setVisible(holding);
    if (holding)
        ui->statusHold->setText(holdQueue->statusText());
}

void TForm1::NoteHeld()
{
    // A flood queues thousands of blocks a second; the count is shown at a reader's pace.
    if (!ui->timerHoldStatus->isActive())
        ui->timerHoldStatus->start();
}

void TForm1::ReleaseHold()
{
    HoldQueue::Taken taken = holdQueue->take();
    if (taken.dropped == 0 && taken.entries.empty())
        return;
    TerminalView& text = *ui->memoText;
    TerminalView& hex = *ui->memoHex;
    BeginRender();
    if (taken.dropped > 0) {
        // The notice stands on a line of its own in both views, so their lines stay paired.
        if (!hex.atLineStart()) {
            text.newLine();
            hex.newLine();
        }
        const QString notice = HoldQueue::dropNotice(taken.dropped);
        text.append(notice);
        hex.append(notice);
        text.newLine();
        hex.newLine();
    }
    int sliced = 0;
    for (const HoldQueue::Entry& entry : taken.entries) {
        if (!entry.pastedText.isEmpty()) {
            // A paste's echo goes where the text view's caret is, which rendering keeps at the end.
            EndRender();
            text.paste(entry.pastedText);
            BeginRender();
            continue;
        }
        AppendBytes(reinterpret_cast<const std::uint8_t*>(entry.bytes.constData()),
                    std::int32_t(entry.bytes.size()), entry.time);
        sliced += int(entry.bytes.size());
        if (sliced >= kReleaseSlice) {
            EndRender();
            BeginRender();
            sliced = 0;
        }
    }
    EndRender();
}
