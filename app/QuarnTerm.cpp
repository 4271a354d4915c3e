// SPDX-License-Identifier: MIT
#include "Formquarn.h"
#include "QuarnApplication.h"

int main(int argc, char* argv[])
{
    QuarnApplication application(argc, argv);
    try {
        TForm1 form;
        form.show();
        application.exec();
    } catch (...) {
        // A failure while the window is built; failures of handlers never get here.
        QuarnApplication::showCurrentFailure();
    }
    return 0;
}
