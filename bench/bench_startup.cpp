// Start-up as a user sees it: from starting the program to its first window
// on screen, the moment the X server maps it. Three programs, each started
// afresh in a folder holding a copy of the sample:
//   - the floor (startup_floor): a window of the editor's size and a file
//     dialog in that folder, as little as Qt allows;
//   - Quorvane with no file named: to its Open dialog;
//   - Quorvane with the sample named on the command line: to its window.
// Runs alternate between the programs so that a change in the machine's load
// falls on all of them alike; the medians are compared.
//
//   xvfb-run -a ./build/bench/bench_startup [runs]     (default 9)
//
// Run it on an X server with no window manager (a window manager maps a frame
// of its own, which names no program).

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

struct Program {
    const char *Name;
    QString Path;
    QStringList Arguments;
};

struct Sample {
    double WallMs;
    double CpuMs;
};

// The X server's word on every window mapped from now on.
class MapWatch {
public:
    MapWatch() : Connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(Connection) != 0)
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data;
        Root = screen->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(Connection, Root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, 0, sizeof name - 1, name), nullptr);
        if (atom != nullptr) {
            PidAtom = atom->atom;
            free(atom); // NOLINT(cppcoreguidelines-no-malloc): xcb's replies are malloc'd
        }
        xcb_flush(Connection);
    }
    ~MapWatch() { xcb_disconnect(Connection); }
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;

    [[nodiscard]] bool Ready() const { return xcb_connection_has_error(Connection) == 0 && PidAtom != 0; }

    // Waits up to `timeoutMs` for a window of process `pid` to be mapped.
    bool WaitForWindowOf(qint64 pid, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(Connection)) {
                const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
                const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
                free(event); // NOLINT(cppcoreguidelines-no-malloc)
                if (mapped && PidOf(window) == pid)
                    return true;
            }
            pollfd wait{xcb_get_file_descriptor(Connection), POLLIN, 0};
            poll(&wait, 1, 50);
        }
        return false;
    }

private:
    std::optional<qint64> PidOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            Connection, xcb_get_property(Connection, 0, window, PidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<qint64> pid;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
        free(reply); // NOLINT(cppcoreguidelines-no-malloc)
        return pid;
    }

    xcb_connection_t *Connection;
    xcb_window_t Root = 0;
    xcb_atom_t PidAtom = 0;
};

// The CPU time a process has used so far, user and system.
double CpuMsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which may hold spaces itself.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::optional<Sample> RunOnce(const Program &program, MapWatch &watch, const QString &sample)
{
    QTemporaryDir folder;
    if (!folder.isValid() || !QFile::copy(sample, folder.filePath(QStringLiteral("timecyc.dat"))))
        return std::nullopt;
    QProcess process;
    process.setWorkingDirectory(folder.path());
    // Settings, recent files and recovery files of this run's own, so every
    // run starts as the first one does.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program.Path, program.Arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    const bool shown = watch.WaitForWindowOf(process.processId(), 20000);
    const Sample result{static_cast<double>(clock.nsecsElapsed()) / 1e6, CpuMsOf(process.processId())};
    process.kill();
    process.waitForFinished(10000);
    if (!shown)
        return std::nullopt;
    return result;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;
    MapWatch watch;
    if (!watch.Ready()) {
        std::fprintf(stderr, "bench_startup needs an X server (xvfb-run -a %s)\n", argv[0]);
        return 1;
    }
    const QString sample = QStringLiteral(QUORVANE_SAMPLE);
    const std::vector<Program> programs = {
        {"floor: to the file dialog", QStringLiteral(QUORVANE_FLOOR), {}},
        {"quorvane: to the Open dialog", QStringLiteral(QUORVANE_PROGRAM), {}},
        {"quorvane FILE: to the window", QStringLiteral(QUORVANE_PROGRAM), {QStringLiteral("timecyc.dat")}},
    };
    std::vector<std::vector<Sample>> samples(programs.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            // Each round starts with another program, so none always follows
            // the same one.
            const std::size_t which = (p + static_cast<std::size_t>(run)) % programs.size();
            const std::optional<Sample> taken = RunOnce(programs[which], watch, sample);
            if (!taken) {
                std::fprintf(stderr, "%s: no window within 20 s\n", programs[which].Name);
                return 1;
            }
            samples[which].push_back(*taken);
        }
    }
    std::printf("%d runs each, medians (min..max)\n", runs);
    std::vector<double> medians;
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::vector<double> wall;
        std::vector<double> cpu;
        for (const Sample &s : samples[p]) {
            wall.push_back(s.WallMs);
            cpu.push_back(s.CpuMs);
        }
        medians.push_back(Median(wall));
        std::printf("%-32s %7.1f ms wall (%.1f..%.1f), %6.1f ms CPU\n", programs[p].Name, medians.back(),
                    *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()),
                    Median(cpu));
    }
    std::printf("quorvane / floor: %.2f\n", medians[1] / medians[0]);
    return 0;
}
