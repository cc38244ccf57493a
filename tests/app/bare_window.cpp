// The baseline of bench_startup: a bare Qt Widgets program built the same way
// as the examination program, showing one top-level window with a label, a
// drop-down list and two buttons.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(540, 400);
    auto* label = new QLabel(QStringLiteral("Practice login"), &window);
    label->move(40, 40);
    auto* list = new QComboBox(&window);
    list->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    list->setGeometry(200, 36, 200, 20);
    auto* ok = new QPushButton(QStringLiteral("Log in"), &window);
    ok->move(120, 320);
    auto* quit = new QPushButton(QStringLiteral("Quit"), &window);
    quit->move(320, 320);
    QObject::connect(quit, &QPushButton::clicked, &app, &QApplication::quit);
    window.show();
    return app.exec();
}
