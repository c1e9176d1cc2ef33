/*
 * Finds the windows of another process by walking the X window tree, and asks them to close. The
 * public functions each open a Connection of their own, so nothing is kept between calls and
 * repeated polling sees the present state. The search starts at the root window and keeps those
 * that carry the wanted process id and are viewable. Without a display the list is empty, which
 * the functions report as false.
 */
#include "xwindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace mirabel::test {

namespace {

// A window may go between the query and the look at it; Xlib's own handler would end the test.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

class Connection
{
public:
    Connection()
        : m_display(XOpenDisplay(nullptr))
    {
        // The handler holds for the whole process and stays after the connection closes; failed
        // requests then show only in return values, which the methods below check.
        XSetErrorHandler(ignoreErrors);
    }
    ~Connection()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    Display *display() const { return m_display; }

    std::vector<Window> shownWindowsOf(qint64 processId) const
    {
        std::vector<Window> found;
        if (m_display)
            collect(DefaultRootWindow(m_display), processId, XInternAtom(m_display, "_NET_WM_PID", False), found);
        return found;
    }

private:
    qint64 processOf(Window window, Atom pidAtom) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long remaining = 0;
        unsigned char *data = nullptr;
        // Stays -1 for a window without a usable id, which matches no real process.
        qint64 pid = -1;
        if (XGetWindowProperty(m_display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &remaining, &data)
                == Success
            && data && items == 1 && format == 32)
            pid = qint64(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
        return pid;
    }

    bool shown(Window window) const
    {
        XWindowAttributes attributes;
        // Viewable means that the window and all its ancestors are mapped, so one inside a hidden
        // frame does not count.
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }

    // Depth first: under a window manager the program's windows sit inside its frames.
    void collect(Window parent, qint64 processId, Atom pidAtom, std::vector<Window> &found) const
    {
        Window root = 0;
        Window parentOfParent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, parent, &root, &parentOfParent, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i) {
            // A match is not searched further, so its own children are not listed beside it; a
            // hidden match is.
            if (processOf(children[i], pidAtom) == processId && shown(children[i]))
                found.push_back(children[i]);
            else
                collect(children[i], processId, pidAtom, found);
        }
        if (children)
            XFree(children);
    }

    Display *m_display;
};

} // namespace

bool displayAvailable()
{
    return Connection().display() != nullptr;
}

bool hasShownWindow(qint64 processId)
{
    return !Connection().shownWindowsOf(processId).empty();
}

bool closeShownWindows(qint64 processId)
{
    Connection connection;
    const std::vector<Window> windows = connection.shownWindowsOf(processId);
    Display *display = connection.display();
    for (Window window : windows) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    // Sent events wait in Xlib's buffer until it is flushed.
    if (display)
        XFlush(display);
    return !windows.empty();
}

} // namespace mirabel::test
