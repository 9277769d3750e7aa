// The form-description reader on any text: it must answer with a tree or a clear error, and never
// crash, hang or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/form_description.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Touches every part of the tree the reader returned.
std::size_t Walk(const fw::DescriptionObject& object) {
  std::size_t n = object.name.size() + object.className.size();
  Check(!object.name.empty() && !object.className.empty());
  for (const auto& property : object.properties) {
    Check(object.Find(property.name) != nullptr);
    n += property.value.text.size() + property.value.set.size();
    for (const auto& item : property.value.items) n += item.properties.size();
  }
  for (const auto& child : object.children) n += Walk(child);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fw::DescriptionObject root;
  fw::DescriptionError error;
  if (fw::ParseFormDescription(text, root, error)) {
    Check(error.message.empty());
    Walk(root);
  } else {
    // A clear error: a message that names its line.
    Check(!error.message.empty());
    Check(error.line >= 0);
  }
  return 0;
}
