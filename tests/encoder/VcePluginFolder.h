#pragma once
// A program folder for the AMD VCE tests: a fresh temporary folder that the plug-in loader looks
// in (and the program's log goes to), into which the test copies the stand-in plug-in under the
// plug-in's file names. Control(name) reaches the control record of the copy with that name,
// loading it when it is not loaded yet; the folder keeps that reference until it goes.
//
// Main thread; one at a time.
#include "tests/support/ProgramLog.h"
#include "tests/support/plugins/FakeVcePlugin.h"

#include <QString>

#include <vector>

namespace enctest {

class VcePluginFolder {
public:
    VcePluginFolder() = default;
    ~VcePluginFolder();
    VcePluginFolder(const VcePluginFolder&) = delete;
    VcePluginFolder& operator=(const VcePluginFolder&) = delete;

    // Copies the stand-in (complete, or the variant without InitVCEEncoder) in as `name`.
    void Install(const char* name, bool complete = true);
    QString PathOf(const char* name) const;
    FakeVceControl* Control(const char* name);
    zvtest::ProgramLog& Log() { return m_log; }

private:
    zvtest::ProgramLog m_log;
    std::vector<void*> m_modules;
};

} // namespace enctest
