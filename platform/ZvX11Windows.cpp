/*
 * Finds a window by its exact title over a private X connection and brings it forward.
 * ActivateByTitle connects, picks the default screen, lists the candidate windows, reads each
 * title in turn and stops at the first match. Failed or empty replies become empty values on the
 * way, so a window that vanishes during the search does not match. The requests of the activation
 * are only queued, and a final round trip pushes them out before the connection closes.
 */
#include "platform/ZvX11Windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ZvX11Windows {

namespace {

// Owns the connection, so each return path of ActivateByTitle closes it.
struct Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    // Replies of xcb are allocated with malloc, hence std::free as the deleter here and below. The
    // 0 argument lets the server create the atom if it does not exist yet.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// The bytes of a property, empty when the window has none.
QByteArray Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // The length counts 32-bit units, so at most 16384 bytes arrive: 4096 window ids, or a title
    // cut at that size.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr), &std::free);
    // Format 0 means that the property does not exist. If it exists with another type than asked
    // for, the reply carries no value and the result is empty too.
    if (!reply || reply->format == 0)
        return {};
    const int bytes = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), bytes);
}

QString Title(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmName, xcb_atom_t utf8)
{
    QByteArray name = Property(c, window, netWmName, utf8);
    // WM_NAME is read with any type, because older clients store it in encodings other than
    // UTF8_STRING; the bytes are still decoded as UTF-8.
    if (name.isEmpty())
        name = Property(c, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
    return QString::fromUtf8(name);
}

// The windows a user would call top-level: the window manager's clients, else the root's children.
std::vector<xcb_window_t> TopLevels(xcb_connection_t* c, xcb_window_t root)
{
    std::vector<xcb_window_t> windows;
    const QByteArray clients = Property(c, root, Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    // Less than one id is treated like a missing list, which leads to the query of the root's
    // children.
    if (clients.size() >= int(sizeof(xcb_window_t))) {
        const auto* ids = reinterpret_cast<const xcb_window_t*>(clients.constData());
        windows.assign(ids, ids + clients.size() / sizeof(xcb_window_t));
        return windows;
    }
    // The server lists children from bottom to top, so on this path the first match is the lowest
    // one in the stack.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (tree) {
        const xcb_window_t* ids = xcb_query_tree_children(tree.get());
        windows.assign(ids, ids + xcb_query_tree_children_length(tree.get()));
    }
    return windows;
}

void Activate(xcb_connection_t* c, xcb_window_t root, xcb_window_t window)
{
    // Mapping comes first so that a minimised window is there to be raised; it has no effect on a
    // mapped one.
    xcb_map_window(c, window);
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);

    // A window manager decides about focus and stacking of its clients: ask it, as a pager
    // (source 2) would, so that the request is not refused as coming from a background program.
    xcb_client_message_event_t message;
    // The data words not set below have to go out as zero.
    std::memset(&message, 0, sizeof(message));
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(c, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with both substructure masks, because a window manager listens there and
    // not on the client window.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // A round trip, so the requests have reached the server before the connection closes.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

bool ActivateByTitle(const QString& title, quint32 exclude)
{
    // An empty title would match any window whose title is missing or unreadable.
    if (title.isEmpty() || !std::getenv("DISPLAY"))
        return false;
    Connection x;
    int screenNumber = 0;
    x.c = xcb_connect(nullptr, &screenNumber);
    // On failure xcb_connect returns a connection object in an error state, not null; it still has
    // to be disconnected, which the destructor does.
    if (!x.c || xcb_connection_has_error(x.c))
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x.c));
    // The number comes from DISPLAY: ":0.1" gives 1, so one step leads to the second screen.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return false;
    x.root = screens.data->root;

    const xcb_atom_t netWmName = Atom(x.c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(x.c, "UTF8_STRING");
    for (xcb_window_t window : TopLevels(x.c, x.root)) {
        if (window != exclude && Title(x.c, window, netWmName, utf8) == title) {
            Activate(x.c, x.root, window);
            // True means that the requests were sent; the window manager may still decline them.
            return true;
        }
    }
    return false;
}

} // namespace ZvX11Windows
