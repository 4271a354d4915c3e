// SPDX-License-Identifier: MIT
#include "ConsoleKeyboard.h"
#include "ConsoleScreen.h"

#include <QKeyEvent>
#include <QtTest>

// Checks the bytes that ConsoleKeyboard::bytesFor() makes of a key press. They depend on the key,
// its modifiers and text, on two user options, and on the modes the device has set on the screen.
// Each row gives the mode sequences first; the test writes them to a fresh ConsoleScreen, as if
// the device had sent them, and then passes that screen along with the key.
class TestConsoleKeyboard : public QObject {
    Q_OBJECT
private slots:
    void bytesFor_data();
    void bytesFor();
};

void TestConsoleKeyboard::bytesFor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("modes"); // what the device sent first
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<bool>("backspaceSendsBs");
    QTest::addColumn<QByteArray>("bytes");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Left empty: no mode sequence is sent, so the screen stays in its initial modes.
    const QByteArray normal;
    // Two modes at once: ESC [ ? 1 h selects application cursor keys and ESC = the application
    // keypad.
    const QByteArray application = "\x1b[?1h\x1b=";
    const struct {
        const char* name;
        int key;
        QByteArray normal;
        QByteArray application;
    } cursorKeys[] = {
        {"Up", Qt::Key_Up, "\x1b[A", "\x1bOA"},       {"Down", Qt::Key_Down, "\x1b[B", "\x1bOB"},
        {"Right", Qt::Key_Right, "\x1b[C", "\x1bOC"}, {"Left", Qt::Key_Left, "\x1b[D", "\x1bOD"},
        {"Home", Qt::Key_Home, "\x1b[H", "\x1bOH"},   {"End", Qt::Key_End, "\x1b[F", "\x1bOF"},
    };
    // The final letter stays the same in both modes; only the introducer changes, from ESC [ to
    // ESC O.
    for (const auto& row : cursorKeys) {
        QTest::addRow("%s, normal cursor keys", row.name)
            << row.key << none << QString() << normal << false << false << row.normal;
        QTest::addRow("%s, application cursor keys", row.name)
            << row.key << none << QString() << application << false << false << row.application;
    }
    const struct {
        const char* name;
        int key;
        QByteArray bytes;
    } editingKeys[] = {
        {"PgUp", Qt::Key_PageUp, "\x1b[5~"},   {"PgDn", Qt::Key_PageDown, "\x1b[6~"},
        {"Insert", Qt::Key_Insert, "\x1b[2~"}, {"Delete", Qt::Key_Delete, "\x1b[3~"},
        {"F1", Qt::Key_F1, "\x1bOP"},          {"F4", Qt::Key_F4, "\x1bOS"},
        {"F5", Qt::Key_F5, "\x1b[15~"},        {"F12", Qt::Key_F12, "\x1b[24~"},
    };
    // These keys must send the same bytes in both modes, so each is tried with and without the
    // mode sequences.
    for (const auto& row : editingKeys) {
        for (const QByteArray& modes : {normal, application})
            QTest::addRow("%s, %s", row.name, modes.isEmpty() ? "normal" : "application")
                << row.key << none << QString() << modes << false << false << row.bytes;
    }
    // The modifier parameter is 1 plus the sum of the modifiers held, where Ctrl counts 4: hence
    // the 5.
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ControlModifier) << QString()
                             << normal << false << false << QByteArray("\x1b[1;5A");
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, not as Key_Tab with Shift.
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                               << QString() << normal << false << false << QByteArray("\x1b[Z");
    // Only the keypad modifier tells this key from the 5 in the digit row.
    QTest::newRow("keypad 5, normal keypad") << int(Qt::Key_5) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                             << "5" << normal << false << false << QByteArray("5");
    // The application keypad sends ESC O and a letter counted from p for 0, so 5 gives u. The
    // key's text is ignored.
    QTest::newRow("keypad 5, application keypad")
        << int(Qt::Key_5) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "5" << application << false
        << false << QByteArray("\x1bOu");

    QTest::newRow("Enter") << int(Qt::Key_Return) << none << "\r" << normal << false << false
                           << QByteArray("\r");
    QTest::newRow("Enter, Use CR LF")
        << int(Qt::Key_Return) << none << "\r" << normal << true << false << QByteArray("\r\n");
    // Qt's text for the key is 08, but 7f is sent unless the option in the next row is on.
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << normal << false << false
                               << QByteArray("\x7f");
    QTest::newRow("Backspace Sends ^H")
        << int(Qt::Key_Backspace) << none << "\b" << normal << false << true << QByteArray("\b");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << normal << false << false << QByteArray("\t");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << "\x1b" << normal << false << false
                         << QByteArray("\x1b");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x03"
                            << normal << false << false << QByteArray("\x03");
    // Without text the byte has to be worked out from the key: C is 0x43, and keeping its low five
    // bits gives 0x03.
    QTest::newRow("Ctrl+C without text") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                         << QString() << normal << false << false << QByteArray("\x03");
    // The same rule beyond the letters: [ is 0x5b, which gives 0x1b, the same byte as Esc.
    QTest::newRow("Ctrl+[") << int(Qt::Key_BracketLeft) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << QString() << normal << false << false << QByteArray("\x1b");
    // Alt puts an ESC before the bytes the key sends without it.
    QTest::newRow("Alt+x") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::AltModifier) << "x" << normal
                           << false << false << QByteArray("\x1bx");
    // The ESC goes before the translated byte 7f, not before the 08 of the key's text.
    QTest::newRow("Alt+Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers(Qt::AltModifier)
                                   << "\b" << normal << false << false << QByteArray("\x1b\x7f");
    // One character can make several bytes: U+00E9 becomes c3 a9.
    QTest::newRow("e acute as UTF-8") << int(Qt::Key_Eacute) << none << QString::fromUtf16(u"\u00e9")
                                      << normal << false << false << QByteArray("\xc3\xa9");
    QTest::newRow("a plain letter") << int(Qt::Key_A) << none << "a" << normal << false << false
                                    << QByteArray("a");
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << QString() << normal << false << false << QByteArray();
}

void TestConsoleKeyboard::bytesFor()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(QByteArray, modes);
    QFETCH(bool, crlf);
    QFETCH(bool, backspaceSendsBs);
    QFETCH(QByteArray, bytes);

    ConsoleScreen screen(24, 80);
    // The modes go through the screen's own parser, so the row also depends on it recognising the
    // sequences.
    screen.write(modes.constData(), std::size_t(modes.size()));
    // The event is only handed over as data; it is not delivered to a widget.
    const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCOMPARE(ConsoleKeyboard::bytesFor(event, {crlf, backspaceSendsBs}, screen), bytes);
    // A key's bytes are its own: nothing of them is left behind as an answer to the device.
    QCOMPARE(screen.takeOutput(), QByteArray());
}

// A key event and a screen need no window, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestConsoleKeyboard)
#include "tst_consolekeyboard.moc"
