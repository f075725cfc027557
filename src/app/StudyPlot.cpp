#include "app/StudyPlot.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "app/Picture.h"
#include "app/PlotColours.h"

namespace gloamrest::app {
namespace {

constexpr double kLeft = 90, kRight = 30, kTop = 60, kPanel = 280, kGap = 70, kColumn = 110;

double Quantile(std::vector<double> sorted, double q) {
  if (sorted.empty()) return 0;
  const double at = q * static_cast<double>(sorted.size() - 1);
  const std::size_t low = static_cast<std::size_t>(std::floor(at));
  const std::size_t high = std::min(low + 1, sorted.size() - 1);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
}

// A spread of dots across a column that is the same on every run.
double Jitter(std::size_t i) { return std::fmod(static_cast<double>(i) * 0.6180339887, 1.0) - 0.5; }

struct Panel {
  double top, bottom, high;
  double Y(double v) const { return bottom - (bottom - top) * std::clamp(v / high, 0.0, 1.0); }
};

void Axis(Picture& p, const Panel& panel, double right, const std::string& title) {
  for (double t : Ticks(0, panel.high, 6)) {
    p.SetColour({0.9, 0.9, 0.9});
    p.Line(kLeft, panel.Y(t), right, panel.Y(t));
    p.SetColour({0.2, 0.2, 0.2});
    p.Text(kLeft - 8, panel.Y(t) + 4, fmt::format("{:g}", t), 11, 1);
  }
  p.SetColour({0.3, 0.3, 0.3});
  p.Rect(kLeft, panel.top, right - kLeft, panel.bottom - panel.top, false);
  p.Text(kLeft, panel.top - 10, title, 13, 0, true);
}

}  // namespace

void CheckPlotFile(const std::string& file) { Picture::CheckFile(file); }

std::vector<std::string> DrawStudy(const std::vector<StudyCell>& cells, const std::string& file) {
  const double width = std::max(700.0, kLeft + kRight + kColumn * static_cast<double>(cells.size()));
  const double right = width - kRight;
  const double column = (right - kLeft) / static_cast<double>(std::max<std::size_t>(cells.size(), 1));
  const double height = kTop + 2 * kPanel + kGap + 80;

  std::vector<std::vector<double>> survival, perMinute;
  double highSurvival = 1, highKills = 1;
  std::size_t matches = 0;
  for (const StudyCell& c : cells) {
    survival.push_back(c.Survival());
    perMinute.push_back(c.KillsPerMinute());
    std::sort(survival.back().begin(), survival.back().end());
    for (double v : survival.back()) highSurvival = std::max(highSurvival, v);
    for (double v : perMinute.back()) highKills = std::max(highKills, v);
    matches += c.rows.size();
  }
  highSurvival = Ticks(0, highSurvival * 1.05, 6).back() < highSurvival ? highSurvival * 1.1
                                                                         : Ticks(0, highSurvival * 1.05, 6).back();
  highKills = Ticks(0, highKills * 1.05, 6).back() < highKills ? highKills * 1.1 : Ticks(0, highKills * 1.05, 6).back();
  const Panel top{kTop, kTop + kPanel, highSurvival};
  const Panel bottom{kTop + kPanel + kGap, kTop + 2 * kPanel + kGap, highKills};

  Picture p(file, width, height);
  p.SetColour({0.1, 0.1, 0.1});
  p.Text(kLeft, 28, fmt::format("Study: {} matches in {} cells", matches, cells.size()), 16, 0, true);
  Axis(p, top, right, "survival per life, game seconds (box: quartiles, whiskers: range, dots: every life)");
  Axis(p, bottom, right, "kills per minute (bar: mean, dots: every match)");

  std::vector<std::string> series;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const StudyCell& c = cells[i];
    const Colour colour = PaletteColour(i);
    const double mid = kLeft + column * (static_cast<double>(i) + 0.5);
    const double box = std::min(40.0, column * 0.4);

    const std::vector<double>& s = survival[i];
    if (s.empty()) {
      p.SetColour({0.4, 0.4, 0.4});
      p.Text(mid, top.bottom - 10, "no deaths", 11, 0.5);
    } else {
      const double q1 = Quantile(s, 0.25), q2 = Quantile(s, 0.5), q3 = Quantile(s, 0.75);
      p.SetColour(colour, 0.25);
      p.Rect(mid - box / 2, top.Y(q3), box, top.Y(q1) - top.Y(q3));
      p.SetColour(colour);
      p.Rect(mid - box / 2, top.Y(q3), box, top.Y(q1) - top.Y(q3), false);
      p.Line(mid - box / 2, top.Y(q2), mid + box / 2, top.Y(q2), 2.5);
      p.Line(mid, top.Y(s.front()), mid, top.Y(q1));
      p.Line(mid, top.Y(q3), mid, top.Y(s.back()));
      p.SetColour(colour, 0.55);
      for (std::size_t k = 0; k < s.size(); ++k) p.Dot(mid + box * 0.9 * Jitter(k), top.Y(s[k]), 2.2);
    }

    const std::vector<double>& k = perMinute[i];
    const double mean = k.empty() ? 0 : std::accumulate(k.begin(), k.end(), 0.0) / static_cast<double>(k.size());
    p.SetColour(colour, 0.35);
    p.Rect(mid - box / 2, bottom.Y(mean), box, bottom.bottom - bottom.Y(mean));
    p.SetColour(colour);
    p.Line(mid - box / 2, bottom.Y(mean), mid + box / 2, bottom.Y(mean), 2.5);
    p.SetColour(colour, 0.6);
    for (std::size_t j = 0; j < k.size(); ++j) p.Dot(mid + box * 0.9 * Jitter(j), bottom.Y(k[j]), 2.2);

    const std::string label = fmt::format("{} {} {}", c.level, c.mode, c.skill);
    p.SetColour({0.15, 0.15, 0.15});
    p.Text(mid, bottom.bottom + 18, c.level, 11, 0.5, true);
    p.Text(mid, bottom.bottom + 32, c.mode, 11, 0.5);
    p.Text(mid, bottom.bottom + 46, fmt::format("skill {}", c.skill), 11, 0.5);
    p.Text(mid, bottom.bottom + 60, fmt::format("{} matches", c.rows.size()), 10, 0.5);
    series.push_back(label);
  }
  p.Finish();
  return series;
}

}  // namespace gloamrest::app
