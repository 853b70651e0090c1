/*
 * Draws the game's pictures with cairo and writes them as BMP, PNG, SVG or ICO files. WritePicture
 * picks a drawing by the manifest's generator name and gives it to Picture, which draws onto an
 * RGB24 image surface, checks cairo's status and writes an uncompressed BMP by hand. The icon
 * writers put the board DrawIcon draws onto ARGB32 or SVG surfaces, and WriteIconIco gathers one
 * image per size from IconImage behind an icon directory. Put16 and Put32 write the little-endian
 * header fields used by both the BMP and the ICO writers. Surfaces and contexts live in unique_ptr
 * holders with cairo's destroy functions, so they are released when anything throws.
 */
#include "tools/databuild/pictures.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// RGB24 stores each pixel as a 32-bit word with red, green and blue in bits 16-23, 8-15 and 0-7
// and the top byte unused, which is the layout WriteBmp reads.
Surface MakeSurface(int width, int height) {
  return Surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                 cairo_surface_destroy);
}

// Low byte first. Put32 writes the low half, then the high half two bytes on.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v);
  Put16(b, at + 2, v >> 16);
}

// Uncompressed 24-bit BMP, rows bottom-up and padded to four bytes: the plainest form,
// which every BMP reader takes.
void WriteBmp(cairo_surface_t* surface, const std::string& path) {
  // Flushing makes sure all pending drawing has reached the pixel data before it is read.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const uint8_t* pixels = cairo_image_surface_get_data(surface);
  // Rows are rounded up to a multiple of four bytes: a width of 5 gives 15 bytes, padded to 16.
  const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  const size_t headerBytes = 14 + 40;
  std::vector<uint8_t> file(headerBytes + rowBytes * height, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 10, headerBytes);
  Put32(file, 14, 40);
  Put32(file, 18, width);
  // A positive height means rows are stored bottom-up, which is why source row y lands at row
  // height - 1 - y.
  Put32(file, 22, height);
  Put16(file, 26, 1);   // planes
  Put16(file, 28, 24);  // bits per pixel
  Put32(file, 34, static_cast<uint32_t>(rowBytes * height));
  // The field is in pixels per metre, and 72 / 0.0254 is about 2834.6.
  Put32(file, 38, 2835);  // 72 dpi
  Put32(file, 42, 2835);
  for (int y = 0; y < height; ++y) {
    // Rows are addressed by cairo's stride, which may be larger than width * 4.
    const uint32_t* src = reinterpret_cast<const uint32_t*>(pixels + stride * y);
    uint8_t* dst = file.data() + headerBytes + rowBytes * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      dst[x * 3] = static_cast<uint8_t>(src[x]);            // blue
      dst[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);   // green
      dst[x * 3 + 2] = static_cast<uint8_t>(src[x] >> 16);  // red
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A linear congruential generator with a fixed seed, so the title's meadow comes out the same in
// every build. The top 24 bits divided by 2^24 give a value from 0 up to, but not including, 1.
struct Random {
  uint32_t state = 2024;
  double Next() {  // 0 to 1
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  }
};

// Each petal is a unit circle scaled into an ellipse whose centre sits 0.55 radius out from the
// middle. The restore after the arc keeps the path but undoes the scale, so the 0.6 outline width
// is not stretched.
void Flower(cairo_t* cr, double x, double y, double radius, int petals, double turn,
            const double petal[3], const double heart[3]) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, turn);
  for (int i = 0; i < petals; ++i) {
    cairo_save(cr);
    cairo_rotate(cr, 2 * M_PI * i / petals);
    cairo_translate(cr, radius * 0.55, 0);
    cairo_scale(cr, radius * 0.55, radius * 0.25);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, petal[0], petal[1], petal[2]);
    // fill_preserve keeps the petal's path for the outline, and the stroke then clears it so the
    // next petal starts a fresh path.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
  }
  // The heart is drawn after all the petals, so it covers their inner ends.
  cairo_arc(cr, 0, 0, radius * 0.22, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, heart[0], heart[1], heart[2]);
  cairo_fill(cr);
  cairo_restore(cr);
}

