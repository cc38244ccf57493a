#include "app/qorvex.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication a(argc, argv);
    return application().run();
}
