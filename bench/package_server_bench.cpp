// Throughput of the package HTTP server against nginx serving the same file on loopback, with
// the same clients in the same run. nginx runs as a child process with a private
// configuration on a free loopback port.
//
//   package_server_bench [--clients N] [--size MiB] [--rounds R] [--nginx PATH]
//                        [--sendfile on|off]   (nginx's sendfile; on is its usual setting)
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/socket.h"
#include "platform/linux/process_spawn.h"
#include "webagent/package_http_server.h"

namespace quivan {
namespace {

// With these defaults one measurement moves 16 * 16 * 20 MiB = 5120 MiB.
struct Options {
    int clients = 16;
    size_t size_mib = 20;
    int rounds = 16;
    std::string nginx = "/usr/sbin/nginx";
    bool sendfile = true;
};

// Binding to port 0 makes the system pick a free port. The probe goes out of scope on return, so
// nginx can bind the number afterwards.
uint16_t FreeLoopbackPort() {
    Socket probe = Socket::Tcp();
    probe.Bind(MakeIpv4(127, 0, 0, 1), 0);
    return probe.LocalPort();
}

// One GET over a fresh connection; the body's length, or -1 when it went wrong.
long long Download(uint16_t port, std::vector<char>& buffer) {
    Socket socket = Socket::Tcp();
    if (socket.Connect(MakeIpv4(127, 0, 0, 1), port) != 0)
        return -1;
    // A server that stalls turns into a failed download after 30 s and does not hang the run.
    socket.SetReceiveTimeout(std::chrono::seconds(30));
    // "Connection: close" makes the server end the connection after the body; the loop below
    // relies on that, as it reads until Receive returns 0.
    static const std::string request =
        "GET /QuivanPortable.apk HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (socket.Send(request.data(), request.size()) < 0)
        return -1;
    std::string header;
    bool in_header = true;
    long long body = 0;
    for (;;) {
        int count = socket.Receive(buffer.data(), buffer.size());
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        // Body bytes are only counted, which keeps the client's own work small.
        if (!in_header) {
            body += count;
            continue;
        }
        // The header may come in several pieces, and the blank line may be split between two, so
        // the search runs over everything collected so far.
        header.append(buffer.data(), static_cast<size_t>(count));
        size_t end = header.find("\r\n\r\n");
        if (end != std::string::npos) {
            // What follows the blank line in this read already belongs to the body: with 300 bytes
            // collected and the blank line at 196, 100 bytes are counted.
            body += static_cast<long long>(header.size() - (end + 4));
            header.resize(end + 4);
            in_header = false;
        }
    }
    std::string lower = header;
    // Header names may come in any case, so the search is done in lower case; that is why the
    // status line is compared in lower case too.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.rfind("http/1.1 200", 0) != 0)
        return -1;
    size_t at = lower.find("content-length:");
    if (at == std::string::npos)
        return -1;
    // 15 is the length of "content-length:", and atoll skips the space after it. A body cut short
    // differs from the announced length and counts as a failure.
    if (std::atoll(lower.c_str() + at + 15) != body)
        return -1;
    return body;
}

struct Figure {
    double seconds = 0;
    double bytes = 0;
    int failures = 0;
    double MiBPerSecond() const { return bytes / seconds / (1 << 20); }
};

// Runs the clients in parallel, each making its downloads one after another, and times from before
// the first thread starts until the last one ends. A failed download adds its time but no bytes,
// so failures lower the rate.
Figure Measure(uint16_t port, const Options& options) {
    // Shared by all client threads, hence atomic. The threads hold references to these locals,
    // which is valid because they are joined before the return.
    std::atomic<long long> bytes{0};
    std::atomic<int> failures{0};
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < options.clients; ++c) {
        clients.emplace_back([&] {
            // One buffer for each thread, reused by all its downloads.
            std::vector<char> buffer(256 * 1024);
            for (int r = 0; r < options.rounds; ++r) {
                long long got = Download(port, buffer);
                if (got < 0) {
                    ++failures;
                } else {
                    bytes += got;
                }
            }
        });
    }
    for (auto& client : clients)
        client.join();
    Figure figure;
    figure.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figure.bytes = static_cast<double>(bytes.load());
    figure.failures = failures.load();
    return figure;
}

// Tries to connect up to 100 times with 50 ms between tries, so it gives up after about 5 s when
// connections are refused at once.
bool WaitUntilListening(uint16_t port) {
    for (int i = 0; i < 100; ++i) {
        Socket probe = Socket::Tcp();
        if (probe.Connect(MakeIpv4(127, 0, 0, 1), port) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Owns an nginx child process: the constructor writes the configuration and starts it, the
// destructor stops it and waits for its end. The folder holds its log, pid file and temporary
// files, so it must outlive the object.
class NginxProcess {
public:
    NginxProcess(const Options& options, const std::filesystem::path& folder, uint16_t port) {
        auto conf = folder / "nginx.conf";
        std::ofstream out(conf);
        std::string dir = folder.string();
        // "daemon off" keeps nginx in the process that was started, so pid_ is the master that the
        // destructor signals. All paths lie in the private folder, so nothing is written to the
        // system's nginx directories.
        out << "daemon off;\nmaster_process on;\nworker_processes auto;\n"
            << "pid " << dir << "/nginx.pid;\nerror_log " << dir << "/error.log warn;\n"
            << "events { worker_connections 1024; }\n"
            << "http {\n  access_log off;\n  sendfile " << (options.sendfile ? "on" : "off")
            << ";\n  tcp_nopush on;\n"
            << "  client_body_temp_path " << dir << "/body;\n"
            << "  proxy_temp_path " << dir << "/proxy;\n"
            << "  fastcgi_temp_path " << dir << "/fastcgi;\n"
            << "  uwsgi_temp_path " << dir << "/uwsgi;\n"
            << "  scgi_temp_path " << dir << "/scgi;\n"
            << "  types { application/vnd.android.package-archive apk; }\n"
            << "  server { listen 127.0.0.1:" << port << "; root " << dir << "/www; }\n}\n";
        // Closing flushes the configuration to disk before nginx reads it.
        out.close();
        // The program path is passed again as argv[0]. -e names the log for errors that occur
        // before the configuration has been read.
        if (ProcessSpawn().Start(
                options.nginx,
                {options.nginx, "-p", dir + "/", "-e", dir + "/error.log", "-c", conf.string()},
                pid_) != 0) {
            pid_ = -1;
        }
    }
    ~NginxProcess() {
        // kill with -1 would signal every process this user may signal, and with 0 the whole
        // process group, so neither may get past here.
        if (pid_ <= 0)
            return;
        kill(pid_, SIGQUIT);  // graceful stop of this master and its workers
        int status = 0;
        // Collects the child, so no zombie stays behind, and returns only once nginx has ended and
        // no longer needs the folder.
        waitpid(pid_, &status, 0);
    }
    // Tells only that the process was launched. nginx may still exit over its configuration, which
    // is why Run also waits for the port.
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

void Print(const char* name, const Figure& figure) {
    std::printf("%-16s %8.1f MiB/s  (%.0f MiB in %.2f s, %d failed downloads)\n", name,
                figure.MiBPerSecond(), figure.bytes / (1 << 20), figure.seconds, figure.failures);
}

int Run(const Options& options) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "webagent-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    std::filesystem::path folder = pattern;
    // nginx's workers may run as another user: the file must be readable by them.
    chmod(folder.c_str(), 0755);
    std::filesystem::create_directory(folder / "www");
    // The mode of a new directory depends on the umask, so it is set explicitly.
    chmod((folder / "www").c_str(), 0755);
    auto package = folder / "www" / "QuivanPortable.apk";
    {
        std::vector<char> bytes(options.size_mib << 20);
        // The fixed seed gives the same package contents in each run.
        std::mt19937 generator(7);
        for (char& b : bytes)
            b = static_cast<char>(generator());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a server opens it.
        std::ofstream(package, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    chmod(package.c_str(), 0644);

    int result = 0;
    {
        // The server and nginx live in this inner scope, so both are gone before the folder is
        // removed below.
        webagent::PackageHttpServer server(package);
        uint16_t server_port = server.Listen();
        server.Start();
        uint16_t nginx_port = FreeLoopbackPort();
        NginxProcess nginx(options, folder, nginx_port);
        if (!nginx.Started() || !WaitUntilListening(nginx_port)) {
            std::fprintf(stderr, "nginx did not start (see %s/error.log)\n", folder.c_str());
            result = 1;
        } else {
            std::printf(
                "%d clients, %d downloads each of a %zu MiB package, loopback; nginx "
                "sendfile %s\n",
                options.clients, options.rounds, options.size_mib, options.sendfile ? "on" : "off");
            // One untimed download from each server, so that neither side's first run bears the
            // cost of first use; the figures are dropped.
            Options warm_up = options;
            warm_up.clients = 1;
            warm_up.rounds = 1;
            Measure(server_port, warm_up);
            Measure(nginx_port, warm_up);
            Figure ours;
            Figure theirs;
            // Alternate and keep each side's best run.
            for (int repeat = 0; repeat < 3; ++repeat) {
                Figure a = Measure(server_port, options);
                Figure b = Measure(nginx_port, options);
                // A Figure still at its defaults has the rate 0 / 0, which is NaN, and comparisons
                // with NaN are false. Without the test for the first repeat, no run would ever be
                // kept.
                if (repeat == 0 || a.MiBPerSecond() > ours.MiBPerSecond())
                    ours = a;
                if (repeat == 0 || b.MiBPerSecond() > theirs.MiBPerSecond())
                    theirs = b;
            }
            Print("package server", ours);
            Print("nginx", theirs);
            std::printf("ratio package server / nginx: %.2f\n",
                        ours.MiBPerSecond() / theirs.MiBPerSecond());
            if (ours.failures != 0 || theirs.failures != 0)
                result = 1;
        }
        server.Shutdown();
    }
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing and hiding the result.
    std::filesystem::remove_all(folder, ignored);
    return result;
}

}  // namespace
}  // namespace quivan

int main(int argc, char** argv) {
    quivan::Options options;
    // Options are read as pairs of name and value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        if (name == "--clients") {
            // atoi gives 0 for text that is not a number, which becomes 1 here, so there is at
            // least one client.
            options.clients = std::max(1, std::atoi(argv[i + 1]));
        } else if (name == "--size") {
            options.size_mib = static_cast<size_t>(std::max(1, std::atoi(argv[i + 1])));
        } else if (name == "--rounds") {
            options.rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (name == "--nginx") {
            options.nginx = argv[i + 1];
        } else if (name == "--sendfile") {
            options.sendfile = std::string(argv[i + 1]) != "off";
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    return quivan::Run(options);
}
