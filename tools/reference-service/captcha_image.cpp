/*
 * Draws a captcha image for a code string and returns it as PNG bytes held in a std::string.
 * captcha_png paints faint random lines and dots on a light Canvas, stamps each digit of the code
 * from the 5x7 glyph table scaled up, and draws one line across. It then hands the Canvas to
 * encode_png, which streams the rows through libpng into the string via append_bytes. Characters
 * other than '0' to '9' are skipped and take no space.
 */
#include "captcha_image.h"

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

namespace refsvc {
namespace {

// 5x7 glyphs of the digits, one row per byte, bit 4 = leftmost column.
constexpr std::array<std::array<std::uint8_t, 7>, 10> kDigits = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
}};

// One 8-bit pixel, in the same R, G, B order that row() writes for PNG_COLOR_TYPE_RGB.
struct Rgb {
  std::uint8_t r, g, b;
};

// A w by h RGB pixel grid stored row by row, with pixel (x, y) at index y*w + x.
class Canvas {
 public:
  Canvas(int w, int h, Rgb fill) : w_(w), h_(h), pixels_(static_cast<std::size_t>(w * h), fill) {}
  void set(int x, int y, Rgb c) {
    // Points outside the grid are dropped silently, so random offsets and lines may run past the
    // edges.
    if (x >= 0 && y >= 0 && x < w_ && y < h_) pixels_[static_cast<std::size_t>(y * w_ + x)] = c;
  }
  // Integer Bresenham line that works in every direction and includes both end points. For (0,0)
  // to (3,1), dx=3, dy=-1 and err starts at 2; it sets (0,0), (1,0), (2,1), (3,1).
  void line(int x0, int y0, int x1, int y1, Rgb c) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      set(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x0 += sx; }
      if (e2 <= dx) { err += dx; y0 += sy; }
    }
  }
  // Returns 3*width bytes, the layout png_write_row expects for 8-bit RGB.
  std::vector<png_byte> row(int y) const {
    std::vector<png_byte> out;
    for (int x = 0; x < w_; ++x) {
      const Rgb& c = pixels_[static_cast<std::size_t>(y * w_ + x)];
      out.insert(out.end(), {c.r, c.g, c.b});
    }
    return out;
  }
  int width() const { return w_; }
  int height() const { return h_; }

 private:
  int w_, h_;
  std::vector<Rgb> pixels_;
};

// libpng write callback: appends each chunk to the std::string passed as the io pointer in
// encode_png.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

std::string encode_png(const Canvas& canvas) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw std::runtime_error("png_create_write_struct failed");
  png_infop info = png_create_info_struct(png);
  std::string out;
  std::vector<std::vector<png_byte>> rows;
  // libpng reports errors by longjmp back to this setjmp. The structs are then destroyed and the
  // failure is thrown as a runtime_error.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG encoding failed");
  }
  // No flush callback is needed, since the output only grows in memory.
  png_set_write_fn(png, &out, append_bytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width()), static_cast<png_uint_32>(canvas.height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < canvas.height(); ++y) rows.push_back(canvas.row(y));
  for (auto& r : rows) png_write_row(png, r.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

std::string captcha_png(const std::string& code) {
  // Seeded afresh from random_device on each call, so the same code never gives a fixed image.
  std::mt19937 rng(std::random_device{}());
  // Both bounds are inclusive: pick(3, 8) can return 3 or 8.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  Canvas canvas(kCaptchaWidth, kCaptchaHeight, Rgb{240, 244, 250});
  // Faint noise first, so the digits stay on top and readable.
  for (int i = 0; i < 4; ++i)
    canvas.line(pick(0, kCaptchaWidth - 1), pick(0, kCaptchaHeight - 1), pick(0, kCaptchaWidth - 1),
                pick(0, kCaptchaHeight - 1),
                Rgb{static_cast<std::uint8_t>(pick(150, 210)), static_cast<std::uint8_t>(pick(150, 210)),
                    static_cast<std::uint8_t>(pick(150, 210))});
  for (int i = 0; i < 60; ++i)
    canvas.set(pick(0, kCaptchaWidth - 1), pick(0, kCaptchaHeight - 1),
               Rgb{static_cast<std::uint8_t>(pick(100, 220)), static_cast<std::uint8_t>(pick(100, 220)),
                   static_cast<std::uint8_t>(pick(100, 220))});

  // Each digit is its 5x7 glyph scaled by 3 (15x21), with a small random offset.
  constexpr int kScale = 3;
  // The digits start 10 pixels from the left edge.
  int x = 10;
  for (char ch : code) {
    if (ch < '0' || ch > '9') continue;
    const auto& glyph = kDigits[static_cast<std::size_t>(ch - '0')];
    int top = pick(3, 8);
    Rgb ink{static_cast<std::uint8_t>(pick(10, 90)), static_cast<std::uint8_t>(pick(10, 90)),
            static_cast<std::uint8_t>(pick(60, 140))};
    for (int gy = 0; gy < 7; ++gy)
      for (int gx = 0; gx < 5; ++gx)
        if (glyph[static_cast<std::size_t>(gy)] & (0x10 >> gx))
          for (int sy = 0; sy < kScale; ++sy)
            for (int sx = 0; sx < kScale; ++sx) canvas.set(x + gx * kScale + sx, top + gy * kScale + sy, ink);
    // Each digit is 15 pixels wide and the pen moves 20 to 22, leaving a 5 to 7 pixel gap.
    x += 20 + pick(0, 2);
  }
  // One line across the digits, thin enough not to hide them.
  canvas.line(0, pick(8, 24), kCaptchaWidth - 1, pick(8, 24), Rgb{120, 120, 160});
  return encode_png(canvas);
}

}  // namespace refsvc
