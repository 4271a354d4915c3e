// SPDX-License-Identifier: MIT
#ifndef QUARNAPPLICATION_H
#define QUARNAPPLICATION_H

#include <QApplication>

// The application object. A failure thrown from any event handler ends up here, is shown in the
// error box and the program goes on.
class QuarnApplication : public QApplication {
    Q_OBJECT
public:
    static constexpr char kTitle[] = "Quarn Board Terminal Application";

    QuarnApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The failure's message with a full stop appended when its last character sorts above '.'.
    static QString failureText(const QString& message);
    // The standard error box: the application title as caption, an error icon, one OK button.
    static void showFailure(const QString& message);
    // Shows the failure being handled: a std::exception's message, an empty one for anything else.
    static void showCurrentFailure();
};

#endif