void DrawTitle(cairo_t* cr) {
  // A meadow seen from above, fading to a dusk sky at the top.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, TITLE_HEIGHT);
  cairo_pattern_add_color_stop_rgb(sky, 0.0, 0.20, 0.12, 0.35);
  cairo_pattern_add_color_stop_rgb(sky, 0.35, 0.18, 0.38, 0.20);
  cairo_pattern_add_color_stop_rgb(sky, 1.0, 0.08, 0.26, 0.10);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);

  const double purple[3] = {0.55, 0.25, 0.75}, purpleHeart[3] = {0.98, 0.85, 0.30};
  const double yellow[3] = {0.98, 0.84, 0.18}, yellowHeart[3] = {0.55, 0.30, 0.10};
  struct Bloom {
    double x, y, r, turn;
    bool purple;
  };
  std::vector<Bloom> blooms;
  Random random;
  // Seventy blooms, each placed from 55 pixels down, below the name. Their radius grows from 6 to
  // about 18, plus up to 4 at random, as y reaches TITLE_HEIGHT.
  for (int i = 0; i < 70; ++i) {
    Bloom b;
    b.x = random.Next() * TITLE_WIDTH;
    b.y = 55 + random.Next() * (TITLE_HEIGHT - 45);
    b.r = 6 + (b.y / TITLE_HEIGHT) * 12 + random.Next() * 4;  // nearer is larger
    b.turn = random.Next() * M_PI;
    b.purple = random.Next() < 0.5;
    blooms.push_back(b);
  }
  // Far to near, so that nearer flowers cover farther ones.
  std::sort(blooms.begin(), blooms.end(), [](const Bloom& a, const Bloom& b) { return a.y < b.y; });
  for (const Bloom& b : blooms) {
    cairo_set_source_rgb(cr, 0.12, 0.45, 0.15);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, b.x, b.y);
    // The stem hangs 1.5 radii below the flower's centre, with its foot swaying up to 3 pixels
    // sideways depending on the flower's turn.
    cairo_line_to(cr, b.x + std::sin(b.turn * 7) * 3, b.y + b.r * 1.5);
    cairo_stroke(cr);
    Flower(cr, b.x, b.y, b.r, b.purple ? 6 : 8, b.turn, b.purple ? purple : yellow,
           b.purple ? purpleHeart : yellowHeart);
  }

  // The name, as large as the width allows, with a dark edge so it reads over the flowers.
  cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 100);
  cairo_text_extents_t e;
  cairo_text_extents(cr, "Chimebox", &e);
  // The text is measured at size 100 and the size is scaled linearly so the ink fills TITLE_WIDTH
  // - 16, leaving 8 pixels at each side. For example, a width of 400 at size 100 and a TITLE_WIDTH
  // of 320 give a size of 76.
  const double size = 100 * (TITLE_WIDTH - 16) / e.width;
  cairo_set_font_size(cr, size);
  cairo_text_extents(cr, "Chimebox", &e);
  // Subtracting the bearings centres the ink itself rather than the text origin. Because y_bearing
  // is negative, the top of the letters sits 18 pixels from the top.
  const double x = (TITLE_WIDTH - e.width) / 2 - e.x_bearing;
  const double y = 18 - e.y_bearing;
  // The shadow is drawn first, 2 pixels down and to the right, so the text covers it.
  cairo_move_to(cr, x + 2, y + 2);
  cairo_text_path(cr, "Chimebox");
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_fill(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, "Chimebox");
  cairo_set_source_rgb(cr, 1.0, 0.95, 0.55);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.25, 0.08, 0.35);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// The board: three rows of three chimes, one colour per row, as the rows differ in sound.
void DrawIcon(cairo_t* cr, double size) {
  // The board fills the square from 0 to size, so callers translate to place it, as DrawAbout
  // does.
  cairo_rectangle(cr, 0, 0, size, size);
  cairo_set_source_rgb(cr, 0.30, 0.12, 0.45);
  cairo_fill(cr);
  const double rows[3][3] = {{0.98, 0.84, 0.18}, {0.75, 0.55, 0.95}, {0.45, 0.85, 0.45}};
  const double cell = size / 3;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Each circle's radius is 0.36 of a cell. At size 32 a cell is about 10.67 pixels and a
      // circle's radius about 3.84.
      cairo_arc(cr, cell * (c + 0.5), cell * (r + 0.5), cell * 0.36, 0, 2 * M_PI);
      cairo_set_source_rgb(cr, rows[r][0], rows[r][1], rows[r][2]);
      cairo_fill(cr);
    }
  }
}

