#include "Formquarn.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarn Board Terminal Application"));
    TForm1 form;
    form.show();
    application.exec();
    return 0;
}
