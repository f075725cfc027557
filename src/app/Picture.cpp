/*
 * Draws a plot on a cairo surface and writes it to one file. The constructor checks the path,
 * opens the surface and paints it white; the helpers then draw on the shared context, and Finish
 * encodes and writes. Until then the picture stays in memory, and without a call to Finish nothing
 * is written, since the destructor only frees. Ticks stands apart and picks axis values.
 */
#include "app/Picture.h"

#include <cmath>

#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

#include "app/Command.h"
#include "platform/services/OutputFile.h"

namespace gloamrest::app {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// The extension test is case-sensitive, so "plot.PNG" is refused.
void Picture::CheckFile(const std::string& file) {
  if (!EndsWith(file, ".svg") && !EndsWith(file, ".png"))
    throw CommandError("a picture is written as .svg or .png; name the file so, not '" + file + "'", 2);
  // A path that cannot be written fails now, not after the matches it would show.
  try {
    gloam::CheckOutputWritable(file);
  } catch (const gloam::OutputFileError& e) {
    throw CommandError(std::string("the picture: ") + e.what(), 2);
  }
}

// cairo writes through this into memory; the file is written whole at the end.
cairo_status_t Picture::Append(void* closure, const unsigned char* data, unsigned int length) {
  // The closure is bytes_. cairo may deliver the picture in many pieces, so each is appended by
  // length.
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

Picture::Picture(const std::string& file, double width, double height) : file_(file), png_(EndsWith(file, ".png")) {
  CheckFile(file);
  // PNG sizes are cut to whole pixels, while SVG keeps fractions. The SVG surface holds the
  // address of bytes_, so the object must stay where it was built.
  surface_ = png_ ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height))
                  : cairo_svg_surface_create_for_stream(&Picture::Append, &bytes_, width, height);
  // cairo reports failure through the status, not a null pointer. A throwing constructor never
  // reaches the destructor, so the surface is released here.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    throw CommandError("cannot draw the picture '" + file + "'", 2);
  }
  cr_ = cairo_create(surface_);
  SetColour({1, 1, 1});
  cairo_paint(cr_);
}

Picture::~Picture() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  // This must follow the release of the context and surface, and precede FcFini, because cairo's
  // font caches hold fontconfig objects.
  cairo_debug_reset_static_data();
  FcFini();
}

void Picture::Finish() {
  if (finished_) return;
  // Set before the work, so a second call after a failure returns quietly and does not retry.
  finished_ = true;
  cairo_surface_flush(surface_);
  // cairo errors stick to the context, so a failure in an earlier drawing call surfaces here and
  // skips the PNG encoding.
  cairo_status_t status = cairo_status(cr_);
  if (status == CAIRO_STATUS_SUCCESS && png_) status = cairo_surface_write_to_png_stream(surface_, &Picture::Append, &bytes_);
  cairo_destroy(cr_);
  cr_ = nullptr;
  // Finishing the surface pushes the last SVG bytes into bytes_, so it has to come before the file
  // is written.
  cairo_surface_finish(surface_);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
  if (status != CAIRO_STATUS_SUCCESS)
    throw CommandError("cannot draw the picture '" + file_ + "' (" + cairo_status_to_string(status) + ")", 2);
  try {
    gloam::WriteOutputFile(file_, bytes_);
  } catch (const gloam::OutputFileError& e) {
    throw CommandError(std::string("the picture: ") + e.what(), 2);
  }
}

void Picture::SetColour(Colour c, double alpha) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha); }

void Picture::Text(double x, double y, const std::string& text, double size, double alignX, bool bold) {
  cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, text.c_str(), &extents);
  // alignX is the share of the width left of x: a text 40 wide at x 100 with 0.5 starts at 80. y
  // is the baseline.
  cairo_move_to(cr_, x - extents.x_advance * alignX, y);
  cairo_show_text(cr_, text.c_str());
}

void Picture::Line(double x0, double y0, double x1, double y1, double width) {
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_stroke(cr_);
}

void Picture::Rect(double x, double y, double w, double h, bool fill) {
  cairo_rectangle(cr_, x, y, w, h);
  if (fill)
    cairo_fill(cr_);
  else
    cairo_stroke(cr_);
}

void Picture::Dot(double x, double y, double radius) {
  // Text leaves a current point behind, and the arc would otherwise be joined to it by a line.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x, y, radius, 0, 2 * M_PI);
  cairo_fill(cr_);
}

// The step is the smallest of 1, 2, 5 or 10 times a power of ten that covers the raw spacing. From
// 3 to 47 with count 5, raw is 8.8, the step is 10 and the ticks are 10, 20, 30, 40.
std::vector<double> Ticks(double low, double high, int count) {
  std::vector<double> ticks;
  // An empty, reversed or NaN range gives one tick, and keeps zero out of the logarithm.
  if (!(high > low) || count < 1) return {low};
  const double raw = (high - low) / count;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = magnitude;
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * magnitude >= raw) {
      step = m * magnitude;
      break;
    }
  // The small tolerance keeps a last tick that rounding pushed past high: three steps of 0.1 add
  // up to slightly more than 0.3.
  for (double t = std::ceil(low / step) * step; t <= high + step * 1e-9; t += step) ticks.push_back(t);
  return ticks;
}

}  // namespace gloamrest::app
