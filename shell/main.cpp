#include <QApplication>

#include "core/ZvLogging.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitLogging(argc, argv);
    return 0;
}
