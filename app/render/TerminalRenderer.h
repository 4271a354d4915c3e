// SPDX-License-Identifier: MIT
#ifndef TERMINALRENDERER_H
#define TERMINALRENDERER_H

#include "ReceiveTap.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

class AnsiFilter;
class HoldQueue;
class LineStamp;
class TerminalView;

// What received and echoed bytes do to the two views: line breaks, caret forms, the colours of
// "ANSI Colours", the stamps of "Time Stamps", trimming to the row limit, and the choice between
// showing and holding while "Hold" is down. Every call that shows something moves both carets to
// the end and repaints each view once.
class TerminalRenderer : public QObject, public ReceiveTap {
    Q_OBJECT
public:
    // useCrLf and clock are read at each call; all four outlive the renderer.
    TerminalRenderer(TerminalView& text, TerminalView& hex, const int& useCrLf, const ReadClock& clock);
    ~TerminalRenderer() override;

    void received(const ReceivedBlock& block) override;
    void display(const std::uint8_t* bytes, std::int32_t count,
                 std::chrono::system_clock::time_point readAt);
    void echo(std::uint8_t byte);
    // Bytes echoed at once, rendered in one go: a share client's line, for one.
    void echo(const std::uint8_t* bytes, std::int32_t count);
    // One byte into both views, inside a caller's rendering.
    void appendByte(std::uint8_t byte);
    // A paste's echo: its text at the text view's caret, unchanged.
    void echoPaste(const QString& text);
    // Both carets to the end, scrolled there; a held view stays where the user put it.
    void showEnd();
    // A line of our own, standing on a line of its own in both views so their lines stay paired.
    void notice(const QString& line);
    // Shows a colour sequence still waiting for its end and starts the next bytes plain.
    void restartColours();
    // Empties both views; a sequence waiting for its end goes with the text it followed.
    void clear();

    void setAnsiColours(bool on);
    bool ansiColours() const { return ansiFilter != nullptr; }
    void setTimeStamps(bool on);
    // Releasing shows what waited, as if it came now.
    void setHolding(bool down);
    bool isHolding() const { return holding; }
    // What the status bar shows while the views are held.
    QString holdStatusText() const;

    // Tests put a queue of their own bound in its place.
    std::unique_ptr<HoldQueue> holdQueue;

signals:
    // Something more waits while the views are held.
    void held();

private:
    void begin();
    void end();
    void append(const std::uint8_t* bytes, std::int32_t count, std::chrono::system_clock::time_point readAt);
    // With "ANSI Colours" or "Time Stamps" on: the text view through the filter, each line of both
    // views after its stamp.
    void appendDecorated(const std::uint8_t* bytes, std::int32_t count,
                         std::chrono::system_clock::time_point readAt);
    void release();

    TerminalView& text;
    TerminalView& hex;
    const int& useCrLf;
    const ReadClock& clock;
    // Present while "ANSI Colours" is on; its attributes carry over from block to block.
    std::unique_ptr<AnsiFilter> ansiFilter;
    // Present while "Time Stamps" is on.
    std::unique_ptr<LineStamp> lineStamp;
    bool holding = false;
};

#endif
