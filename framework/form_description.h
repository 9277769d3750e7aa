#pragma once

// The text form description: nested "object Name: TClass ... end" blocks with properties.
// Portable (no Win32), so that it is unit-tested and fuzzed natively.
//
//   object Form1: TForm1
//     Left = 502
//     Caption = '数据备份'          strings are UTF-8 in the text and stay UTF-8 here
//     Font.Height = -11             dotted names are kept as written
//     OnCreate = FormCreate         identifiers: handler names, enum values, True/False
//     BorderIcons = [biSystemMenu, biMinimize]
//     Panels = <
//       item
//         Alignment = taCenter
//       end>
//     object StatusBar1: TStatusBar
//       ...
//     end
//   end

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct DescriptionItem;

struct DescriptionValue {
  enum class Kind { Integer, String, Identifier, Set, Collection };
  Kind kind = Kind::Integer;
  std::int64_t integer = 0;                // Integer
  std::string text;                        // String (UTF-8) or Identifier
  std::vector<std::string> set;            // Set: the identifiers between [ and ]
  std::vector<DescriptionItem> items;      // Collection: the items between < and >
};

struct DescriptionProperty {
  std::string name;
  DescriptionValue value;
  int line = 0;
};

struct DescriptionItem {
  std::vector<DescriptionProperty> properties;
};

struct DescriptionObject {
  std::string name;
  std::string className;
  std::vector<DescriptionProperty> properties;
  std::vector<DescriptionObject> children;
  int line = 0;

  // The property of that name, or nullptr.
  const DescriptionProperty* Find(std::string_view propertyName) const;
};

struct DescriptionError {
  int line = 0;
  std::string message;  // English, for the start-up error box: "line 12: expected '='"
};

// Parses the whole text, which must hold exactly one top-level object. Never throws; on a
// malformed text returns false and fills error. Nesting is bounded, so hostile input cannot
// exhaust the stack.
bool ParseFormDescription(std::string_view text, DescriptionObject& root, DescriptionError& error);

}  // namespace fw
