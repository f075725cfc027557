/*
 * Makes three kinds of bounded network calls over POSIX sockets and libcurl: one UDP request and
 * reply, a TCP read until the peer closes, and an HTTP GET. The two socket calls resolve the host
 * first under the look-up limit, then turn their own timeout into a deadline that is checked again
 * after each interruption. The HTTP call leaves look-up and transfer to libcurl under a single
 * time limit. Failures surface as NetworkError with a text that says what went wrong. The calls
 * share no state beyond the look-up limit and libcurl's one-time set-up.
 */
#include "platform/services/SocketNetworkTransport.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <curl/curl.h>
#include <fmt/format.h>

namespace gloam {
namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it once; copying is barred because two owners would close the
// same number twice. It may hold -1, so a failed ::socket can be wrapped first and tested
// afterwards.
class Socket {
public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

private:
  int fd_;
};

std::string ErrnoText(int error) { return std::strerror(error); }

// An IPv6 address needs brackets to keep its colons apart from the port: "::1" with port 80 gives
// "[::1]:80".
std::string Endpoint(const std::string& host, int port) {
  return host.find(':') != std::string::npos ? fmt::format("[{}]:{}", host, port) : fmt::format("{}:{}", host, port);
}

// Rounds up, so 0.3 ms left becomes 1 rather than 0 and poll does not give up early. The cap keeps
// a far deadline within poll's int argument; a deadline already past gives 0, which makes poll
// check once without waiting.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Waits for `events` on `fd` until the deadline; false when the time is up.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int rc = ::poll(&p, 1, RemainingMs(deadline));
    // poll also returns above zero for an error or a hang-up, so true means only that the next
    // call on the socket will not wait for nothing: the caller learns the outcome from recv or
    // SO_ERROR.
    if (rc > 0) return true;
    if (rc == 0) return false;
    // A signal only restarts the loop, and the remaining time is worked out afresh, so repeated
    // signals do not stretch the wait.
    if (errno != EINTR) throw NetworkError("waiting on a socket failed: " + ErrnoText(errno));
  }
}

void CheckTarget(const std::string& host, int port) {
  if (host.empty()) throw NetworkError("no host name given");
  if (port < 1 || port > 65535) throw NetworkError(fmt::format("port {} is not between 1 and 65535", port));
}

using AddressList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// For EAI_SYSTEM the cause is in errno, which is per thread and soon overwritten: call this right
// after getaddrinfo, on the same thread.
std::string LookupErrorText(int rc) { return rc == EAI_SYSTEM ? ErrnoText(errno) : ::gai_strerror(rc); }

// A look-up whose waiter may give up: the resolver thread then frees the answer itself.
struct PendingLookup {
  // Guards the fields below, which the waiter and the resolver thread both touch.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool abandoned = false;
  int rc = 0;
  std::string error;
  addrinfo* result = nullptr;
};

// Tries the host as a numeric address first, then looks the name up on a detached thread, because
// getaddrinfo has no timeout of its own. The returned list is not null and frees itself.
AddressList Resolve(const std::string& host, int port, int socketType, std::chrono::milliseconds timeout) {
  CheckTarget(host, port);
  const std::string service = std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = socketType;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* result = nullptr;
  // A numeric address needs no resolver, and so no thread.
  int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
  if (rc == 0) return AddressList(result, ::freeaddrinfo);
  // EAI_NONAME here means the text is not a numeric address, so it is treated as a name; other
  // errors are final.
  if (rc != EAI_NONAME) throw NetworkError(fmt::format("cannot use the address {}: {}", host, LookupErrorText(rc)));

  hints.ai_flags = AI_NUMERICSERV;
  auto pending = std::make_shared<PendingLookup>();
  try {
    // The thread may outlive this call, so it holds copies of its inputs and a share of the
    // pending state, with no references to the caller's locals.
    std::thread([pending, host, service, hints] {
      addrinfo* answer = nullptr;
      const int code = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &answer);
      const std::string error = code == 0 ? std::string() : LookupErrorText(code);
      std::lock_guard lock(pending->mutex);
      // Both flags change under the mutex, so exactly one side ends up with the answer: this
      // thread if the waiter has left, otherwise the waiter.
      if (pending->abandoned) {
        if (code == 0) ::freeaddrinfo(answer);
        return;
      }
      pending->rc = code;
      pending->error = error;
      pending->result = answer;
      pending->finished = true;
      pending->done.notify_all();
    }).detach();
  } catch (const std::system_error& e) {
    throw NetworkError(fmt::format("cannot look up {}: {}", host, e.what()));
  }
  std::unique_lock lock(pending->mutex);
  // The predicate covers an answer that came before the wait began as well as spurious wake-ups.
  if (!pending->done.wait_for(lock, timeout, [&] { return pending->finished; })) {
    pending->abandoned = true;
    throw NetworkError(fmt::format("the name look-up of {} took longer than {} ms", host, timeout.count()));
  }
  if (pending->rc != 0) throw NetworkError(fmt::format("cannot look up {}: {}", host, pending->error));
  if (!pending->result) throw NetworkError(fmt::format("the look-up of {} gave no address", host));
  return AddressList(pending->result, ::freeaddrinfo);
}

