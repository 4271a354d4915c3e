#include "Formquarn.h"

#include "FormquarnUi.h"
#include "RenderGate.h"
#include "RibbonPager.h"
#include "TerminalView.h"
#include "version.h"

#include <QAction>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<FormquarnUi>()),
      renderGate(std::make_shared<RenderGate>(this))
{
    ui->setupUi(this);

    // Event table.
    connect(ui->menuButtonBigExit, &QPushButton::clicked, this, &TForm1::menuButtonBigButtons0Click);
    connect(ui->menuAbout, &QAction::triggered, this, &TForm1::menuButtonBigMenuItems4Click);

    // The channels are members, constructed before this body in declaration order.
    ui->memoText->clear();
    ui->memoHex->clear();
    ui->tbPager->setCurrentPage(ui->pageTerminal);
    ui->tabPagerClient->setCurrentWidget(ui->tabPagerText);
    ui->connectTypeBoard->setChecked(true);
    ui->connectTypeTerminal->setChecked(false);
    ui->buttonDisconnect->hide();
    ui->buttonConnect->show();
    // setChecked emits no clicked(), so none of the boxes' click handlers runs here.
    ui->buttonAssertRTS->setChecked(false);
    ui->buttonAssertDTR->setChecked(false);
    ui->buttonCRLF->setChecked(false);
    ui->buttonLocalEcho->setChecked(true);
    ui->buttonAssertReset->setEnabled(true);
    ui->buttonAssertProg->setEnabled(true);
    ui->buttonEnableSPY->setEnabled(true);
    ui->buttonEnableUART->setEnabled(true);
    terminalOnly = 0;
    receiveFile.reset();
    sendFile.reset();
    logFile.reset();
    ui->Timer1->start();
}

TForm1::~TForm1()
{
    StopThreads();
    // A block still waiting for the UI thread is dropped rather than rendered into a dead window.
    renderGate->close();
    FinishStoppedWorkers();
}

void TForm1::menuButtonBigButtons0Click()
{
    close();
}

void TForm1::menuButtonBigMenuItems4Click()
{
    const std::unique_ptr<char[]> text = GetVersionText();
    if (!text)
        return;
    // No owner and not modal, so the window stays usable while the box is open; the handler
    // still waits for the box to close.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("About..."), QString::fromLocal8Bit(text.get()),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec();
}
