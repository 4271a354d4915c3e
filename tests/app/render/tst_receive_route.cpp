// SPDX-License-Identifier: MIT
#include "ReceiveRoute.h"

#include <QtTest>

namespace {

// Notes the name of every tap that took a block, in the order they took it.
class NamedTap : public ReceiveTap {
public:
    NamedTap(QByteArray& seen, char name) : seen(seen), name(name) {}
    void received(const ReceivedBlock& block) override
    {
        seen += QByteArray(1, name) + QByteArray::number(block.count);
    }

private:
    QByteArray& seen;
    const char name;
};

} // namespace

class tst_receive_route : public QObject {
    Q_OBJECT

private slots:
    // f: files, c: a second tap, v: the views, t: a taker that owns the incoming stream and gives
    // back what it does not want.
    void blocksGoToTheTapsInOrderThenToTheViewsOrTheTakerAlone()
    {
        QByteArray seen;
        NamedTap files(seen, 'f');
        NamedTap console(seen, 'c');
        NamedTap views(seen, 'v');
        NamedTap taker(seen, 't');
        ReceiveRoute route(views);
        const std::uint8_t bytes[3] = {1, 2, 3};
        route.deliver({bytes, 1, {}});
        route.addTap(files);
        route.addTap(console);
        route.deliver({bytes, 2, {}});
        route.divert(&taker);
        route.deliver({bytes, 3, {}});
        route.giveBack({bytes, 2, {}});
        route.divert(nullptr);
        route.deliver({bytes, 1, {}});
        QCOMPARE(seen, QByteArray("v1"
                                  "f2c2v2"
                                  "t3"
                                  "f2c2v2"
                                  "f1c1v1"));
    }
};

QTEST_MAIN(tst_receive_route)
#include "tst_receive_route.moc"