// Lets through letters, digits and ". - _ :" only, so a host cannot bring a '/', '@', '?' or space
// that would change the meaning of the URL built from it. The colon is there for IPv6 addresses.
bool IsHostText(const std::string& host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_' || c == ':';
  });
}

void InitCurlOnce() {
  static std::once_flag once;
  // If the set-up throws, the flag stays unset and the next request tries again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw NetworkError("libcurl did not initialise");
  });
}

struct BodySink {
  std::string body;
  std::size_t limit;
  bool overflowed = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<BodySink*>(user);
  const std::size_t bytes = size * count;
  // The body never grows past the limit, so the subtraction cannot wrap. With a limit of 10 and 8
  // bytes held, 2 more fit and 3 overflow.
  if (bytes > sink.limit - sink.body.size()) {
    sink.overflowed = true;
    return 0;  // makes libcurl stop with a write error
  }
  sink.body.append(data, bytes);
  return bytes;
}

// curl_easy_setopt is variadic and converts nothing, so T must be exactly the type the option
// expects; that is why numbers are passed as long.
template <class T>
void SetOption(CURL* curl, CURLoption option, T value) {
  if (const CURLcode rc = curl_easy_setopt(curl, option, value); rc != CURLE_OK)
    throw NetworkError(fmt::format("libcurl refused an option: {}", curl_easy_strerror(rc)));
}

}  // namespace

SocketNetworkTransport::SocketNetworkTransport(std::chrono::milliseconds lookupTimeout)
    : lookupTimeout_(lookupTimeout) {}

