/*
 * Gives each test its own program folder, a harmless exit handler and, through OpenWindow, a
 * hidden window over a saved project. SetUp must run before OpenWindow, and TearDown undoes the
 * overrides once the window is gone.
 */
#include "tests/support/WindowFixture.h"

#include "config/ZvMainConfiguration.h"
#include "core/ZvIniConfig.h"

namespace zvtest {

WindowFixture::WindowFixture(const QString& instanceName) : m_mutex(instanceName) {}

void WindowFixture::SetUp()
{
    m_configurationBefore = main_configuration();
    SetExeDirectoryForTesting(m_program.Path().toStdString());
    ZVCorvanta::SetProcessExitForTesting([](int) {});
}

void WindowFixture::TearDown()
{
    m_window.reset();
    // Everything that read the window's switcher state went with the window.
    ZvMainConfiguration* published = main_configuration();
    // The state is deleted only if it was published during the test; one that was there before
    // belongs to someone else.
    if (published && published != m_configurationBefore)
        delete published;  // withdraws it
    ZVCorvanta::SetProcessExitForTesting(nullptr);
    SetExeDirectoryForTesting("");
}

ZVCorvanta& WindowFixture::OpenWindow(const ZvProjectData& project, const QString& fileName, int width, int height,
                                      int fps)
{
    const QString path = m_program.FilePath(fileName);
    // A failed save is recorded as a test failure but does not stop the window from being opened.
    EXPECT_TRUE(project.SaveProject(path));
    m_window = std::make_unique<ZVCorvanta>(&m_mutex, width, height, fps, path);
    m_window->hide();
    m_window->InitChannels();
    return *m_window;
}

} // namespace zvtest