void DrawAbout(cairo_t* cr, const std::string& version) {
  const double bar = 22;
  cairo_set_source_rgb(cr, 0.94, 0.93, 0.90);
  cairo_paint(cr);
  cairo_rectangle(cr, 0, 0, ABOUT_WIDTH, bar);
  cairo_set_source_rgb(cr, 0.30, 0.12, 0.45);
  cairo_fill(cr);
  // The half-pixel offset puts the 1-pixel border on whole pixels. The stroke reuses the bar's
  // purple, which is still the source.
  cairo_rectangle(cr, 0.5, 0.5, ABOUT_WIDTH - 1, ABOUT_HEIGHT - 1);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 12);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, 8, 15);
  cairo_show_text(cr, "About Chimebox");

  // save and restore keep the icon's translation from shifting the text drawn after it.
  cairo_save(cr);
  cairo_translate(cr, 10, bar + 12);
  DrawIcon(cr, 32);
  cairo_restore(cr);

  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_set_font_size(cr, 16);
  cairo_move_to(cr, 50, bar + 24);
  cairo_show_text(cr, "Chimebox");
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  cairo_move_to(cr, 50, bar + 42);
  cairo_show_text(cr, ("Version " + version).c_str());
  cairo_set_font_size(cr, 10);
  cairo_move_to(cr, 10, ABOUT_HEIGHT - 12);
  cairo_show_text(cr, "Enter, Escape or F12 closes this box");
}

// cairo records errors in the context rather than failing each call, so one status check after
// drawing covers every step. The holders release the surface and context even when drawing or
// writing throws.
template <typename Draw>
void Picture(const std::string& path, int width, int height, Draw draw) {
  Surface surface = MakeSurface(width, height);
  Context cr(cairo_create(surface.get()), cairo_destroy);
  draw(cr.get());
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("drawing " + path + ": " + cairo_status_to_string(cairo_status(cr.get())));
  }
  WriteBmp(surface.get(), path);
}

// The icon for a desktop's menus: PNG at a given size, or SVG for any size.
template <typename Draw>
void CheckDrawn(cairo_t* cr, const std::string& path, Draw draw) {
  draw(cr);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("drawing " + path + ": " + cairo_status_to_string(cairo_status(cr)));
}

}  // namespace

void WriteIconPng(const std::string& path, int size) {
  // ARGB32 gives the PNG an alpha channel.
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), cairo_surface_destroy);
  Context cr(cairo_create(surface.get()), cairo_destroy);
  CheckDrawn(cr.get(), path, [&](cairo_t* c) { DrawIcon(c, size); });
  if (cairo_surface_write_to_png(surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path);
}

void WriteIconSvg(const std::string& path) {
  constexpr double kSize = 128;
  // The SVG surface writes to path itself, with a 128-point square page.
  Surface surface(cairo_svg_surface_create(path.c_str(), kSize, kSize), cairo_surface_destroy);
  {
    Context cr(cairo_create(surface.get()), cairo_destroy);
    CheckDrawn(cr.get(), path, [&](cairo_t* c) { DrawIcon(c, kSize); });
  }
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
}

