/*
 * Starts a private X server and window manager as child processes, and reads or changes windows on
 * that server over raw xcb connections. Each query opens a connection of its own and drops it on
 * return, so the queries share no state and need only a display name. The two start methods keep
 * the child's pid in the object, whose destructor ends the process. runUnderWindowManager chains
 * them: server first, then the manager on its display, then this same test program again as a
 * child with one filter. watchMaps instead runs a given program and records the windows it maps.
 */
#include "tests/support/MapWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mapwatch {

namespace {

// Waits at most limitMs for pid to end; true when it has.
bool reap(int pid, int limitMs)
{
    // Polls every 10 ms, because waitpid has no time limit of its own. ECHILD counts as ended:
    // there is no such child left to wait for.
    for (int waited = 0; waited <= limitMs; waited += 10) {
        int status = 0;
        const int r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD))
            return true;
        usleep(10000);
    }
    return false;
}

// Closes the connection on every way out of a function. xcb_connect returns an object even when it
// fails, and that object too has to be given to xcb_disconnect, so the early returns after an
// error check rely on this.
struct Connection {
    xcb_connection_t* c = nullptr;
    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
};

// The 0 asks the server to create the atom when it does not exist yet, so a property can be waited
// for before any program has used its name.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString textProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property)
{
    if (property == XCB_ATOM_NONE)
        return {};
    // The length counts units of four bytes, so at most 4096 bytes of text are read and a longer
    // title is cut.
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          &std::free);
    if (!reply || reply->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

QSize windowSize(xcb_connection_t* c, xcb_window_t w)
{
    // The reply is null when the window has gone in the meantime; the caller then gets an invalid
    // size, not an empty one.
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
    return reply ? QSize(reply->width, reply->height) : QSize();
}

// Ends a process of ours: asked first, then made to.
void endProcess(int pid)
{
    kill(pid, SIGTERM);
    if (!reap(pid, 5000)) {
        kill(pid, SIGKILL);
        reap(pid, 2000);
    }
}

bool hasProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property)
{
    // One unit is enough to see whether there is any content. A property that exists but is empty
    // counts as absent.
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          &std::free);
    return reply && xcb_get_property_value_length(reply.get()) > 0;
}

// window's outermost ancestor below the root (itself when it has none); none when unreadable.
xcb_window_t outermost(xcb_connection_t* c, xcb_window_t window)
{
    xcb_window_t w = window;
    // A window manager puts a client inside a frame window, perhaps several levels deep. The climb
    // stops at the window whose parent is the root: for client, inner, frame, root it gives the
    // frame. Each level costs a round trip.
    for (;;) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &std::free);
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return w;
        w = tree->parent;
    }
}

} // namespace

VirtualScreen::~VirtualScreen()
{
    // The check matters: kill with 0 or a negative pid addresses whole groups of processes instead
    // of one.
    if (pid_ > 0)
        endProcess(pid_);
}

WindowManager::~WindowManager()
{
    if (pid_ > 0)
        endProcess(pid_);
}

