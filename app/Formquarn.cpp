#include "Formquarn.h"

#include "FormquarnUi.h"
#include "RenderGate.h"
#include "TerminalView.h"

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<FormquarnUi>()), renderGate(std::make_shared<RenderGate>(this))
{
    ui->setupUi(this);
    ui->memoText->clear();
    ui->memoHex->clear();
}

TForm1::~TForm1()
{
    StopThreads();
    // A block still waiting for the UI thread is dropped rather than rendered into a dead window.
    renderGate->close();
    FinishStoppedWorkers();
}
