// SPDX-License-Identifier: MIT
#include "AnsiFilter.h"
#include "AnsiPalette.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "ModalResponder.h"
#include "TerminalView.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// The styles of a case's characters, one key per character of the text view ('\n' at its line
// breaks): ' ' plain, then the keys below.
TextStyle styleOfKey(QChar key)
{
    // Bold keys keep the background at 0, the value that echoGoesThroughTheFilter also expects,
    // for both colours, after a bare "1m".
    const auto bold = [](TextStyle::Colour colour) { return TextStyle{colour, 0, TextStyle::Bold}; };
    switch (key.unicode()) {
    case 'g':
        // The palette index is the last digit of the colour parameter: 32 gives 2 here, as 33
        // gives 3 and 34 gives 4 below.
        return TextStyle{ansiPaletteColour(2)};
    case 'y':
        return TextStyle{ansiPaletteColour(3)};
    case 'G':
        return bold(ansiPaletteColour(2));
    case 'B':
        return bold(ansiPaletteColour(4));
    case 'o':
        // Colour 208 of the 256 lies in the 6x6x6 cube: 208 - 16 = 192 = 5*36 + 2*6 + 0, so the
        // levels are 5, 2 and 0, which are 255, 135 and 0.
        return TextStyle{TextStyle::rgb(255, 135, 0)};
    case 't':
        return TextStyle{TextStyle::rgb(255, 135, 0), TextStyle::rgb(0, 0, 128)};
    default:
        // Space, the line break and a key without a case of its own all mean the plain style.
        return TextStyle();
    }
}

// What the filter lets through, collected.
struct Passed : AnsiFilter::Sink {
    QByteArray bytes;
    void shown(const std::uint8_t* shownBytes, int count) override
    {
        // The count is passed on, so a zero byte among those shown is kept. Appending joins the
        // pieces in order, however many calls the filter makes.
        bytes.append(reinterpret_cast<const char*>(shownBytes), count);
    }
    void styled(const TextStyle&) override {}
};

} // namespace

// The text view with "ANSI Colours" on. With it off, the rendering tests hold as they stand.
class tst_render_ansi : public QObject, WindowFixture {
    Q_OBJECT

    FormquarnUi& ui() { return *form->ui; }

    // The hex view as the option leaves it: every byte, as with the option off.
    QString hexOf(const QList<QByteArray>& blocks)
    {
        // A second window whose colour option is left alone. It gets the size and line end setting
        // of the window under test before the first byte, so that a difference in the text can
        // come from the bytes alone.
        TForm1 reference;
        reference.resize(form->size());
        reference.show();
        reference.useCrLf = form->useCrLf;
        for (const QByteArray& block : blocks)
            receive(reference, block);
        return reference.ui->memoHex->text();
    }

private slots:
    void init()
    {
        openWindow();
        ui().buttonCRLF->click();
        // A click toggles the option, so this one turns it on, and a test that clicks once more
        // has it off again.
        ui().buttonAnsiColours->click();
    }

    void cleanup() { closeWindow(); }

