#pragma once

// Pixels for the icon checks. Under Wine an HICON of another process cannot be used, so what the
// program shows is read off the screen, as the X server holds it, and compared with the images
// of the icon file it was built from.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

namespace e2e {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // top-down rows, 4 bytes a pixel; the screen's alpha is 255

  bool Empty() const { return width == 0; }
  const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// The whole screen (ImageMagick's import of the X root window).
Image CaptureScreen(const Setup& setup);
// The size x size image of an icon file, if it is stored there as a 32-bit bitmap.
Image IconImage(const std::string& icoPath, int size);
// The image scaled to size x size by averaging the area each new pixel covers (alpha
// premultiplied), as a picture looks that was made for another size.
Image Resampled(const Image& image, int size);

struct Match {
  POINT at = {0, 0};   // screen position of the image's top-left pixel
  double share = 0;    // of the image's opaque pixels, the share the screen shows (within 4 levels)
};
// Where in the screen's rectangle `area` the image shows best.
Match BestMatch(const Image& screen, const Image& image, const RECT& area);

}  // namespace e2e
