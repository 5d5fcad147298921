// Program entry: the Qt application, logging from "config.ini" beside the
// program, and the process-wide event bus.
#include <QApplication>

#include "core/EventManager.h"
#include "core/ZvLogging.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitLogging(argc, argv);
    EventManager::instance();
    return 0;
}
