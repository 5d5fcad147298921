// Program entry: the Qt application, logging from "config.ini" beside the
// program, and the process-wide event bus.
#include <QApplication>

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "platform/ZvFrameMemory.h"

int main(int argc, char* argv[])
{
    platform::KeepFrameMemory();
    QApplication app(argc, argv);
    InitLogging(argc, argv);
    EventManager::instance();
    return 0;
}
