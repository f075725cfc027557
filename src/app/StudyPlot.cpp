/*
 * Draws a whole tally as one tall picture: survival panels, a legend, per-minute panels and a bar
 * chart. Choose first settles which parts of a cell's key become colour, dash and panel. One pass
 * over the cells then hands out the indexes and finds the shared maxima, which must be known
 * before the page height and the axes can be worked out. Later sections walk the same cells and
 * look those indexes up, so a cell keeps its look throughout. The dash pattern is state on the
 * shared cairo context and stays in force until it is reset.
 */
#include "app/StudyPlot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include <fmt/format.h>

#include "app/Picture.h"
#include "app/PlotColours.h"

namespace gloamrest::app {
namespace {

constexpr double kLeft = 70, kRight = 30, kTop = 60, kPanelHeight = 260, kGap = 80, kWidth = 1280;

// Dash patterns a reader tells apart in print: solid, dashed, dotted, dash-dot.
const std::vector<std::vector<double>> kDashes{{}, {9, 5}, {2, 4}, {10, 4, 2, 4}, {16, 5}};

// Maps data values to page points. Page y grows downwards, hence the subtraction: with top 60,
// height 220 and yHigh 1, Y(0.5) is 60 + 220 - 110 = 170. Values outside the range are held at the
// edge, and both highs must be above 0 because they divide.
struct Area {
  double left, top, width, height;
  double xHigh, yHigh;
  double X(double v) const { return left + width * std::clamp(v / xHigh, 0.0, 1.0); }
  double Y(double v) const { return top + height - height * std::clamp(v / yHigh, 0.0, 1.0); }
};

// Takes the last tick as the axis end when it reaches the data, else a tenth more than the data.
// The 1e-9 floor keeps the result above 0 for a high of 0, so Area can divide by it.
double Nice(double high) {
  const std::vector<double> ticks = Ticks(0, high * 1.05, 5);
  return ticks.back() >= high && ticks.back() > 0 ? ticks.back() : std::max(high * 1.1, 1e-9);
}

// Sets its own colours but no dash, so a caller must have put the line style back to solid. The
// frame comes after the grid lines and covers their ends.
void Axes(Picture& p, const Area& a, const std::string& title, const std::string& xLabel, bool fractionY = false,
          bool xTicks = true) {
  for (double t : Ticks(0, a.yHigh, 5)) {
    p.SetColour({0.9, 0.9, 0.9});
    p.Line(a.left, a.Y(t), a.left + a.width, a.Y(t));
    p.SetColour({0.25, 0.25, 0.25});
    p.Text(a.left - 6, a.Y(t) + 4, fractionY ? fmt::format("{:.0f}%", t * 100) : fmt::format("{:g}", t), 10, 1);
  }
  for (double t : xTicks ? Ticks(0, a.xHigh, 6) : std::vector<double>{}) {
    p.SetColour({0.25, 0.25, 0.25});
    p.Text(a.X(t), a.top + a.height + 14, fmt::format("{:g}", t), 10, 0.5);
  }
  p.SetColour({0.3, 0.3, 0.3});
  p.Rect(a.left, a.top, a.width, a.height, false);
  p.Text(a.left, a.top - 8, title, 12, 0, true);
  p.Text(a.left + a.width, a.top + a.height + 28, xLabel, 10, 1);
}

// Styles wrap round: with five patterns, style 5 is solid again. The empty pattern passes a count
// of 0, which cairo takes as solid.
void Dash(Picture& p, std::size_t style) {
  const std::vector<double>& d = kDashes[style % kDashes.size()];
  cairo_set_dash(p.cr(), d.data(), static_cast<int>(d.size()), 0);
}

// Uses the colour and dash already set. A single point draws nothing, so in the per-minute panels
// such a cell shows only its dot.
void Stroke(Picture& p, const std::vector<std::pair<double, double>>& points, double width) {
  if (points.size() < 2) return;
  cairo_set_line_width(p.cr(), width);
  cairo_move_to(p.cr(), points.front().first, points.front().second);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(p.cr(), points[i].first, points[i].second);
  cairo_stroke(p.cr());
}

// What tells the curves apart: one dimension by colour, one by line style,
// and a panel for each combination of the rest.
struct Encoding {
  std::function<std::string(const CellKey&)> colour, style, panel;
  std::string colourName, styleName;
};

std::string SkillText(const CellKey& c) { return fmt::format("skill {}", c.skill); }

// Two variants, two levels, two modes and the one skill 0.5 give colour by variant, dash by mode
// and one panel per level, titled with the level and ", skill 0.5".
Encoding Choose(const StudyTally& tally) {
  std::set<std::string> variants, levels, modes;
  std::set<double> skills;
  for (const auto& [key, cell] : tally.cells) {
    variants.insert(key.variant);
    levels.insert(key.level);
    modes.insert(key.mode);
    skills.insert(key.skill);
  }
  Encoding e;
  const bool byVariant = variants.size() > 1, bySkill = skills.size() > 1;
  e.colour = byVariant ? [](const CellKey& c) { return c.variant; } : [](const CellKey& c) { return c.level; };
  e.colourName = byVariant ? "variant" : "level";
  e.style = bySkill ? SkillText : [](const CellKey& c) { return c.mode; };
  e.styleName = bySkill ? "skill" : "mode";
  // A panel for each value of what neither colour nor line style tells.
  const bool levelPanels = byVariant && levels.size() > 1, modePanels = bySkill && modes.size() > 1;
  // A skill or level that does not vary is still put in the panel name, so that the reader learns
  // its value; being the same for every cell, it adds no panels.
  const bool oneSkill = !bySkill && skills.size() == 1, oneLevel = byVariant && levels.size() == 1;
  // Captures by copy, because the closure outlives these locals. The name may come out empty, and
  // the titles then leave out their colon.
  e.panel = [=](const CellKey& c) {
    std::string name = levelPanels || oneLevel ? c.level : "";
    if (modePanels) name += (name.empty() ? "" : " ") + c.mode;
    if (oneSkill) name += (name.empty() ? "" : ", ") + SkillText(c);
    return name;
  };
  return e;
}

}  // namespace

void CheckPlotFile(const std::string& file) { Picture::CheckFile(file); }

std::vector<std::string> DrawStudy(const StudyTally& tally, const std::string& file) {
  const Encoding e = Choose(tally);
  std::map<std::string, std::size_t> colours, styles;
  std::vector<std::string> panels;
  // Starting at 1 keeps the time axes from having zero length when the tally is empty or its lives
  // are very short.
  double longest = 1, hazardHigh = 0, killRateHigh = 0, killsHigh = 0;
  std::size_t minutes = 1;
  for (const auto& [key, cell] : tally.cells) {
    // The size is read before the insertion, so a new name gets the next free index, and a name
    // already there keeps its own. Indexes thus follow the order of first meeting, not the map's
    // alphabetical order.
    colours.emplace(e.colour(key), colours.size());
    styles.emplace(e.style(key), styles.size());
    if (std::find(panels.begin(), panels.end(), e.panel(key)) == panels.end()) panels.push_back(e.panel(key));
    longest = std::max(longest, cell.survival.longest());
    minutes = std::max(minutes, cell.minutes.size());
    for (const MinuteCounts& m : cell.minutes) {
      if (!std::isnan(m.hazardPerMinute())) hazardHigh = std::max(hazardHigh, m.hazardPerMinute());
      if (!std::isnan(m.killsPerMinute())) killRateHigh = std::max(killRateHigh, m.killsPerMinute());
    }
    for (const Moments* k : {&cell.killsPlain, &cell.killsJumping, &cell.killsBoss}) {
      const Estimate est = MeanInterval(*k);
      // Without an interval the upper end is NaN, and the mean alone sets the height needed.
      killsHigh = std::max(killsHigh, std::isnan(est.high) ? est.value : est.high);
    }
  }
  // At most three panels to a row: five panels give perRow 3 and (5 + 2) / 3 = 2 rows, each panel
  // (1180 - 2 * 70) / 3, about 347, wide. The gaps between them are kLeft wide to leave room for
  // the tick labels.
  const std::size_t perRow = std::min<std::size_t>(3, std::max<std::size_t>(1, panels.size()));
  const std::size_t panelRows = (panels.size() + perRow - 1) / perRow;
  const double usable = kWidth - kLeft - kRight;
  const double panelWidth = (usable - static_cast<double>(perRow - 1) * kLeft) / static_cast<double>(perRow);
  // Each section starts from the end of the one before. Two panel rows put the legend at 60 + 2 *
  // 340 - 30 = 710; with at most three colours or styles it takes 80, and the minute panels begin
  // at 830.
  const double legendTop = kTop + static_cast<double>(panelRows) * (kPanelHeight + kGap) - 30;
  const double legendHeight = 20.0 * static_cast<double>(std::max(colours.size(), styles.size()) + 1);
  const double minuteTop = legendTop + legendHeight + 40;
  const double killsTop = minuteTop + static_cast<double>(panels.size()) * (kPanelHeight + kGap / 2) + kGap / 2;
  const double height = killsTop + kPanelHeight + 110;

  Picture p(file, kWidth, height);
  p.SetColour({0.1, 0.1, 0.1});
  p.Text(kLeft, 28,
         fmt::format("Study: {} {} in {} {}. Colour: {}; line: {}", tally.matches(),
                     tally.matches() == 1 ? "match" : "matches", tally.cells.size(),
                     tally.cells.size() == 1 ? "cell" : "cells", e.colourName, e.styleName),
         16, 0, true);
  auto use = [&](const CellKey& key, double alpha = 1) {
    p.SetColour(PaletteColour(colours.at(e.colour(key))), alpha);
    Dash(p, styles.at(e.style(key)));
  };
  std::vector<std::string> series;

  // Survival: the Kaplan–Meier step curve of every cell, a tick at each censored length.
  const double xHigh = Nice(longest);
  for (std::size_t k = 0; k < panels.size(); ++k) {
    const Area a{kLeft + static_cast<double>(k % perRow) * (panelWidth + kLeft),
                 kTop + static_cast<double>(k / perRow) * (kPanelHeight + kGap), panelWidth, kPanelHeight - 40, xHigh,
                 1};
    Axes(p, a, "share of lives still going" + (panels[k].empty() ? "" : ": " + panels[k]), "game seconds of a life",
         true);
    // The dashed line at one half: a curve crosses it at that cell's median life.
    p.SetColour({0.6, 0.6, 0.6});
    Dash(p, 1);
    p.Line(a.left, a.Y(0.5), a.left + a.width, a.Y(0.5), 0.8);
    for (const auto& [key, cell] : tally.cells) {
      if (e.panel(key) != panels[k]) continue;
      std::vector<std::pair<double, double>> curve{{a.X(0), a.Y(1)}};
      double survival = 1;
      for (const SurvivalStep& s : KaplanMeier(cell.survival)) {
        // Two points per step, at the old share and then the new, make a flat run and a drop.
        // Steps (10, 0.8) and (25, 0.5) with a longest life of 40 give (0, 1), (10, 1), (10, 0.8),
        // (25, 0.8), (25, 0.5), (40, 0.5).
        curve.emplace_back(a.X(s.seconds), a.Y(survival));
        survival = s.survival;
        curve.emplace_back(a.X(s.seconds), a.Y(survival));
      }
      curve.emplace_back(a.X(cell.survival.longest()), a.Y(survival));
      use(key);
      Stroke(p, curve, 2);
      series.push_back(fmt::format("survival {} {} {} {}", key.variant, key.level, key.mode, key.skill));
    }
    // Back to solid, or the next panel's grid and frame would take the last curve's dash.
    cairo_set_dash(p.cr(), nullptr, 0, 0);
  }

  // The legend: colours and line styles.
  p.SetColour({0.1, 0.1, 0.1});
  p.Text(kLeft, legendTop, e.colourName, 11, 0, true);
  p.Text(kLeft + 360, legendTop, e.styleName, 11, 0, true);
  for (const auto& [name, i] : colours) {
    // The row comes from the index, not from the loop's alphabetical order; the 1 leaves room for
    // the heading.
    const double y = legendTop + 18 * static_cast<double>(i + 1);
    p.SetColour(PaletteColour(i));
    cairo_set_dash(p.cr(), nullptr, 0, 0);
    p.Line(kLeft, y - 4, kLeft + 36, y - 4, 4);
    p.SetColour({0.1, 0.1, 0.1});
    p.Text(kLeft + 44, y, name, 11);
  }
  for (const auto& [name, i] : styles) {
    const double y = legendTop + 18 * static_cast<double>(i + 1);
    p.SetColour({0.2, 0.2, 0.2});
    Dash(p, i);
    p.Line(kLeft + 360, y - 4, kLeft + 420, y - 4, 2);
    cairo_set_dash(p.cr(), nullptr, 0, 0);
    p.Text(kLeft + 428, y, name, 11);
  }

  // Over match time: deaths per minute alive and kills per minute, at each minute's middle.
  const double halfWidth = (usable - kLeft) / 2;
  const std::vector<std::pair<std::string, std::function<double(const MinuteCounts&)>>> perMinute{
      {"deaths per minute alive (hazard)", [](const MinuteCounts& m) { return m.hazardPerMinute(); }},
      {"kills per minute", [](const MinuteCounts& m) { return m.killsPerMinute(); }}};
  // Runs through a grid of one row per panel and one column per measure: index 5 is row 2, column
  // 1, the kill rate of the third panel.
  for (std::size_t cellPanel = 0; cellPanel < panels.size() * perMinute.size(); ++cellPanel) {
    const std::size_t row = cellPanel / perMinute.size(), k = cellPanel % perMinute.size();
    // The y scale is shared by a whole column, so rows compare directly. The 0.1 floor gives a
    // usable axis when there were no deaths or kills.
    const Area a{kLeft + static_cast<double>(k) * (halfWidth + kLeft),
                 minuteTop + static_cast<double>(row) * (kPanelHeight + kGap / 2), halfWidth, kPanelHeight - 40,
                 static_cast<double>(minutes), Nice(std::max(k == 0 ? hazardHigh : killRateHigh, 0.1))};
    Axes(p, a, perMinute[k].first + (panels[row].empty() ? "" : ": " + panels[row]), "minute of match");
    for (const auto& [key, cell] : tally.cells) {
      if (e.panel(key) != panels[row]) continue;
      std::vector<std::pair<double, double>> line;
      for (std::size_t m = 0; m < cell.minutes.size(); ++m) {
        const double v = perMinute[k].second(cell.minutes[m]);
        // A minute without a rate is left out rather than drawn as 0; the line runs straight
        // across the gap, and the dots show which minutes have values.
        if (std::isnan(v)) continue;
        line.emplace_back(a.X(static_cast<double>(m) + 0.5), a.Y(v));
      }
      use(key);
      Stroke(p, line, 1.8);
      cairo_set_dash(p.cr(), nullptr, 0, 0);
      for (const auto& [x, y] : line) p.Dot(x, y, 2.5);
      series.push_back(fmt::format("{} {} {} {} {}", k == 0 ? "hazard" : "kills per minute", key.variant, key.level,
                                   key.mode, key.skill));
    }
  }

  // Kills by kind per match: a bar each, with its 95% interval.
  const Area bars{kLeft, killsTop, usable, kPanelHeight - 40, 1, Nice(std::max(killsHigh, 1.0))};
  Axes(p, bars, "kills per match by kind (bar: mean, whisker: 95% interval)", "", false, false);
  const double group = bars.width / static_cast<double>(std::max<std::size_t>(1, tally.cells.size()));
  // A quarter of the group at most, so the three bars leave space before the next cell. Ten cells
  // give groups of 118 and the full 24; sixty give bars of about 4.9.
  const double bar = std::min(24.0, group / 4);
  std::size_t i = 0;
  for (const auto& [key, cell] : tally.cells) {
    const double mid = bars.left + group * (static_cast<double>(i++) + 0.5);
    const std::pair<const char*, const Moments*> kinds[] = {
        {"plain", &cell.killsPlain}, {"jumping", &cell.killsJumping}, {"boss", &cell.killsBoss}};
    for (std::size_t k = 0; k < 3; ++k) {
      const Estimate est = MeanInterval(*kinds[k].second);
      // Centres the three slots on mid: with bars of 24 their left edges are at mid - 36, mid - 12
      // and mid + 12.
      const double x = mid + (static_cast<double>(k) - 1.5) * bar;
      p.SetColour(ColourOf(kinds[k].first), 0.8);
      p.Rect(x, bars.Y(est.value), bar * 0.9, bars.Y(0) - bars.Y(est.value));
      // No interval, no whisker. A lower end below 0 is cut at 0, since kills cannot be negative.
      if (!std::isnan(est.low)) {
        p.SetColour({0.1, 0.1, 0.1});
        const double cx = x + bar * 0.45;
        p.Line(cx, bars.Y(std::max(0.0, est.low)), cx, bars.Y(est.high), 1.2);
        p.Line(cx - 4, bars.Y(est.high), cx + 4, bars.Y(est.high), 1.2);
        p.Line(cx - 4, bars.Y(std::max(0.0, est.low)), cx + 4, bars.Y(std::max(0.0, est.low)), 1.2);
      }
    }
    p.SetColour({0.15, 0.15, 0.15});
    p.Text(mid, bars.top + bars.height + 16, key.variant == "base" ? key.level : key.variant + " " + key.level, 10,
           0.5, true);
    p.Text(mid, bars.top + bars.height + 30, fmt::format("{} {}", key.mode, key.skill), 10, 0.5);
    series.push_back(fmt::format("kills by kind {} {} {} {}", key.variant, key.level, key.mode, key.skill));
  }
  double x = bars.left;
  for (const char* kind : {"plain", "jumping", "boss"}) {
    p.SetColour(ColourOf(kind), 0.8);
    p.Rect(x, bars.top + bars.height + 48, 14, 10);
    p.SetColour({0.1, 0.1, 0.1});
    p.Text(x + 20, bars.top + bars.height + 57, kind, 11);
    x += 100;
  }
  p.Finish();
  return series;
}

}  // namespace gloamrest::app
