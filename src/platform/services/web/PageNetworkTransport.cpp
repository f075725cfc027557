/*
 * Carries out UDP, TCP and HTTP exchanges through one blocking JavaScript call that returns text.
 * Each public method passes its kind number to Exchange, which turns a missing or "!" answer into
 * a NetworkError and frees the script's buffer. UDP and TCP bytes travel as lowercase hex and are
 * decoded here, while an HTTP answer is split at its first space. The script has two branches, a
 * child process under node and a request to the origin on a page, and both must keep to the same
 * answer format.
 */
#include "platform/services/web/PageNetworkTransport.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <emscripten.h>

#include "platform/services/Crypto.h"

namespace {

// kind: 0 UDP (payload: the datagram as hex; answer: the reply as hex),
// 1 TCP (answer: what was read, as hex), 2 HTTP GET (answer: "STATUS BODY").
// An answer starting with "!" is the reason there was none.
EM_JS(char*, gloam_exchange, (int kind, const char* hostText, int port, const char* pathText, int timeoutMs,
                              int maxBytes, int noCache, const char* payloadText), {
  var host = UTF8ToString(hostText), path = UTF8ToString(pathText), payload = UTF8ToString(payloadText);
  var answer;
  function hexOf(bytes) {
    var text = "";
    // The leading zero keeps two digits a byte, as FromHex needs: 10 becomes "0a".
    for (var i = 0; i < bytes.length; ++i) text += (bytes[i] < 16 ? "0" : "") + bytes[i].toString(16);
    return text;
  }
  function two(n) { return (n < 10 ? "0" : "") + n; }
  try {
    if (typeof window === "undefined") {
      // Indexed by kind, so the order must stay UDP, TCP, HTTP. The scripts unpack the same
      // positional arguments, in the order the execFileSync call lists them; the unary plus turns
      // their text into numbers.
      var scripts = [
        // UDP: one datagram out, one back.
        "const [h, p, t, m, x] = process.argv.slice(1); const s = require('dgram').createSocket('udp4');" +
            "const timer = setTimeout(() => { process.stdout.write('! no reply within ' + t + ' ms'); process.exit(0); }, +t);" +
            "s.on('error', (e) => { process.stdout.write('! ' + e.message); process.exit(0); });" +
            "s.on('message', (d) => { process.stdout.write(d.toString('hex')); process.exit(0); });" +
            "s.send(Buffer.from(x, 'hex'), +p, h);",
        // TCP: read until the peer closes.
        "const [h, p, t, m] = process.argv.slice(1); const c = require('net').connect(+p, h); const parts = []; let size = 0;" +
            "setTimeout(() => { process.stdout.write('! the peer did not close within ' + t + ' ms'); process.exit(0); }, +t);" +
            "c.on('error', (e) => { process.stdout.write('! ' + e.message); process.exit(0); });" +
            "c.on('data', (d) => { size += d.length; if (size > +m) { process.stdout.write('! more than ' + m + ' bytes'); process.exit(0); } parts.push(d); });" +
            "c.on('end', () => { process.stdout.write(Buffer.concat(parts).toString('hex')); process.exit(0); });",
        // HTTP GET.
        "const [h, p, t, m, x, q, nc] = process.argv.slice(1);" +
            "const r = require('http').request({host: h, port: +p, path: q, method: 'GET', timeout: +t," +
            " headers: nc === '1' ? {'Cache-Control': 'no-cache', Pragma: 'no-cache'} : {}}, (res) => {" +
            " const parts = []; let size = 0;" +
            " res.on('data', (d) => { size += d.length; if (size > +m) { process.stdout.write('! the answer is over ' + m + ' bytes'); process.exit(0); } parts.push(d); });" +
            " res.on('end', () => process.stdout.write(res.statusCode + ' ' + Buffer.concat(parts).toString('latin1'))); });" +
            "r.on('timeout', () => { process.stdout.write('! no answer within ' + t + ' ms'); process.exit(0); });" +
            "r.on('error', (e) => { process.stdout.write('! ' + e.message); process.exit(0); });" +
            "r.end();"];
      // Blocks until the child ends. The child's own timer should fire first and explain itself;
      // the parent's limit, 5 seconds later, is for a child that hangs. With a timeout of 3000
      // they fire at 3000 and 8000 ms. The parent's limit throws, and the outer catch turns that
      // into a "!" answer.
      answer = require("child_process").execFileSync(process.execPath,
          ["-e", scripts[kind], host, String(port), String(timeoutMs), String(maxBytes), payload, path, noCache ? "1" : "0"],
          {encoding: "latin1", timeout: timeoutMs + 5000, stdio: ["ignore", "pipe", "ignore"]});
      // A peer that closes without sending anything gives empty hex, which counts as a failure
      // here.
      if (!answer) answer = "! no answer";
    } else {
      var request = new XMLHttpRequest();
      // The false makes the request synchronous, so the C++ caller can wait for it. The changing
      // query gives each request its own address, so that a cached reply with an old Date is not
      // used.
      request.open("HEAD", window.location.pathname + "?gloamrest-time=" + Date.now(), false);
      request.setRequestHeader("Cache-Control", "no-cache");
      try {
        request.send(null);
      } catch (failed) {
        // A synchronous send throws on a network failure; status 0 leads that case into the same
        // branch as a request that got no response.
        request = {status: 0};
      }
      var date = request.status === 0 ? null : request.getResponseHeader("Date");
      var millis = date === null ? NaN : Date.parse(date);
      // Only status 0 counts as no answer. A 404 with a readable Date still supplies the time.
      if (request.status === 0) {
        answer = "! did not answer";
      } else if (isNaN(millis)) {
        // HTTP can still report a status without a time, such as "404 " with an empty body; the
        // other two kinds have nothing to build a reply from.
        answer = kind === 2 ? request.status + " " : "! sent no Date header";
      } else if (kind === 0) {
        // An NTP server's reply: version 4, mode 4, stratum 1, the origin's
        // instant as the transmit time (seconds since 1900, then the fraction).
        var reply = new Uint8Array(48);
        // The request's bytes are copied first, so fields not overwritten below return as they
        // were sent. The second bound stops at the end of a request shorter than 48 bytes.
        for (var i = 0; i < 48 && 2 * i + 1 < payload.length; ++i) reply[i] = parseInt(payload.substr(2 * i, 2), 16);
        // 0x24 is 00 100 100 in binary: no leap warning, version 4, mode 4.
        reply[0] = 0x24;
        reply[1] = 1;
        // 2208988800 is the number of seconds from 1900 to 1970. The fraction scales milliseconds
        // to units of 1/2^32 second, so 500 ms gives 2147483648; a Date header has whole seconds,
        // which gives 0.
        var seconds = Math.floor(millis / 1000) + 2208988800;
        var fraction = Math.floor(((millis % 1000) / 1000) * 4294967296);
        for (var k = 0; k < 4; ++k) {
          // Writes the most significant byte first. For millis 0 the seconds are 0x83AA7E80,
          // stored as 83 AA 7E 80. The unsigned shift keeps values above 2^31 from turning
          // negative.
          reply[40 + k] = (seconds >>> (24 - 8 * k)) & 255;
          reply[44 + k] = (fraction >>> (24 - 8 * k)) & 255;
        }
        answer = hexOf(reply);
      } else if (kind === 1) {
        // A daytime line as NIST writes it: MJD YY-MM-DD HH:MM:SS ...
        var d = new Date(millis);
        // 40587 is the Modified Julian Date of 1970-01-01; 10957 days later, 2000-01-01 gives
        // 51544.
        var mjd = String(Math.floor(millis / 86400000) + 40587);
        var line = "\n" + mjd + " " + two(d.getUTCFullYear() % 100) + "-" + two(d.getUTCMonth() + 1) + "-" +
            two(d.getUTCDate()) + " " + two(d.getUTCHours()) + ":" + two(d.getUTCMinutes()) + ":" +
            two(d.getUTCSeconds()) + " 00 0 0   0.0 UTC(NIST) * \n";
        var bytes = [];
        for (var j = 0; j < line.length; ++j) bytes.push(line.charCodeAt(j));
        answer = hexOf(bytes);
      } else {
        // The time attribute is in microseconds: milliseconds times 1000. The "200 " in front is
        // the status that HttpGet reads.
        answer = "200 <html><body time=\"" + (millis * 1000) + "\"></body></html>";
      }
    }
  } catch (e) {
    // No exception leaves the script; Exchange later drops the two characters "! " to get the
    // reason.
    answer = "! " + String(e && e.message ? e.message : e);
  }
  var size = lengthBytesUTF8(answer) + 1;
  var text = _malloc(size);
  stringToUTF8(answer, text, size);
  return text;
});

EM_JS(int, gloam_exchange_in_page, (), { return typeof window === "undefined" ? 0 : 1; });

std::string Exchange(int kind, const std::string& host, int port, const std::string& path,
                     std::chrono::milliseconds timeout, std::size_t maxBytes, bool noCache, const std::string& payload,
                     const std::string& what) {
  // The size limit is capped at 2^30 so that it fits the script's int parameter. The callers
  // compare against the uncapped limit themselves.
  std::unique_ptr<char, decltype(&std::free)> answer(
      gloam_exchange(kind, host.c_str(), port, path.c_str(), static_cast<int>(timeout.count()),
                     static_cast<int>(std::min<std::size_t>(maxBytes, 1 << 30)), noCache ? 1 : 0, payload.c_str()),
      &std::free);
  const std::string text = answer.get();
  // The length test covers a bare "!" or "! " and keeps substr within the text.
  const std::string why = text.size() > 2 ? text.substr(2) : std::string("no answer");
  // A page asks its origin, whatever the host: the message names what was asked.
  if ((text.empty() || text[0] == '!') && gloam_exchange_in_page())
    throw gloam::NetworkError("the page's origin " + why + " when asked the time");
  // A good answer starts with a hex digit or a status digit, so a leading "!" can only mark a
  // failure.
  if (text.empty() || text[0] == '!')
    throw gloam::NetworkError(what + " " + host + ":" + std::to_string(port) + " failed: " +
                              (text.size() > 2 ? text.substr(2) : std::string("no answer")));
  return text;
}

std::vector<std::uint8_t> FromHex(std::string_view hex) {
  // Expects the lowercase digits that both sides produce; "0a" gives 10.
  const auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::vector<std::uint8_t> bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(value(hex[2 * i]) * 16 + value(hex[2 * i + 1]));
  return bytes;
}

}  // namespace

