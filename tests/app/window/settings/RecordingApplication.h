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

// A test's main with the recording application object.
#define RECORDING_TEST_MAIN(TestClass)                                                                      \
    int main(int argc, char** argv)                                                                         \
    {                                                                                                       \
        RecordingApplication app(argc, argv);                                                               \
        TestClass test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                             \
    }

#endif