// Returns true only once openbox answers requests. On a failure after the spawn, pid_ stays set if
// the process still runs, and the destructor ends it. The error pointer is written without a
// check, so it must not be null.
bool WindowManager::start(const QString& display, int limitMs, QString* error)
{
    Connection x;
    x.c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(x.c)) {
        *error = QStringLiteral("no connection to the X server ") + display;
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before openbox is spawned, so that its property change on the root cannot be
    // missed. The atom lookup that follows waits for a reply, by which time the server has handled
    // this request too.
    xcb_change_window_attributes(x.c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t named = atom(x.c, "_NET_SUPPORTING_WM_CHECK");
    xcb_flush(x.c);

    // The program's environment with the display in place of ours.
    std::vector<std::string> env;
    // Our own DISPLAY is left out, not just followed by a second one, because a lookup in an
    // environment with duplicates may find the first.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    env.push_back("DISPLAY=" + display.toStdString());
    // These pointers lead into the strings of env, so env must not change from here until the
    // spawn has returned.
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* argv[] = {"openbox", "--sm-disable", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself and does not report through errno, hence the
    // strerror of its result below.
    const int spawned = posix_spawnp(&pid, "openbox", &actions, nullptr, const_cast<char* const*>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        *error = QStringLiteral("openbox could not be started: ") + QString::fromLocal8Bit(std::strerror(spawned));
        return false;
    }
    // Stored before anything else can fail, so that each later return leaves the process to the
    // destructor.
    pid_ = pid;
    // The manager names itself on the root window once it manages the screen.
    const int fd = xcb_get_file_descriptor(x.c);
    QElapsedTimer clock;
    clock.start();
    // One wait of a start loop: false, with why, when openbox has ended or the limit has come;
    // else woken by a property change, a tenth of a second at most, to see it end.
    const auto waitOnce = [&](const QString& unserved) {
        int status = 0;
        // waitpid has collected the process here, so its pid may be given to another one; clearing
        // pid_ keeps the destructor from signalling that.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            *error = QStringLiteral("openbox ended at its start");
            return false;
        }
        // The clock is started once, so both wait loops draw on the same limit.
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0 || xcb_connection_has_error(x.c)) {
            *error = unserved;
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        // The end of openbox does not make the connection readable, so the wait is capped. The cap
        // also covers an event that xcb already queued while reading a reply, which poll cannot
        // see.
        poll(&p, 1, int(std::min<qint64>(left, 100)));
        // The events serve only to wake the loop and are thrown away; the callers look at the
        // property itself again.
        while (xcb_generic_event_t* event = xcb_poll_for_event(x.c))
            std::free(event);
        return true;
    };
    while (!hasProperty(x.c, root, named))
        if (!waitOnce(QStringLiteral("openbox did not take the screen")))
            return false;
    // Named, it is still starting: a window mapped then may be left unmanaged. Ready is when its
    // event loop answers a request for the frame extents of a window of ours, as it answers only
    // there; a request that comes while it starts goes unanswered, so it is sent again at each wake.
    const xcb_window_t probe = xcb_generate_id(x.c);
    // Makes the manager's answer, a property set on the probe, wake the poll. The probe is never
    // mapped, so it does not appear on the screen.
    const std::uint32_t probeMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &probeMask);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = atom(x.c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(x.c, "_NET_FRAME_EXTENTS");
    for (;;) {
        // The request goes to the root with these two masks because the window manager is the
        // client that selects them there. Sent to the probe, it would not reach the manager.
        xcb_send_event(x.c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
        xcb_flush(x.c);
        if (hasProperty(x.c, probe, extents))
            break;
        if (!waitOnce(QStringLiteral("openbox took the screen but did not come to serve it")))
            return false;
    }
    xcb_destroy_window(x.c, probe);
    xcb_flush(x.c);
    return true;
}

QRect frameOnScreen(const QString& display, std::uint32_t window)
{
    Connection x;
    x.c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(x.c))
        return {};
    const xcb_window_t w = outermost(x.c, window);
    if (w == XCB_WINDOW_NONE)
        return {};
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
        xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, w), nullptr), &std::free);
    if (!g)
        return {};
    // X gives the size without the border but the position of the border's outer corner. A width
    // of 100 with a border of 1 therefore becomes 102, while x and y stay as they are.
    return QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
}

// Gives the top left corner of the window's own area, inside any frame. A failure gives (0, 0),
// which cannot be told from a window that really stands there.
QPoint originOnScreen(const QString& display, std::uint32_t window)
{
    Connection x;
    x.c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(x.c))
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> r(
        xcb_translate_coordinates_reply(x.c, xcb_translate_coordinates(x.c, window, root, 0, 0), nullptr), &std::free);
    return r ? QPoint(r->dst_x, r->dst_y) : QPoint();
}

QMargins frameExtents(const QString& display, std::uint32_t window)
{
    Connection x;
    x.c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(x.c))
        return {-1, -1, -1, -1};
    const xcb_atom_t extents = atom(x.c, "_NET_FRAME_EXTENTS");
    const xcb_get_property_cookie_t cookie = xcb_get_property(x.c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(x.c, cookie, nullptr),
                                                                          &std::free);
    // Four values of 32 bits make 16 bytes; anything else counts as unreadable. The -1 margins set
    // that apart from a window with a frame of zero width.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return {-1, -1, -1, -1};
    // The property's order differs from that of QMargins, so the two middle values change places:
    // 1, 1, 20, 5 becomes left 1, top 20, right 1, bottom 5.
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom
    return {int(v[0]), int(v[2]), int(v[1]), int(v[3])};
}

bool viewable(const QString& display, std::uint32_t window)
{
    Connection x;
    x.c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(x.c))
        return false;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> a(
        xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, window), nullptr), &std::free);
    // Viewable means that the window and all its ancestors are mapped; a mapped window inside an
    // unmapped frame gives false.
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool setFrameExtents(const QString& display, std::uint32_t window, const QMargins& m)
{
    Connection x;
    x.c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(x.c))
        return false;
    const xcb_atom_t extents = atom(x.c, "_NET_FRAME_EXTENTS");
    const std::uint32_t v[4] = {std::uint32_t(m.left()), std::uint32_t(m.right()), std::uint32_t(m.top()),
                                std::uint32_t(m.bottom())};
    // The checked form lets xcb_request_check wait for the server's verdict, so on true the
    // property is already in place for other clients to read.
    const xcb_void_cookie_t cookie =
        xcb_change_property_checked(x.c, XCB_PROP_MODE_REPLACE, window, extents, XCB_ATOM_CARDINAL, 32, 4, v);
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(x.c, cookie), &std::free);
    return !error && !xcb_connection_has_error(x.c);
}

