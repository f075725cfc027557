/*
 * Draws one match as a health panel above a stack of lanes, all on one time axis. The events are
 * first sorted into lists of times, the lists that are not empty become lanes, and the number of
 * lanes sets the height of the picture. Painting then goes from back to front: grid, lane stripes,
 * death and revive marks, health line, lane marks and axis. The returned names follow the order of
 * drawing.
 */
#include "app/TimelinePlot.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "app/Picture.h"
#include "app/PlotColours.h"

namespace gloamrest::app {
namespace {

constexpr double kWidth = 1400;
constexpr double kLeft = 170, kRight = 30, kTop = 60;
constexpr double kHealthHeight = 170;
constexpr double kLane = 24;
// The order here is the order of the lanes, and a kind or skill needs its entry in these lists to
// get a lane.
constexpr const char* kKinds[] = {"plain", "jumping", "boss", "telekinetic", "pickup"};
constexpr const char* kSkills[] = {"hands", "shield", "spears", "wind"};

struct Lane {
  std::string label;
  // Kept apart from the label so that the spawns and kills of one kind share a colour.
  std::string colourOf;
  bool filled;  // kills and skills filled, spawns hollow
  std::vector<double> times;
};

}  // namespace

std::vector<std::string> DrawTimeline(const MatchResult& m, const std::string& file) {
  std::map<std::string, std::vector<double>> spawns, kills, skills;
  std::vector<double> deaths, revives;
  for (const MatchEvent& e : m.events) {
    // The first test that fits takes the event, so a skill name counts only on an event that is
    // none of the kinds before it. A kill without a kind goes to the plain ones.
    if (e.event == "Spawn") spawns[e.kind].push_back(e.time);
    else if (e.event == "KillZombieEvent") kills[e.kind.empty() ? "plain" : e.kind].push_back(e.time);
    else if (e.event == "DeathEvent") deaths.push_back(e.time);
    else if (e.event == "SaveMeEvent" || e.event == "AgainEvent") revives.push_back(e.time);
    else if (!e.skill.empty()) skills[e.skill].push_back(e.time);
  }
  std::vector<Lane> lanes;
  for (const char* k : kKinds)
    if (spawns.contains(k)) lanes.push_back({fmt::format("{} spawns", k), k, false, spawns[k]});
  for (const char* k : kKinds)
    if (kills.contains(k)) lanes.push_back({fmt::format("{} kills", k), k, true, kills[k]});
  for (const char* s : kSkills)
    if (skills.contains(s)) lanes.push_back({fmt::format("skill: {}", s), s, true, skills[s]});

  const double lanesTop = kTop + kHealthHeight + 30;
  // Five lanes give lanesTop 60 + 170 + 30 = 260, the axis at 260 + 120 + 10 = 390 and a height of
  // 460.
  const double axisY = lanesTop + kLane * static_cast<double>(lanes.size()) + 10;
  const double height = axisY + 70;
  const double plotWidth = kWidth - kLeft - kRight;
  // At least one second, so a match of no length does not divide by zero in X.
  const double span = std::max(m.gameSeconds, 1.0);
  // The plot is 1200 wide, so 150 s of a 600 s match lies at 170 + 300 = 470. Times outside the
  // match are held at the edges.
  auto X = [&](double t) { return kLeft + plotWidth * std::clamp(t / span, 0.0, 1.0); };

  Picture p(file, kWidth, height);
  std::vector<std::string> series;
  p.SetColour({0.1, 0.1, 0.1});
  p.Text(kLeft, 30,
         fmt::format("{} {}, seed {}, bot skill {:.2f}: {:.0f} s, {} kills, {} deaths", m.setup.level, m.setup.mode,
                     m.setup.seed, m.setup.botSkill, m.gameSeconds, m.kills, m.deaths),
         16, 0, true);

  // Health panel: 0 to 1, with the frame and grid lines.
  const double hTop = kTop, hBottom = kTop + kHealthHeight;
  // The picture's y grows downwards, so full health is at the top: 0.5 lies at 230 - 85 = 145.
  auto Y = [&](double hp) { return hBottom - (hBottom - hTop) * std::clamp(hp, 0.0, 1.0); };
  p.SetColour({0.9, 0.9, 0.9});
  for (double v : {0.25, 0.5, 0.75, 1.0}) p.Line(kLeft, Y(v), kLeft + plotWidth, Y(v));
  p.SetColour({0.3, 0.3, 0.3});
  p.Rect(kLeft, hTop, plotWidth, kHealthHeight, false);
  for (double v : {0.0, 0.5, 1.0}) p.Text(kLeft - 8, Y(v) + 4, fmt::format("{:.1f}", v), 11, 1);
  p.Text(kLeft - 50, hTop + kHealthHeight / 2 + 4, "health", 12, 1, true);

  // Lane backgrounds first, so the marks across them stay visible.
  for (std::size_t i = 0; i < lanes.size(); i += 2) {
    p.SetColour({0.93, 0.93, 0.93});
    p.Rect(kLeft, lanesTop + kLane * static_cast<double>(i), plotWidth, kLane);
  }

  // Deaths and revives across every panel.
  auto Marks = [&](const std::vector<double>& times, Colour c, bool dashed) {
    p.SetColour(c, 0.8);
    if (dashed) {
      const double dash[] = {5, 4};
      cairo_set_dash(p.cr(), dash, 2, 0);
    }
    // Ten above the axis is the lower edge of the last lane.
    for (double t : times) p.Line(X(t), hTop, X(t), axisY - 10, 1.5);
    // Back to solid lines; the dash would otherwise stay on for the health line and the axis.
    cairo_set_dash(p.cr(), nullptr, 0, 0);
  };
  if (!deaths.empty()) {
    Marks(deaths, {0.1, 0.1, 0.1}, false);
    series.push_back("deaths");
  }
  if (!revives.empty()) {
    Marks(revives, {0.15, 0.65, 0.25}, true);
    series.push_back("revives and agains");
  }

  // Health as a step line: it holds between samples.
  if (!m.health.empty()) {
    p.SetColour({0.85, 0.12, 0.12});
    cairo_set_line_width(p.cr(), 2);
    // The line starts at full health at time zero, whatever the first sample says.
    cairo_move_to(p.cr(), X(0), Y(1));
    double last = 1;
    for (const HealthSample& s : m.health) {
      // First level at the old health up to the sample's time, then straight up or down to the new
      // value.
      cairo_line_to(p.cr(), X(s.time), Y(last));
      cairo_line_to(p.cr(), X(s.time), Y(s.hp));
      last = s.hp;
    }
    // The last value is carried on to the end of the match.
    cairo_line_to(p.cr(), X(m.gameSeconds), Y(last));
    cairo_stroke(p.cr());
    series.push_back("health");
  }

  // One lane per kind of spawn, kill and skill.
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    const Lane& lane = lanes[i];
    const double y = lanesTop + kLane * static_cast<double>(i) + kLane / 2;
    p.SetColour({0.15, 0.15, 0.15});
    p.Text(kLeft - 8, y + 4, lane.label, 11, 1);
    p.SetColour(ColourOf(lane.colourOf), lane.filled ? 0.85 : 1);
    for (double t : lane.times) {
      if (lane.filled) {
        p.Dot(X(t), y, 4);
      } else {
        cairo_set_line_width(p.cr(), 1.2);
        // A narrow outline centred on the spawn's time, so that it differs from the kill dots even
        // where the colour is the same.
        cairo_rectangle(p.cr(), X(t) - 1, y - 7, 2, 14);
        cairo_stroke(p.cr());
      }
    }
    series.push_back(lane.label);
  }

  // The time axis.
  p.SetColour({0.2, 0.2, 0.2});
  p.Line(kLeft, axisY, kLeft + plotWidth, axisY);
  for (double t : Ticks(0, span, 12)) {
    p.Line(X(t), axisY, X(t), axisY + 5);
    p.Text(X(t), axisY + 20, fmt::format("{:g}", t), 11, 0.5);
  }
  p.Text(kLeft + plotWidth / 2, axisY + 45, "game seconds", 12, 0.5, true);
  p.Text(kLeft + plotWidth, axisY + 45,
         "black: deaths   green dashed: revives and agains   bars: spawns   dots: kills and skills", 11, 1);
  p.Finish();
  return series;
}

}  // namespace gloamrest::app
