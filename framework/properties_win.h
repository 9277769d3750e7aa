#pragma once

// Hands one property of the form description to a component, with typed accessors; each failed
// accessor leaves the reason, naming the line, for the start-up error.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/events_win.h"
#include "framework/form_description.h"

namespace fw {

// The handler methods that event properties name, by name.
class THandlerLookup {
 public:
  virtual TNotifyEvent FindNotify(std::string_view name) const = 0;
  virtual TKeyPressEvent FindKeyPress(std::string_view name) const = 0;
  virtual TCloseEvent FindClose(std::string_view name) const = 0;

 protected:
  ~THandlerLookup() = default;
};

class PropertyReader {
 public:
  PropertyReader(const THandlerLookup& handlers, const DescriptionProperty& property)
      : handlers_(handlers), property_(property) {}

  const std::string& Name() const { return property_.name; }
  bool Is(const char* name) const { return property_.name == name; }
  // For the items of a collection, which are read with readers of their own.
  const THandlerLookup& Handlers() const { return handlers_; }

  bool Int(int& value);
  bool Bool(bool& value);
  bool Ident(std::string& value);
  bool Text(std::string& ansiValue);  // converted to code page 936
  bool Collection(const std::vector<DescriptionItem>*& items);
  // One of the named values; expected says which, for the error.
  template <class E>
  bool Choice(E& value, std::initializer_list<std::pair<const char*, E>> choices, const char* expected) {
    std::string name;
    if (!Ident(name)) return false;
    for (const auto& choice : choices) {
      if (name == choice.first) {
        value = choice.second;
        return true;
      }
    }
    return Fail(expected);
  }
  bool Notify(TNotifyEvent& event);
  bool KeyPress(TKeyPressEvent& event);
  bool Close(TCloseEvent& event);
  // Accepts a property whose only supported value is the one the program draws anyway.
  bool Expect(const char* identifier);
  bool ExpectSet(std::initializer_list<const char*> identifiers);
  bool ExpectEmptySet();
  // Accepts the property whatever it holds: it has no effect at run time.
  bool Ignore() { return true; }

  bool Unknown();
  bool Fail(const char* what);
  bool FailWith(const std::string& error) {
    error_ = error;
    return false;
  }
  const std::string& Error() const { return error_; }

 private:
  const THandlerLookup& handlers_;
  const DescriptionProperty& property_;
  std::string error_;
};

// Where a form or a control stands, in design pixels, as the description's Left, Top, Width and
// Height give it: the four are read here for both.
struct DesignBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  // The field the property names; null for any other property.
  int* Field(const PropertyReader& reader);
};

// "line 12: ..." for the start-up error.
std::string LineError(int line, const std::string& message);

}  // namespace fw
