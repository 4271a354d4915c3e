// SPDX-License-Identifier: MIT
#ifndef MACROPLAYER_H
#define MACROPLAYER_H

#include "Macro.h"
#include "SendOutlet.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

// Sends the macros into an outlet: once, or again every period while repeating. A turn whose
// last bytes still wait in the queue is skipped, so a repeat never gets ahead of the device.
class MacroPlayer : public QObject {
    Q_OBJECT
public:
    explicit MacroPlayer(QObject* parent = nullptr);

    // Each macro must be valid (Macro::problem() empty). Stops every repeat.
    void setMacros(const QList<Macro>& macros);
    const QList<Macro>& macros() const { return macroList; }
    // None stops every repeat and sends nothing until another is set.
    void setOutlet(SendOutlet* outlet);

    // Sends a macro once, or starts its repeat, or stops it when it is repeating.
    void press(int position);
    bool isRepeating(int position) const;
    void stopAll();

signals:
    void repeatingChanged(int position, bool repeating);

private:
    struct Player {
        QByteArray bytes;
        std::unique_ptr<QTimer> repeat;
        SendOutlet::Ticket lastOffer = 0;
    };

    // A repeat's turn; the press itself always sends.
    void turn(int position);
    void stop(int position);

    QList<Macro> macroList;
    std::vector<Player> players;
    SendOutlet* outlet = nullptr;
};

#endif
