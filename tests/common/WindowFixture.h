// SPDX-License-Identifier: MIT
#ifndef WINDOWFIXTURE_H
#define WINDOWFIXTURE_H

#include "Formquarn.h"
#include "FormquarnUi.h"
#include "TerminalView.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

// The window a window test opens afresh for each test function, and its two views. A test class
// derives from QObject first and from this, and calls openWindow() and closeWindow() from its own
// init() and cleanup().
class WindowFixture {
protected:
    std::unique_ptr<TForm1> form;
    TerminalView* text = nullptr;
    TerminalView* hex = nullptr;

    // Shown at the size the cases that count rows and columns were written for.
    void openWindow()
    {
        form = std::make_unique<TForm1>();
        form->resize(772, 442);
        form->show();
        text = form->ui->memoText;
        hex = form->ui->memoHex;
    }

    // The workers and the channel go before the window, whether the test started them or not.
    void closeWindow()
    {
        form->StopThreads();
        form->uartTerminal.CloseDevice();
        form.reset();
    }

    // Opens the simulated board's second channel, which loops back what is written to it, without
    // the workers: the window counts as not connected until the test starts them.
    void openLoopBack()
    {
        constexpr std::uint32_t loopBackEntry = 1;
        QVERIFY(form->uartTerminal.EnumerateDevices() > loopBackEntry);
        QCOMPARE(form->uartTerminal.OpenDevice(loopBackEntry), ZU_STATUS(0));
    }

    // Straight to the views, past the receive worker.
    static void receive(TForm1& to, const QByteArray& bytes)
    {
        to.DisplayReceived(reinterpret_cast<const std::uint8_t*>(bytes.constData()), int(bytes.size()));
    }
    void receive(const QByteArray& bytes) { receive(*form, bytes); }

    // The bytes a hex view shows.
    static QByteArray hexBytes(const TerminalView& view)
    {
        QByteArray bytes;
        const QStringList entries =
            view.text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& entry : entries)
            bytes += char(entry.toInt(nullptr, 16));
        return bytes;
    }

    // The characters a row of the view holds, found the way a user would: by filling a row.
    static int columnsOf(TerminalView& view)
    {
        view.clear();
        int columns = 0;
        while (view.rowCount() <= 1) {
            view.insertAtCaret(QStringLiteral("x"));
            ++columns;
        }
        view.clear();
        return columns - 1;
    }
};

#endif
