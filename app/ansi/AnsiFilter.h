// SPDX-License-Identifier: MIT
#ifndef ANSIFILTER_H
#define ANSIFILTER_H

#include "TextStyle.h"

#include <array>
#include <cstdint>

// Takes the escape sequences out of a received byte stream, as a terminal would, and keeps the
// drawing attributes that its SGR sequences set. Control sequences (ESC [ ... final), string
// commands (ESC ] up to BEL or ESC \, and ESC P, X, ^ and _ up to ESC \) and the other escape
// sequences (ESC, intermediates, final) are not shown; of them only SGR has an effect.
// A sequence may hold at most kMaxSequence bytes, ESC and final byte included. One that breaks its
// grammar, or grows longer, is shown after all, byte for byte from its ESC on, and the byte that
// broke it is read again as the first of what follows; so no byte is ever lost. Line ends and every
// other control byte break a sequence, which keeps them where they were in the stream.
// A sequence split over blocks is held until its end comes; the attributes carry over from block
// to block until reset().
class AnsiFilter {
public:
    static constexpr int kMaxSequence = 64;

    // Where the filter puts what it lets through, in stream order.
    class Sink {
    public:
        virtual ~Sink() = default;
        // Bytes to show as they came.
        virtual void shown(const std::uint8_t* bytes, int count) = 0;
        // The bytes shown from here on are drawn in style.
        virtual void styled(const TextStyle& style) = 0;
    };

    void write(const std::uint8_t* bytes, int count, Sink& sink);
    // Shows a sequence still waiting for its end, as one that broke would be.
    void flush(Sink& sink);
    // Plain attributes again, and a waiting sequence forgotten.
    void reset();

    const TextStyle& style() const { return current; }
    bool isHolding() const { return heldCount > 0; }

private:
    enum class State : std::uint8_t {
        Ground,
        Escape,       // after ESC, maybe intermediates
        Control,      // after ESC [
        String,       // a string command's text
        StringEscape, // ESC inside a string command: ST or not
    };

    // Returns how many bytes of bytes it consumed, at least one.
    int step(const std::uint8_t* bytes, int count, Sink& sink);
    void hold(std::uint8_t byte, Sink& sink);
    void finish();
    // Shows the first count held bytes and goes back to the ground state.
    void release(int count, Sink& sink);
    void applySelectGraphicRendition(Sink& sink);

    State state = State::Ground;
    bool stringEndsAtBell = false;
    bool controlHasIntermediates = false;
    TextStyle current;
    std::array<std::uint8_t, kMaxSequence> held{};
    int heldCount = 0;
};

#endif