// The buffer holds the request on entry and is overwritten by the reply; the result is the number
// of reply bytes, which may be less than the buffer's size. Only the first resolved address is
// used, and it must be IPv4.
std::size_t SocketNetworkTransport::UdpExchange(const std::string& host, int port, std::span<std::uint8_t> buffer,
                                                std::chrono::milliseconds receiveTimeout) {
  const AddressList addresses = Resolve(host, port, SOCK_DGRAM, lookupTimeout_);
  const addrinfo& first = *addresses;
  if (first.ai_family != AF_INET)
    throw NetworkError(fmt::format("the first address of {} is not an IPv4 address", host));

  Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
  if (socket.get() < 0) throw NetworkError("cannot open a UDP socket: " + ErrnoText(errno));
  // A zero SO_RCVTIMEO would mean waiting without limit. For 1500 ms the fields below become 1 s
  // and 500000 us.
  receiveTimeout = std::max(receiveTimeout, std::chrono::milliseconds(1));
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(receiveTimeout.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>(receiveTimeout.count() % 1000 * 1000);
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
    throw NetworkError("cannot set the receive timeout: " + ErrnoText(errno));
  // Connecting a UDP socket sends nothing; it fixes the peer, so the kernel passes on datagrams
  // from that address alone.
  if (::connect(socket.get(), first.ai_addr, first.ai_addrlen) != 0)
    throw NetworkError(fmt::format("cannot connect to {}: {}", Endpoint(host, port), ErrnoText(errno)));
  const ssize_t sent = ::send(socket.get(), buffer.data(), buffer.size(), MSG_NOSIGNAL);
  if (sent < 0) throw NetworkError(fmt::format("cannot send to {}: {}", Endpoint(host, port), ErrnoText(errno)));
  if (static_cast<std::size_t>(sent) != buffer.size())
    throw NetworkError(fmt::format("only {} of {} bytes went to {}", sent, buffer.size(), Endpoint(host, port)));

  // The receive timeout bounds the whole wait, however often it is interrupted.
  const auto deadline = Clock::now() + receiveTimeout;
  for (;;) {
    if (!WaitFor(socket.get(), POLLIN, deadline))
      throw NetworkError(
          fmt::format("no reply from {} within {} ms", Endpoint(host, port), receiveTimeout.count()));
    const ssize_t got = ::recv(socket.get(), buffer.data(), buffer.size(), 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    // poll can report a datagram that recv then does not get, for example one dropped for a bad
    // checksum; the loop goes back to the deadline check.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    throw NetworkError(fmt::format("no reply from {}: {}", Endpoint(host, port), ErrnoText(errno)));
  }
}

std::string SocketNetworkTransport::TcpReadAll(const std::string& host, int port, std::chrono::milliseconds timeout,
                                               std::size_t maxBytes) {
  const AddressList addresses = Resolve(host, port, SOCK_STREAM, lookupTimeout_);
  // Starts after the look-up, which has its own limit, and covers connecting and reading together.
  const auto deadline = Clock::now() + timeout;

  std::unique_ptr<Socket> connected;
  std::string lastError = "no address";
  for (const addrinfo* a = addresses.get(); a && !connected; a = a->ai_next) {
    auto socket = std::make_unique<Socket>(::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket->get() < 0) {
      lastError = ErrnoText(errno);
      continue;
    }
    if (::connect(socket->get(), a->ai_addr, a->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        lastError = ErrnoText(errno);
        continue;
      }
      if (!WaitFor(socket->get(), POLLOUT, deadline)) {
        lastError = fmt::format("no connection within {} ms", timeout.count());
        // The deadline is shared, so no time is left for the next address; a refused connection,
        // by contrast, moves on to it.
        break;
      }
      // A socket becomes writable when connecting fails too; SO_ERROR tells the two apart.
      int error = 0;
      socklen_t length = sizeof error;
      if (::getsockopt(socket->get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
      if (error != 0) {
        lastError = ErrnoText(error);
        continue;
      }
    }
    connected = std::move(socket);
  }
  if (!connected) throw NetworkError(fmt::format("cannot connect to {}: {}", Endpoint(host, port), lastError));

  std::string answer;
  char chunk[4096];
  for (;;) {
    if (!WaitFor(connected->get(), POLLIN, deadline))
      throw NetworkError(fmt::format("{} did not finish its answer within {} ms", Endpoint(host, port), timeout.count()));
    const ssize_t got = ::recv(connected->get(), chunk, sizeof chunk, 0);
    // The peer's close is what marks the end of the answer. If it does not come in time, the bytes
    // read so far are dropped and the call throws.
    if (got == 0) return answer;
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      throw NetworkError(fmt::format("reading from {} failed: {}", Endpoint(host, port), ErrnoText(errno)));
    }
    // The answer never exceeds maxBytes, so the subtraction cannot wrap; an answer of exactly
    // maxBytes is accepted.
    if (static_cast<std::size_t>(got) > maxBytes - answer.size())
      throw NetworkError(fmt::format("the answer of {} is longer than {} bytes", Endpoint(host, port), maxBytes));
    answer.append(chunk, static_cast<std::size_t>(got));
  }
}

// Returns whatever status the server sent, so a 404 or a redirect is a normal result here and the
// caller must check it.
HttpResponse SocketNetworkTransport::HttpGet(const HttpRequest& request) {
  CheckTarget(request.host, request.port);
  if (!IsHostText(request.host)) throw NetworkError(fmt::format("'{}' is not a host name", request.host));
  if (request.pathAndQuery.empty() || request.pathAndQuery.front() != '/')
    throw NetworkError(fmt::format("the path '{}' does not start with '/'", request.pathAndQuery));
  InitCurlOnce();

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw NetworkError("libcurl could not make a request");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  auto addHeader = [&](const std::string& line) {
    // Append returns the head of the list, or null with the old list intact. The old pointer is
    // released before the reset, which would otherwise free nodes the new head still leads to.
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (!next) throw NetworkError("libcurl could not hold a header");
    (void)headers.release();
    headers.reset(next);
  };
  for (const std::string& line : request.headers) addHeader(line);
  if (request.noCache) {
    addHeader("Cache-Control: no-cache, no-store");
    addHeader("Pragma: no-cache");
  }

  const std::string url = "http://" + Endpoint(request.host, request.port) + request.pathAndQuery;
  // libcurl reads a timeout of 0 as no limit, hence at least 1 ms.
  const long timeoutMs = static_cast<long>(std::max<long long>(1, request.timeout.count()));
  BodySink sink{{}, request.maxBodyBytes};
  char errorText[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  SetOption(c, CURLOPT_URL, url.c_str());
  SetOption(c, CURLOPT_HTTPGET, 1L);
  SetOption(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  SetOption(c, CURLOPT_HTTPHEADER, headers.get());
#if LIBCURL_VERSION_NUM >= 0x075500
  SetOption(c, CURLOPT_PROTOCOLS_STR, "http");
#else
  SetOption(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP));
#endif
  SetOption(c, CURLOPT_FOLLOWLOCATION, 0L);
  SetOption(c, CURLOPT_PROXY, "");  // the time must come from the host asked, not from whatever the environment names
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process and
  // its other threads.
  SetOption(c, CURLOPT_NOSIGNAL, 1L);
  SetOption(c, CURLOPT_TIMEOUT_MS, timeoutMs);
  SetOption(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  // Refuses early when the server announces a larger size; WriteBody counts the bytes when no size
  // is announced.
  SetOption(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  SetOption(c, CURLOPT_WRITEFUNCTION, &WriteBody);
  SetOption(c, CURLOPT_WRITEDATA, static_cast<void*>(&sink));
  SetOption(c, CURLOPT_ERRORBUFFER, errorText);

  const CURLcode rc = curl_easy_perform(c);
  // Checked before the general failure, because an overflow reaches rc as a mere write error.
  if (sink.overflowed || rc == CURLE_FILESIZE_EXCEEDED)
    throw NetworkError(fmt::format("the answer of {} is larger than {} bytes", url, request.maxBodyBytes));
  if (rc != CURLE_OK)
    throw NetworkError(
        fmt::format("GET {} failed: {}", url, errorText[0] != '\0' ? errorText : curl_easy_strerror(rc)));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  return HttpResponse{status, std::move(sink.body)};
}

}  // namespace gloam
