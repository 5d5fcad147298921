/*
 * Loads the console-log switch and the minimum log level from an INI file into one shared settings
 * object.
 */
#include "core/JW_ServerConfiguration.h"

#include "core/ZvIniConfig.h"

#include <INIReader.h>

#include <cstdio>

JW_ServerConfiguration* JW_ServerConfiguration::instance()
{
    // Created on first use under the compiler's initialisation lock; destroyed at exit.
    static JW_ServerConfiguration configuration;
    return &configuration;
}

int JW_ServerConfiguration::LoadConfig()
{
    const std::string path = GetExeDirectory() + "/config.ini";
    INIReader reader(path);
    // A positive result is the line number of a syntax error and does not stop the load.
    if (reader.ParseError() < 0) {
        fputs("JW_ServerConfiguration, reader.ParseError!\n", stderr);
        return -1;
    }
    enable_console_log = reader.GetBoolean("config", "enable_console_log", false);
    min_log_level = reader.Get("config", "min_log_level", "info");
    return 0;
}
