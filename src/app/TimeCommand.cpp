/*
 * Adds the `time` command with a subcommand for each of three network sources, and runs the chosen
 * fetch. Options given on the command line replace the settings in a local copy, the fetch uses
 * that copy, and the result is printed as JSON or as one line. A failed fetch ends in a
 * CommandError with exit code 1, after the JSON object when one was asked for.
 */
#include "app/TimeCommand.h"

#include <iostream>
#include <memory>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/roulettes/NetworkTimeFetch.h>
#include <gloamrest/services/NetworkTransport.h>
#include "app/Command.h"

namespace gloamrest::app {
namespace {

struct TimeOptions {
  std::string host;
  // Zero cannot come from the command line, since the option's range starts at 1.
  int port = 0;  // 0: the setting
};

struct Source {
  const char* name;
  const char* zone;  // which clock the result is on
  const char* hostSetting;
  const char* portSetting;
};

constexpr Source kNtp{"ntp", "UTC", "ntp_servers", "ntp_port"};
constexpr Source kHttp{"http", "local time", "http_host", "http_port"};
constexpr Source kDaytime{"daytime", "local time", "daytime_host", "daytime_port"};

void Run(const AppContext& context, const Source& source, const TimeOptions& o) {
  gloam::Engine engine{context.MakeEngineOptions()};
  // A copy, so the overrides below hold for this one fetch and leave the engine's settings alone.
  gloam::TimeSettings settings = engine.settings().time;
  std::string host;
  int port = 0;
  // The names are compared as pointers, not as text. That works because `source` refers to one of
  // the three constants above; a Source built elsewhere could fall through to the daytime branch.
  if (source.name == kNtp.name) {
    // The given host replaces the whole list, so no configured server remains beside it.
    if (!o.host.empty()) settings.ntpServers = {o.host};
    if (o.port) settings.ntpPort = o.port;
    host = settings.ntpServers.empty() ? std::string() : settings.ntpServers.front();
    port = settings.ntpPort;
  } else if (source.name == kHttp.name) {
    if (!o.host.empty()) settings.httpHost = o.host;
    if (o.port) settings.httpPort = o.port;
    host = settings.httpHost;
    port = settings.httpPort;
  } else {
    if (!o.host.empty()) settings.daytimeHost = o.host;
    if (o.port) settings.daytimePort = o.port;
    host = settings.daytimeHost;
    port = settings.daytimePort;
  }

  NetworkTimeFetch::Outcome outcome;
  if (source.name == kNtp.name) {
    // This fetch reports failure by throwing, the other two by the outcome they return. Catching
    // here gives all three the same shape for the output below.
    try {
      outcome.time = NetworkTimeFetch::Ntp(engine.network(), settings);
    } catch (const std::exception& e) {
      outcome.error = e.what();
    }
  } else if (source.name == kHttp.name) {
    outcome = NetworkTimeFetch::TryTimePage(engine.network(), settings);
  } else {
    outcome = NetworkTimeFetch::TryDaytime(engine.network(), settings);
  }

  // A failed page or daytime fetch means the minimum date-time to the timers.
  const DateTime time = outcome.time.value_or(DateTime::MinValue());
  if (context.json) {
    nlohmann::ordered_json j;
    j["source"] = source.name;
    j["host"] = host;
    j["port"] = port;
    j["ok"] = outcome.time.has_value();
    // After a failure these fields hold the minimum date-time, so a reader has to look at `ok`
    // before using them.
    j["time"] = time.ToStorageText();
    j["ticks"] = time.Ticks();
    j["zone"] = source.zone;
    if (!outcome.time) j["error"] = outcome.error;
    std::cout << j.dump() << "\n";
  } else if (outcome.time) {
    std::cout << fmt::format("{} {}:{}: {} ({})\n", source.name, host, port, time.ToStorageText(), source.zone);
  }
  // Comes after the printing, so a JSON caller gets both the object and the failing exit code. The
  // reported flag is set in that case because the object already carries the error.
  if (!outcome.time)
    throw CommandError(fmt::format("the {} fetch from {}:{} failed: {}. Check the host and port (settings {} and {}, "
                                   "or --host and --port) and that the service is reachable.",
                                   source.name, host, port, outcome.error, source.hostSetting, source.portSetting),
                       1, /*reported=*/context.json);
}

}  // namespace

void AddTimeCommand(CLI::App& app, AppContext& context) {
  CLI::App* time = app.add_subcommand("time", "Ask a network time source as the cooldown timers do");
  time->require_subcommand(1);
  for (const Source* source : {&kNtp, &kHttp, &kDaytime}) {
    // The callback holds a share of the options, because parsing fills them after this function
    // has returned. The context is held by reference and must outlive the parsing.
    auto o = std::make_shared<TimeOptions>();
    const std::string what = source == &kNtp      ? "NTP over UDP (the first of ntp_servers)"
                             : source == &kHttp ? "the HTTP time page"
                                                : "the daytime service over TCP";
    CLI::App* sub = time->add_subcommand(source->name, "Fetch the time from " + what);
    sub->add_option("--host", o->host, fmt::format("Host to ask instead of the setting {}", source->hostSetting));
    sub->add_option("--port", o->port, fmt::format("Port to use instead of the setting {}", source->portSetting))
        ->check(CLI::Range(1, 65535));
    sub->add_flag("--json", context.json, "Print one JSON object: source, ok, time, ticks, error");
    sub->callback([&context, source, o] { Run(context, *source, *o); });
  }
}

}  // namespace gloamrest::app
