// A crowd of client addresses against a full connection loop. Whatever the
// crowd does with the slots it holds (idle, a head sent a byte at a time, a
// refused request whose answer is held back, an answer it never reads, a body
// sent slowly), a phone at another address is answered, and a phone that has
// given the right PIN keeps every request it sends at once.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "loopback_client.h"
#include "net/poll_server.h"

namespace tavrune::net {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kPin = "2468";
constexpr std::size_t kPageSize = 90'000;

// The consultation service as the loop sees it: the page, needing no PIN; a
// data answer, given to the right PIN only; a 401 for any other PIN (a
// refusal, held back once an address has sent a few); 405 for anything else.
Reply answer(std::string_view raw) {
  const std::string_view line = raw.substr(0, raw.find("\r\n"));
  auto reply = [](std::string_view status, std::string_view body, Verdict verdict = Verdict::None) {
    std::string bytes = "HTTP/1.1 ";
    bytes += status;
    bytes += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    bytes += body;
    return Reply{std::move(bytes), verdict};
  };
  if (line.rfind("GET / ", 0) == 0) return reply("200 OK", std::string(kPageSize, 'p'));
  if (line.rfind("GET /api/", 0) == 0) {
    const auto pin = line.find("pin=");
    if (pin == std::string_view::npos) return reply("401 Unauthorized", "{}");
    const std::string_view given = line.substr(pin + 4, line.find(' ', pin) - pin - 4);
    if (given == kPin) return reply("200 OK", R"({"rows":[]})", Verdict::Accepted);
    return reply("401 Unauthorized", "{}", Verdict::Refused);
  }
  return reply("405 Method Not Allowed", "");
}

// The limits of the consultation service under a descriptor limit of 1,024:
// 768 connections, 48 per address.
PollServerSettings service_settings() {
  PollServerSettings s;
  s.max_connections = 768;
  s.drain_time = 2s;
  s.drain_limit = 8 * 1024 * 1024;
  s.pending_per_address = 4 * 1024 * 1024;
  s.pending_total = 32 * 1024 * 1024;
  s.idle_after = 300ms;
  s.stop_grace = 1s;
  return s;
}

enum class Mode { Idle, SlowHead, HeldRefusal, UnreadAnswer, SlowBody };

struct Behaviour {
  const char* name;
  std::string first;  // sent once connected
  std::string tick;   // then every 100 ms, whatever came back
};

Behaviour behaviour(Mode mode) {
  switch (mode) {
    case Mode::Idle: return {"idle", "", ""};
    case Mode::SlowHead: return {"slow head", "GET /api/overview?pin=", "0"};
    case Mode::HeldRefusal: return {"wrong PIN, refusal held", "GET /api/overview?pin=0000 HTTP/1.1\r\n\r\n", "x"};
    case Mode::UnreadAnswer: return {"answer never read", "GET / HTTP/1.1\r\n\r\n", "x"};
    case Mode::SlowBody:
      return {"slow body", "POST /api/overview HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n", std::string(100, 'b')};
  }
  return {};
}

std::string attacker_address(int i) { return "127.1." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1); }

using testing_support::connect_from;

// Each address keeps `per_address` connections open the way its mode says,
// and reopens each one 50 ms after the server closed it, on its own thread.
class Crowd {
 public:
  Crowd(std::uint16_t port, Mode mode, int addresses, int per_address) : port_(port), how_(behaviour(mode)) {
    for (int a = 0; a < addresses; ++a) {
      for (int i = 0; i < per_address; ++i) {
        // Half of those that never read their answer also take it slowly
        // from the start: the server's write stalls rather than completes.
        const bool stall = mode == Mode::UnreadAnswer && i % 2 == 1;
        socks_.push_back({-1, attacker_address(a), stall});
      }
    }
    for (auto& s : socks_) open(s);
    thread_ = std::thread([this] { run(); });
  }
  ~Crowd() {
    stop_ = true;
    thread_.join();
    for (auto& s : socks_) {
      if (s.fd >= 0) ::close(s.fd);
    }
  }
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

