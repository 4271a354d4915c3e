// SPDX-License-Identifier: MIT
// Prints the peak resident memory of the window once rows of 200 coloured columns have arrived
// through a pseudo-terminal, more than the console's scrollback holds, with the console page on
// top and without it, each in a process of its own, and the difference:
//   console_memory_bench              both, one after the other
//   console_memory_bench with|without one of them
#include "BenchPayloads.h"
#include "BenchWindow.h"
#include "ConsolePage.h"
#include "ConsoleView.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "PseudoTerminal.h"
#include "TerminalView.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <thread>

namespace {

constexpr int kColumns = 200;
constexpr int kRows = ConsoleScreen::kScrollbackRows + 2000;
constexpr int kWidestWindow = 4000;
constexpr int kWidthStep = 8;
constexpr int kLayoutWait = 10;
constexpr int kWaitMilliseconds = 60000;
const QByteArray kMarker = "end of rows";

QByteArray rows()
{
    QByteArray row = "\x1b[0;32m";
    for (int column = 0; column < kColumns; ++column)
        row += char('!' + column % 94);
    row += "\x1b[0m\r\n";
    return row.repeated(kRows) + kMarker;
}

// The peak resident kilobytes of one run, or -1.
long run(const char* program, const char* mode)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), {QString::fromLatin1(mode)});
    if (!child.waitForFinished(2 * kWaitMilliseconds) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toLong();
}

} // namespace

int main(int argc, char* argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode.isEmpty()) {
        const long without = run(argv[0], "without");
        const long with = run(argv[0], "with");
        if (without < 0 || with < 0)
            return 1;
        std::printf("%d rows of %d coloured columns through a pseudo-terminal, peak RSS (MiB)\n", kRows,
                    kColumns);
        std::printf("without the console page %8.1f\n", without / 1024.0);
        std::printf("with the console page    %8.1f\n", with / 1024.0);
        std::printf("difference               %8.1f\n", (with - without) / 1024.0);
        return 0;
    }
    const bool console = mode == "with";
    BenchWindow bench(BenchConnection::Target::PseudoTerminal, argv);
    TForm1& form = bench.form();
    form.resize(800, 600);
    if (!bench.connect()) {
        std::fprintf(stderr, "the pseudo-terminal did not open\n");
        return 1;
    }
    const ConsoleView* view = nullptr;
    if (console) {
        form.ShowConsolePage();
        view = form.console->consoleView();
        // Widened until the console has the columns, so its rows are no wider than they need be.
        for (int width = form.width(); view->screen()->columns() < kColumns && width < kWidestWindow;
             width += kWidthStep) {
            form.resize(width, form.height());
            QTest::qWait(kLayoutWait);
        }
        if (view->screen()->columns() < kColumns) {
            std::fprintf(stderr, "the console has only %d columns\n", view->screen()->columns());
            return 1;
        }
    }
    std::thread writer([&] { bench.farEnd()->send(rows()); });
    const auto arrived = [&] {
        if (!form.ui->memoText->text().endsWith(QString::fromLatin1(kMarker)))
            return false;
        if (!view)
            return true;
        const ConsoleParser::Access screen = view->screen();
        return screen->scrollbackRows() == ConsoleScreen::kScrollbackRows &&
               screen->rowText(screen->scrollbackRows() + screen->cursor().row) ==
                   QString::fromLatin1(kMarker);
    };
    const bool done = QTest::qWaitFor(arrived, kWaitMilliseconds);
    writer.join();
    if (!done) {
        std::fprintf(stderr, "the rows did not all arrive\n");
        return 1;
    }
    std::printf("%ld\n", peakResidentKilobytes());
    form.close();
    return 0;
}
