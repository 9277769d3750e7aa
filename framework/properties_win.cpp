#include "framework/properties_win.h"

#include <algorithm>

#include "base/digits.h"
#include "framework/text_win.h"

namespace fw {

std::string LineError(int line, const std::string& message) {
  return "line " + base::Decimal(line) + ": " + message;
}

int* DesignBounds::Field(const PropertyReader& reader) {
  if (reader.Is("Left")) return &left;
  if (reader.Is("Top")) return &top;
  if (reader.Is("Width")) return &width;
  if (reader.Is("Height")) return &height;
  return nullptr;
}

bool PropertyReader::Int(int& value) {
  if (property_.value.kind != DescriptionValue::Kind::Integer) return Fail("a number");
  value = static_cast<int>(property_.value.integer);
  return true;
}

bool PropertyReader::Bool(bool& value) {
  // Case matters: only the bare identifiers True and False pass, not strings or numbers.
  const bool isTrue = property_.value.text == "True";
  if (property_.value.kind != DescriptionValue::Kind::Identifier || (!isTrue && property_.value.text != "False")) {
    return Fail("True or False");
  }
  value = isTrue;
  return true;
}

bool PropertyReader::Ident(std::string& value) {
  if (property_.value.kind != DescriptionValue::Kind::Identifier) return Fail("an identifier");
  value = property_.value.text;
  return true;
}

bool PropertyReader::Text(std::string& ansiValue) {
  if (property_.value.kind != DescriptionValue::Kind::String) return Fail("a string");
  ansiValue = Utf8ToAnsi(property_.value.text);
  return true;
}

bool PropertyReader::Collection(const std::vector<DescriptionItem>*& items) {
  if (property_.value.kind != DescriptionValue::Kind::Collection) return Fail("a collection < ... >");
  // Points into the property instead of copying, so the items are usable only while the
  // description lives.
  items = &property_.value.items;
  return true;
}

bool PropertyReader::Notify(TNotifyEvent& event) {
  std::string name;
  if (!Ident(name)) return false;
  // Assigned before the test, so a name without a matching handler leaves the event empty, whereas
  // Int, Bool or Text leave the caller's value untouched on failure.
  event = handlers_.FindNotify(name);
  return event ? true : Fail("a handler (Sender) of the form");
}

bool PropertyReader::KeyPress(TKeyPressEvent& event) {
  std::string name;
  if (!Ident(name)) return false;
  event = handlers_.FindKeyPress(name);
  return event ? true : Fail("a handler (Sender, Key) of the form");
}

bool PropertyReader::Close(TCloseEvent& event) {
  std::string name;
  if (!Ident(name)) return false;
  event = handlers_.FindClose(name);
  return event ? true : Fail("a handler (Sender, Action) of the form");
}

bool PropertyReader::Expect(const char* identifier) {
  if (property_.value.kind == DescriptionValue::Kind::Identifier && property_.value.text == identifier) return true;
  return Fail(identifier);
}

bool PropertyReader::ExpectSet(std::initializer_list<const char*> identifiers) {
  const std::vector<std::string>& set = property_.value.set;
  // Order is free: equal sizes and every expected name found mean the same set, as long as the
  // expected names are distinct. For {a, b}, [b, a] passes while [a] and [a, a] fail.
  bool same = property_.value.kind == DescriptionValue::Kind::Set && set.size() == identifiers.size();
  for (const char* identifier : identifiers) {
    same = same && std::find(set.begin(), set.end(), identifier) != set.end();
  }
  return same ? true : Fail("the set the window is made with");
}

bool PropertyReader::ExpectEmptySet() {
  if (property_.value.kind == DescriptionValue::Kind::Set && property_.value.set.empty()) return true;
  return Fail("[]");
}

bool PropertyReader::Unknown() {
  error_ = LineError(property_.line, "unknown property " + property_.name);
  return false;
}

bool PropertyReader::Fail(const char* what) {
  error_ = LineError(property_.line, property_.name + " must be " + what);
  return false;
}

}  // namespace fw