 private:
  struct Sock {
    int fd;
    std::string source;
    bool stall;
    bool answered = false;  // the server has shut its side: only ticks tell when it is gone
    Clock::time_point reopen{};
  };

  void open(Sock& s) {
    s.fd = connect_from(s.source, port_, s.stall ? 4096 : 0);
    s.answered = false;
    if (s.fd < 0) {
      s.reopen = Clock::now() + 50ms;
      return;
    }
    ::fcntl(s.fd, F_SETFL, ::fcntl(s.fd, F_GETFL) | O_NONBLOCK);
    if (!how_.first.empty()) (void)::send(s.fd, how_.first.data(), how_.first.size(), MSG_NOSIGNAL);
  }
  void lost(Sock& s) {
    ::close(s.fd);
    s.fd = -1;
    s.reopen = Clock::now() + 50ms;
  }

  void run() {
    auto next_tick = Clock::now() + 100ms;
    std::vector<pollfd> ps;
    std::vector<Sock*> of;
    while (!stop_) {
      const auto now = Clock::now();
      const bool tick = now >= next_tick;
      if (tick) next_tick = now + 100ms;
      ps.clear();
      of.clear();
      for (auto& s : socks_) {
        if (s.fd < 0 && now >= s.reopen) open(s);
        if (s.fd < 0) continue;
        if (tick && !how_.tick.empty()) {
          const ssize_t n = ::send(s.fd, how_.tick.data(), how_.tick.size(), MSG_NOSIGNAL);
          if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            lost(s);
            continue;
          }
        }
        ps.push_back({s.fd, static_cast<short>(s.answered ? 0 : POLLRDHUP), 0});
        of.push_back(&s);
      }
      if (::poll(ps.data(), ps.size(), 10) <= 0) continue;
      for (std::size_t i = 0; i < ps.size(); ++i) {
        Sock& s = *of[i];
        if (ps[i].revents & (POLLERR | POLLHUP)) {
          lost(s);
        } else if (ps[i].revents & POLLRDHUP) {
          // Answered, or closed: an idle client simply starts again; the
          // others hold on and keep sending until the server is gone.
          s.answered = true;
          if (how_.tick.empty()) lost(s);
        }
      }
    }
  }

  const std::uint16_t port_;
  const Behaviour how_;
  std::vector<Sock> socks_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Exchange {
  std::string request;
  std::size_t answer_size = 0;  // of a whole 200 answer
  bool answered = false;        // a whole 200 answer came
  Clock::duration took{};
};

// Sends every request at once, each on its own connection from `source`,
// and reads each answer as it comes, as a browser loading several does.
void exchange_all(const std::string& source, std::uint16_t port, std::vector<Exchange>& xs) {
  std::vector<std::thread> clients;
  for (auto& x : xs) {
    clients.emplace_back([&source, port, &x] {
      const auto start = Clock::now();
      std::string got;
      const int fd = connect_from(source, port);
      if (fd >= 0) {
        (void)::send(fd, x.request.data(), x.request.size(), MSG_NOSIGNAL);
        pollfd p{fd, POLLIN, 0};
        char buf[16384];
        while (Clock::now() < start + 5s && ::poll(&p, 1, 100) >= 0) {
          if (p.revents == 0) continue;
          const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
          if (n <= 0) break;
          got.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
      }
      x.took = Clock::now() - start;
      x.answered = got.rfind("HTTP/1.1 200 OK\r\n", 0) == 0 && got.size() == x.answer_size;
    });
  }
  for (auto& t : clients) t.join();
}

Exchange page() { return {"GET / HTTP/1.1\r\n\r\n", answer("GET / HTTP/1.1\r\n\r\n").bytes.size()}; }
Exchange table(std::string_view pin = kPin) {
  const std::string request = "GET /api/table/clients?pin=" + std::string(pin) + " HTTP/1.1\r\n\r\n";
  return {request, answer(request).bytes.size()};
}

// How many requests were answered whole within 2 s, and how the others fared.
struct Tally {
  int asked = 0;
  int answered = 0;
  int closed = 0;  // without a whole answer
  Clock::duration worst{};

  void add(const std::vector<Exchange>& xs) {
    for (const auto& x : xs) {
      ++asked;
      if (!x.answered) {
        ++closed;
        continue;
      }
      worst = std::max(worst, x.took);
      if (x.took <= 2s) ++answered;
    }
  }
  std::string text() const {
    return std::to_string(answered) + " of " + std::to_string(asked) + " answered within 2 s, " +
           std::to_string(closed) + " closed unanswered, slowest answer " +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(worst).count()) + " ms";
  }
};

