// bmp_check.h -- a look at a BMP file's header before the picture loader trusts it.
#pragma once

// Null when the file is a BMP that the loader reads safely: uncompressed (or
// bit-field) pixels of 1 to 32 bits, at most max_width x max_height pixels, and
// all its pixel rows present. Otherwise a short description of the fault, for
// the start-up error line.
const char *bmp_fault(const char *name, int max_width, int max_height);
