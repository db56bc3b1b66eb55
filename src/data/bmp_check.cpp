// bmp_check.cpp -- refuses BMP files that the picture loader would crash on or fill with garbage.
// The library's loader trusts the header: a huge width overflows its sizes, and its
// run-length decoder writes past its rows on malformed data; a file cut short loads as garbage.
#include "data.h"

#include <cstdint>
#include <cstdio>

enum {
  FILE_HEADER_SIZE = 14,
  CORE_HEADER_SIZE = 12,  // the old OS/2 header: 16-bit sizes, never compressed
  INFO_HEADER_SIZE = 40,
  V4_HEADER_SIZE = 108,
  V5_HEADER_SIZE = 124,
  MAX_SIDE = 32767,
  BI_RGB = 0,
  BI_BITFIELDS = 3
};

static uint32_t u16_at(const unsigned char *p) { return p[0] | p[1] << 8; }
static uint32_t u32_at(const unsigned char *p) { return u16_at(p) | (uint32_t)u16_at(p + 2) << 16; }

static const char *header_fault(const unsigned char *h, long file_size, int max_width, int max_height)
{
  static char text[96];
  if (h[0] != 'B' || h[1] != 'M')
    return "not a BMP image";
  uint32_t data_at = u32_at(h + 10);
  uint32_t header_size = u32_at(h + 14);
  int64_t width, height;
  uint32_t bits, compression = BI_RGB;
  if (header_size == CORE_HEADER_SIZE) {
    width = u16_at(h + 18);
    height = u16_at(h + 20);
    bits = u16_at(h + 24);
  } else if (header_size == V4_HEADER_SIZE || header_size == V5_HEADER_SIZE) {
    // The loader reads only the two plain headers; image editors write these by default.
    snprintf(text, sizeof text, "BMP with a %s header: save it as a plain 24-bit BMP (BITMAPINFOHEADER)",
             header_size == V4_HEADER_SIZE ? "V4" : "V5");
    return text;
  } else if (header_size == INFO_HEADER_SIZE) {
    width = (int32_t)u32_at(h + 18);
    height = (int32_t)u32_at(h + 22);
    bits = u16_at(h + 28);
    compression = u32_at(h + 30);
  } else {
    return "BMP header of an unknown kind";
  }
  if (height < 0)
    height = -height;  // rows stored top to bottom
  if (width < 1 || width > MAX_SIDE || height < 1 || height > MAX_SIDE) {
    snprintf(text, sizeof text, "BMP size %lld x %lld is out of range", (long long)width, (long long)height);
    return text;
  }
  // Checked before anything is allocated: a header may ask for gigabytes.
  if (width > max_width || height > max_height) {
    snprintf(text, sizeof text, "BMP size %lld x %lld is too large; at most %d x %d pixels", (long long)width,
             (long long)height, max_width, max_height);
    return text;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    snprintf(text, sizeof text, "BMP with %u bits per pixel", (unsigned)bits);
    return text;
  }
  if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bits == 16 || bits == 32))) {
    snprintf(text, sizeof text, "compressed BMP images (method %u) are not supported", (unsigned)compression);
    return text;
  }
  int64_t row_bytes = (width * bits + 31) / 32 * 4;
  int64_t needed = (int64_t)data_at + row_bytes * height;
  if (data_at < FILE_HEADER_SIZE + header_size)
    return "BMP pixel data overlaps its header";
  if (needed > file_size) {
    snprintf(text, sizeof text, "BMP pixel data cut short: %ld bytes, %lld needed", file_size, (long long)needed);
    return text;
  }
  return NULL;
}

const char *bmp_fault(const char *name, int max_width, int max_height)
{
  const char *fault;
  FILE *file = open_data_file(name, &fault);
  if (file == NULL)
    return fault;
  unsigned char header[FILE_HEADER_SIZE + INFO_HEADER_SIZE] = {0};
  size_t got = fread(header, 1, sizeof header, file);
  fseek(file, 0, SEEK_END);
  long size = ftell(file);
  fclose(file);
  if (got < 2 || header[0] != 'B' || header[1] != 'M')
    return "not a BMP image";
  if (got < FILE_HEADER_SIZE + CORE_HEADER_SIZE ||
      (u32_at(header + 14) == INFO_HEADER_SIZE && got < sizeof header))
    return "BMP header cut short";
  return header_fault(header, size, max_width, max_height);
}
