// The main window's second single-instance test (CheckSingleInstance) on a real X server: with
// the lock free the window keeps it and starting goes on; with the lock held the running
// console's window is brought to the front (mapped again when minimised, raised above the other
// windows), found by the console's own title or else by "ZelvoStudio5", and only when neither
// exists the operator is told that the program already runs.
#include "mainwindow/ZVCorvanta.h"
#include "core/ZvIniConfig.h"
#include "platform/ZvInstanceMutex.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbServer.h"

#include <QByteArray>
#include <QUuid>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Plain X windows made by the test itself, standing for another program's windows.
class XWindows
{
public:
    XWindows()
    {
        m_c = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~XWindows() { xcb_disconnect(m_c); }
    bool Ok() const { return m_c && !xcb_connection_has_error(m_c); }

    xcb_window_t Create(const QByteArray& title, bool map)
    {
        const xcb_window_t w = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_root, 10, 10, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        if (!title.isEmpty()) {
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8,
                                uint32_t(title.size()), title.constData());
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                uint32_t(title.size()), title.constData());
        }
        if (map)
            xcb_map_window(m_c, w);
        Sync();
        return w;
    }
    void Destroy(xcb_window_t w)
    {
        xcb_destroy_window(m_c, w);
        Sync();
    }
    // The root's children, bottom to top.
    std::vector<xcb_window_t> Stack()
    {
        std::vector<xcb_window_t> ids;
        if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            ids.assign(children, children + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        return ids;
    }
    bool Topmost(xcb_window_t w)
    {
        const std::vector<xcb_window_t> ids = Stack();
        return !ids.empty() && ids.back() == w;
    }
    bool Mapped(xcb_window_t w)
    {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
        const bool mapped = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return mapped;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : XCB_ATOM_NONE;
        std::free(r);
        return atom;
    }
    void Sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
};

class SingleInstanceCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_x.Start();  // DISPLAY names it while the test runs
        SetExeDirectoryForTesting(m_program.Path().toStdString());
        ZVCorvanta::SetProcessExitForTesting([](int) {});
        m_window = std::make_unique<ZVCorvanta>(&m_mutex, 1280, 720, 25, m_program.FilePath("default.xml"));
        m_window->hide();
    }
    void TearDown() override
    {
        m_window.reset();
        ZVCorvanta::SetProcessExitForTesting(nullptr);
        SetExeDirectoryForTesting("");
    }

    zvtest::XvfbServer m_x;
    zvtest::TempFolder m_program;
    ZvInstanceMutex m_mutex{QStringLiteral("ZvSingleInstanceCheckTestMain")};
    std::unique_ptr<ZVCorvanta> m_window;
    // A lock name of this test run only, so no console running on the machine takes part.
    const QString m_name = QStringLiteral("ZvSingleInstanceCheck-") + QUuid::createUuid().toString(QUuid::Id128);
};

TEST_F(SingleInstanceCheckTest, AFreeLockIsKeptAndStartingGoesOn)
{
    {
        zvtest::MessageBoxAnswerer boxes;
        EXPECT_FALSE(m_window->CheckSingleInstance(m_name));
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
    ZvInstanceMutex second(m_name);
    EXPECT_EQ(second.Create(), ZvInstanceMutex::kAlreadyExists) << "the window holds the lock";
    m_window.reset();
    EXPECT_EQ(second.Create(), ZvInstanceMutex::kCreated) << "the lock goes with the window";
}

TEST_F(SingleInstanceCheckTest, AHeldLockBringsTheRunningConsoleToTheFront)
{
    XWindows x;
    ASSERT_TRUE(x.Ok());
    ZvInstanceMutex running(m_name);
    ASSERT_EQ(running.Create(), ZvInstanceMutex::kCreated);
    const QByteArray title = m_window->windowTitle().toUtf8();

    // Each case: the windows on the server (title, mapped), in the order they are made (the last
    // on top), and the one that must end mapped and on top; -1: none, the box is shown.
    const struct Case {
        const char* name;
        std::vector<std::pair<QByteArray, bool>> windows;
        int activated;
    } cases[] = {
        {"console under another window", {{title, true}, {"editor", true}}, 0},
        {"minimised console", {{"editor", true}, {title, false}}, 1},
        {"console found by ZelvoStudio5", {{"ZelvoStudio5", true}, {"editor", true}}, 0},
        {"the console's title wins", {{"ZelvoStudio5", true}, {title, true}, {"editor", true}}, 1},
        {"no console window", {{"editor", true}, {"ZelvoStudio", true}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<xcb_window_t> made;
        for (const auto& w : c.windows)
            made.push_back(x.Create(w.first, w.second));
        zvtest::MessageBoxAnswerer boxes;
        EXPECT_TRUE(m_window->CheckSingleInstance(m_name));
        if (c.activated >= 0) {
            EXPECT_TRUE(boxes.Texts().isEmpty());
            EXPECT_TRUE(x.Mapped(made[size_t(c.activated)]));
            EXPECT_TRUE(x.Topmost(made[size_t(c.activated)]));
        } else {
            EXPECT_EQ(boxes.Texts(), QStringList{"程序已经运行了哦，请不要重新启动!"});
            EXPECT_TRUE(x.Topmost(made.back())) << "nothing was raised";
        }
        for (xcb_window_t w : made)
            x.Destroy(w);
    }
    // The lock stays with the running console.
    EXPECT_TRUE(running.IsHeld());
    ZvInstanceMutex third(m_name);
    EXPECT_EQ(third.Create(), ZvInstanceMutex::kAlreadyExists);
}

} // namespace
