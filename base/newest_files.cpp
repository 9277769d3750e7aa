/*
 * Keeps two running maxima by write time in one pass, without storing the listing.
 */
#include "base/newest_files.h"

namespace base {

namespace {

void Keep(ListedFile& kept, const char* name, std::uint64_t size, std::uint64_t written) {
  kept.name = name;
  kept.size = size;
  kept.written = written;
}

}  // namespace

void NewestFiles::Add(const char* name, std::uint64_t size, std::uint64_t written, bool directory) {
  if (directory) return;
  // The count test lets a first file written at 0 win.
  if (count == 0 || written > newest.written) Keep(newest, name, size, written);
  ++count;
  // A file too small has still counted and competed for newest.
  if (size < minimumSize) return;
  if (!largeEnoughFound || written > newestLargeEnough.written) Keep(newestLargeEnough, name, size, written);
  largeEnoughFound = true;
}

}  // namespace base