    void cases_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("colours");
        // The two colour sequences leave nothing in the text: 20 green characters remain, and CR
        // LF gives the single line break that the last key stands for.
        QTest::newRow("log line") << QByteArray("\x1b[0;32mI (123) app: started\x1b[0m\r\n")
                                  << "I (123) app: started\n"
                                  << "gggggggggggggggggggg\n";
        // The mode switch and the window title, which runs up to the 07 byte, must vanish without
        // a trace. The ":" after the reset is plain, hence the space between the G keys and the B.
        QTest::newRow("prompt with bracketed paste")
            << QByteArray(
                   "\x1b[?2004h\x1b]0;root@board: ~\x07\x1b[01;32mroot@board\x1b[00m:\x1b[01;34m~\x1b[00m# ")
            << "root@board:~# "
            << "GGGGGGGGGG B  ";
        // The second sequence sets a background and leaves the foreground as it was, so "bg" has
        // both colours until the reset before the full stop.
        QTest::newRow("256 colours and 24-bit")
            << QByteArray("\x1b[38;5;208mor\x1b[48;2;0;0;128mbg\x1b[0m.") << "orbg."
            << "oott ";
        QTest::newRow("attributes carried across a line end")
            << QByteArray("\x1b[33mwarn\r\nnext") << "warn\nnext"
            << "yyyy\nyyyy";
        // The sequence has 62 digits and is 65 bytes long. It is shown and not obeyed: X stays
        // plain, although the trailing 1 would have made it bold. In the text that is 3 + 61 + 3 =
        // 67 characters.
        QTest::newRow("overlong: shown in caret form")
            << (QByteArray("\x1b[") + QByteArray(61, '0') + "1mX") << "^[[" + QString(61, u'0') + "1mX"
            << QString(67, u' ');
        // The control byte 01 inside the sequence spoils it, so its pieces appear as text. The
        // next sequence is read normally again, which makes Y green.
        QTest::newRow("malformed: shown in caret form") << QByteArray("\x1b[1\x01mX\x1b[32mY") << "^[[1^AmXY"
                                                        << "        g";
    }

    void cases()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, shown);
        QFETCH(QString, colours);
        // The loop below indexes the keys by position in the shown text, so both strings must have
        // the same length.
        QCOMPARE(colours.size(), shown.size());
        const QString wholeHex = hexOf({stream});
        // Whole, and split in two at every byte; "Clear" starts each over.
        for (int split = 0; split <= stream.size(); ++split) {
            // Without this the style left by the round before would carry over, as "attributes
            // carried across a line end" finishes in yellow.
            ui().buttonClear->click();
            // The first and the last round pass one empty block. The 33 bytes of "log line" make
            // 34 rounds, one of them parting CR from LF.
            receive(*form, stream.left(split));
            receive(*form, stream.mid(split));
            QCOMPARE(text->text(), shown);
            QCOMPARE(hex->text(), wholeHex);
            for (int i = 0; i < shown.size(); ++i) {
                // The style of a line break is left unchecked, because its key is just a
                // placeholder that keeps the positions aligned.
                if (shown[i] != u'\n' && text->styleAt(i) != styleOfKey(colours[i]))
                    QFAIL(
                        qPrintable(QStringLiteral("split at %1: style of character %2").arg(split).arg(i)));
            }
        }
    }

    void randomBlocksLoseNoByte_data()
    {
        QTest::addColumn<int>("useCrLf");
        QTest::newRow("CR LF off") << 0;
        QTest::newRow("CR LF on") << 1;
    }

    void randomBlocksLoseNoByte()
    {
        // Every byte value, sequences and their pieces made likely, in random blocks.
        QFETCH(int, useCrLf);
        // Replaces what the click in init set, before any byte arrives.
        form->useCrLf = useCrLf;
        // A byte listed more than once is drawn more often: ESC has 3 of the 29 places, so
        // sequences start often enough to be cut by block ends.
        static const QByteArray likely("\x1b\x1b\x1b[[]]P;:0123456789m\x07\\ (?H\r\n");
        // The fixed seeds, 2025 and 2026, give the same bytes on each run, so a failure can be
        // repeated.
        QRandomGenerator random(quint32(2025 + useCrLf));
        QList<QByteArray> blocks;
        QByteArray stream;
        for (int round = 0; round < 40; ++round) {
            // The upper bound is exclusive: a block has 1 to 299 bytes.
            QByteArray block(int(random.bounded(1, 300)), 0);
            for (char& byte : block) {
                const bool anyByte = random.bounded(3) == 0;
                byte = anyByte ? char(random.bounded(256)) : likely[random.bounded(int(likely.size()))];
            }
            blocks << block;
            stream += block;
            receive(*form, block);
        }
        // The hex view holds every byte, as with the option off; the text view shows what the
        // filter let through, as the option off would show those bytes.
        QCOMPARE(hex->text(), hexOf(blocks));
        AnsiFilter filter;
        Passed passed;
        // One write takes the whole stream here, while the window got it in 40 blocks. Equal
        // results therefore also show that block ends do not change what is let through.
        filter.write(reinterpret_cast<const std::uint8_t*>(stream.constData()), int(stream.size()), passed);
        // Had the filter removed nothing, the comparison below would hold even with the filter out
        // of action.
        QVERIFY(passed.bytes.size() < stream.size());
        TForm1 reference;
        reference.resize(form->size());
        reference.show();
        reference.useCrLf = useCrLf;
        receive(reference, passed.bytes);
        QCOMPARE(text->text(), reference.ui->memoText->text());
        // Both views break their lines at the same bytes.
        QVERIFY(hex->rowCount() < 1000);
        QCOMPARE(text->text().count(u'\n'), hex->text().count(u'\n'));
    }

    void restarts_data()
    {
        QTest::addColumn<QString>("restart");
        QTest::addColumn<QString>("shown"); // after the restart and "mX"
        QTest::newRow("Clear") << "clear"
                               << "mX";
        // The waiting piece "ESC [ 4" is given up and shown in caret form. The "mX" that follows
        // is then ordinary text, not the end of a sequence.
        QTest::newRow("disconnect") << "disconnect"
                                    << "red^[[4mX";
        QTest::newRow("option off") << "off"
                                    << "red^[[4mX";
        QTest::newRow("option off and on") << "off and on"
                                           << "red^[[4mX";
    }

    void restarts()
    {
        // A red stream, a sequence waiting for its end, then the restart.
        QFETCH(QString, restart);
        QFETCH(QString, shown);
        receive(*form, "\x1b[31mred\x1b[4");
        // The unfinished sequence is held back, not shown, until its end or a restart decides
        // about it.
        QCOMPARE(text->text(), QStringLiteral("red"));
        if (restart == "clear")
            ui().buttonClear->click();
        else if (restart == "disconnect")
            form->buttonDisconnectClick();
        else
            ui().buttonAnsiColours->click();
        // The second click turns the option on again; the first has already ended the waiting
        // sequence, so the text is the same as for "off".
        if (restart == "off and on")
            ui().buttonAnsiColours->click();
        receive(*form, "mX");
        QCOMPARE(text->text(), shown);
        // Nothing that came after the restart is red.
        QCOMPARE(text->styleAt(int(shown.size()) - 1), TextStyle());
    }

    void optionOffShowsSequences()
    {
        ui().buttonAnsiColours->click();
        receive(*form, "\x1b[1mX");
        QCOMPARE(text->text(), QStringLiteral("^[[1mX"));
        // ESC takes two characters in caret form, so "^[[1m" fills places 0 to 4 and X is at 5.
        QCOMPARE(text->styleAt(5), TextStyle());
    }

    void copyGivesTheShownText()
    {
        receive(*form, "\x1b[0;31mE (9) net: down\x1b[0m\r\n\x1b[1mok");
        text->setSelection(0, int(text->text().size()));
        form->buttonCopyClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("E (9) net: down\nok"));
    }

    void echoGoesThroughTheFilter()
    {
        // Each byte is a call of its own, so the filter has to put the sequence together across
        // five calls.
        for (const char byte : QByteArray("\x1b[1mx"))
            form->DisplayEcho(std::uint8_t(byte));
        QCOMPARE(text->text(), QStringLiteral("x"));
        QCOMPARE(text->styleAt(0), (TextStyle{0, 0, TextStyle::Bold}));
        QCOMPARE(hex->text(), QStringLiteral("1b 5b 31 6d 78 "));
    }

    void settingsFileTurnsItOn()
    {
        // Turned off first, so that the file is what turns it on.
        ui().buttonAnsiColours->click();
        QTemporaryDir folder;
        QFile file(folder.filePath("ansi.quarn"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<QUARNSettings1><AnsiColours>on</AnsiColours></QUARNSettings1>");
        // Closing writes out the buffered text before the window reads the file.
        file.close();
        ModalResponder responder;
        form->LoadSettingsFile(file.fileName());
        QVERIFY(ui().buttonAnsiColours->isChecked());
        // The checked button alone would not prove that the filter is at work; the vanished
        // sequence does.
        receive(*form, "\x1b[1mX");
        QCOMPARE(text->text(), QStringLiteral("X"));
    }
};

WINDOW_TEST_MAIN(QApplication, tst_render_ansi)
#include "tst_render_ansi.moc"