// A higher index is nearer the top. The count takes in all children of the root, unmapped ones
// too, so an index means something only beside another one taken from the same stacking; -1 stands
// for not found or unreadable.
int stackingIndex(const QString& display, std::uint32_t window)
{
    Connection x;
    x.c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(x.c))
        return -1;
    const xcb_window_t frame = outermost(x.c, window);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(x.c, xcb_query_tree(x.c, root), nullptr), &std::free);
    if (!tree || frame == XCB_WINDOW_NONE)
        return -1;
    // The root's children come bottom first.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < n; ++i)
        if (children[i] == frame)
            return i;
    return -1;
}

bool clickAt(const QString& display, QPoint at)
{
    Connection x;
    x.c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(x.c))
        return false;
    static const char kName[] = "XTEST";
    // The extension's major opcode is handed out by the server at run time, so it has to be asked
    // for. The name's length leaves out the closing zero byte.
    std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> extension(
        xcb_query_extension_reply(x.c, xcb_query_extension(x.c, sizeof kName - 1, kName), nullptr), &std::free);
    if (!extension || !extension->present)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    // XTEST's FakeInput (minor opcode 2), 36 bytes: the event's type and detail at 4 and 5,
    // its time (0: now) at 8, the root at 12, the position at 24 and 26; the rest zero.
    const auto fake = [&](std::uint8_t type, std::uint8_t detail) {
        std::uint8_t request[36] = {};
        request[1] = 2;
        request[4] = type;
        request[5] = detail;
        // Copied in this machine's byte order, which is the one xcb announces to the server when
        // it connects.
        std::memcpy(request + 12, &root, sizeof root);
        const std::int16_t position[2] = {std::int16_t(at.x()), std::int16_t(at.y())};
        std::memcpy(request + 24, position, sizeof position);
        // xcb fills in the major opcode and the length, and uses the two slots before the request.
        iovec parts[3] = {};
        parts[2].iov_base = request;
        parts[2].iov_len = sizeof request;
        // With no extension record given, xcb writes only the major opcode into the first byte and
        // leaves the minor opcode set above alone. The last 1 says that no reply is expected.
        const xcb_protocol_request_t info{1, nullptr, extension->major_opcode, 1};
        xcb_send_request(x.c, 0, parts + 2, &info);
    };
    // The motion has to come first, since the button events take effect where the pointer is.
    // Detail 0 makes the position absolute; 1 is the first button.
    fake(XCB_MOTION_NOTIFY, 0);
    fake(XCB_BUTTON_PRESS, 1);
    fake(XCB_BUTTON_RELEASE, 1);
    // A round trip: the server has taken all three.
    std::free(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
    return !xcb_connection_has_error(x.c);
}

