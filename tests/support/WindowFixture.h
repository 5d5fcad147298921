#pragma once
// WindowFixture: the main window built as the program builds it (real filter registry, bus hosts
// and channel players) over a project saved in a temporary program folder of its own, with the
// program's exit caught. Fixtures of window tests derive from it. GUI thread only.
#include "core/ZvProjectData.h"
#include "mainwindow/ZVCorvanta.h"
#include "platform/ZvInstanceMutex.h"
#include "tests/support/TempFolder.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

class ZvMainConfiguration;

namespace zvtest {

class WindowFixture : public ::testing::Test
{
protected:
    // `instanceName`: the single-instance lock the windows of this fixture hold.
    explicit WindowFixture(const QString& instanceName);

    void SetUp() override;
    // Closes the window, and withdraws the switcher state it published (see below): a fixture
    // that hooked filters of its own into the window's graph, or handed the window strips,
    // unhooks them first and then calls this.
    void TearDown() override;

    // Saves `project` as `fileName` in the program folder and opens the window over it, hidden,
    // with its channels built.
    ZVCorvanta& OpenWindow(const ZvProjectData& project, const QString& fileName, int width, int height, int fps);

    TempFolder m_program;
    ZvInstanceMutex m_mutex;
    std::unique_ptr<ZVCorvanta> m_window;

private:
    // The switcher state published before the test. A window that finds none publishes its own
    // and keeps it for the life of the process, as the console's one window does; a test's
    // window does not last the process, so its state goes with it and the next test starts
    // from what was there before.
    ZvMainConfiguration* m_configurationBefore = nullptr;
};

} // namespace zvtest
