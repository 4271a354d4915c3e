// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "Connection.h"
#include "FormquarnUi.h"
#include "MenuEntryTag.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QToolButton>

void TForm1::menuButtonBigMenuSubItemClick(const QAction* entry)
{
    connection->endWaiting();
    const MenuEntryTag tag = MenuEntryTag::decode(entry->data());
    terminalOnly = tag.terminalOnly ? 1 : 0;
    // Only the "Connect Quarn" entries show a board's caption.
    connection->connectDevice(NamedDevice(*entry, tag.index, !tag.terminalOnly),
                              Connection::Origin::ApplicationMenu);
}

void TForm1::menuConnectPopupItemClick(const QAction* entry)
{
    connection->endWaiting();
    connection->connectDevice(NamedDevice(*entry, static_cast<std::uint32_t>(entry->data().toInt()), false),
                              Connection::Origin::Dropdown);
}

void TForm1::buttonDisconnectClick()
{
    connection->disconnectByUser();
}

void TForm1::menuButtonBigDisconnect()
{
    buttonDisconnectClick();
}

void TForm1::Timer1Timer()
{
    connection->tick();
}

void TForm1::connectTypeReconnectClick()
{
    if (!ui->connectTypeReconnect->isChecked())
        connection->endWaiting();
}

void TForm1::timerReconnectTimer()
{
    connection->lookForAwaited();
}

void TForm1::ShowConnected()
{
    ui->buttonDisconnect->show();
    ui->buttonConnect->hide();
    UpdateStatusBar();
    FocusActiveView();
}

// Heard on every tick while disconnected: the buttons are touched only when their state changes,
// so an idle window does no layout or painting.
void TForm1::ShowDisconnected()
{
    if (!ui->buttonDisconnect->isHidden())
        ui->buttonDisconnect->hide();
    if (ui->buttonConnect->isHidden()) {
        ui->buttonConnect->show();
        FocusActiveView();
    }
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // Esc is the window's only while no control has the focus; a key that a focused control
    // leaves unhandled bubbles up here too, and is not meant for the window.
    const QWidget* focus = QApplication::focusWidget();
    if (event->key() == Qt::Key_Escape && (focus == nullptr || focus == this)) {
        buttonDisconnectClick();
        event->accept();
        return;
    }
    // Scroll Lock is a lock key, which Qt never lets be a shortcut; whatever has the focus passes
    // it on, and it toggles "Hold" from anywhere in the window.
    if (event->key() == Qt::Key_ScrollLock) {
        ui->buttonHold->toggle();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    connection->endWaiting();
    connection->close();
    QMainWindow::closeEvent(event);
}