bool VirtualScreen::start(QSize screen, int limitMs, QString* error)
{
    int ready[2];
    if (pipe(ready) != 0) {
        *error = QStringLiteral("no pipe for the X server");
        return false;
    }
    // The server writes its display number on the pipe when it takes connections.
    const std::string fd = std::to_string(ready[1]);
    // Width, height and colour depth as Xvfb takes them: 1280 by 720 gives 1280x720x24.
    const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp",  "-screen",
                          "0",    size.c_str(), "-noreset", "-nolock",   nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child needs only the writing end, which it inherits under the number passed in its
    // arguments.
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the writing end closed, a server that dies early brings the read below to
    // end of file. Left open, it would keep the loop waiting until the limit.
    close(ready[1]);
    if (spawned != 0) {
        close(ready[0]);
        *error = QStringLiteral("Xvfb could not be started: ") + QString::fromLocal8Bit(std::strerror(spawned));
        return false;
    }
    pid_ = pid;
    std::string number;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        pollfd p{ready[0], POLLIN, 0};
        if (poll(&p, 1, int(std::max<qint64>(limitMs - clock.elapsed(), 0))) <= 0)
            break;
        char buffer[16];
        const ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        // A pipe may deliver the number in pieces, so they are gathered until the newline arrives.
        number.append(buffer, std::size_t(n));
        if (number.find('\n') != std::string::npos)
            break;
    }
    close(ready[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
        number.pop_back();
    if (number.empty()) {
        *error = QStringLiteral("Xvfb did not report a display");
        return false;
    }
    // A reported 7 becomes the display name :7.
    display_ = QStringLiteral(":") + QString::fromStdString(number);
    return true;
}

// Records the windows mapped directly under the root, in order, until done returns true, the
// program ends or the limit passes. Under a manager that reparents, this shows frames, not the
// clients inside them. Reaching the limit sets no error; the caller gets what was seen so far.
std::vector<MappedWindow> watchMaps(const QString& display, const QString& program, const QStringList& args,
                                    QProcessEnvironment env,
                                    const std::function<bool(const std::vector<MappedWindow>&, double seconds)>& done,
                                    int limitMs, QString* error)
{
    std::vector<MappedWindow> maps;
    Connection x;
    x.c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(x.c)) {
        *error = QStringLiteral("no connection to the X server ") + display;
        return maps;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Has to be in force before the program starts, or its first windows could be missed. The
    // reply to the atom lookup below confirms that the server has handled it.
    xcb_change_window_attributes(x.c, screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t netName = atom(x.c, "_NET_WM_NAME");
    xcb_flush(x.c);

    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setStandardOutputFile(QProcess::nullDevice());
    run.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    run.start(program, args);
    if (!run.waitForStarted(10000)) {
        *error = QStringLiteral("the program did not start: ") + program;
        return maps;
    }
    const int fd = xcb_get_file_descriptor(x.c);
    bool finished = false;
    while (!finished && clock.elapsed() < limitMs && run.state() != QProcess::NotRunning) {
        pollfd p{fd, POLLIN, 0};
        // Wakes at least every 50 ms, so that done is asked and the program's end is noticed even
        // when no window is mapped.
        poll(&p, 1, int(std::clamp<qint64>(limitMs - clock.elapsed(), 0, 50)));
        while (xcb_generic_event_t* event = xcb_poll_for_event(x.c)) {
            // The top bit marks an event sent by another client; masking it off lets such events
            // count as well.
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                MappedWindow w;
                // Taken before the title and size are fetched, so the round trips for this window
                // do not add to its time. The clock has run since just before the program was
                // started.
                w.seconds = double(clock.nsecsElapsed()) / 1e9;
                w.id = map->window;
                w.overrideRedirect = map->override_redirect != 0;
                w.title = textProperty(x.c, map->window, netName);
                if (w.title.isEmpty())
                    w.title = textProperty(x.c, map->window, XCB_ATOM_WM_NAME);
                // Title and size are read after the event, so a window that has already gone is
                // still recorded, with an empty title and an invalid size.
                w.size = windowSize(x.c, map->window);
                maps.push_back(w);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(x.c))
            break;
        finished = done(maps, double(clock.nsecsElapsed()) / 1e9);
        // Lets QProcess notice the program's end.
        run.waitForFinished(0);
    }
    if (run.state() != QProcess::NotRunning) {
        run.kill();
        run.waitForFinished(5000);
    }
    return maps;
}

bool windowManagerInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty();
}

// Returns the child's output, or the reason why it did not get that far. The limit applies anew to
// the server's start, the manager's start and the run, so the call can take about three times
// limitMs.
QString runUnderWindowManager(QSize size, const QString& filter, const char* marker, int limitMs, bool* passed)
{
    *passed = false;
    QString error;
    VirtualScreen screen;
    if (!screen.start(size, limitMs, &error))
        return error;
    // Declared after screen and so destroyed before it: the manager is ended while its server
    // still runs.
    WindowManager manager;
    if (!manager.start(screen.display(), limitMs, &error))
        return error;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_TEST_QPA"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), screen.display());
    // Keeps the child from finding a Wayland session of the desktop the tests are started from.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The marker carries the screen's height as its value, so a screen of 1280 by 720 sets it to
    // 720.
    env.insert(QLatin1String(marker), QString::number(size.height()));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!run.waitForFinished(limitMs)) {
        run.kill();
        run.waitForFinished(5000);
        return QStringLiteral("the run did not end: ") + QString::fromLocal8Bit(run.readAll());
    }
    // The exit code alone would not do, as a filter that matches nothing also exits with 0. The
    // text asks for exactly one passed test, so a skipped test or a filter that matches two gives
    // false.
    QString out = QString::fromLocal8Bit(run.readAll());
    *passed = run.exitCode() == 0 && out.contains(QLatin1String("[  PASSED  ] 1 test."));
    return out;
}

// Drops the windows that bypass the window manager, as menus and tooltips usually do, and keeps
// the rest in their mapping order.
std::vector<MappedWindow> ownWindows(const std::vector<MappedWindow>& maps)
{
    std::vector<MappedWindow> own;
    for (const MappedWindow& w : maps)
        if (!w.overrideRedirect)
            own.push_back(w);
    return own;
}

} // namespace mapwatch
