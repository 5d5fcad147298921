// Entry of every test program: a Qt application exists (offscreen under CTest)
// before any test runs, so widgets, timers and queued signals work in tests.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