namespace {

// The write callback for the PNG stream: it appends each chunk to the vector passed as closure.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// One image of an icon file: PNG for 256 pixels (as Windows' own icons carry it), below
// that the classic form every reader takes: a 32-bit BMP body of twice the height, rows
// bottom-up, straight (not premultiplied) alpha, then the 1-bit mask of the clear pixels.
std::vector<uint8_t> IconImage(int size) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), cairo_surface_destroy);
  Context cr(cairo_create(surface.get()), cairo_destroy);
  CheckDrawn(cr.get(), "the Windows icon", [&](cairo_t* c) { DrawIcon(c, size); });
  cairo_surface_flush(surface.get());
  std::vector<uint8_t> bytes;
  if (size >= 256) {
    if (cairo_surface_write_to_png_stream(surface.get(), AppendBytes, &bytes) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("cannot encode the Windows icon");
    return bytes;
  }
  // Each mask row holds one bit per pixel, padded to 32 bits: size 24 needs 4 bytes and size 48
  // needs 8.
  const size_t maskRow = ((static_cast<size_t>(size) + 31) / 32) * 4;
  const size_t pixelBytes = static_cast<size_t>(size) * size * 4;
  bytes.assign(40 + pixelBytes + maskRow * size, 0);
  Put32(bytes, 0, 40);
  Put32(bytes, 4, size);
  Put32(bytes, 8, 2 * size);  // the colours and the mask, one above the other
  Put16(bytes, 12, 1);
  Put16(bytes, 14, 32);
  // The image-size field counts the colour bytes and the mask but not the 40-byte header.
  Put32(bytes, 20, static_cast<uint32_t>(pixelBytes + maskRow * size));
  const int stride = cairo_image_surface_get_stride(surface.get());
  const uint8_t* pixels = cairo_image_surface_get_data(surface.get());
  for (int y = 0; y < size; ++y) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(pixels + stride * y);
    uint8_t* dst = bytes.data() + 40 + static_cast<size_t>(size) * 4 * (size - 1 - y);
    uint8_t* mask = bytes.data() + 40 + pixelBytes + maskRow * (size - 1 - y);
    for (int x = 0; x < size; ++x) {
      const uint32_t alpha = src[x] >> 24;
      for (int channel = 0; channel < 3; ++channel) {
        const uint32_t premultiplied = (src[x] >> (8 * channel)) & 0xff;
        // The colour is un-premultiplied with rounding: a premultiplied 64 at alpha 128 gives (64
        // * 255 + 64) / 128 = 128. A fully clear pixel gets black.
        dst[x * 4 + channel] = static_cast<uint8_t>(alpha ? (premultiplied * 255 + alpha / 2) / alpha : 0);
      }
      dst[x * 4 + 3] = static_cast<uint8_t>(alpha);
      // A fully clear pixel sets its mask bit, most significant bit first, so x = 9 sets 0x40 in
      // byte 1.
      if (alpha == 0) mask[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return bytes;
}

}  // namespace

void WriteIconIco(const std::string& path, const std::vector<int>& sizes) {
  // A 6-byte header plus one 16-byte entry per size, all allocated up front; the images are
  // appended after them.
  std::vector<uint8_t> file(6 + 16 * sizes.size(), 0);
  Put16(file, 2, 1);  // an icon, not a cursor
  Put16(file, 4, static_cast<uint32_t>(sizes.size()));
  for (size_t i = 0; i < sizes.size(); ++i) {
    const std::vector<uint8_t> image = IconImage(sizes[i]);
    const size_t entry = 6 + 16 * i;
    // The width and height fields are single bytes, so 256 is written as 0.
    file[entry] = file[entry + 1] = static_cast<uint8_t>(sizes[i] >= 256 ? 0 : sizes[i]);  // 0: 256
    Put16(file, entry + 4, 1);
    Put16(file, entry + 6, 32);
    Put32(file, entry + 8, static_cast<uint32_t>(image.size()));
    // The offset is the file's size before this image is appended, so the first image starts right
    // after the directory, at 6 + 16 * 5 = 86 for five sizes, and each later image follows the one
    // before.
    Put32(file, entry + 12, static_cast<uint32_t>(file.size()));
    file.insert(file.end(), image.begin(), image.end());
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The generator names come from the manifest, and an unknown name throws, which stops the build.
void WritePicture(const std::string& path, const std::string& generator, const std::string& version) {
  if (generator == "title") {
    Picture(path, TITLE_WIDTH, TITLE_HEIGHT, DrawTitle);
  } else if (generator == "icon 32") {
    Picture(path, 32, 32, [](cairo_t* cr) { DrawIcon(cr, 32); });
  } else if (generator == "icon 16") {
    Picture(path, 16, 16, [](cairo_t* cr) { DrawIcon(cr, 16); });
  } else if (generator == "about") {
    Picture(path, ABOUT_WIDTH, ABOUT_HEIGHT, [&](cairo_t* cr) { DrawAbout(cr, version); });
  } else {
    throw std::runtime_error("no picture is drawn by '" + generator + "'");
  }
}