TEST(PollServerCrowd, APhoneIsAnsweredAndAnUnlockedPhoneKeepsEveryRequest) {
  // The crowd and the server's connections share this process's descriptors.
  rlimit lim{};
  ::getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &lim);
  if (lim.rlim_cur < 4096) GTEST_SKIP() << "needs 4,096 descriptors, the hard limit is " << lim.rlim_cur;

  const PollServerSettings settings = service_settings();
  const int slots = static_cast<int>(settings.max_connections);
  const int share = slots / 16;
  for (const Mode mode : {Mode::Idle, Mode::SlowHead, Mode::HeldRefusal, Mode::UnreadAnswer, Mode::SlowBody}) {
    for (const int addresses : {8, 16, 20, 60, 200}) {
      const std::string row = std::string(behaviour(mode).name) + ", " + std::to_string(addresses) + " addresses: ";
      auto listener = open_listener("127.0.0.1", 0);
      ASSERT_TRUE(listener.ok());
      const std::uint16_t port = listener_port(listener.value());
      auto started = PollServer::start(listener.value(), settings, RawHandler(answer));
      ASSERT_TRUE(started.ok());
      auto server = std::move(started).value();
      {
        // Each address tries to hold more than its share or, when that many
        // addresses cannot all have it, half as many again as the server
        // holds, shared out.
        const int per_address = std::min(share + 2, std::max(4, (slots * 3 / 2 + addresses - 1) / addresses));
        Crowd crowd(port, mode, addresses, per_address);
        // The server has taken in the crowd's first connections once it
        // answers another client; then they wait long enough to count as
        // idle.
        for (const auto until = Clock::now() + 10s; Clock::now() < until;) {
          std::vector<Exchange> probe{table()};
          exchange_all("127.2.9.1", port, probe);
          if (probe[0].answered) break;
          std::this_thread::sleep_for(20ms);
        }
        std::this_thread::sleep_for(settings.idle_after + 300ms);

        // A phone opening the page, then one table, from an address new
        // each round (one that has not given the PIN before).
        Tally first;
        for (int round = 0; round < 10; ++round) {
          const std::string phone = "127.2.0." + std::to_string(round + 1);
          std::vector<Exchange> p{page()};
          exchange_all(phone, port, p);
          std::vector<Exchange> t{table()};
          exchange_all(phone, port, t);
          first.add(p);
          first.add(t);
        }
        EXPECT_EQ(first.answered, 20) << row << first.text();

        // The owner's phone has unlocked: all six of six, ten rounds.
        std::vector<Exchange> unlock{table()};
        exchange_all("127.2.2.1", port, unlock);
        Tally six_owner;
        for (int round = 0; round < 10; ++round) {
          std::vector<Exchange> xs{page(), table(), table(), table(), table(), table()};
          exchange_all("127.2.2.1", port, xs);
          six_owner.add(xs);
        }
        EXPECT_EQ(six_owner.answered, 60) << row << six_owner.text();
      }
      server->stop();
    }
  }
}

}  // namespace
}  // namespace tavrune::net
