// SPDX-License-Identifier: MIT
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "LineStamp.h"
#include "Quarnthread.h"
#include "TerminalView.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

namespace {

using Clock = std::chrono::system_clock;

// A moment of the test's day, from a count of milliseconds.
Clock::time_point at(qint64 milliseconds)
{
    // Nine o'clock local time, worked out once. at(61250) is 1 min 1.25 s later and shows as
    // 09:01:01.250.
    static const qint64 morning = QDateTime(QDate(2026, 12, 16), QTime(9, 0)).toMSecsSinceEpoch();
    return Clock::time_point(std::chrono::milliseconds(morning + milliseconds));
}

QString stamp(qint64 milliseconds)
{
    // Goes through at() so that expected and received times share one origin. The trailing space
    // belongs to the stamp, which makes it 13 characters long.
    return QDateTime::fromMSecsSinceEpoch(
               std::chrono::duration_cast<std::chrono::milliseconds>(at(milliseconds).time_since_epoch())
                   .count())
        .toString(QStringLiteral("HH:mm:ss.zzz "));
}

} // namespace

// Feeds the window bytes with invented times and compares its text view and hex view, which must
// stamp the same lines alike. Received blocks carry their own read time, while typed echo takes
// its time from the injected clock. QObject has to stay the first base for moc.
class TimeStampsTest : public QObject, WindowFixture {
    Q_OBJECT

    qint64 now = 0; // what the injected clock says, in the test's milliseconds

    void receive(const QByteArray& bytes, qint64 readAt)
    {
        form->ReceiveBlock(ReceivedBlock{reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                         std::int32_t(bytes.size()), at(readAt)});
    }
    void stamps(bool on)
    {
        // click() is used because setChecked() emits no clicked signal. It toggles, hence the
        // check of the present state.
        if (form->ui->buttonTimeStamps->isChecked() != on)
            form->ui->buttonTimeStamps->click();
    }

private slots:
    void init()
    {
        openWindow();
        // Reads the member at each call, so a test moves the clock just by assigning to it.
        form->readClock = [this] { return at(now); };
        stamps(true);
    }

    void cleanup() { closeWindow(); }

    void lineTakesTheTimeOfItsFirstByte()
    {
        receive("ab", 100);
        receive("c\ndef", 2500);
        // The second line's first byte came at 2500, not when a later block ended it.
        receive("\n", 4000);
        receive("g", 61250);
        // "c" came at 2500 but joins the line begun at 100, so the first line keeps 100.
        QCOMPARE(text->text(), stamp(100) + "abc\n" + stamp(2500) + "def\n" + stamp(61250) + "g");
        QCOMPARE(hex->text(),
                 stamp(100) + "61 62 63 0a \n" + stamp(2500) + "64 65 66 0a \n" + stamp(61250) + "67 ");
    }

    void lineEnds_data()
    {
        QTest::addColumn<int>("useCrLf");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        const QString s = stamp(7);
        // With the option off, CR and LF each end a line, so the LF makes an empty line with a
        // stamp of its own. With it on, the pair ends one line.
        QTest::newRow("CR LF, CR LF off") << 0 << QByteArray("a\r\nb") << s + "a\n" + s + "\n" + s + "b"
                                          << s + "61 0d \n" + s + "0a \n" + s + "62 ";
        QTest::newRow("CR LF, CR LF on")
            << 1 << QByteArray("a\r\nb") << s + "a\n" + s + "b" << s + "61 0d 0a \n" + s + "62 ";
        // A carriage return that ends no line still starts one in the hex view, so both get a stamp.
        QTest::newRow("lone CR, CR LF on") << 1 << QByteArray("\r") << s << s + "0d ";
        // Two line ends give two stamps and not three: the line after the last one has no byte
        // yet.
        QTest::newRow("empty lines") << 0 << QByteArray("\n\n") << s + "\n" + s + "\n"
                                     << s + "0a \n" + s + "0a \n";
    }

