/*
 * Brings a screenshot and an icon into one form, top-down RGBA, and scores how well the second
 * appears in the first. CaptureScreen and IconImage produce the images, Resampled fits an icon to
 * another size, and BestMatch slides it over a rectangle of the screen. A source that cannot be
 * read gives an empty Image, which Resampled hands on and BestMatch answers with a share of 0, so
 * a caller may chain them and test only the end.
 */
#include "tests/e2e/pixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace e2e {

namespace {

// Little-endian: the bytes 34 12 (hex) give 0x1234. The casts keep a byte of 0x80 or more from
// being sign-extended over the other bits. The caller must have checked that at + 1 lies inside d.
unsigned U16(const std::string& d, size_t at) {
  return static_cast<unsigned char>(d[at]) | static_cast<unsigned char>(d[at + 1]) << 8;
}
unsigned long U32(const std::string& d, size_t at) {
  return U16(d, at) | static_cast<unsigned long>(U16(d, at + 2)) << 16;
}

}  // namespace

Image CaptureScreen(const Setup& setup) {
  Image screen;
  const std::string name = "screen.rgb";
  if (!RunUnix(setup, "import -window root -depth 8 'rgb:" + setup.workUnix + "/" + name + "'")) return screen;
  const std::string data = ReadAll(setup.workWin + "\\" + name);
  const SIZE size = ScreenSize();
  const int w = size.cx, h = size.cy;
  // Raw RGB carries no dimensions, so the length is the only check that file and screen size
  // agree: 1024 x 768 must give 2359296 bytes.
  if (data.size() != static_cast<size_t>(w) * h * 3) return screen;
  screen.width = w;
  screen.height = h;
  screen.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0, j = 0; i < data.size(); i += 3, j += 4) {
    std::memcpy(&screen.rgba[j], &data[i], 3);
    screen.rgba[j + 3] = 255;
  }
  return screen;
}

Image IconImage(const std::string& icoPath, int size) {
  Image image;
  const std::string d = ReadAll(icoPath);
  if (d.size() < 6 || U16(d, 0) != 0 || U16(d, 2) != 1) return image;
  const unsigned count = U16(d, 4);
  // The directory has a 6-byte head and 16-byte entries. Entries cut off by the end of the file
  // are not read: with a count of 3 in 40 bytes, the entries ending at 22 and 38 are read, the one
  // ending at 54 is not.
  for (unsigned i = 0; i < count && 6 + 16 * (i + 1) <= d.size(); ++i) {
    const size_t entry = 6 + 16 * i;
    // One byte cannot hold 256, so the format stores that size as 0.
    const int w = static_cast<unsigned char>(d[entry]) ? static_cast<unsigned char>(d[entry]) : 256;
    const int h = static_cast<unsigned char>(d[entry + 1]) ? static_cast<unsigned char>(d[entry + 1]) : 256;
    const size_t at = U32(d, entry + 12);
    if (w != size || h != size || at + 40 > d.size()) continue;
    // A BITMAPINFOHEADER of twice the height (colours, then the mask), 32 bits a pixel: BGRA rows
    // from the bottom up. A PNG image starts otherwise and is not read here.
    if (U32(d, at) != 40 || U16(d, at + 14) != 32) return image;
    // The mask behind the pixels is not read; transparency comes from each pixel's fourth byte.
    const size_t bits = at + 40;
    if (bits + static_cast<size_t>(w) * h * 4 > d.size()) return image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Flips the rows: at a height of 16, row 0 of the result comes from row 15 of the file.
        const char* s = &d[bits + (static_cast<size_t>(h - 1 - y) * w + x) * 4];
        unsigned char* t = &image.rgba[(static_cast<size_t>(y) * w + x) * 4];
        t[0] = static_cast<unsigned char>(s[2]);
        t[1] = static_cast<unsigned char>(s[1]);
        t[2] = static_cast<unsigned char>(s[0]);
        t[3] = static_cast<unsigned char>(s[3]);
      }
    }
    return image;
  }
  return image;
}

// The scale comes from the width and serves both axes, so the image must be square, as those of
// IconImage are.
Image Resampled(const Image& image, int size) {
  Image out;
  if (image.Empty()) return out;
  out.width = out.height = size;
  out.rgba.resize(static_cast<size_t>(size) * size * 4);
  const double scale = static_cast<double>(image.width) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[4] = {0, 0, 0, 0}, area = 0;
      // The source span under the new pixel. From 32 to 24 the scale is 1.333, so pixel 0 covers 0
      // to 1.333: all of source pixel 0 and a third of pixel 1.
      const double x0 = x * scale, x1 = (x + 1) * scale, y0 = y * scale, y1 = (y + 1) * scale;
      for (int sy = static_cast<int>(y0); sy < y1 && sy < image.height; ++sy) {
        const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < x1 && sx < image.width; ++sx) {
          const double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
          const unsigned char* p = image.At(sx, sy);
          const double a = p[3] / 255.0, weight = wx * wy;
          // Weighting by alpha keeps the hidden colour of transparent pixels from tinting the
          // edges; dividing by sum[3] below undoes it.
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * a * weight;
          sum[3] += a * weight;
          area += weight;
        }
      }
      unsigned char* t = &out.rgba[(static_cast<size_t>(y) * size + x) * 4];
      const double alpha = area > 0 ? sum[3] / area : 0;
      for (int c = 0; c < 3; ++c) t[c] = static_cast<unsigned char>(sum[3] > 0 ? sum[c] / sum[3] + 0.5 : 0);
      t[3] = static_cast<unsigned char>(alpha * 255 + 0.5);
    }
  }
  return out;
}

Match BestMatch(const Image& screen, const Image& image, const RECT& area) {
  Match best;
  if (screen.Empty() || image.Empty()) return best;
  int opaque = 0;
  // Partly transparent pixels are mixed with an unknown background on the screen, so only alpha
  // 255 counts. An image without such pixels returns early, which also avoids a division by zero.
  for (size_t i = 3; i < image.rgba.size(); i += 4) opaque += image.rgba[i] == 255;
  if (opaque == 0) return best;
  const LONG left = std::max<LONG>(area.left, 0), top = std::max<LONG>(area.top, 0);
  // The last positions at which the image still fits, inclusive: 16 pixels wide in 100 to 140 is
  // tried at x = 100 to 124. In an area smaller than the image the loops do not run.
  const LONG right = std::min<LONG>(area.right, screen.width) - image.width;
  const LONG bottom = std::min<LONG>(area.bottom, screen.height) - image.height;
  for (LONG y = top; y <= bottom; ++y) {
    for (LONG x = left; x <= right; ++x) {
      int same = 0;
      for (int iy = 0; iy < image.height; ++iy) {
        for (int ix = 0; ix < image.width; ++ix) {
          const unsigned char* p = image.At(ix, iy);
          if (p[3] != 255) continue;
          const unsigned char* s = screen.At(x + ix, y + iy);
          same += std::abs(p[0] - s[0]) <= 4 && std::abs(p[1] - s[1]) <= 4 && std::abs(p[2] - s[2]) <= 4;
        }
      }
      const double share = static_cast<double>(same) / opaque;
      // With equal shares the first position wins, topmost and then leftmost.
      if (share > best.share) {
        best.share = share;
        best.at = POINT{x, y};
      }
    }
  }
  return best;
}

}  // namespace e2e
