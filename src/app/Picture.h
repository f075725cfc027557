#pragma once

#include <string>
#include <vector>

#include <cairo.h>

namespace gloamrest::app {

// An RGB colour, 0..1 each.
struct Colour {
  double r, g, b;
};

// One picture drawn with cairo, written as SVG or PNG by the file's extension.
// One at a time: when it goes it frees the font caches cairo and fontconfig
// keep for the whole process.
class Picture {
public:
  // Throws CommandError (exit 2) when the name ends in neither .svg nor .png,
  // or when the file cannot be written.
  static void CheckFile(const std::string& file);

  Picture(const std::string& file, double width, double height);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  cairo_t* cr() { return cr_; }
  // Writes the file whole (a kill leaves the old one); throws CommandError
  // (exit 2) when it cannot.
  void Finish();

  // Small helpers the plots share.
  void SetColour(Colour c, double alpha = 1);
  void Text(double x, double y, const std::string& text, double size = 12, double alignX = 0, bool bold = false);
  void Line(double x0, double y0, double x1, double y1, double width = 1);
  void Rect(double x, double y, double w, double h, bool fill = true);
  void Dot(double x, double y, double radius);

private:
  static cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length);

  std::string file_;
  std::string bytes_;  // the encoded picture, written to file_ whole by Finish
  bool png_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool finished_ = false;
};

// Round numbers for an axis from `low` to `high`: about `count` of them.
std::vector<double> Ticks(double low, double high, int count);

}  // namespace gloamrest::app
