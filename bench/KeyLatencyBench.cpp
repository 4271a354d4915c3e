// SPDX-License-Identifier: MIT
// Prints the time from a key press in the text view (or, with "console", in the console page's
// view) to the byte's arrival at the far end of a pseudo-terminal, over 1000 typed bytes: median,
// 90th and 99th percentile, and worst. Between keys the window runs its event loop for a few
// milliseconds, so the receive worker is back in its idle wait when the next key comes.
//   key_latency_bench [console]
#include "BenchWindow.h"
#include "ConsolePage.h"
#include "ConsoleView.h"
#include "FarEndReader.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "Percentile.h"
#include "TerminalView.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = FarEndReader::Clock;

constexpr int kKeys = 1000;
constexpr std::chrono::seconds kArrivalWait{2};

} // namespace

int main(int argc, char* argv[])
{
    const bool console = argc > 1 && QByteArray(argv[1]) == "console";
    BenchWindow bench(BenchConnection::Target::PseudoTerminal, argv);
    TForm1& form = bench.form();
    if (!bench.connect()) {
        std::fprintf(stderr, "the pseudo-terminal did not open\n");
        return 1;
    }
    QWidget* typedInto = form.ui->memoText;
    if (console) {
        form.ShowConsolePage();
        typedInto = form.console->consoleView();
    }
    QTest::qWait(300);

    FarEndReader reader(bench.farEnd()->farEnd(), kKeys);
    std::vector<double> latencies;
    for (int key = 0; key < kKeys; ++key) {
        QTest::qWait(2 + QRandomGenerator::global()->bounded(4));
        const Clock::time_point pressed = Clock::now();
        QTest::keyClick(typedInto, Qt::Key_A);
        if (!reader.waitForCount(key + 1, pressed + kArrivalWait)) {
            std::fprintf(stderr, "byte %d did not arrive\n", key);
            return 1;
        }
        latencies.push_back(
            std::chrono::duration<double, std::milli>(reader.arrival(key) - pressed).count());
    }
    std::printf("key-to-wire latency over %d typed bytes (pseudo-terminal, %s)\n", kKeys,
                console ? "console page" : "text view");
    // The worst is one key of a thousand and follows the host's scheduling; the 99th percentile
    // shows whether it stands alone.
    std::printf("median %.3f ms, 90th percentile %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n",
                percentile(latencies, 0.5), percentile(latencies, 0.9), percentile(latencies, 0.99),
                *std::max_element(latencies.begin(), latencies.end()));
    form.close();
    return 0;
}
