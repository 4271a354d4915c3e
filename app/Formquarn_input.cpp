/*
 * Gives the keyboard focus to the terminal view on the tab page now in front.
 */
#include "Formquarn.h"

#include "FormquarnUi.h"
#include "TerminalView.h"

#include <QTabWidget>

void TForm1::FocusActiveView()
{
    QWidget* page = ui->tabPagerClient->currentWidget();
    if (page == ui->tabPagerText)
        ui->memoText->setFocus();
    else if (page == ui->tabPagerHex)
        ui->memoHex->setFocus();
}