    void lineEnds()
    {
        QFETCH(int, useCrLf);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, hex);
        form->useCrLf = useCrLf;
        receive(bytes, 7);
        // The fetched columns hide the views of the same names, hence this->.
        QCOMPARE(this->text->text(), text);
        QCOMPARE(this->hex->text(), hex);
    }

    void viewsKeepLinesPaired()
    {
        // A fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator random(24);
        for (int block = 0; block < 400; ++block) {
            QByteArray bytes;
            // Blocks hold 1 to 299 bytes, as the upper bound is excluded. About one byte in eight
            // is a CR or LF, which splits the stream into many lines, also across blocks.
            for (int i = int(random.bounded(1u, 300u)); i > 0; --i)
                bytes += random.bounded(8u) == 0 ? char(random.bounded(2u) ? '\n' : '\r')
                                                 : char(random.bounded(256u));
            // Blocks are 37 ms apart, so lines paired wrongly across blocks show different stamps.
            receive(bytes, block * 37);
        }
        // The last line then has a byte, and so its stamp.
        receive("end", 400 * 37);
        // Trimming went through both views; compare the lines both still hold, from the end.
        QStringList textLines = text->text().split(u'\n');
        QStringList hexLines = hex->text().split(u'\n');
        // Leaves out the oldest line of the shorter view, which trimming may have cut in the
        // middle. With 300 and 200 lines, the last 199 are compared.
        const int common = int(std::min(textLines.size(), hexLines.size())) - 1;
        QVERIFY(common > 100);
        const QRegularExpression stampPattern(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d "));
        for (int k = 1; k <= common; ++k) {
            const QString textLine = textLines[textLines.size() - k];
            const QString hexLine = hexLines[hexLines.size() - k];
            QVERIFY2(stampPattern.match(textLine).hasMatch(), qPrintable(textLine));
            QCOMPARE(textLine.left(LineStamp::kLength), hexLine.left(LineStamp::kLength));
        }
    }

    void stampHasItsColourAndIsCopied()
    {
        receive("hello\n", 42);
        QCOMPARE(text->styleAt(0), LineStamp::kStyle);
        QCOMPARE(text->styleAt(LineStamp::kLength - 1), LineStamp::kStyle);
        QCOMPARE(text->styleAt(LineStamp::kLength), TextStyle());
        QCOMPARE(hex->styleAt(0), LineStamp::kStyle);
        // Selects the stamp and the five letters of "hello", without the line end.
        text->setSelection(0, LineStamp::kLength + 5);
        form->buttonCopyClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), stamp(42) + "hello");
    }

    void turningOnOrOffActsFromTheNextLine()
    {
        stamps(false);
        receive("plain ", 1);
        stamps(true);
        // The switch came in the middle of the first line, so only "stamped " starts with a stamp.
        // Turning stamps off later does not take it away.
        receive("still plain\nstamped ", 2);
        stamps(false);
        receive("goes on\nplain again\n", 3);
        QCOMPARE(text->text(), "plain still plain\n" + stamp(2) + "stamped goes on\nplain again\n");
        // A stamp holds two colons and hex bytes hold none, so 2 means exactly one stamp.
        QCOMPARE(hex->text().count(u':'), 2);
    }

    // A line that starts with an escape sequence split over two reads is stamped at its first byte,
    // in the text view as in the hex view.
    void stampsWithColours()
    {
        form->ui->buttonAnsiColours->click();
        receive("a\n\x1b[3", 10);
        receive("2mgreen\x1b[0m\n", 20);
        QCOMPARE(text->text(), stamp(10) + "a\n" + stamp(10) + "green\n");
        // Section 1 is the second line. Its bytes are the whole sequence ESC [ 3 2 m, joined from
        // both blocks under the time of the first.
        QVERIFY(hex->text().section(u'\n', 1, 1).startsWith(stamp(10) + "1b 5b 33 32 6d"));
    }

    void echoIsStampedWhenTyped()
    {
        now = 900;
        form->DisplayEcho('x');
        now = 1900;
        // The CR ends the line begun at 900, so "y" starts a new one and takes 1900.
        form->DisplayEcho('\r');
        form->DisplayEcho('y');
        QCOMPARE(text->text(), stamp(900) + "x\n" + stamp(1900) + "y");
    }

    void heldBytesKeepTheTimeTheyWereRead()
    {
        form->ui->buttonHold->setChecked(true);
        receive("held\n", 500);
        now = 800;
        form->DisplayEcho('e');
        // Far from both earlier times, so bytes stamped when shown and not when read or typed
        // would stand out as 90000.
        now = 90000;
        form->ui->buttonHold->setChecked(false);
        QCOMPARE(text->text(), stamp(500) + "held\n" + stamp(800) + "e");
    }
};

WINDOW_TEST_MAIN(QApplication, TimeStampsTest)
#include "tst_timestamps.moc"
