// Entry of every test program: a Qt application exists (offscreen under CTest)
// before any test runs, so widgets, timers and queued signals work in tests, and
// it has the program's images and font mapping. The tests run in a working folder of their
// own, removed at the end, so whatever the product writes beside the working folder (the
// dispatch panel's message log, for one) lands neither in the source tree nor in the build tree,
// whichever folder the program was started from.
// Run with "--zv-child <name> ..." it is a test's child process instead
// (tests/support/ChildEntry.h) and runs no test.
// Each process gives its title servers a free port of its own where the settings name none: test
// programs run side by side, and a port taken by another one is told as a fault.
#include "cg/ZvCGRemoteServer.h"
#include "encoder/ZvEncoderInterfaceBuilder.h"
#include "shell/ZvUiEnvironment.h"
#include "tests/support/ChildEntry.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Test discovery runs the program outside CTest's environment too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ZvCGRemoteServer::SetDefaultPortForTesting(zvtest::LoopbackPort::Pick());
    if (zvtest::ChildEntry::IsChildCommandLine(argc, argv)) {
        QApplication app(argc, argv);
        return zvtest::ChildEntry::Run(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The program's images and font mapping, as the program itself installs them.
    ZvUiEnvironment::Install();
    // The encoder library builds the registry's encoders, as the console registers it.
    ZvEncoderInterfaceBuilder::Register();
    // Google Test remembers the starting folder for its own output files (--gtest_output).
    zvtest::TempFolder work(QStringLiteral("zv-test-run"));
    QDir::setCurrent(work.Path());
    const int result = RUN_ALL_TESTS();
    QDir::setCurrent(QDir::tempPath()); // out of the folder before it goes
    return result;
}
