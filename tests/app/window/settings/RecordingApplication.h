// SPDX-License-Identifier: MIT
#ifndef RECORDINGAPPLICATION_H
#define RECORDINGAPPLICATION_H

#include <QApplication>
#include <QStringList>

// Catches what a handler throws from an event as the program's application object does, but
// records the message instead of showing the error box.
class RecordingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override;

    static RecordingApplication& instance() { return *static_cast<RecordingApplication*>(qApp); }

    QStringList failures;
};

#endif
