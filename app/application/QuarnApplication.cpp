// SPDX-License-Identifier: MIT
#include "QuarnApplication.h"

#include "OutsideText.h"

#include <QMessageBox>
#include <exception>

// Turns exceptions thrown during event delivery into a message box. notify() catches them,
// showCurrentFailure() rethrows to find the type, and showFailure() displays the text.
QuarnApplication::QuarnApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QString::fromLatin1(kTitle));
    // Lets the desktop match the window to its entry and icon.
    setDesktopFileName(QStringLiteral(QUARN_APP_ID));
}

bool QuarnApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentFailure();
    }
    // The receiver threw, so the event is reported as not handled.
    return false;
}

QString QuarnApplication::failureText(const QString& message)
{
    // "Disk full" gains a stop because 'l' sorts above '.', while "Failed!" stays as it is because
    // '!' sorts below.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void QuarnApplication::showFailure(const QString& message)
{
    // A failure's message often names a file or a device.
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kTitle),
                    OutsideText::shownMessage(failureText(message)), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QuarnApplication::showCurrentFailure()
{
    try {
        // Needs an exception in flight: a bare throw outside a catch block ends the program
        // through std::terminate.
        throw;
    } catch (const std::exception& failure) {
        showFailure(QString::fromLocal8Bit(failure.what()));
    } catch (...) {
        showFailure(QString());
    }
}
