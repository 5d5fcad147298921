/*
 * Copies builds of the plug-in into the temporary program folder and opens the copies by full
 * path, with one dlopen reference per Control call for the destructor to give back.
 */
#include "VcePluginFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace enctest {

VcePluginFolder::~VcePluginFolder()
{
    for (void* module : m_modules)
        dlclose(module);
}

void VcePluginFolder::Install(const char* name, bool complete)
{
    const QString source = QString::fromUtf8(complete ? ZV_FAKE_VCE_PLUGIN : ZV_FAKE_VCE_PLUGIN_INCOMPLETE);
    ASSERT_TRUE(QFile::copy(source, PathOf(name))) << name;
}

QString VcePluginFolder::PathOf(const char* name) const
{
    return m_log.ProgramFolder() + "/" + QString::fromUtf8(name);
}

FakeVceControl* VcePluginFolder::Control(const char* name)
{
    void* module = dlopen(PathOf(name).toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return nullptr;
    // Kept before the export is looked up, so the module is closed later even if that fails.
    m_modules.push_back(module);
    auto control = reinterpret_cast<FakeVceControlFn>(dlsym(module, "zv_fake_vce_control"));
    return control ? control() : nullptr;
}

} // namespace enctest