namespace gloam {

std::size_t PageNetworkTransport::UdpExchange(const std::string& host, int port, std::span<std::uint8_t> buffer,
                                              std::chrono::milliseconds receiveTimeout) {
  // The whole buffer is sent as the request and then overwritten from the start by the reply.
  // Exchange throws before the copy, so a failure leaves the buffer as it was. A longer reply is
  // cut to the buffer's size, and the count returned says how many bytes are valid.
  const std::vector<std::uint8_t> reply = FromHex(Exchange(0, host, port, {}, receiveTimeout, buffer.size(), false,
                                                           crypto::ToLowerHex(buffer), "UDP exchange with"));
  const std::size_t kept = std::min(reply.size(), buffer.size());
  std::copy_n(reply.begin(), kept, buffer.begin());
  return kept;
}

std::string PageNetworkTransport::TcpReadAll(const std::string& host, int port, std::chrono::milliseconds timeout,
                                             std::size_t maxBytes) {
  const std::vector<std::uint8_t> bytes = FromHex(Exchange(1, host, port, {}, timeout, maxBytes, false, {}, "TCP read from"));
  // The node script stops at the limit itself, but the page branch ignores maxBytes, so the check
  // is needed here too.
  if (bytes.size() > maxBytes) throw NetworkError("TCP read from " + host + ": more than " + std::to_string(maxBytes) + " bytes");
  return std::string(bytes.begin(), bytes.end());
}

HttpResponse PageNetworkTransport::HttpGet(const HttpRequest& request) {
  const std::string text = Exchange(2, request.host, request.port, request.pathAndQuery, request.timeout,
                                    request.maxBodyBytes, request.noCache, {}, "HTTP GET");
  HttpResponse response;
  // strtol stops at the space: "200 <html>" gives status 200, and everything after the first
  // space, later spaces included, is the body.
  response.status = std::strtol(text.c_str(), nullptr, 10);
  if (const std::size_t space = text.find(' '); space != std::string::npos) response.body = text.substr(space + 1);
  if (response.body.size() > request.maxBodyBytes)
    throw NetworkError("HTTP GET " + request.host + ": the answer is over " + std::to_string(request.maxBodyBytes) +
                       " bytes");
  return response;
}

}  // namespace gloam
