// SPDX-License-Identifier: MIT
#ifndef BOARDPROBE_H
#define BOARDPROBE_H

#include <QMap>
#include <QString>

class TForm1;

// Opens the simulated board's channels on the window's own channel objects, as a connect does, and
// asks the board's firmware what its first channel and the control byte were last set to.
class BoardProbe {
public:
    explicit BoardProbe(TForm1& form) : form(form) {}
    // Leaves both channels closed for the next window; the window itself closes none.
    ~BoardProbe();
    BoardProbe(const BoardProbe&) = delete;
    BoardProbe& operator=(const BoardProbe&) = delete;

    // The first channel on uartTerminal; no setting is applied.
    bool openTerminal();
    // The fourth channel on uartBoard, in bit-bang mode with the three control lines as outputs.
    bool openControl();
    void closeAll();

    // The firmware's "status" answer as name and value pairs (baud, data, parity, stop, flow, rts,
    // dtr, ctl); empty when no answer came. Needs the terminal channel open.
    QMap<QString, QString> status();

private:
    TForm1& form;
};

#endif
