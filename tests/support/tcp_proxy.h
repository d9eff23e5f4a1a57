#pragma once
// A TCP port on the loopback address in front of a Unix socket (the test server's), which can
// go silent: connections stay open and nothing is forwarded either way, as a network cut that
// no one reports looks to the program.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace varnel::testing {

class TcpProxy {
  public:
    explicit TcpProxy(const QString& unixSocket) : target_(unixSocket.toLocal8Bit()) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listen_, 16) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return;
        port_ = ntohs(a.sin_port);
        if (::pipe(wake_) != 0) return;
        thread_ = std::thread([this] { run(); });
    }
    ~TcpProxy() {
        stop_ = true;
        poke();
        if (thread_.joinable()) thread_.join();
        for (const auto& [a, b] : pairs_) {
            ::close(a);
            ::close(b);
        }
        ::close(listen_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    int port() const { return port_; }
    void setSilent(bool silent) {
        silent_ = silent;
        poke();
    }

  private:
    void poke() {
        const char c = 0;
        if (wake_[1] >= 0) (void)!::write(wake_[1], &c, 1);
    }

    int connectTarget() const {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un u{};
        u.sun_family = AF_UNIX;
        std::strncpy(u.sun_path, target_.constData(), sizeof u.sun_path - 1);
        if (::connect(s, reinterpret_cast<sockaddr*>(&u), sizeof u) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }

    void run() {
        char buffer[65536];
        while (!stop_) {
            std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
            if (!silent_)
                for (const auto& [a, b] : pairs_) {
                    fds.push_back({a, POLLIN, 0});
                    fds.push_back({b, POLLIN, 0});
                }
            if (::poll(fds.data(), fds.size(), 1000) < 0) continue;
            if (fds[0].revents) {
                char c[64];
                (void)!::read(wake_[0], c, sizeof c);
            }
            if (fds[1].revents & POLLIN) {
                const int client = ::accept(listen_, nullptr, nullptr);
                const int server = client >= 0 ? connectTarget() : -1;
                if (server >= 0)
                    pairs_.push_back({client, server});
                else if (client >= 0)
                    ::close(client);
            }
            std::vector<std::size_t> closed;
            for (std::size_t k = 2; k < fds.size(); ++k) {
                if (!fds[k].revents) continue;
                const std::size_t pair = (k - 2) / 2;
                const int from = fds[k].fd;
                const int to =
                    from == pairs_[pair].first ? pairs_[pair].second : pairs_[pair].first;
                const ssize_t n = ::read(from, buffer, sizeof buffer);
                if (n <= 0 || ::send(to, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n)
                    closed.push_back(pair);
            }
            std::sort(closed.begin(), closed.end());
            closed.erase(std::unique(closed.begin(), closed.end()), closed.end());
            for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
                ::close(pairs_[*it].first);
                ::close(pairs_[*it].second);
                pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(*it));
            }
        }
    }

    const QByteArray target_;
    int listen_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> silent_{false};
    std::vector<std::pair<int, int>> pairs_;
    std::thread thread_;
};

}  // namespace varnel::testing
