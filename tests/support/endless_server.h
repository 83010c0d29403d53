// A one-connection HTTP server on 127.0.0.1 that answers 200 with a body of `bytes`
// bytes (made of `chunk` repeated), sent until the client hangs up: for reply caps.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace tolvan::test {

// Serves an oversized reply from a background thread while the test's client reads it. The
// constructor gets a listening socket and its port before it starts the thread, so a client may
// connect as soon as the object exists. The thread takes one connection, sends the head and then
// the body, and counts body bytes in an atomic that the test can read meanwhile. The destructor
// shuts the listening socket down to wake a pending accept, then joins the thread before closing
// the descriptor.
class EndlessServer {
public:
    // declareLength: the reply names its length (a client can refuse before the body).
    EndlessServer(std::size_t bytes, bool declareLength,
                  std::string chunk = std::string(65536, 'x'))
        : bytes_(bytes), declare_(declareLength), chunk_(std::move(chunk)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // Port 0 lets the kernel pick a free one, which getsockname reads back. On failure no
        // thread starts and the port stays 0.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~EndlessServer() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    EndlessServer(const EndlessServer&) = delete;
    EndlessServer& operator=(const EndlessServer&) = delete;

    std::string Host() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string Url() const { return Host() + "/big"; }
    std::size_t Sent() const { return sent_; }

private:
    void Serve() {
        int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        char request[4096];
        (void)::recv(c, request, sizeof request, 0);
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
        if (declare_) head += "Content-Length: " + std::to_string(bytes_) + "\r\n";
        head += "\r\n";
        ::send(c, head.data(), head.size(), MSG_NOSIGNAL);
        while (sent_ < bytes_) {
            // The last piece is cut to fit: 100000 bytes in chunks of 65536 go out as 65536 and
            // 34464.
            std::size_t n = std::min(chunk_.size(), bytes_ - sent_);
            // MSG_NOSIGNAL turns a client's hang-up into an error return, where SIGPIPE would end
            // the test program.
            ssize_t w = ::send(c, chunk_.data(), n, MSG_NOSIGNAL);
            if (w <= 0) break;
            sent_ += static_cast<std::size_t>(w);
        }
        ::close(c);
    }

    std::size_t bytes_;
    bool declare_;
    std::string chunk_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<std::size_t> sent_{0};
    std::thread thread_;
};

}  // namespace tolvan::test
