// Program entry: the Qt application, its images and fonts, logging from
// "config.ini" beside the program, and the process-wide event bus.
#include <QApplication>

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "platform/ZvFrameMemory.h"
#include "shell/ZvUiEnvironment.h"

int main(int argc, char* argv[])
{
    platform::KeepFrameMemory();
    QApplication app(argc, argv);
    ZvUiEnvironment::Install();
    InitLogging(argc, argv);
    EventManager::instance();
    return 0;
}
